import QtQuick
import QtQuick.Controls.impl
import Morvik.Ui

// An icon of the app's set, tinted. The one place that uses the controls' icon image; an icon
// beside a text is decoration, so screen readers skip it.
IconImage {
    property int size: 24

    sourceSize: Qt.size(size, size)
    color: AppColors.textPrimary
    Accessible.ignored: true
}
