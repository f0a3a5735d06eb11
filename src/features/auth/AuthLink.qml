import QtQuick
import Morvik.Ui

// A text link in the light accent colour. A plain item rather than a control: the login is the
// first page of the app and must not wait for the controls library.
Item {
    id: root

    property string text
    property int alignment: Text.AlignHCenter
    readonly property bool hovered: mouse.containsMouse
    readonly property real padding: AppTheme.spacingXxs

    signal clicked

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: label.implicitHeight + 2 * padding
    activeFocusOnTab: true

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Accessible.role: Accessible.Link
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusXs
        color: "transparent"
        border.width: root.activeFocus ? 1.4 : 0
        border.color: AppColors.accent
    }

    AppText {
        id: label
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        text: root.text
        wrapMode: Text.Wrap
        horizontalAlignment: root.alignment
        color: AppColors.accentLight
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        font.underline: root.hovered
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: AppTheme.handCursor
        onClicked: root.clicked()
    }
}
