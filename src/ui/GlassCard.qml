import QtQuick
import Morvik.Ui

// A rounded card on the surface sheen. With `interactive` it answers taps with a ripple.
Item {
    id: root

    default property alias content: body.data
    property real padding: AppTheme.spacingL
    property bool glow: false
    property color glowColor: AppColors.accent
    property bool interactive: false
    readonly property alias hovered: mouse.containsMouse

    signal tapped

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    BoxShadow {
        anchors.fill: parent
        anchors.margins: -margin
        radius: AppTheme.radiusL
        shadows: AppColors.cardShadows
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: AppTheme.radiusL
        border.width: 1
        border.color: root.glow ? Qt.rgba(root.glowColor.r, root.glowColor.g, root.glowColor.b, 0.55)
                                : AppColors.glassBorder
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppColors.surfaceSheenTop }
            GradientStop { position: 0.5; color: AppColors.surfaceSheenBottom }
        }
        clip: true

        // The hover tint and the tap ripple, made only for a card that can be tapped.
        Loader {
            id: effects
            anchors.fill: parent
            active: root.interactive
            sourceComponent: Item {
                function ripple(x, y) {
                    wave.cx = x
                    wave.cy = y
                    waveAnimation.restart()
                }

                Rectangle {
                    anchors.fill: parent
                    radius: AppTheme.radiusL
                    visible: mouse.containsMouse
                    color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.05)
                }

                Rectangle {
                    id: wave
                    property real cx: 0
                    property real cy: 0
                    width: 0
                    height: width
                    radius: width / 2
                    x: cx - width / 2
                    y: cy - height / 2
                    opacity: 0
                    color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)

                    ParallelAnimation {
                        id: waveAnimation
                        NumberAnimation {
                            target: wave; property: "width"; from: 0
                            to: 2.4 * Math.max(frame.width, frame.height); duration: 420
                            easing.type: Easing.OutCubic
                        }
                        SequentialAnimation {
                            PropertyAction { target: wave; property: "opacity"; value: 1 }
                            PauseAnimation { duration: 220 }
                            NumberAnimation { target: wave; property: "opacity"; to: 0; duration: 200 }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: body
        x: root.padding
        y: root.padding
        width: Math.max(0, root.width - 2 * root.padding)
        height: Math.max(0, root.height - 2 * root.padding)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        // Not there at all unless interactive, so the pointer only changes over tappable cards.
        visible: root.interactive
        enabled: root.interactive
        hoverEnabled: root.interactive
        cursorShape: AppTheme.handCursor
        onPressed: mouseEvent => {
            if (effects.item)
                effects.item.ripple(mouseEvent.x, mouseEvent.y)
        }
        onClicked: root.tapped()
    }
}
