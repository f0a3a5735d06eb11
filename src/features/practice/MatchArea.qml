import QtQuick
import QtQuick.Layouts
import Morvik.Ui
import Morvik.Practice

// Pairs to match: left items and right items in shuffled columns. A found pair turns green and
// stays; the chosen left item is amber; a right item tapped wrongly flashes red.
RowLayout {
    id: root

    required property MatchAnswer answer
    readonly property bool takesFocus: false

    spacing: AppTheme.spacingM

    component Cell: AppButton {
        id: cell
        property int look: MatchAnswer.Idle
        readonly property color tone: look === MatchAnswer.Matched ? AppColors.success
                                    : look === MatchAnswer.Wrong ? AppColors.danger
                                    : AppColors.warning
        Layout.fillWidth: true
        implicitHeight: Math.max(54, label.implicitHeight + 24)
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        enabled: look !== MatchAnswer.Matched && !root.answer.answered
        Accessible.name: cell.text
        Accessible.checkable: true
        Accessible.checked: look === MatchAnswer.Chosen || look === MatchAnswer.Matched
        Keys.onReturnPressed: cell.clicked()
        Keys.onEnterPressed: cell.clicked()
        Keys.onSpacePressed: cell.clicked()

        background: Rectangle {
            radius: AppTheme.radiusM
            color: cell.look !== MatchAnswer.Idle
                   ? Qt.rgba(cell.tone.r, cell.tone.g, cell.tone.b, AppColors.isLight ? 0.12 : 0.16)
                   : cell.hovered && cell.enabled ? AppColors.surfaceHigh : AppColors.glassFill
            border.width: cell.look !== MatchAnswer.Idle || cell.visualFocus ? 2 : 1
            border.color: cell.look !== MatchAnswer.Idle ? cell.tone
                        : cell.visualFocus ? AppColors.textPrimary : AppColors.glassBorder
            Behavior on color { ColorAnimation { duration: 150 } }
        }
        contentItem: AppText {
            id: label
            text: cell.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: AppColors.textPrimary
            font.pixelSize: AppTheme.subtitleSize
            font.weight: Font.DemiBold
            leftPadding: AppTheme.spacingSm
            rightPadding: AppTheme.spacingSm
            Accessible.ignored: true
        }
        HoverHandler {
            enabled: cell.enabled
            cursorShape: AppTheme.handCursor
        }
    }

    ColumnLayout {
        objectName: "leftColumn"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        spacing: AppTheme.spacingSm
        Repeater {
            model: root.answer.left
            Cell {
                required property int index
                required property string modelData
                objectName: "left" + index
                text: modelData
                look: root.answer.leftStates[index] ?? MatchAnswer.Idle
                onClicked: root.answer.tap(root.answer.leftPairs[index], true)
            }
        }
    }
    ColumnLayout {
        objectName: "rightColumn"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        spacing: AppTheme.spacingSm
        Repeater {
            model: root.answer.right
            Cell {
                required property int index
                required property string modelData
                objectName: "right" + index
                text: modelData
                look: root.answer.rightStates[index] ?? MatchAnswer.Idle
                onClicked: root.answer.tap(root.answer.rightPairs[index], false)
            }
        }
    }
}
