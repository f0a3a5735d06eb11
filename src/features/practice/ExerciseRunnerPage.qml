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
                font.pixelSize: root.controller.teachingCard ? AppTheme.heroLargeSize : AppTheme.headlineSmallSize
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

            // The answer area of the exercise's type, made afresh for every exercise.
            Repeater {
                model: [root.controller.showing]
                Loader {
                    id: area
                    objectName: "answerArea"
                    width: column.width
                    sourceComponent: {
                        switch (root.controller.type) {
                        case "multipleChoice":
                        case "listen": return choiceArea
                        case "picture": return pictureArea
                        case "fillBlank":
                        case "translate":
                        case "shortAnswer":
                        case "freeText": return typedArea
                        case "openQuestion": return openArea
                        case "sentence": return sentenceArea
                        case "match": return matchArea
                        case "flashcard": return cardArea
                        }
                        return null
                    }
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

    Component { id: choiceArea; ChoiceArea { controller: root.controller } }
    Component { id: pictureArea; PictureArea { controller: root.controller } }
    Component { id: typedArea; TypedAnswerArea { controller: root.controller } }
    Component { id: openArea; OpenQuestionArea { controller: root.controller } }
    Component { id: sentenceArea; SentenceArea { controller: root.controller } }
    Component { id: matchArea; MatchArea { controller: root.controller } }
    Component { id: cardArea; CardArea { controller: root.controller } }

    LeaveDialog {
        id: leaveDialog
        controller: root.controller
        // Staying gives the keys back to the exercise.
        onClosed: root.forceActiveFocus()
    }
}
