/*
 * Tests the find and replace dialog, frmFindText, and the free function findInText it searches
 * with. Each test builds a Fixture: a plain text box and a dialog whose message boxes are recorded
 * instead of shown. A test hands the dialog its target with prepare(box, text, replace mode)
 * before calling findNext, replace, replaceAll or RepeatLastFind. It then checks the text, the
 * selection and the recorded messages. Replace All is checked against replacedStepwise, which
 * builds the expected result from one findInText call after another. Data slots feed rows to the
 * test slot of the same name; the layout test checks both modes.
 */
#include "widgets/frmFindText.h"

#include "tests/dialogs/DialogLayout.h"
#include "widgets/DialogKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// A target box and a dialog for one test. The box is declared before the dialog, so it is built
// first and destroyed after the dialog, which prepare is given a pointer to.
struct Fixture
{
    Fixture(const QString& text)
    {
        box.setPlainText(text);
        // Replaces the dialog's message box with a recorder. Each call appends to three parallel
        // lists and answers 1, so tests can count refusals and check their style and caption
        // without a modal box stopping the run.
        dialog.setAsk([this](const QString& message, int style, const QString& caption) {
            messages << message;
            styles << style;
            captions << caption;
            return 1;
        });
    }
    // The anchor is put at start and the position at start + length, so select(6, 2) selects
    // characters 6 and 7, and a length of 0 leaves only a caret at start.
    void select(int start, int length)
    {
        QTextCursor c = box.textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        box.setTextCursor(c);
    }
    int selStart() const { return box.textCursor().selectionStart(); }
    // End minus start of the selection, so 0 whenever only a caret is set.
    int selLength() const
    {
        return box.textCursor().selectionEnd() - box.textCursor().selectionStart();
    }

    QPlainTextEdit box;
    frmFindText dialog;
    QStringList messages;
    QList<int> styles;
    QStringList captions;
};

// Replace All as the find dialog's searches make it: each search in the text as it
// stands, from the end of the replacement just put in. `caret` ends after the last
// replacement, -1 when there was none.
QString replacedStepwise(QString text, const QString& what, const QString& with, int options,
                         int* caret)
{
    *caret = -1;
    // Each search starts where the previous replacement ends, in the text as already changed. For
    // "aaaa" with "aa" replaced by "b": a match at 0 gives "baa" and from 1, a match at 1 gives
    // "bb" and from 2, then nothing is found; the result is "bb" and the caret is 2.
    int from = 0;
    // The loop ends on the first negative result. With an empty replacement, from stays at the
    // match, so text drawn together is searched again: "aaaa" becomes "aa" and then "".
    for (int at; (at = findInText(text, what, from, -1, options, false)) >= 0;) {
        text.replace(at, what.size(), with);
        from = at + int(with.size());
        *caret = from;
    }
    return text;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot named
// without it.
class TestFindText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findInText_data();
    void findInText();
    void directionAll();
    void directionDownContinuesAfterTheMatch();
    void directionUpSearchesBackwards();
    void emptySearchTextDoesNothing();
    void historyKeepsDistinctTexts();
    void replaceFindsThenReplaces();
    void failedSearchClearsFoundSoReplaceAddsNothing();
    void replaceSearchesOnPastTheReplacement_data();
    void replaceSearchesOnPastTheReplacement();
    void replaceAll_data();
    void replaceAll();
    void replaceAllAfterFindNextSkipsEarlier();
    void searchesTheCharactersHeld_data();
    void searchesTheCharactersHeld();
    void replaceAllSearchesAfterEachReplacement_data();
    void replaceAllSearchesAfterEachReplacement();
    void replaceAllIsOneEditAndOneCaretMove();
    void repeatLastFindUsesNewestEntry();
    void readOnlyTargetIsNotReplaced();
    void modes();
    void layoutInBothModes_data();
    void layoutInBothModes();
};

