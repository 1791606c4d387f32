/*
 * Checks three functions from ScriptIndent: indentCode reindents a whole script, blockIndent works
 * out the edit for Tab, Shift+Tab and Ctrl+Tab on a selection, and countLeadingBlanks counts a
 * line's leading blanks. Rows write each line break as "|", which the lines helper turns into CR
 * LF before the call. blockIndent returns nothing when there is nothing to do. Otherwise it
 * returns a BlockEdit whose optional replacement is applied to the text before the new selection
 * is compared.
 */
#include "scripting/ScriptIndent.h"

#include <QtTest>

using namespace scripting;

// Lines written with "|" for the line break, so the tables read as the script does.
static QString lines(const QString& s)
{
    // Every "|" becomes CR LF, so a row cannot hold a literal bar.
    QString out = s;
    return out.replace(u'|', QStringLiteral("\r\n"));
}

class TestScriptIndent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indentCode_data();
    void indentCode();
    void blockIndent_data();
    void blockIndent();
    void countLeadingBlanks_data();
    void countLeadingBlanks();
};

void TestScriptIndent::indentCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Block openers indent the following lines by four blanks. A single-line If, or a Then inside
    // a string or before a comment, is handled as the rows show. Every non-empty result ends with
    // CR LF.
    QTest::newRow("block If") << "If x Then|y = 1|End If"
                              << "If x Then|    y = 1|End If|";
    QTest::newRow("single-line If opens nothing") << "If x Then y = 1|z = 2"
                                                  << "If x Then y = 1|z = 2|";
    QTest::newRow("If with comment after Then") << "If x Then ' why|y|End If"
                                                << "If x Then ' why|    y|End If|";
    QTest::newRow("lower-case then and end if") << "if x then|y|end if|z"
                                                << "if x then|    y|end if|z|";
    QTest::newRow("Then in a string is no Then") << "If s = \" Then \" Then|y|End If"
                                                 << "If s = \" Then \" Then|    y|End If|";
    QTest::newRow("Else and ElseIf") << "If a Then|b|ElseIf c Then|d|Else|e|End If"
                                     << "If a Then|    b|ElseIf c Then|    d|Else|    e|End If|";
    // Case lines sit one level inside Select and their bodies two.
    QTest::newRow("Select Case")
        << "Select Case x|Case 1|a|Case Else|b|End Select|c"
        << "Select Case x|    Case 1|        a|    Case Else|        b|End Select|c|";
    // A closer after a colon leaves its own line at the block's level.
    QTest::newRow("closer after a colon acts on the next line") << "If a Then|x = 1: End If|y"
                                                                << "If a Then|    x = 1: End If|y|";
    // Dim inside a Sub is written at the margin while the other statements are indented.
    QTest::newRow("Dim at the margin") << "Sub A()|Dim x|x = 1|End Sub"
                                       << "Sub A()|Dim x|    x = 1|End Sub|";
    // After a stray End If the level stays below zero. Every line, the comment included, is
    // written at the margin, and so is the later If block's body.
    QTest::newRow("negative level writes at the margin, comments too")
        << "End If|x|' note|If a Then|y|End If"
        << "End If|x|' note|If a Then|y|End If|";
    // A line ending in " _" continues on the next line with eight blanks. A continued comment
    // instead lines up under the comment's text, seven blanks here, under the "n" of note.
    QTest::newRow("statement continued") << "x = a + _|b|y"
                                         << "x = a + _|        b|y|";
    QTest::newRow("If continued onto the next line") << "If a And _|b Then|c|End If"
                                                     << "If a And _|        b Then|    c|End If|";
    QTest::newRow("comment continued lines up under its text")
        << "Sub A()|'  note _|more|x|End Sub"
        << "Sub A()|    '  note _|       more|    x|End Sub|";
    // Private Sub and Friend Property Get open a level; Public Sub does not.
    QTest::newRow("Private Sub and Friend Property Get come back")
        << "Private Sub X()|a|End Sub|Friend Property Get Y()|b|End Property|c"
        << "Private Sub X()|    a|End Sub|Friend Property Get Y()|    b|End Property|c|";
    QTest::newRow("Public Sub opens no level") << "Public Sub X()|a|End Sub"
                                               << "Public Sub X()|a|End Sub|";
    // Leading tabs and trailing blanks are stripped and empty lines are kept. The blank left after
    // the removed tabs adds to the four-blank indent, giving five.
    QTest::newRow("tabs and trailing blanks go, empty lines stay")
        << "\tFor i = 1 To 2   ||\t\t x|Next"
        << "For i = 1 To 2||     x|Next|";
    QTest::newRow("ends with a line break gains no line") << "a|"
                                                          << "a|";
    // LF-only input comes back with CR LF line ends.
    QTest::newRow("LF-only line ends") << "Do\nx\nLoop"
                                       << "Do|    x|Loop|";
    QTest::newRow("Rem comment line") << "With a|rem x|End With"
                                      << "With a|    rem x|End With|";
    QTest::newRow("empty text") << ""
                                << "";
}

