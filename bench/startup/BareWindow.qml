import QtQuick

// The bare window's only content.
Rectangle {
    width: 1200
    height: 800
    color: "#11131f"
}