// Options are 0 to ignore case, 2 for whole word and 4 for match case. An end of -1 searches to
// the end of the text. A backward search returns the last match that ends by end.
void TestFindText::findInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("found");
    // Starting at 1 skips the "a" at 0, so the next one at 4 is found.
    QTest::newRow("forward") << "a b a"
                             << "a" << 1 << -1 << 0 << false << 4;
    QTest::newRow("case ignored") << "xAy"
                                  << "a" << 0 << -1 << 0 << false << 1;
    QTest::newRow("match case") << "xAya"
                                << "a" << 0 << -1 << 4 << false << 3;
    // Ignoring case, the dotted capital İ in the text matches the plain i of the search, so the
    // match is at 0.
    QTest::newRow("Turkish i folds") << "DİKKAT"
                                     << "dikkat" << 0 << -1 << 0 << false << 0;
    QTest::newRow("whole word") << "total tot"
                                << "tot" << 0 << -1 << 2 << false << 6;
    // The "tot" at 2 follows an underscore, which counts as part of a word, so only the "tot" at 6
    // is whole.
    QTest::newRow("whole word, underscore joins") << "a_tot tot"
                                                  << "tot" << 0 << -1 << 2 << false << 6;
    // The X is at 2, but an end of 2 stops before it, so nothing is found.
    QTest::newRow("range end") << "aaXa"
                               << "X" << 0 << 2 << 0 << false << -1;
    // The "ab" at 6 would end at 8, past end 6, so the last match ending by 6 is the one at 3.
    QTest::newRow("backward, last before end") << "ab ab ab"
                                               << "ab" << 0 << 6 << 0 << true << 3;
    QTest::newRow("backward, must end by end") << "ab ab"
                                               << "ab" << 0 << 4 << 0 << true << 0;
    QTest::newRow("backward, nothing") << "ab"
                                       << "x" << 0 << 2 << 0 << true << -1;
}

void TestFindText::findInText()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, options);
    QFETCH(bool, backward);
    QFETCH(int, found);
    // The global qualifier is needed because this slot has the same name as the function it tests.
    QCOMPARE(::findInText(text, what, start, end, options, backward), found);
}

void TestFindText::directionAll()
{
    Fixture f("x ab y ab z");
    // The caret is put near the end to show that the All direction ignores it and starts from the
    // beginning.
    f.select(10, 0);
    f.dialog.prepare(&f.box, "ab", false);
    f.dialog.findNext();
    QCOMPARE(f.selStart(), 2); // from the start of the text
    QCOMPARE(f.selLength(), 2);
    f.dialog.findNext();
    QCOMPARE(f.selStart(), 7);
    f.dialog.findNext();
    // The third search finds nothing and does not wrap back to the first match; one message with
    // style 48 and no caption is recorded.
    QCOMPARE(f.messages, QStringList{"Search text is not found"});
    QCOMPARE(f.styles, QList<int>{48});
    QCOMPARE(f.captions, QStringList{QString()});
    QCOMPARE(f.selStart(), 7); // stays on the last match
    QVERIFY(!f.dialog.found());
}

void TestFindText::directionDownContinuesAfterTheMatch()
{
    Fixture f("ab ab ab");
    // The caret is inside the first "ab", so the Down search from the caret cannot take the match
    // at 0.
    f.select(1, 0);
    f.dialog.prepare(&f.box, "ab", false);
    f.dialog.directionBox()->setCurrentIndex(frmFindText::Down);
    f.dialog.findNext();
    QCOMPARE(f.selStart(), 3); // from the caret on
    f.dialog.findNext();
    QCOMPARE(f.selStart(), 6); // not the selected match again
}

