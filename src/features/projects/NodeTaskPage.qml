import QtQuick
import Morvik.Ui
import Morvik.State
import Morvik.Projects

// A block of a course and the task that teaches it, chosen by the block and the course's kind.
// A task the app has no page for yet shows the block itself with "mark as done".
FocusScope {
    id: root

    property string projectId
    property string nodeId
    property bool compact: false
    readonly property alias controller: controller

    NodeTaskController {
        id: controller
        texts: Texts
        courses: AppState.courses
        projectId: root.projectId
        nodeId: root.nodeId
        compact: root.compact
        onFinished: Nav.pop()
        onFailed: message => {
            AppState.notices.show(message)
            Nav.pop()
        }
    }

    ParticleBackground {
        anchors.fill: parent
    }

    Loader {
        id: task
        objectName: "task"
        anchors.fill: parent
        focus: true
        Component.onCompleted: {
            const page = controller.taskPage.length > 0 ? controller.taskPage
                                                        : Routes.url(Routes.BlockTask)
            task.setSource(page, { task: controller })
        }
    }
}
