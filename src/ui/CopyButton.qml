import QtQuick
import Morvik.Ui
import Morvik.State

// Copies with `copyAction`, then shows a tick for a moment so the learner sees it worked.
IconButton {
    id: root

    property var copyAction: null

    name: Texts.t("copy")
    iconSize: 18
    iconSource: tick.running ? "qrc:/icons/check.svg" : "qrc:/Morvik/Modules/icons/copy.svg"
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