void TestFindText::directionUpSearchesBackwards()
{
    Fixture f("ab ab ab");
    // The last "ab" is selected; an Up search looks only before the selection, so 3 comes next,
    // then 0.
    f.select(6, 2);
    f.dialog.prepare(&f.box, "ab", false);
    f.dialog.directionBox()->setCurrentIndex(frmFindText::Up);
    f.dialog.findNext();
    QCOMPARE(f.selStart(), 3);
    f.dialog.findNext();
    QCOMPARE(f.selStart(), 0);
    f.dialog.findNext();
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.selStart(), 0);
}

void TestFindText::emptySearchTextDoesNothing()
{
    Fixture f("abc");
    // With no search text the find box stays empty and Find is disabled; findNext neither reports
    // a failure nor adds an empty entry to the history.
    f.dialog.prepare(&f.box, QString(), false);
    QCOMPARE(f.dialog.findBox()->currentText(), "");
    QVERIFY(!f.dialog.findButton()->isEnabled());
    f.dialog.findNext();
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(f.dialog.findBox()->count(), 0);
    f.dialog.findBox()->setEditText("b");
    QVERIFY(f.dialog.findButton()->isEnabled());
}

void TestFindText::historyKeepsDistinctTexts()
{
    Fixture f("abc ABC");
    f.dialog.prepare(&f.box, "abc", false);
    f.dialog.findNext();
    f.dialog.prepare(&f.box, "abc", false);
    f.dialog.findNext();
    QCOMPARE(f.dialog.findBox()->count(), 1);
    // "ABC" differs from "abc" only in case, yet it gets its own entry, and the newest entry sits
    // at index 0.
    f.dialog.prepare(&f.box, "ABC", false);
    f.dialog.findNext();
    QCOMPARE(f.dialog.findBox()->count(), 2);
    QCOMPARE(f.dialog.findBox()->itemText(0), "ABC");
    // Opened with no selection: the newest entry is the search text.
    f.dialog.findBox()->setEditText("zzz");
    // A prepare with no selected text restores the newest history entry over whatever was typed in
    // the box.
    f.dialog.prepare(&f.box, QString(), false);
    QCOMPARE(f.dialog.findBox()->currentText(), "ABC");
}

void TestFindText::replaceFindsThenReplaces()
{
    // The first Replace only selects a match; each later Replace swaps the selected match and
    // selects the next. The fourth finds nothing, which gives the single message.
    Fixture f("cat cat cat");
    f.dialog.prepare(&f.box, "cat", true);
    f.dialog.replaceBox()->setEditText("dog");
    f.dialog.replace();
    QCOMPARE(f.box.toPlainText(), "cat cat cat"); // the first only finds
    QCOMPARE(f.selStart(), 0);
    f.dialog.replace();
    QCOMPARE(f.box.toPlainText(), "dog cat cat");
    QCOMPARE(f.selStart(), 4);
    f.dialog.replace();
    f.dialog.replace();
    QCOMPARE(f.box.toPlainText(), "dog dog dog");
    QCOMPARE(f.messages.size(), 1);
}

void TestFindText::failedSearchClearsFoundSoReplaceAddsNothing()
{
    Fixture f("one cat");
    f.dialog.prepare(&f.box, "cat", true);
    f.dialog.replaceBox()->setEditText("dog");
    f.dialog.replace(); // finds "cat"
    f.dialog.replace(); // replaces it; no further match
    QCOMPARE(f.box.toPlainText(), "one dog");
    QVERIFY(!f.dialog.found());
    // After the failed search found() is false, so Replace searches again rather than writing
    // "dog" over a selection the user made.
    f.select(0, 3); // the user selects "one"
    f.dialog.replace();
    QCOMPARE(f.box.toPlainText(), "one dog"); // no stray copy over the selection
}

