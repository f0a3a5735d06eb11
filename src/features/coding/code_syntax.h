#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A small rule set per programming language for colouring code: keywords, strings, comments
/// and numbers. Each line is scanned on its own; what a line leaves open (a block comment, a
/// multi-line string) is its end state, which the next line starts in.
namespace CodeSyntax {

enum class Kind
{
    keyword,
    string,
    comment,
    number
};

struct Span
{
    int start = 0;
    int length = 0;
    Kind kind = Kind::keyword;

    bool operator==(const Span &) const = default;
};

/// How a language's code is written.
struct Rules
{
    /// Lower-case name of the family, "" for the generic rules of an unknown language.
    QString name;
    QStringList keywords;
    QStringList lineComments;
    QString blockOpen;
    QString blockClose;
    /// Single-line quote characters; `tripleQuotes` also allows """ and ''' across lines.
    QString quotes;
    bool tripleQuotes = false;
    bool caseInsensitive = false;
};

/// The rules for a language as the AI or the learner names it ("Python 3", "C++", "C#",
/// "TypeScript", "Go", ...); unknown names get comments, strings and numbers of the C family.
Rules rulesFor(const QString &language);

/// Line states: 0 plain, 1 inside a block comment, 2 inside """, 3 inside '''.
struct LineResult
{
    QList<Span> spans;
    int endState = 0;
};

LineResult scanLine(const Rules &rules, const QString &line, int startState);

} // namespace CodeSyntax
