import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.State

// One planned area: a tile with a tick box, the title and the description. Tapping it (or a
// screen reader's press or toggle) ticks it. An area big enough for a course of its own says so
// and offers to set it up as a separate course.
FocusScope {
    id: root

    property string title
    property string description
    property bool ownCourse: false
    property string ownCourseReason
    property bool selected: false
    readonly property bool hovered: mouse.containsMouse

    signal clicked
    signal separateCourse

    implicitHeight: body.implicitHeight + 32
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.description: root.description
    Accessible.checkable: true
    Accessible.checked: root.selected
    Accessible.focusable: true
    Accessible.onPressAction: root.clicked()
    Accessible.onToggleAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusMl
        color: root.selected ? Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b,
                                       AppColors.isLight ? 0.07 : 0.09)
             : root.hovered ? AppColors.surfaceHigh : AppColors.glassFill
        border.width: root.activeFocus ? 2 : (root.selected ? 1.5 : 1)
        border.color: root.activeFocus ? AppColors.textPrimary
                    : root.selected ? AppColors.accent : AppColors.glassBorder
        Behavior on border.color { ColorAnimation { duration: 160 } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: AppTheme.handCursor
        onClicked: {
            root.forceActiveFocus()
            root.clicked()
        }
    }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.spacingL
        spacing: AppTheme.spacingSm

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingMl

            Rectangle {
                objectName: "tick"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                radius: AppTheme.radiusXs
                color: root.selected ? AppColors.accent : "transparent"
                border.width: root.selected ? 0 : 1.6
                border.color: AppColors.textMuted

                AppIcon {
                    anchors.centerIn: parent
                    visible: root.selected
                    size: 16
                    width: 16
                    height: 16
                    source: "qrc:/icons/check.svg"
                    color: AppColors.onAccent
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXxs

                AppText {
                    Layout.fillWidth: true
                    text: root.title
                    wrapMode: Text.Wrap
                    color: AppColors.textPrimary
                    font.pixelSize: AppTheme.subtitleSize
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                AppText {
                    Layout.fillWidth: true
                    visible: root.description.length > 0
                    text: root.description
                    wrapMode: Text.Wrap
                    color: AppColors.textSecondary
                    font.pixelSize: AppTheme.labelSize
                    lineHeight: 1.25
                    Accessible.ignored: true
                }
            }
        }

        Rectangle {
            objectName: "ownCourseBox"
            visible: root.ownCourse
            Layout.fillWidth: true
            Layout.leftMargin: 36
            implicitHeight: ownColumn.implicitHeight + 24
            radius: AppTheme.radiusSm
            color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.10)
            border.width: 1
            border.color: Qt.rgba(AppColors.accent.r, AppColors.accent.g, AppColors.accent.b, 0.35)

            ColumnLayout {
                id: ownColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: AppTheme.spacingM
                spacing: AppTheme.spacingXs

                AppText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: (root.ownCourseReason.length > 0 ? root.ownCourseReason
                                                           : Texts.t("ownTopicDefault"))
                          + " " + Texts.t("ownCourseHint")
                    color: AppColors.accentLight
                    font.pixelSize: AppTheme.labelSize
                    lineHeight: 1.25
                }
                TextAction {
                    objectName: "separateCourse"
                    text: Texts.t("makeSeparateCourse")
                    onClicked: root.separateCourse()
                }
            }
        }
    }

}
