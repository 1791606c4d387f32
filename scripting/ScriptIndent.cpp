/*
 * Indents VBScript text line by line and shifts selected blocks of lines. indentCode splits the
 * text at line feeds and passes each line to a single Indenter. The Indenter keeps the nesting
 * level, and the state of continued code, If headers and comments, from one line to the next. Each
 * output line is trimmed, gets four blanks per level and ends in CR LF. Closing words lower the
 * level before a line is written; opening words raise it for the lines after. blockIndent works
 * alone on a selection, adding or removing up to four leading blanks per line.
 */
#include "scripting/ScriptIndent.h"

#include "platform/vb/Text.h"

#include <QStringList>

namespace scripting {

namespace {

// One indent level.
const QString Unit = QStringLiteral("    ");

struct Entry
{
    QString text;
    int levels; // how many levels the entry opens or closes
};

// Matched only as a prefix followed by a blank, so "Sub" covers "Sub Main()" but not "Subtotal =
// 1".
const QStringList& procedureStarts()
{
    static const QStringList table = {"Friend",
                                      "Sub",
                                      "Function",
                                      "Property",
                                      "Static Sub",
                                      "Static Function",
                                      "Static Property",
                                      "Private Sub",
                                      "Private Function",
                                      "Private Property",
                                      "Private Static Sub",
                                      "Private Static Function",
                                      "Private Static Property",
                                      "Friend Property Get"};
    return table;
}

const QStringList& procedureEnds()
{
    // Each procedure end closes the single level its start opened.
    static const QStringList table = {"End Sub", "End Function", "End Property"};
    return table;
}

// A Select Case opens two levels (its Case clauses sit one in, their bodies two) and its
// End Select closes both.
const QList<Entry>& openers()
{
    static const QList<Entry> table = {
        {"If", 1},      {"ElseIf", 1},       {"Else", 1},        {"#If", 1},
        {"#ElseIf", 1}, {"#Else", 1},        {"Select Case", 2}, {"Case", 1},
        {"Type", 1},    {"Private Type", 1}, {"Enum", 1},        {"Private Enum", 1},
        {"With", 1},    {"For", 1},          {"Do", 1},          {"While", 1}};
    return table;
}

const QList<Entry>& closers()
{
    // ElseIf, Else, Case and the # forms are both closers and openers, so their own line sits one
    // level out and their bodies stay in.
    static const QList<Entry> table = {
        {"ElseIf", 1},   {"Else", 1}, {"End If", 1},     {"#ElseIf", 1},  {"#Else", 1},
        {"#End If", 1},  {"Case", 1}, {"End Select", 2}, {"End Type", 1}, {"End Enum", 1},
        {"End With", 1}, {"Next", 1}, {"Loop", 1},       {"Wend", 1}};
    return table;
}

// A statement begins with an entry when its first characters are the entry and a blank.
bool beginsWith(const QString& statement, const QString& entry)
{
    // Callers pass code padded with a blank, so a line that is exactly "End If" still matches.
    return statement.startsWith(entry + u' ', Qt::CaseInsensitive);
}

QString blanks(int count)
{
    return count > 0 ? QString(count, u' ') : QString();
}

// The line at `position` (0-based, moved past it) without its CR LF or LF.
QString nextLine(const QString& text, qsizetype& position)
{
    const qsizetype lf = text.indexOf(u'\n', position);
    QString line = text.mid(position, lf < 0 ? -1 : lf - position);
    // The last line may have no line feed; the position then moves to the end, which ends
    // indentCode's loop.
    position = lf < 0 ? text.size() : lf + 1;
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// The code of a line with every string literal emptied, cut at its comment.
QString codeOnly(QString w)
{
    // Empties each closed string so quotes and apostrophes inside it no longer count. For `x =
    // "a'b" ' c`, this gives `x = "" `. An unclosed quote stops the emptying and leaves the rest
    // as it is.
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = w.indexOf(u'"', from);
        if (open < 0)
            break;
        const qsizetype close = w.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        w.remove(open + 1, close - open - 1);
        // open + 2 is just past the now-adjacent closing quote.
        from = open + 2;
    }
    const qsizetype apostrophe = w.indexOf(u'\'');
    if (apostrophe >= 0)
        w.truncate(apostrophe);
    return w;
}

class Indenter
{
public:
    QString line(QString line);

private:
    QString commentLine(const QString& line);
    void statement(const QString& s);

