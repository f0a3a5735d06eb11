import QtQuick
import QtQuick.Layouts
import Morvik.Ui

// A lesson's plan as a small map: the centre, then one card per branch with its points.
ColumnLayout {
    id: root

    property string center
    /// Branches: objects with "title" and "points" (a list of texts).
    property var branches: []

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: centerText.implicitHeight + 28
        radius: AppTheme.radiusL
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: AppColors.accent }
            GradientStop { position: 1.0; color: AppColors.accentLight }
        }
        AppText {
            id: centerText
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            text: root.center
            wrapMode: Text.Wrap
            color: AppColors.onAccent
            font.pixelSize: AppTheme.titleSmallSize
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 2
        implicitHeight: 16
        color: AppColors.glassBorder
    }

    Repeater {
        model: root.branches
        delegate: Rectangle {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.bottomMargin: AppTheme.spacingSm
            implicitHeight: branchColumn.implicitHeight + 24
            radius: AppTheme.radiusMl
            color: AppColors.glassFill
            border.width: 1
            border.color: AppColors.glassBorder

            ColumnLayout {
                id: branchColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: AppTheme.spacingM
                spacing: AppTheme.spacingXs
                RowLayout {
                    spacing: AppTheme.spacingS
                    Rectangle {
                        implicitWidth: 10
                        implicitHeight: 10
                        radius: 5
                        color: [AppColors.accent, AppColors.success, AppColors.warning,
                                AppColors.accentLight][index % 4]
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: modelData.title || ""
                        wrapMode: Text.Wrap
                        color: AppColors.textPrimary
                        font.pixelSize: AppTheme.subtitleSize
                        font.bold: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                Repeater {
                    model: modelData.points || []
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingXs
                        AppIcon {
                            Layout.alignment: Qt.AlignTop
                            size: 14
                            source: "qrc:/icons/chevron-right.svg"
                            color: AppColors.textSecondary
                            mirror: root.LayoutMirroring.enabled
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: modelData
                            wrapMode: Text.Wrap
                            color: AppColors.textSecondary
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                }
            }
        }
    }
}