void TestFindText::replaceSearchesOnPastTheReplacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("notFound");
    // Each Replace replaces the selected match and searches on from the replacement in
    // the search's direction, never inside it: upwards before it, otherwise after it.
    // After a search that found nothing, a Replace only searches again.
    const int up = frmFindText::Up, down = frmFindText::Down, all = frmFindText::All;
    // Caret at 5, Up: the first press selects the "a" at 4. The next replaces it, giving "a a aa",
    // and finds the one at 2, then the one at 0. The fourth press reports a failure, because the
    // search runs before each replacement and never inside it.
    QTest::newRow("up, replacement holds the search text")
        << "a a a" << 5 << up << false << false << "a"
        << "aa" << 4 << "aa aa aa" << 1;
    QTest::newRow("up, other case without match case")
        << "a a a" << 5 << up << false << false << "a"
        << "A" << 4 << "A A A" << 1;
    QTest::newRow("up, match case, replacement holds the other case")
        << "A a" << 3 << up << false << true << "a"
        << "aA" << 3 << "A aA" << 1;
    QTest::newRow("up, whole word, replacement holds the word")
        << "x a" << 3 << up << true << false << "a"
        << "a a" << 3 << "x a a" << 1;
    QTest::newRow("up, from the middle") << "ab ab ab" << 4 << up << false << false << "ab"
                                         << "abab" << 3 << "abab ab ab" << 1;
    QTest::newRow("down, replacement holds the search text")
        << "a a a" << 0 << down << false << false << "a"
        << "aa" << 4 << "aa aa aa" << 1;
    // After "a" at 0 becomes "a a", the search goes on from 3 in "a a ab a". The "a" in "ab" is
    // not a whole word, so 7 is next. The replacement's own second "a" is never searched.
    QTest::newRow("down, whole word") << "a ab a" << 0 << down << true << false << "a"
                                      << "a a" << 3 << "a a ab a a" << 1;
    QTest::newRow("all, other case without match case")
        << "a a a" << 5 << all << false << false << "a"
        << "A" << 4 << "A A A" << 1;
}

void TestFindText::replaceSearchesOnPastTheReplacement()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, direction);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(int, presses);
    QFETCH(QString, result);
    QFETCH(int, notFound);
    Fixture f(text);
    f.select(caret, 0);
    f.dialog.prepare(&f.box, what, true);
    f.dialog.replaceBox()->setEditText(with);
    f.dialog.directionBox()->setCurrentIndex(direction);
    f.dialog.wholeWordBox()->setChecked(wholeWord);
    f.dialog.matchCaseBox()->setChecked(matchCase);
    // The options are set before the first press, because every press searches with them.
    for (int i = 0; i < presses; ++i)
        f.dialog.replace();
    QCOMPARE(f.box.toPlainText(), result);
    QCOMPARE(f.messages.size(), notFound);
}

void TestFindText::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("result");
    QTest::newRow("replacement holds the search text") << "a-a-a"
                                                       << "a"
                                                       << "aa" << false << "aa-aa-aa";
    QTest::newRow("same letter, other case") << "a-A-a"
                                             << "a"
                                             << "A" << false << "A-A-A";
    QTest::newRow("match case") << "a-A-a"
                                << "a"
                                << "b" << true << "b-A-b";
    QTest::newRow("nothing found") << "xyz"
                                   << "a"
                                   << "b" << false << "xyz";
}

// A message is expected only when nothing was replaced. A single undo must bring back the whole
// original text.
void TestFindText::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    QFETCH(QString, result);
    Fixture f(text);
    f.dialog.prepare(&f.box, what, true);
    f.dialog.replaceBox()->setEditText(with);
    f.dialog.matchCaseBox()->setChecked(matchCase);
    f.dialog.replaceAll();
    QCOMPARE(f.box.toPlainText(), result);
    QCOMPARE(f.messages.size(), text == result ? 1 : 0);
    f.box.undo();
    QCOMPARE(f.box.toPlainText(), text); // one step of the undo history
}

void TestFindText::replaceAllAfterFindNextSkipsEarlier()
{
    // findNext selects the first "a"; Replace All then starts after that selection, so the first
    // occurrence is left alone.
    Fixture f("a a a");
    f.dialog.prepare(&f.box, "a", true);
    f.dialog.replaceBox()->setEditText("b");
    f.dialog.findNext(); // selects the first
    f.dialog.replaceAll();
    QCOMPARE(f.box.toPlainText(), "a b b");
}

