import QtQuick
import Morvik.Ui

// The primary button. It acts only with a `tapAction` and while not `loading`. A plain item
// rather than a control, so that pages showing it (the login first of all) need not load the
// controls library.
Item {
    id: root

    property string text
    property url iconSource
    property var tapAction: null
    property bool loading: false
    property bool expand: false
    property bool mirrorIcon: false
    property color color: AppColors.accent
    property real leftPadding: AppTheme.spacingXxxl
    property real rightPadding: AppTheme.spacingXxxl
    readonly property bool pressed: mouse.pressed
    readonly property bool hovered: mouse.containsMouse

    signal clicked

    enabled: root.tapAction !== null && !root.loading
    opacity: root.tapAction !== null ? 1.0 : 0.5
    implicitHeight: 52
    implicitWidth: Math.max(52, content.implicitWidth + leftPadding + rightPadding)
    width: root.expand && parent ? parent.width : implicitWidth
    activeFocusOnTab: true
    scale: root.pressed && root.enabled ? 0.98 : 1.0

    Behavior on scale { NumberAnimation { duration: 90 } }

    onClicked: {
        if (root.tapAction !== null && !root.loading)
            root.tapAction()
    }
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusM
        color: root.color
        border.width: root.activeFocus ? 2 : 0
        border.color: AppColors.textPrimary
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: root.leftPadding
        anchors.rightMargin: root.rightPadding
        implicitWidth: root.loading ? 20 : row.implicitWidth

        Spinner {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: root.loading
            color: AppColors.onAccent
            strokeWidth: 2.2
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: AppTheme.spacingS
            visible: !root.loading

            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.iconSource.toString() !== ""
                source: root.iconSource
                width: 20
                height: 20
                color: AppColors.onAccent
                // Directional icons (send, arrows) point the reading way.
                mirrored: root.mirrorIcon && root.LayoutMirroring.enabled
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: AppColors.onAccent
                font.pixelSize: AppTheme.subtitleSize
                font.bold: true
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: AppTheme.handCursor
        onClicked: root.clicked()
    }
}
