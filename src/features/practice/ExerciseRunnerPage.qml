import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Morvik.Ui
import Morvik.Images
import Morvik.Practice

// The practice screen: header with the way out and the progress, the exercise with its answer
// area, and the footer with the feedback and the way on. The controller decides everything;
// the keyboard works without a mouse: Enter checks and continues, 1–9 choose.
FocusScope {
    id: root

    required property ExerciseRunnerController controller

    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: root.controller.title.length > 0 ? root.controller.title
                                                       : root.controller.typeLabel

    Keys.onReturnPressed: root.controller.pressEnter()
    Keys.onEnterPressed: root.controller.pressEnter()
    Keys.onEscapePressed: root.controller.requestLeave()
    Keys.onBackPressed: root.controller.requestLeave()
    Keys.onPressed: event => {
        if (event.key >= Qt.Key_1 && event.key <= Qt.Key_9) {
            root.controller.pressNumber(event.key - Qt.Key_0)
            event.accepted = true
        }
    }

    Connections {
        target: root.controller
        function onClosed() { Nav.pop() }
        // A button that goes with the answer (a rating, "show answer") leaves the keys nowhere;
        // the page takes them back.
        function onAnswerStateChanged() { refocus.restart() }
        function onLeavingChanged() {
            if (root.controller.leaving)
                leaveDialog.open()
            else
                leaveDialog.close()
        }
    }

    Timer {
        id: refocus
        interval: 0
        onTriggered: {
            if (leaveDialog.visible || root.controller.isClosed)
                return
            const focused = root.Window.activeFocusItem
            if (root.activeFocus && focused && focused.visible)
                return
            // A hidden item keeps the focus it had: let go of it, or the page would give the
            // keys straight back to it.
            if (focused && !focused.visible)
                focused.focus = false
            root.forceActiveFocus()
        }
    }

    ParticleBackground {
        anchors.fill: parent
    }

    RunnerHeader {
        id: header
        objectName: "header"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        controller: root.controller
    }

    Flickable {
        id: flick
        objectName: "exercise"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (flick.width - width) / 2
            y: 16
            width: Math.min(640, flick.width - 40)
            spacing: AppTheme.spacingMl

            AppText {
                objectName: "typeLabel"
                width: parent.width
                text: root.controller.typeLabel
                color: AppColors.accentLight
                font.pixelSize: AppTheme.captionSize
                font.bold: true
                font.letterSpacing: root.controller.casedLabels ? 1.2 : 0
            }

            // A picture for the search term, made afresh for every exercise.
            Repeater {
                model: root.controller.imageQuery.length > 0 ? [root.controller.showing] : []
                LessonImageView {
                    objectName: "picture"
                    width: column.width
                    query: root.controller.imageQuery
                    boxHeight: 180
                }
            }

            AppText {
                objectName: "prompt"
                width: parent.width
                text: root.controller.prompt
                wrapMode: Text.Wrap
                color: AppColors.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: root.controller.largePrompt ? AppTheme.heroLargeSize : AppTheme.headlineSmallSize
                font.weight: Font.Bold
                lineHeight: 1.1
            }
            AppText {
                objectName: "reading"
                width: parent.width
                visible: text.length > 0
                text: root.controller.reading
                wrapMode: Text.Wrap
                color: AppColors.textSecondary
                font.pixelSize: AppTheme.bodyLargeSize
                font.italic: true
            }
            AppText {
                objectName: "hint"
                width: parent.width
                visible: text.length > 0
                text: root.controller.hint
                wrapMode: Text.Wrap
                color: AppColors.textMuted
                font.pixelSize: AppTheme.bodySize
            }

            Item {
                width: parent.width
                height: 4
            }

            // The area of the exercise's answer, made afresh with each answer; it gets the
            // answer alone.
            Repeater {
                model: root.controller.answer ? [root.controller.answer] : []
                Loader {
                    id: area
                    required property Answer modelData
                    objectName: "answerArea"
                    width: column.width
                    sourceComponent: root.areas[area.modelData.kind] || null
                    // A text field takes the keys at once; otherwise the page does.
                    onLoaded: {
                        if (item.takesFocus)
                            item.forceActiveFocus()
                        else
                            root.forceActiveFocus()
                    }
                }
            }
        }
    }

    RunnerFooter {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        controller: root.controller
    }

    // The area of each kind of answer, made with the answer it shows (the loader's).
    readonly property var areas: ({
        [Answer.Choice]: choiceArea,
        [Answer.Picture]: pictureArea,
        [Answer.Typed]: typedArea,
        [Answer.OpenQuestion]: openArea,
        [Answer.Sentence]: sentenceArea,
        [Answer.Match]: matchArea,
        [Answer.Card]: cardArea
    })

    Component {
        id: choiceArea
        ChoiceArea { answer: parent.modelData }
    }
    Component {
        id: pictureArea
        PictureArea { answer: parent.modelData }
    }
    Component {
        id: typedArea
        TypedAnswerArea {
            answer: parent.modelData
            onEnterPressed: root.controller.pressEnter()
        }
    }
    Component {
        id: openArea
        OpenQuestionArea {
            answer: parent.modelData
            casedLabels: root.controller.casedLabels
            onEnterPressed: root.controller.pressEnter()
        }
    }
    Component {
        id: sentenceArea
        SentenceArea { answer: parent.modelData }
    }
    Component {
        id: matchArea
        MatchArea { answer: parent.modelData }
    }
    Component {
        id: cardArea
        CardArea {
            answer: parent.modelData
            casedLabels: root.controller.casedLabels
        }
    }

    LeaveDialog {
        id: leaveDialog
        controller: root.controller
        // Staying gives the keys back to the exercise.
        onClosed: root.forceActiveFocus()
    }
}