void TestFindText::searchesTheCharactersHeld_data()
{
    // 0xA0 and QChar::LineSeparator are characters Qt's plain text would turn into a space and a
    // line end; the rows check that the search does not treat them that way.
    const QString nbsp{QChar(0xA0)};
    const QString lineSeparator{QChar(QChar::LineSeparator)};
    QTest::addColumn<QString>("text"); // as a script box is given it
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with"); // empty: Find Next only
    QTest::addColumn<int>("found");    // where Find Next selects, -1: nowhere
    QTest::addColumn<QString>("result");
    // "Customer" at 2 is followed by a no-break space, so "Customer " with a plain space first
    // matches the one at 18.
    QTest::newRow("a space is no no-break space")
        << "' Customer" + nbsp + "Label; Customer Total"
        << "Customer "
        << "Client " << 18 << "' Customer" + nbsp + "Label; Client Total";
    QTest::newRow("a no-break space is found as one") << "a b a" + nbsp + "b"
                                                      << "a" + nbsp + "b"
                                                      << "x" << 4 << "a b x";
    // The "a" after the line separator is not followed by a line end. The "\r\n" after "b" takes
    // one position, which places the next "a" at 4.
    QTest::newRow("a line separator is no line end") << "a" + lineSeparator + "b\r\na\r\nb"
                                                     << "a\nb"
                                                     << "c" << 4 << "a" + lineSeparator + "b\r\nc";
    QTest::newRow("a line separator is found as one")
        << "a\r\nb a" + lineSeparator + "b"
        << "a" + lineSeparator + "b"
        << "" << 4 << "a\r\nb a" + lineSeparator + "b";
    QTest::newRow("a space finds no no-break space") << "a" + nbsp + "b"
                                                     << "a b"
                                                     << "" << -1 << "a" + nbsp + "b";
}

// Find Next and Replace All search the characters a script holds, not Qt's plain text
// (where a no-break space is a space and a line separator a line end): what they find
// and what Replace All leaves, read back from the script box as the dialog gives it.
void TestFindText::searchesTheCharactersHeld()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(int, found);
    QFETCH(QString, result);
    // A script box, read back through text(), rather than a plain QPlainTextEdit, so the
    // characters the script holds are what is compared.
    dialogkit::TextBox box;
    box.setText(text);
    frmFindText dialog;
    QStringList messages;
    dialog.setAsk([&messages](const QString& message, int, const QString&) {
        messages << message;
        return 1;
    });
    dialog.prepare(&box, what, true);
    dialog.findNext();
    // When nothing should be found, the selection is not compared and exactly one refusal is
    // expected instead.
    QCOMPARE(found < 0 ? -1 : box.textCursor().selectionStart(), found);
    QCOMPARE(messages.size(), found < 0 ? 1 : 0);
    if (with.isEmpty())
        return;
    // findNext left a match selected, and Replace All starts after a selection. So the caret goes
    // back to the start and the dialog is prepared again before replacing.
    box.moveCursor(QTextCursor::Start);
    dialog.prepare(&box, what, true);
    dialog.replaceBox()->setEditText(with);
    dialog.replaceAll();
    QCOMPARE(box.text(), result);
}

