/*
 * Picks a rule set from a language's name and splits one line of code into coloured spans by those
 * rules. Two family builders supply the common comment and quote styles, and `rulesFor` adjusts
 * their result per language. `scanLine` keeps nothing between calls: the caller passes the end
 * state of one line as the start state of the next, so lines must be scanned from top to bottom
 * for open comments and strings to carry over.
 */
#include "code_syntax.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace CodeSyntax {

namespace {

// Skipping empty parts makes "" an empty list, which the generic rules use for having no keywords.
QStringList words(const char *list)
{
    return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
}

// Returns a value the caller may still adjust, as PHP does by adding `#` and JavaScript by adding
// the backtick.
Rules cFamily(const QString &name, const char *keywords)
{
    Rules r;
    r.name = name;
    r.keywords = words(keywords);
    r.lineComments = {u"//"_s};
    r.blockOpen = u"/*"_s;
    r.blockClose = u"*/"_s;
    r.quotes = u"\"'"_s;
    return r;
}

// Leaves `blockOpen` and `blockClose` empty, which `scanLine` takes to mean that the language has
// no block comments.
Rules hashFamily(const QString &name, const char *keywords)
{
    Rules r;
    r.name = name;
    r.keywords = words(keywords);
    r.lineComments = {u"#"_s};
    r.quotes = u"\"'"_s;
    return r;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

Rules rulesFor(const QString &language)
{
    QString n = language.trimmed().toLower();
    // "Python 3", "Java 21", "C++ (Qt)": the name before any version or remark.
    const qsizetype cut = n.indexOf(QRegularExpression(u"[\\s(/,]"_s));
    // "C++ (Qt)" is cut at 3 and gives "c++"; "C/C++" is cut at 1 and gives "c", which has the
    // same rules. Without a separator the index is -1 and the name stays whole.
    if (cut > 0)
        n = n.left(cut);

    if (n == u"python"_s || n == u"py"_s || n == u"gdscript"_s || n == u"micropython"_s) {
        Rules r = hashFamily(
            u"python"_s,
            "False None True and as assert async await break class continue def del elif else "
            "except finally for from global if import in is lambda nonlocal not or pass raise "
            "return try while with yield match case self print func var extends");
        // Lets `scanLine` end a line in state 2 or 3, so a docstring keeps its colour over several
        // lines.
        r.tripleQuotes = true;
        return r;
    }
    if (n == u"javascript"_s || n == u"js"_s || n == u"typescript"_s || n == u"ts"_s ||
        n == u"node.js"_s || n == u"nodejs"_s || n == u"node"_s || n == u"jsx"_s || n == u"tsx"_s) {
        Rules r = cFamily(u"javascript"_s,
                          "async await break case catch class const continue debugger default "
                          "delete do else export extends false finally for from function if "
                          "import in instanceof interface let new null of return static super "
                          "switch this throw true try type typeof undefined var void while with "
                          "yield enum implements private public readonly");
        r.quotes = u"\"'`"_s;
        return r;
    }
    if (n == u"c"_s || n == u"c++"_s || n == u"cpp"_s || n == u"arduino"_s)
        return cFamily(u"cpp"_s,
                       "auto bool break case catch char class const constexpr continue default "
                       "delete do double else enum explicit extern false float for friend if "
                       "include define inline int long namespace new nullptr operator private "
                       "protected public return short signed sizeof static struct switch "
                       "template this throw true try typedef typename union unsigned using "
                       "virtual void volatile while std");
    if (n == u"c#"_s || n == u"csharp"_s || n == u"java"_s || n == u"kotlin"_s || n == u"dart"_s)
        return cFamily(u"java"_s,
                       "abstract as async await base bool boolean break byte case catch char "
                       "class const continue default do double else enum extends false final "
                       "finally float for foreach fun if implements import in int interface "
                       "internal is long namespace new null object override package private "
                       "protected public return sealed short static string super switch this "
                       "throw true try using val var void when while");
    if (n == u"go"_s || n == u"golang"_s)
        return cFamily(u"go"_s,
                       "break case chan const continue default defer else fallthrough false for "
                       "func go goto if import interface map nil package range return select "
                       "struct switch true type var");
    if (n == u"rust"_s)
        return cFamily(u"rust"_s,
                       "as async await break const continue crate else enum extern false fn for "
                       "if impl in let loop match mod move mut pub ref return self Self static "
                       "struct super trait true type unsafe use where while");
    if (n == u"swift"_s)
        return cFamily(u"swift"_s,
                       "break case catch class continue default defer do else enum extension "
                       "false for func guard if import in init let nil private protocol public "
                       "return self static struct switch throw throws true try var while");
    if (n == u"php"_s) {
        Rules r =
            cFamily(u"php"_s, "array as break case catch class const continue default echo else "
                              "elseif false for foreach function if include new null private "
                              "protected public require return static switch this throw true try "
                              "use while");
        r.lineComments.append(u"#"_s);
        return r;
    }
    if (n == u"ruby"_s)
        return hashFamily(u"ruby"_s,
                          "alias and begin break case class def defined? do else elsif end "
                          "ensure false for if in module next nil not or puts redo require "
                          "rescue retry return self super then true undef unless until when "
                          "while yield");
    if (n == u"bash"_s || n == u"shell"_s || n == u"sh"_s || n == u"zsh"_s || n == u"powershell"_s)
        return hashFamily(u"shell"_s,
                          "case do done echo elif else esac export fi for function if in local "
                          "return then until while");
    if (n == u"lua"_s) {
        Rules r;
        r.name = u"lua"_s;
        r.keywords = words("and break do else elseif end false for function goto if in local "
                           "nil not or repeat return then true until while");
        r.lineComments = {u"--"_s};
        r.quotes = u"\"'"_s;
        return r;
    }
    if (n == u"sql"_s || n == u"sqlite"_s || n == u"postgresql"_s || n == u"mysql"_s) {
        Rules r;
        r.name = u"sql"_s;
        // Listed in lower case; `caseInsensitive` below lets `SELECT` match as well.
        r.keywords = words("select from where insert into values update set delete create "
                           "table primary key foreign references not null and or join left "
                           "right inner on group by order having limit as integer text "
                           "varchar default unique index drop alter");
        r.lineComments = {u"--"_s};
        r.blockOpen = u"/*"_s;
        r.blockClose = u"*/"_s;
        r.quotes = u"'\""_s;
        r.caseInsensitive = true;
        return r;
    }
    // The empty name marks an unknown language. With no keywords to go by, both `//` and `#` are
    // taken as the start of a comment.
    Rules generic = cFamily(QString(), "");
    generic.lineComments.append(u"#"_s);
    return generic;
}

// Walks the line from left to right. Each branch takes a whole token and moves `i` past it, so
// spans come out in order and do not overlap. Comments are tested before quotes, so a quote inside
// a comment opens no string. With the C++ rules, `x = 5 // "a` gives a number at 4 of length 1 and
// a comment at 6 of length 5, and ends in state 0.
LineResult scanLine(const Rules &rules, const QString &line, int startState)
{
    LineResult result;
    const int size = int(line.size());
    int i = 0;

    // What the previous line left open runs on first.
    if (startState == 1 || startState == 2 || startState == 3) {
        const QString close = startState == 1   ? rules.blockClose
                              : startState == 2 ? u"\"\"\""_s
                                                : u"'''"_s;
        // Searching for an empty marker would match at 0 and close the state at once, so it counts
        // as not found.
        const qsizetype end = close.isEmpty() ? -1 : line.indexOf(close);
        const Kind kind = startState == 1 ? Kind::comment : Kind::string;
        if (end < 0) {
            // An empty line gets no span but still hands the state on, so a blank line does not
            // end a block comment.
            if (size > 0)
                result.spans.append({0, size, kind});
            result.endState = startState;
            return result;
        }
        i = int(end + close.size());
        result.spans.append({0, i, kind});
    }

    while (i < size) {
        const QChar c = line.at(i);
        bool lineComment = false;
        for (const QString &marker : rules.lineComments) {
            // Near the end of the line `mid` returns fewer characters, so a longer marker fails to
            // match and nothing is read out of range.
            if (line.mid(i, marker.size()) == marker) {
                lineComment = true;
                break;
            }
        }
        if (lineComment) {
            result.spans.append({i, size - i, Kind::comment});
            return result;
        }
        if (!rules.blockOpen.isEmpty() && line.mid(i, rules.blockOpen.size()) == rules.blockOpen) {
            const qsizetype end = line.indexOf(rules.blockClose, i + rules.blockOpen.size());
            if (end < 0) {
                result.spans.append({i, size - i, Kind::comment});
                result.endState = 1;
                return result;
            }
            const int stop = int(end + rules.blockClose.size());
            result.spans.append({i, stop - i, Kind::comment});
            i = stop;
            continue;
        }
        if (rules.quotes.contains(c)) {
            const QString triple(3, c);
            // Must come before the single quotes, which would read `"""` as an empty string
            // followed by a newly opened one.
            if (rules.tripleQuotes && (c == u'"' || c == u'\'') && line.mid(i, 3) == triple) {
                const qsizetype end = line.indexOf(triple, i + 3);
                if (end < 0) {
                    result.spans.append({i, size - i, Kind::string});
                    result.endState = c == u'"' ? 2 : 3;
                    return result;
                }
                const int stop = int(end + 3);
                result.spans.append({i, stop - i, Kind::string});
                i = stop;
                continue;
            }
            // A backslash skips the character after it, so an escaped quote does not end the
            // string: in `"a\"b"` the index goes 1, 2, 4, 5 and the span has length 6.
            int j = i + 1;
            while (j < size && line.at(j) != c)
                j += line.at(j) == u'\\' ? 2 : 1;
            // Without a closing quote `j` ends at `size`, or one beyond it after a final
            // backslash; the limit keeps the span inside the line. The end state stays 0, so the
            // string does not run on.
            const int stop = std::min(size, j + 1);
            result.spans.append({i, stop - i, Kind::string});
            i = stop;
            continue;
        }
        if (c.isDigit() && (i == 0 || !isWordChar(line.at(i - 1)))) {
            int j = i + 1;
            // Letters, dots and underscores count as part of the number, which keeps `0xFF`,
            // `1.5f` and `1_000` in one span.
            while (j < size &&
                   (line.at(j).isLetterOrNumber() || line.at(j) == u'.' || line.at(j) == u'_'))
                ++j;
            result.spans.append({i, j - i, Kind::number});
            i = j;
            continue;
        }
        if (isWordChar(c) || c == u'#') {
            int j = i + 1;
            // The `?` is accepted so that Ruby's `defined?` is looked up as one word.
            while (j < size && (isWordChar(line.at(j)) || line.at(j) == u'?'))
                ++j;
            // "#include" and the like: the word after the hash is the keyword.
            const int wordStart = c == u'#' ? i + 1 : i;
            const QString word = line.mid(wordStart, j - wordStart);
            const Qt::CaseSensitivity cs =
                rules.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // The lookup leaves out the hash but the span includes it: `#include` is found as
            // `include` and coloured over 8 characters. A lone `#` gives an empty word and no
            // span.
            if (!word.isEmpty() && rules.keywords.contains(word, cs))
                result.spans.append({i, j - i, Kind::keyword});
            // Skips the whole word even when it is no keyword, so `myclass` is not read again from
            // its inner `class`.
            i = j;
            continue;
        }
        ++i;
    }
    return result;
}

} // namespace CodeSyntax
