import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.Assistant

// The steps of a guide in one horizontally scrolling row, joined by flowing connectors. The
// nodes enter one after another whenever new steps arrive; right-to-left layouts start at the
// right.
Item {
    id: root

    required property GuideStepsModel steps
    property real entrance: 0
    // All cards take the height of the tallest, so that the row reads as one band.
    property real tallest: 0

    implicitHeight: tallest + 14

    function replay() {
        tallest = 0
        entranceAnimation.restart()
    }

    NumberAnimation {
        id: entranceAnimation
        target: root
        property: "entrance"
        from: 0
        to: 1
        duration: root.steps.entranceMs
    }

    Connections {
        target: root.steps
        function onModelReset() { root.replay() }
    }
    Component.onCompleted: replay()

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: root.steps
        ScrollBar.horizontal: ScrollBar {}

        delegate: Row {
            id: step
            required property int index
            required property int number
            required property string title
            required property string description
            required property string nodeState
            required property bool done

            StaggeredEntrance {
                width: node.width
                height: node.height
                index: step.index
                count: root.steps.count
                progress: root.entrance

                GuideNode {
                    id: node
                    objectName: "node" + step.index
                    height: Math.max(root.tallest, implicitHeight)
                    number: step.number
                    title: step.title
                    description: step.description
                    nodeState: step.nodeState
                    onToggled: root.steps.toggle(step.index)
                    onImplicitHeightChanged: root.tallest = Math.max(root.tallest, implicitHeight)
                    Component.onCompleted: root.tallest = Math.max(root.tallest, implicitHeight)
                }
            }

            StepConnector {
                visible: step.index < root.steps.count - 1
                width: 46
                height: 60
                y: 28 - height / 2 // level with the number circles
                done: step.done
                progress: Entrance.connectorProgress(step.index, root.steps.count, root.entrance)
                mirrored: step.LayoutMirroring.enabled
            }
        }
    }
}