// Replace All gives what one search after another gives, with every option: a whole
// word judged next to the replacement before it, the Turkish dotted and dotless I,
// replacements that are empty or hold the search text. A table of the edges, then
// random texts over the same letters.
void TestFindText::replaceAllSearchesAfterEachReplacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<int>("options"); // 2 whole word, 4 match case
    QTest::newRow("whole word next to a replacement that is a letter") << "--"
                                                                       << "-"
                                                                       << "x" << 2;
    QTest::newRow("whole word next to a replacement that is none") << "--"
                                                                   << "-"
                                                                   << "" << 2;
    QTest::newRow("whole word after a word") << "a-a a_a a"
                                             << "a"
                                             << "b" << 2;
    QTest::newRow("dotless i without match case") << "Iıiİ"
                                                  << "i"
                                                  << "x" << 0;
    QTest::newRow("dotless i with match case") << "Iıiİ"
                                               << "ı"
                                               << "x" << 4;
    // "aa" at 0 becomes "aaa", giving "aaaa"; the search resumes at 3, where one "a" cannot match,
    // so the result is "aaaa".
    QTest::newRow("replacement holds the search text") << "aaa"
                                                       << "aa"
                                                       << "aaa" << 0;
    QTest::newRow("overlapping occurrences") << "aaaa"
                                             << "aa"
                                             << "b" << 0;
    QTest::newRow("empty replacement, whole word") << "a a-a"
                                                   << "a"
                                                   << "" << 6;
    // A fixed seed makes the 400 random rows the same on every run, so a failing row can be run
    // again by name.
    QRandomGenerator random(20261216);
    const QString letters = QStringLiteral("aA-_ ıIiİb");
    // bounded excludes its upper limit, so max + 1 makes the length run from min to max inclusive.
    auto pick = [&](int min, int max) {
        QString s;
        for (int n = random.bounded(min, max + 1); n > 0; --n)
            s += letters.at(random.bounded(int(letters.size())));
        return s;
    };
    // The search text is one or two letters and never empty. 2 * bounded(4) gives 0, 2, 4 or 6,
    // covering every mix of whole word and match case.
    for (int i = 0; i < 400; ++i)
        QTest::addRow("random %d", i)
            << pick(0, 24) << pick(1, 2) << pick(0, 2) << 2 * random.bounded(4);
}

void TestFindText::replaceAllSearchesAfterEachReplacement()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(int, options);
    // replacedStepwise leaves caret at -1 when it replaced nothing.
    int caret = -1;
    const QString expected = replacedStepwise(text, what, with, options, &caret);
    Fixture f(text);
    f.select(0, 0);
    f.dialog.prepare(&f.box, what, true);
    f.dialog.replaceBox()->setEditText(with);
    f.dialog.wholeWordBox()->setChecked(options & 2);
    f.dialog.matchCaseBox()->setChecked(options & 4);
    f.dialog.replaceAll();
    QCOMPARE(f.box.toPlainText(), expected);
    // With nothing replaced, the caret stays at 0 where select put it, and a single refusal is
    // expected.
    QCOMPARE(f.selStart(), qMax(caret, 0));
    QCOMPARE(f.selLength(), 0);
    QCOMPARE(f.messages.size(), caret < 0 ? 1 : 0);
    // found() must end false, so a following Replace searches rather than writing over the caret's
    // position.
    QVERIFY(!f.dialog.found());
}

// However many occurrences it replaces, Replace All is one change of the text and one
// step of the undo history, and the caret ends after the last replacement; it is not
// taken to each occurrence in turn, with the whole text read again each time.
void TestFindText::replaceAllIsOneEditAndOneCaretMove()
{
    // 200 lines, each beginning with "Dim", so replacing occurrence by occurrence would show up as
    // many text changes and caret moves.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Dim x%1\n").arg(i);
    Fixture f(text);
    f.select(0, 0);
    f.dialog.prepare(&f.box, "Dim", true);
    f.dialog.replaceBox()->setEditText("Const");
    // The spies count every text change and every caret move made during Replace All alone.
    QSignalSpy changes(&f.box, &QPlainTextEdit::textChanged);
    QSignalSpy moves(&f.box, &QPlainTextEdit::cursorPositionChanged);
    f.dialog.replaceAll();
    QString expected = text;
    expected.replace(QStringLiteral("Dim"), QStringLiteral("Const"));
    QCOMPARE(f.box.toPlainText(), expected);
    QCOMPARE(changes.size(), 1);
    // The caret moves with the edit, then goes after the last replacement; never to each
    // occurrence in turn.
    QVERIFY2(moves.size() <= 2, qPrintable(QString::number(moves.size())));
    // The caret ends just after the last "Const"; 5 is the length of "Const".
    QCOMPARE(f.selStart(), int(expected.lastIndexOf(u"Const") + 5));
    f.box.undo();
    QCOMPARE(f.box.toPlainText(), text);
    f.box.redo();
    QCOMPARE(f.box.toPlainText(), expected);
}

