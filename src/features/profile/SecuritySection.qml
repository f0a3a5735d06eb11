import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.State
import Morvik.Profile

// Account and security: changing the password and deleting the account, each in a dialog.
Column {
    id: root

    required property ProfileController controller
    property alias firstItem: header.backButton

    spacing: AppTheme.spacingM

    SectionHeader {
        id: header
        width: root.width
        title: Texts.t("security")
        onBackRequested: root.controller.back()
    }

    CategoryRow {
        objectName: "changePassword"
        width: root.width
        iconSource: "qrc:/icons/lock.svg"
        tint: AppColors.accent
        text: Texts.t("changePassword")
        onClicked: root.controller.openDialog(ProfileController.Password)
    }

    CategoryRow {
        objectName: "deleteAccount"
        width: root.width
        iconSource: "qrc:/icons/delete.svg"
        tint: AppColors.danger
        titleColor: AppColors.danger
        text: Texts.t("deleteAccount")
        onClicked: root.controller.openDialog(ProfileController.Delete)
    }
}