void TestScriptIndent::indentCode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(scripting::indentCode(lines(text)), lines(expected));
}

void TestScriptIndent::blockIndent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("result"); // the text after the edit; "-" for nothing done
    QTest::addColumn<int>("newStart");
    QTest::addColumn<int>("newLength");
    const QString three = "aa\nbb\ncc\ndd";
    // Shift 0 is Tab, 1 Shift+Tab, 2 Ctrl+Tab. At a caret, Tab inserts four blanks and moves the
    // caret past them. Shift+Tab at a caret or within one line does nothing.
    QTest::newRow("tab at a caret") << three << 1 << 0 << 0 << "a    a\nbb\ncc\ndd" << 5 << 0;
    QTest::newRow("shift+tab at a caret") << three << 1 << 0 << 1 << "-" << 0 << 0;
    QTest::newRow("shift+tab inside one line") << three << 0 << 2 << 1 << "-" << 0 << 0;
    // The selection 1..7 ends inside "cc", so lines aa, bb and cc each get four blanks. The new
    // selection 0..21 covers those three 7-character lines with their breaks.
    QTest::newRow("tab on three lines, ends inside lines")
        << three << 1 << 6 << 0 << "    aa\n    bb\n    cc\ndd" << 0 << 21;
    // The selection 3..9 ends just after the break following "cc", so dd is left out and the new
    // selection covers two 7-character lines.
    QTest::newRow("selection ending after a line break stops there")
        << three << 3 << 6 << 0 << "aa\n    bb\n    cc\ndd" << 3 << 14;
    // Shift+Tab removes up to four leading blanks per line, two from the first and four of six
    // from the second. The new length 6 covers "a\n  b\n".
    QTest::newRow("shift+tab takes two and four")
        << "  a\n      b\nc" << 0 << 9 << 1 << "a\n  b\nc" << 0 << 6;
    // Ctrl+Tab changes no text and only widens the selection to the whole lines, 0..9 over
    // "aa\nbb\ncc\n".
    QTest::newRow("ctrl+tab only widens the selection")
        << three << 1 << 6 << 2 << "aa\nbb\ncc\ndd" << 0 << 9;
    // Of the two lines selected only "ab" is indented, and the new selection of 8 covers the whole
    // new text.
    QTest::newRow("last line of one character is the block's end")
        << "ab\nc" << 0 << 4 << 0 << "    ab\nc" << 0 << 8;
}

void TestScriptIndent::blockIndent()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, shift);
    QFETCH(QString, result);
    QFETCH(int, newStart);
    QFETCH(int, newLength);
    const std::optional<BlockEdit> edit = scripting::blockIndent(text, selStart, selLength, shift);
    if (result == u"-") {
        QVERIFY(!edit);
        return;
    }
    QVERIFY(edit);
    QString after = text;
    // replaces is false when only the selection changes, as for Ctrl+Tab.
    if (edit->replaces)
        after.replace(edit->start, edit->length, edit->text);
    QCOMPARE(after, result);
    QCOMPARE(edit->selStart, newStart);
    QCOMPARE(edit->selLength, newLength);
}

void TestScriptIndent::countLeadingBlanks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    // Only blanks count, tabs count nothing, and the count stops at 255.
    QTest::newRow("eight blanks") << "        x" << 8;
    QTest::newRow("tabs count nothing") << "\t\tx" << 0;
    QTest::newRow("blank line") << "   " << 3;
    QTest::newRow("at most 255") << QString(300, u' ') << 255;
}

void TestScriptIndent::countLeadingBlanks()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QCOMPARE(scripting::countLeadingBlanks(line), count);
}

QTEST_APPLESS_MAIN(TestScriptIndent)
#include "tst_scriptindent.moc"
