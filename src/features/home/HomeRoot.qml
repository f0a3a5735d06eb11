import QtQuick
import QtQuick.Controls
import Morvik.Ui
import Morvik.Home

// The signed-in root: the shell, and the pages opened on top of it.
StackView {
    id: stack

    initialItem: HomeShell {}
    Component.onCompleted: Nav.stack = stack
    Component.onDestruction: if (Nav.stack === stack) Nav.stack = null
}
