pragma Singleton
import QtQuick
import Morvik.Ui

// Pages opened on top of the home shell. The signed-in root hands its stack view in; pages
// push with a route of Routes (or a component, or an address a controller handed out) and
// leave with pop().
QtObject {
    property var stack: null

    function push(page, properties) {
        return stack ? stack.push(target(page), properties || {}) : null
    }

    // Replaces the page on top (a setup page by the course it made).
    function replace(page, properties) {
        return stack ? stack.replace(stack.currentItem, target(page), properties || {}) : null
    }

    function pop() {
        if (stack && stack.depth > 1)
            stack.pop()
    }

    // A route stands for its page's address.
    function target(page) {
        return typeof page === "number" ? Routes.url(page) : page
    }
}