void TestFindText::repeatLastFindUsesNewestEntry()
{
    Fixture f("ab cd ab cd");
    // With an empty history, RepeatLastFind selects nothing and reports nothing.
    f.dialog.RepeatLastFind(&f.box); // empty history: nothing
    QCOMPARE(f.selLength(), 0);
    f.dialog.prepare(&f.box, "cd", false);
    f.dialog.findNext();
    // The edit box now reads "ab", but RepeatLastFind uses the history's newest entry, "cd". It
    // searches on after the selected "cd" at 3 and finds the one at 9.
    f.dialog.findBox()->setEditText("ab");
    f.dialog.RepeatLastFind(&f.box);
    QCOMPARE(f.selStart(), 9);
    QCOMPARE(f.box.textCursor().selectedText(), "cd");
    QVERIFY(f.messages.isEmpty());
}

void TestFindText::readOnlyTargetIsNotReplaced()
{
    Fixture f("x x");
    // A read-only target: Replace and Replace All may search, but the text must stay as it was.
    f.box.setReadOnly(true);
    f.dialog.prepare(&f.box, "x", true);
    f.dialog.replaceBox()->setEditText("y");
    f.dialog.replace();
    f.dialog.replace();
    f.dialog.replaceAll();
    QCOMPARE(f.box.toPlainText(), "x x");
}

void TestFindText::modes()
{
    Fixture f("x");
    f.dialog.prepare(&f.box, "x", false);
    f.dialog.show();
    QCOMPARE(f.dialog.windowTitle(), "Find");
    QCOMPARE(f.dialog.replaceButton()->text(), "&Replace...");
    QVERIFY(!f.dialog.replaceBox()->isVisible());
    QVERIFY(!f.dialog.replaceAllButton()->isVisible());
    // In find mode, Replace switches the dialog into replace mode instead of replacing, and the
    // direction is set to All.
    f.dialog.replace(); // switches to replace mode
    QVERIFY(f.dialog.isReplaceMode());
    QCOMPARE(f.dialog.replaceButton()->text(), "Replace");
    QVERIFY(f.dialog.replaceBox()->isVisible());
    QCOMPARE(f.dialog.directionBox()->currentText(), "All");
    QCOMPARE(f.dialog.windowTitle(), "Find");
    // The dialog is saved as an image only when the environment variable names a folder.
    const QString dir = qEnvironmentVariable("VOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        f.dialog.grab().save(dir + "/findtext.png");
}

void TestFindText::layoutInBothModes_data()
{
    QTest::addColumn<bool>("replaceMode");
    QTest::newRow("find") << false;
    QTest::newRow("replace") << true;
}

// Each mode shows its own set of controls in the same dialog; neither may leave one cut
// or on top of another.
void TestFindText::layoutInBothModes()
{
    QFETCH(bool, replaceMode);
    Fixture f("x");
    f.dialog.prepare(&f.box, "x", replaceMode);
    // Each mode is checked under its own name, so the find and replace layouts are judged
    // separately.
    VOR_VERIFY_LAYOUT(f.dialog,
                      replaceMode ? QStringLiteral("replacetext") : QStringLiteral("findtext"));
}

// Provides main, which runs every private slot in declaration order. The moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFindText)
#include "tst_findtext.moc"
