import QtQuick

// The best picture found for a search term, with its caption and credit line; nothing at all
// when no picture could be found or loaded.
Item {
    id: root

    property string query
    // Height of the picture box.
    property int boxHeight: 260
    property bool diagram: false
    property string caption

    implicitHeight: 0
    visible: false
}
