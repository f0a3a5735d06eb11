import QtQuick
import Morvik.Ui

// Copies with `copyAction`, then shows a tick for a moment so the learner sees it worked. The
// page names it (`name`, the "copy" text).
IconButton {
    id: root

    property var copyAction: null

    iconSize: 18
    iconSource: tick.running ? "qrc:/icons/check.svg" : "qrc:/icons/copy.svg"
    iconColor: tick.running ? AppColors.success : AppColors.textSecondary
    onClicked: {
        if (root.copyAction)
            root.copyAction()
        tick.restart()
    }

    Timer {
        id: tick
        interval: 1500
    }
}
