pragma Singleton
import QtQuick

// Pages opened on top of the home shell. The signed-in root hands its stack view in; pages
// push with a component or URL and leave with pop().
QtObject {
    property var stack: null

    function push(page, properties) {
        return stack ? stack.push(page, properties || {}) : null
    }

    // Replaces the page on top (a setup page by the course it made).
    function replace(page, properties) {
        return stack ? stack.replace(stack.currentItem, page, properties || {}) : null
    }

    function pop() {
        if (stack && stack.depth > 1)
            stack.pop()
    }
}
