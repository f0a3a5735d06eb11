import QtQuick
import Morvik.Ui

// Item `index` of `count` fades in and slides from the left as the shared `progress` runs 0..1.
Item {
    id: root

    default property alias content: holder.data
    property int index: 0
    property int count: 1
    property real progress: 1

    readonly property real reveal: Entrance.staggerProgress(index, count, progress)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: root.reveal
        transform: Translate { x: Entrance.staggerOffset(root.reveal) }
    }
}
