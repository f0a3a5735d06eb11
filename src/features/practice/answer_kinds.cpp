#include "answer_kinds.h"

#include "card_answer.h"
#include "choice_answer.h"
#include "match_answer.h"
#include "open_answer.h"
#include "sentence_answer.h"
#include "typed_answer.h"

namespace {

using Maker = Answer *(*)(const Exercise &, AnswerContext &);

struct Row
{
    ExerciseType type;
    const char16_t *label;
    Maker make;
};

template<typename T> Answer *plain(const Exercise &e, AnswerContext &)
{
    return new T(e);
}

template<TypedAnswer::Style style> Answer *typed(const Exercise &e, AnswerContext &)
{
    return new TypedAnswer(e, style);
}

Answer *match(const Exercise &e, AnswerContext &context)
{
    return new MatchAnswer(e, context);
}

using S = TypedAnswer::Style;

// One row per exercise type: its label's text key and what makes its answer. A new answer
// family is a class deriving from Answer (with a value of Answer::Kind), its area on the page
// (a line in the runner page's `areas`) and its row here.
const Row kRows[] = {
    {ExerciseType::multipleChoice, u"exercises", plain<ChoiceAnswer>},
    {ExerciseType::listen, u"listenLabel", plain<ChoiceAnswer>},
    {ExerciseType::picture, u"pickPictureLabel", plain<PictureAnswer>},
    {ExerciseType::fillBlank, u"exercises", typed<S::Line>},
    {ExerciseType::translate, u"translate", typed<S::JudgedLine>},
    {ExerciseType::shortAnswer, u"writeAnswerLabel", typed<S::JudgedLine>},
    {ExerciseType::freeText, u"yourText", typed<S::FreeText>},
    {ExerciseType::openQuestion, u"answerInSentencesLabel", plain<OpenAnswer>},
    {ExerciseType::sentence, u"buildSentenceLabel", plain<SentenceAnswer>},
    {ExerciseType::match, u"matchLabel", match},
    {ExerciseType::flashcard, u"vocabulary", plain<CardAnswer>},
};

const Row &rowOf(ExerciseType type)
{
    for (const Row &row : kRows) {
        if (row.type == type)
            return row;
    }
    // Every type has its row; a type read from elsewhere is at least answered by choosing.
    return kRows[0];
}

} // namespace

Answer *AnswerKinds::make(const Exercise &exercise, AnswerContext &context, QObject *parent)
{
    Answer *answer = rowOf(exercise.type()).make(exercise, context);
    answer->setParent(parent);
    return answer;
}

QString AnswerKinds::labelKey(ExerciseType type)
{
    return QString::fromUtf16(rowOf(type).label);
}
