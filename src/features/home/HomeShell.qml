import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Home
import Morvik.Profile
import Morvik.Assistant
import Morvik.Projects

// The signed-in frame: a sidebar from 700 pixels of window width (with the assistant panel
// docked beside the page), below that a floating bottom bar and the assistant as a drawer.
ParticleBackground {
    id: root

    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property bool sidebar: Responsive.useSidebar(windowWidth)
    property alias shell: shell
    // The page on show; it follows the choice after the fade-out.
    property int shownIndex: shell.index

    HomeShellController {
        id: shell
        onIndexChanged: swap.restart()
    }

    readonly property var items: [
        { label: Texts.t("projects"), glyph: RGlyph.Projects, available: shell.available(0) },
        { label: Texts.t("modules"), glyph: RGlyph.Modules, available: shell.available(1) },
        { label: Texts.t("profile"), glyph: RGlyph.Profile, available: shell.available(2) }
    ]

    Shortcut { sequence: "Ctrl+1"; onActivated: shell.select(0) }
    Shortcut { sequence: "Ctrl+2"; onActivated: shell.select(1) }
    Shortcut { sequence: "Ctrl+3"; onActivated: shell.select(2) }
    Shortcut { sequences: ["Ctrl+PgDown", "Ctrl+Tab"]; onActivated: shell.step(1) }
    Shortcut { sequences: ["Ctrl+PgUp", "Ctrl+Shift+Tab"]; onActivated: shell.step(-1) }

    Sidebar {
        id: sidebarPanel
        objectName: "sidebar"
        visible: root.sidebar
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingM
        width: 240
        shell: shell
        items: root.items
    }

    Rectangle {
        id: dockedAsk
        objectName: "dockedAsk"
        visible: root.sidebar && shell.askOpen
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingM
        width: 360
        radius: AppTheme.radiusXxxl
        color: AppColors.bgDark
        border.width: 1
        border.color: AppColors.glassBorder
        AskPanel {
            anchors.fill: parent
            anchors.margins: AppTheme.spacingXs
            focus: dockedAsk.visible
            onCloseRequested: shell.askOpen = false
        }
    }

    Item {
        id: pageArea
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: root.sidebar ? sidebarPanel.right : parent.left
        anchors.right: dockedAsk.visible ? dockedAsk.left : parent.right
        anchors.leftMargin: root.sidebar ? 12 : 0
        anchors.rightMargin: dockedAsk.visible ? 12 : 0

        Loader {
            id: page
            objectName: "page"
            anchors.fill: parent
            transformOrigin: Item.Center
            // Keyed by the page: a new choice builds the page afresh.
            sourceComponent: root.shownIndex === 2 ? profilePage
                           : root.shownIndex === 0 ? projectsPage : dashboardPage
        }
    }

    // Fade-through: the old page fades out, the new one fades and grows in.
    SequentialAnimation {
        id: swap
        NumberAnimation { target: page; property: "opacity"; to: 0; duration: 105; easing.type: Easing.InCubic }
        ScriptAction { script: root.shownIndex = shell.index }
        ParallelAnimation {
            NumberAnimation { target: page; property: "opacity"; from: 0; to: 1; duration: 245; easing.type: Easing.OutCubic }
            NumberAnimation { target: page; property: "scale"; from: 0.92; to: 1; duration: 245; easing.type: Easing.OutCubic }
        }
    }

    Component {
        id: dashboardPage
        DashboardPage {
            onAvatarTapped: Nav.push(profileOnTop)
        }
    }
    Component {
        id: profilePage
        ProfilePage {}
    }
    Component {
        id: projectsPage
        ProjectsPage {}
    }
    Component {
        id: profileOnTop
        ProfilePage { showBack: true }
    }

    BottomBar {
        objectName: "bottomBar"
        visible: !root.sidebar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingL
        shell: shell
        items: root.items
    }

    // The assistant on narrow windows: a small button and a drawer from the trailing edge.
    AppButton {
        id: askButton
        objectName: "askButton"
        visible: !root.sidebar
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: AppTheme.spacingXxxl
        anchors.bottomMargin: 96
        width: 48
        height: 48
        onClicked: askDrawer.open()
        ToolTip.visible: hovered
        ToolTip.text: Texts.t("askMorvik")
        Accessible.name: Texts.t("askMorvik")
        background: Rectangle {
            radius: width / 2
            color: AppColors.accent
            border.width: askButton.activeFocus ? 2 : 0
            border.color: AppColors.textPrimary
        }
        contentItem: AppIcon {
            source: "qrc:/icons/sparkle.svg"
            sourceSize: Qt.size(20, 20)
            fillMode: Image.Pad
            color: "#17140C"
        }
    }

    Drawer {
        id: askDrawer
        objectName: "askDrawer"
        edge: root.LayoutMirroring.enabled ? Qt.LeftEdge : Qt.RightEdge
        width: root.width * 0.92
        height: root.height
        background: Item {}
        Rectangle {
            anchors.fill: parent
            color: AppColors.bgDark
            border.width: 1
            border.color: AppColors.glassBorder
            AskPanel {
                anchors.fill: parent
                anchors.margins: AppTheme.spacingXs
                focus: askDrawer.opened
                onCloseRequested: askDrawer.close()
            }
        }
    }
}