    // The current nesting in levels; the indent is four blanks per level.
    int m_level = 0;
    // True while lines continue with " _"; those continued lines sit two extra levels in.
    bool m_codeContinues = false;
    // True while an If header runs over " _" lines without having reached its Then.
    bool m_ifContinues = false;
    bool m_commentContinues = false;
    // The column where the text of a continued comment begins, to align its later lines.
    int m_commentColumn = 0;
};

QString Indenter::line(QString line)
{
    line = vb::trimBlanks(line);
    qsizetype tabs = 0;
    // Leading tabs are removed after trimming, so the line is re-indented with blanks only.
    while (tabs < line.size() && line.at(tabs) == u'\t')
        ++tabs;
    line.remove(0, tabs);
    if (line.isEmpty())
        return line;
    if (m_commentContinues || line.startsWith(u'\'') ||
        line.left(4).compare(u"Rem ", Qt::CaseInsensitive) == 0)
        return commentLine(line);
    // Any line starting with "Dim", in any case, comes out unindented and leaves the level
    // untouched.
    if (line.left(3).compare(u"Dim", Qt::CaseInsensitive) == 0)
        return line;

    // The padding blank lets a statement at the line's end match an entry or " _ " followed by a
    // blank.
    const QString w = codeOnly(line + u' ');
    const QString upper = w.toUpper();
    int later = 0; // closers after ": " take effect from the next line on
    for (const Entry& closer : closers()) {
        if (beginsWith(w, closer.text))
            m_level -= closer.levels;
        // A closer after ": " is applied only after this line is written. For "x = 1: End If", the
        // line keeps the inner indent and the next line moves out.
        if (upper.contains(u": " + closer.text.toUpper() + u' '))
            later += closer.levels;
    }
    for (const QString& end : procedureEnds()) {
        if (beginsWith(w, end))
            --m_level;
    }
    QString out = blanks(4 * m_level) + line;

    QString last = w;
    statement(w);
    // Each statement after ": " can open a block too; `last` keeps the final one, whose " _"
    // decides continuation.
    for (qsizetype colon = w.indexOf(u": "); colon >= 0; colon = w.indexOf(u": ", colon + 2)) {
        last = w.mid(colon + 2);
        statement(last);
    }
    const bool continued = last.endsWith(u" _ ");
    // The first continued line raises the level by two for the lines that follow it; the first
    // line that does not continue drops those two again.
    if (m_codeContinues && !continued) {
        m_level -= 2;
        m_codeContinues = false;
    } else if (!m_codeContinues && continued) {
        m_level += 2;
        m_codeContinues = true;
    }
    m_level -= later;
    return out;
}

QString Indenter::commentLine(const QString& line)
{
    QString out = line;
    // Lines of a continued comment are aligned to the first line's text column, and then indented
    // by the level as usual.
    if (m_commentContinues) {
        out = blanks(m_commentColumn) + out;
    } else if (line.endsWith(u" _")) {
        // Skips "Rem " or the first apostrophe, then blanks and further apostrophes. For "' note
        // _", the column is 2.
        qsizetype i = line.left(4).compare(u"Rem ", Qt::CaseInsensitive) == 0 ? 4 : 1;
        while (i < line.size() && (line.at(i) == u' ' || line.at(i) == u'\''))
            ++i;
        m_commentColumn = int(i);
    }
    m_commentContinues = line.endsWith(u" _");
    return blanks(4 * m_level) + out;
}

void Indenter::statement(const QString& s)
{
    // An If header, or the continuation of one, opens a block only when nothing but a comment
    // follows Then.
    if (beginsWith(s, "If") || beginsWith(s, "#If") || m_ifContinues) {
        m_ifContinues = s.endsWith(u" _ ");
        const QString padded = s + u' ';
        // Searches the padded statement, so a Then at the very end still has a blank after it.
        qsizetype then = padded.indexOf(u" Then ", 0, Qt::CaseInsensitive);
        if (then < 0)
            then = padded.indexOf(u" Then:", 0, Qt::CaseInsensitive);
        if (then >= 0) {
            // then + 5 is just past " Then". For "If a Then b = 1", the rest is "b = 1", a
            // one-line If, so the level stays.
            const QString rest = vb::trimBlanks(padded.mid(then + 5));
            if (rest.isEmpty() || rest.startsWith(u'\''))
                ++m_level;
            // Without a Then found, a header that ends in " _" keeps the search going on the next
            // line.
            m_ifContinues = false;
        }
        return;
    }
    // Every matching opener counts, so the tables must not hold two entries that both match one
    // statement.
    for (const Entry& opener : openers()) {
        if (beginsWith(s, opener.text))
            m_level += opener.levels;
    }
    for (const QString& start : procedureStarts()) {
        // The first match stops the search, since "Friend Property Get x" also begins with
        // "Friend".
        if (beginsWith(s, start)) {
            ++m_level;
            break;
        }
    }
}

} // namespace

QString indentCode(const QString& text)
{
    QString result;
    Indenter indenter;
    qsizetype position = 0;
    while (position < text.size()) {
        result += indenter.line(nextLine(text, position));
        // Every line, even the last, ends in CR LF, whatever the input's line ends were.
        result += QStringLiteral("\r\n");
    }
    return result;
}

std::optional<BlockEdit> blockIndent(const QString& text, int selStart, int selLength, int shift)
{
    const QString selected = text.mid(selStart, selLength);
    // A selection within one line is replaced by one indent unit when shift is 0; any other shift
    // gives no edit.
    if (selLength <= 0 || !selected.contains(u'\n')) {
        if (shift != 0)
            return std::nullopt;
        return BlockEdit{selStart, selLength, Unit, selStart + 4, 0, false, true};
    }
    // Widens the selection to whole lines. For "ab\ncd\nef" with 1 and 3 selected, the block runs
    // from 0 to 6, "ab\ncd\n". Searching from the last selected character keeps a selection that
    // ends on a line feed from taking in the next line.
    const qsizetype before = selStart > 0 ? text.lastIndexOf(u'\n', selStart - 1) : -1;
    const int start = int(before + 1);
    const qsizetype after = text.indexOf(u'\n', selStart + selLength - 1);
    const int end = after < 0 ? int(text.size()) : int(after + 1);
    const QString block = text.mid(start, end - start);

    BlockEdit edit{start, end - start, block, start, end - start, false, false};
    // A nonzero even shift returns the widened block as it is, with the replace flag false.
    if (shift != 0 && (shift & 1) == 0)
        return edit;

    // A line feed followed by fewer than two characters ends the block: the lines that
    // move are the ones that begin at the block's start or after a line feed inside it.
    QString shifted;
    auto lineStarts = [&](qsizetype i) {
        return i == 0 || (block.at(i - 1) == u'\n' && i + 1 < block.size());
    };
    for (qsizetype i = 0; i < block.size();) {
        if (lineStarts(i)) {
            if (shift == 0) {
                shifted += Unit;
            } else {
                int removed = 0;
                // Outdenting removes at most four leading blanks per line; a line that has fewer
                // loses only those it has.
                while (removed < 4 && i < block.size() && block.at(i) == u' ') {
                    ++i;
                    ++removed;
                }
                // Blanks that run to the block's end are dropped without adding anything.
                if (i >= block.size())
                    break;
            }
        }
        shifted += block.at(i);
        ++i;
    }
    edit.text = shifted;
    // The new selection covers the whole rewritten block.
    edit.selLength = int(shifted.size());
    edit.block = true;
    edit.replaces = true;
    return edit;
}

int countLeadingBlanks(const QString& line)
{
    // Only the first 255 characters are counted, so the result is at most 255.
    const QString head = line.left(255);
    int count = 0;
    while (count < head.size() && head.at(count) == u' ')
        ++count;
    return count;
}

} // namespace scripting
