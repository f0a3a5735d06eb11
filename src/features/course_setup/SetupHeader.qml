import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// A setup page's top line: the back arrow, which leaves the page, and the page's title.
RowLayout {
    id: root

    property string title
    property bool backEnabled: true

    spacing: AppTheme.spacingS

    IconButton {
        objectName: "back"
        name: Texts.t("back")
        showTip: false
        enabled: root.backEnabled
        iconSource: "qrc:/icons/arrow-back.svg"
        mirrorIcon: true
        onClicked: Nav.pop()
    }
    GradientText {
        objectName: "pageTitle"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: root.title
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.pageTitleSize,
                        weight: Font.ExtraBold, letterSpacing: -0.3 })
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
}
