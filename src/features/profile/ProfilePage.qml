import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State
import Morvik.Devices
import Morvik.Support
import Morvik.Legal
import Morvik.Profile

// The learner's settings centre: the category list, or one of the four detail views in its
// place (cross-faded). The third page of the home shell; opened on top of it (the dashboard's
// avatar) it shows a back arrow with `showBack`.
FocusScope {
    id: root

    property bool showBack: false
    readonly property alias controller: controller

    readonly property real bottomPadding: Responsive.isMobile(width) ? 110 : 24

    ProfileController {
        id: controller
        texts: Texts
        learner: AppState.learner
        auth: AppState.auth
        db: AppState.db
        onSignOutRequested: AppState.signOut()
        onPageRequested: page => {
            if (page === "devices")
                Nav.push(devicesPage)
            else if (page === "support")
                Nav.push(supportPage)
            else if (page === "legal")
                Nav.push(legalPage)
        }
        onSectionChanged: {
            flick.contentY = 0
            let first = firstRow
            switch (controller.section) {
            case ProfileController.Account: first = account.firstItem; break
            case ProfileController.Goal: first = goal.firstItem; break
            case ProfileController.Design: first = design.firstItem; break
            case ProfileController.Security: first = security.firstItem; break
            }
            if (first && root.activeFocus)
                first.forceActiveFocus(Qt.TabFocusReason)
        }
        onDialogChanged: {
            const dialogs = [[ProfileController.Name, nameDialog],
                             [ProfileController.Password, passwordDialog],
                             [ProfileController.Delete, deleteDialog]]
            for (const [which, dialog] of dialogs) {
                if (controller.dialog === which)
                    dialog.open()
                else
                    dialog.close()
            }
        }
    }

    Component { id: devicesPage; DevicesPage {} }
    Component { id: supportPage; SupportPage {} }
    Component { id: legalPage; LegalPage {} }

    ParticleBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: controller.hasProfile
        contentWidth: width
        contentHeight: frame.height + 20 + root.bottomPadding
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        Item {
            id: frame
            x: (flick.width - width) / 2
            y: 20
            width: Math.min(640, flick.width - 40)
            height: {
                switch (controller.section) {
                case ProfileController.Account: return account.implicitHeight
                case ProfileController.Goal: return goal.implicitHeight
                case ProfileController.Design: return design.implicitHeight
                case ProfileController.Security: return security.implicitHeight
                default: return list.implicitHeight
                }
            }

            Column {
                id: list
                objectName: "categoryList"
                width: parent.width
                spacing: AppTheme.spacingM
                opacity: controller.section === ProfileController.List ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

                RowLayout {
                    width: parent.width
                    spacing: AppTheme.spacingS

                    IconButton {
                        id: back
                        objectName: "back"
                        visible: root.showBack
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        onClicked: Nav.pop()

                        name: Texts.t("back")
                        iconSource: "qrc:/icons/arrow-back.svg"
                        mirrorIcon: true
                        showTip: false
                    }

                    GradientText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: Texts.t("settings")
                        font: Qt.font({ family: AppTheme.fontFamily, pixelSize: AppTheme.headlineSize,
                                        weight: Font.ExtraBold, letterSpacing: -0.5 })
                    }
                }

                GlassCard {
                    objectName: "headerCard"
                    width: parent.width
                    height: 52 + 2 * padding
                    padding: AppTheme.spacingXl

                    RowLayout {
                        anchors.fill: parent
                        spacing: AppTheme.spacingMl

                        Item {
                            Layout.preferredWidth: 52
                            Layout.preferredHeight: 52

                            BoxShadow {
                                x: -margin
                                y: -margin
                                width: 52 + 2 * margin
                                height: 52 + 2 * margin
                                radius: 26
                                shadows: AppColors.raisedShadows
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 26
                                color: AppColors.accent

                                AppText {
                                    objectName: "avatarLetter"
                                    anchors.centerIn: parent
                                    text: controller.avatarLetter
                                    color: AppColors.onAccent
                                    font.pixelSize: Math.round(52 * 0.42)
                                    font.weight: Font.ExtraBold
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingXxxs

                            AppText {
                                objectName: "headerName"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: controller.displayName
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: AppColors.textPrimary
                                font.pixelSize: AppTheme.bodyLargeSize
                                font.weight: Font.Bold
                            }
                            AppText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: controller.email
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: AppColors.textSecondary
                                font.pixelSize: AppTheme.labelSize
                            }
                        }
                    }
                }

                LearningStats {
                    width: parent.width
                }

                Item {
                    width: 1
                    height: 2
                }

                Repeater {
                    id: rows
                    model: controller.categories

                    CategoryRow {
                        required property var modelData
                        required property int index
                        objectName: "category-" + modelData.id
                        width: list.width
                        iconSource: modelData.icon
                        tint: modelData.color
                        text: modelData.title
                        subtitle: modelData.subtitle
                        onClicked: controller.activate(modelData.id)
                    }
                }

                CategoryRow {
                    id: logoutRow
                    objectName: "category-logout"
                    width: list.width
                    iconSource: "qrc:/icons/logout.svg"
                    tint: AppColors.danger
                    titleColor: AppColors.danger
                    chevron: false
                    text: Texts.t("logout")
                    subtitle: Texts.t("logoutSub")
                    onClicked: controller.activate("logout")
                }
            }

            AccountSection {
                id: account
                objectName: "accountSection"
                controller: controller
                width: parent.width
                opacity: controller.section === ProfileController.Account ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }
            GoalSection {
                id: goal
                objectName: "goalSection"
                controller: controller
                width: parent.width
                opacity: controller.section === ProfileController.Goal ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }
            DesignSection {
                id: design
                objectName: "designSection"
                controller: controller
                width: parent.width
                opacity: controller.section === ProfileController.Design ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }
            SecuritySection {
                id: security
                objectName: "securitySection"
                controller: controller
                width: parent.width
                opacity: controller.section === ProfileController.Security ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }
        }
    }

    // The first row of the list, for the keyboard after coming back from a detail view.
    readonly property var firstRow: root.showBack ? back : rows.itemAt(0)

    NameDialog { id: nameDialog; controller: controller }
    PasswordDialog { id: passwordDialog; controller: controller }
    DeleteAccountDialog { id: deleteDialog; controller: controller }
}
