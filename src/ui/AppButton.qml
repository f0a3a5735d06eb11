import QtQuick
import QtQuick.Controls
import Morvik.Ui

// The base of the app's buttons: a screen reader's press clicks it, which Qt 6.4's buttons do
// not do by themselves.
AbstractButton {
    Accessible.onPressAction: clicked()
}
