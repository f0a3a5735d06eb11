import QtQuick
import Morvik.Ui

// Something is being fetched: the brand's loader with an optional line under it.
Column {
    id: root

    property string text

    spacing: AppTheme.spacingMl
    Accessible.role: Accessible.Indicator
    Accessible.name: root.text

    MorphingLoader {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 48
    }
    AppText {
        width: root.width
        visible: root.text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.text
        color: AppColors.textSecondary
        font.pixelSize: AppTheme.bodySize
    }
}
