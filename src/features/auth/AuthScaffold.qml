import QtQuick
import Morvik.Ui
import Morvik.State

// The frame of the sign-in screens: the background, then centred and scrollable, at most 440
// pixels wide, the logo, the title, an optional subtitle and a glass card with the content.
// Plain items only (no controls library): the login is the app's first page.
FocusScope {
    id: root

    property string subtitle
    default property alias content: card.content

    readonly property real sideMargin: 24

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * root.sideMargin)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(440, flick.width - 2 * root.sideMargin)
            anchors.centerIn: parent

            Item {
                width: 92
                height: 92
                anchors.horizontalCenter: parent.horizontalCenter

                // The picture is a rounded tile with transparent corners; the shadow follows it.
                BoxShadow {
                    readonly property real inset: 92 * 16 / 512
                    x: inset - margin
                    y: inset - margin
                    width: 92 - 2 * inset + 2 * margin
                    height: width
                    radius: AppTheme.radiusXxl
                    shadows: AppColors.raisedShadows
                }
                AssetImage {
                    anchors.fill: parent
                    source: "qrc:/assets/logo.png"
                }
            }

            Item {
                width: 1
                height: 18
            }

            GradientText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Texts.t("appName")
                font: AppTheme.brandTitle
            }

            Item {
                width: 1
                height: 6
                visible: root.subtitle.length > 0
            }

            AppText {
                width: parent.width
                visible: root.subtitle.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.subtitle
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.subtitleSize
            }

            Item {
                width: 1
                height: 28
            }

            GlassCard {
                id: card
                width: parent.width
                padding: AppTheme.spacingXxxl
            }
        }
    }

    // Where the view stands in a page taller than the window; its handle can be dragged.
    Item {
        id: track
        visible: flick.contentHeight > flick.height
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 12

        Rectangle {
            id: handle
            objectName: "scrollHandle"
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingXxxs
            y: flick.visibleArea.yPosition * track.height
            width: trackMouse.containsMouse || trackMouse.pressed ? 8 : 4
            height: flick.visibleArea.heightRatio * track.height
            radius: width / 2
            color: AppColors.textMuted
            opacity: flick.moving || trackMouse.containsMouse || trackMouse.pressed ? 0.8 : 0.35

            Behavior on opacity { NumberAnimation { duration: 200 } }
        }

        MouseArea {
            id: trackMouse
            property real grab: 0
            anchors.fill: parent
            hoverEnabled: true
            function scrollTo(handleY) {
                const span = flick.contentHeight - flick.height
                flick.contentY = Math.max(0, Math.min(span, handleY / track.height
                                                              * flick.contentHeight))
            }
            onPressed: mouse => {
                // On the handle it keeps its hold; elsewhere the handle centres on the press.
                const onHandle = mouse.y >= handle.y && mouse.y <= handle.y + handle.height
                grab = onHandle ? mouse.y - handle.y : handle.height / 2
                scrollTo(mouse.y - grab)
            }
            onPositionChanged: mouse => {
                if (pressed)
                    scrollTo(mouse.y - grab)
            }
        }
    }
}
