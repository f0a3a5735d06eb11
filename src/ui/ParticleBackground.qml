import QtQuick
import Morvik.Ui

// The window background: the background gradient behind its children.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: AppColors.bgGradientTop }
        GradientStop { position: 1.0; color: AppColors.bgGradientBottom }
    }
}
