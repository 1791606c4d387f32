/*
 * Qt Test cases for RichTextBox's editing API: how plain text and line ends are stored, how
 * positions agree across text, find, selection and format-range, and which format replaced or
 * typed text takes. They also cover formatting over mixed selections, selection clamping and
 * errors, SelRTF in both directions, a placeholder replace loop, find options, loading files and
 * their failures, line queries, zoom and undo. Each slot builds its own boxes, so no state passes
 * from one test to the next. Errors are checked as vb::Error by their number.
 */
#include "TestUtil.h"

#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Error.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sys/stat.h>

using richedit::RichTextBox;
namespace FindOption = richedit::FindOption;

// QTest runs the private slots in declared order, and each slot ending in _data supplies the rows
// for the slot of the same name.
class TestRichTextBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainTextLineEnds_data();
    void plainTextLineEnds();
    void positionsAgree();
    void replaceTakesFirstCharFormat_data();
    void replaceTakesFirstCharFormat();
    void insertionPointFormat();
    void selectionFormatting();
    void selectionLimits();
    void selRtf();
    void placeholderPasses();
    void find_data();
    void find();
    void findSelects();
    void loadFile();
    void lines();
    void zoomAndUndo();
};

void TestRichTextBox::plainTextLineEnds_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    // CRLF, CR and LF each become one "\r", so each paragraph break counts as one position.
    QTest::newRow("crlf") << "a\r\nb"
                          << "a\rb";
    QTest::newRow("cr") << "a\rb"
                        << "a\rb";
    QTest::newRow("lf") << "a\nb"
                        << "a\rb";
    // A trailing CRLF leaves a trailing "\r", and a blank line gives two "\r" in a row.
    QTest::newRow("blank lines") << "a\r\n\r\nb\r\n"
                                 << "a\r\rb\r";
    // A vertical tab stays as it is; it is the in-paragraph line break that RTF \line also reads
    // as.
    QTest::newRow("vertical tab") << "a\vb"
                                  << "a\vb";
    // The control character 0x01 is dropped while the tab is kept.
    QTest::newRow("controls dropped") << QStringLiteral("a\x01\tb") << "a\tb";
    // A valid surrogate pair is kept, but the lone high surrogate 0xD800 becomes U+FFFD.
    QTest::newRow("surrogates") << QStringLiteral("\U0001F600") + QChar(0xD800) + u'x'
                                << QStringLiteral("\U0001F600\uFFFDx");
}

void TestRichTextBox::plainTextLineEnds()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    RichTextBox box;
    box.setText(input);
    QCOMPARE(box.text(), text);
    // Length counts UTF-16 units, so the surrogate row gives 2 + 1 + 1 = 4.
    QCOMPARE(box.textLength(), int(text.size()));
}

// One position per paragraph break, the same in Text, the selection, Find and format-range.
void TestRichTextBox::positionsAgree()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset162 Arial;}}\\f0\\fs20 "
                                  "\\'c7ay\\par\\b kahve\\b0\\line \\'fe\\'fd\\par son}"));
    const QString text = box.text();
    // \par reads as "\r" and \line as "\v", one position each, so "kahve" starts at 4 and "son" at
    // 13.
    QCOMPARE(text, QStringLiteral("Çay\rkahve\vşı\rson"));
    for (const QString& word :
         {QStringLiteral("kahve"), QStringLiteral("şı"), QStringLiteral("son")}) {
        // find with a start selects what it finds, which is what selStart and selText then read.
        const int p = box.find(word, 0);
        QCOMPARE(p, int(text.indexOf(word)));
        QCOMPARE(box.selStart(), p);
        QCOMPARE(box.selText(), word);
    }
    // Positions 4 to 8 are "kahve", the text set in bold by \b.
    box.select(4, 5);
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    box.select(2, 3); // "y", the paragraph break, "k"
    QCOMPARE(box.selText(), QStringLiteral("y\rk"));

    // Format-range: a rectangle one line high stops at the second paragraph.
    const auto all = box.formatRange(nullptr, 96, 96, {0, 0, 14400, 100000});
    QCOMPARE(all.nextChar, box.textLength());
    // The text has four lines ("Çay", "kahve", "şı", "son"), so a quarter of the full height holds
    // only the first; nextChar 4 lies just past the first "\r".
    const auto one = box.formatRange(nullptr, 96, 96, {0, 0, 14400, all.bottom / 4});
    QCOMPARE(one.nextChar, 4);
    // A \line ends a line inside the paragraph; the next one starts behind it.
    const auto two = box.formatRange(nullptr, 96, 96, {0, 0, 14400, all.bottom / 2});
    // Half the height holds two lines, "Çay" and "kahve"; the "\v" is at 9, so the next character
    // is 10.
    QCOMPARE(two.nextChar, int(text.indexOf(u'\v')) + 1);
}

void TestRichTextBox::replaceTakesFirstCharFormat_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("colour");
    // "plain " bold red "BOLD" then " tail" in blue
    QTest::newRow("starts plain") << 3 << 5 << false << "#000000";
    // Start 7 with length 5 covers "OLD t", which starts bold red, so the whole replacement is
    // bold red.
    QTest::newRow("starts bold") << 7 << 5 << true << "#ff0000";
    QTest::newRow("starts in tail") << 11 << 3 << false << "#0000ff";
    // A zero-length replacement at 8 sits inside "BOLD", so the inserted text is bold red.
    QTest::newRow("insertion inside bold") << 8 << 0 << true << "#ff0000";
    // Start 14 covers "l", the break and "n"; the first character, which is blue, decides the
    // format even across the break.
    QTest::newRow("across a paragraph break") << 14 << 3 << false << "#0000ff";
}

void TestRichTextBox::replaceTakesFirstCharFormat()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, bold);
    QFETCH(QString, colour);
    RichTextBox box;
    box.setTextRTF(
        QStringLiteral("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                       "plain \\b\\cf1 BOLD\\b0\\cf2  tail\\par\\cf0 next}"));
    QCOMPARE(box.text(), QStringLiteral("plain BOLD tail\rnext"));
    const QString before = box.text();
    box.select(start, length);
    // The replacement is 3 characters, so the caret ends at start + 3 with an empty selection.
    box.setSelText(QStringLiteral("@x@"));
    QCOMPARE(box.text(), before.left(start) + QStringLiteral("@x@") + before.mid(start + length));
    QCOMPARE(box.selStart(), start + 3);
    QCOMPARE(box.selLength(), 0);
    // Reselects just the inserted "@x@" to read the format it got.
    box.select(start, 3);
    QCOMPARE(box.selBold(), std::optional<bool>(bold));
    QCOMPARE(box.selColor().value().name(), colour);
}

void TestRichTextBox::insertionPointFormat()
{
    RichTextBox box;
    box.setText(QStringLiteral("ab"));
    box.select(1, 0);
    QCOMPARE(box.selBold(), std::optional<bool>(false));
    // With an empty selection, the bold applies to the insertion point and is read back at once.
    box.setSelBold(true);
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    box.setSelItalic(true);
    // The typed "X" takes both formats set on the insertion point, while the "a" before it stays
    // plain.
    box.setSelText(QStringLiteral("X"));
    box.select(1, 1);
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    QCOMPARE(box.selItalic(), std::optional<bool>(true));
    box.select(0, 1);
    QCOMPARE(box.selBold(), std::optional<bool>(false));
    // Moving the caret forgets a format set on the insertion point.
    box.select(2, 0);
    box.setSelBold(true);
    // Moving the caret to 3 (the end of "aXb") drops the bold set at 2, so "Y" comes in plain.
    box.select(3, 0);
    box.setSelText(QStringLiteral("Y"));
    box.select(3, 1);
    QCOMPARE(box.selBold(), std::optional<bool>(false));
}

void TestRichTextBox::selectionFormatting()
{
    RichTextBox box;
    // The default font is set before setText, so the plain text takes it; "three" later reads back
    // 10 points.
    box.setDefaultFont(QStringLiteral("Courier New"), 10);
    box.setText(QStringLiteral("one two\rthree"));
    box.select(0, 3);
    box.setSelBold(true);
    box.setSelUnderline(true);
    box.setSelStrikeThru(true);
    box.setSelColor(QColor(0, 128, 0));
    box.setSelFontName(QStringLiteral("Arial"));
    box.setSelFontSize(14);
    // "one two" mixes the formatted "one" with the unformatted rest, so mixed properties read as
    // nullopt.
    box.select(0, 7);
    QCOMPARE(box.selBold(), std::nullopt);
    QCOMPARE(box.selFontName(), std::nullopt);
    QCOMPARE(box.selFontSize(), std::nullopt);
    // Setting bold over a mixed selection makes all of it bold.
    box.setSelBold(true);
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    // The selection touches both paragraphs, so both are centred: caret 0 is in the first
    // paragraph and caret 9 in the second.
    box.select(4, 6); // "two", the break, "th"
    box.setSelAlignment(richedit::Alignment::Center);
    box.select(0, 0);
    QCOMPARE(box.selAlignment(), std::optional(richedit::Alignment::Center));
    box.select(9, 0);
    QCOMPARE(box.selAlignment(), std::optional(richedit::Alignment::Center));

    // All of it survives the RTF round trip.
    RichTextBox back;
    back.setTextRTF(box.textRTF());
    // describe compares every block format and run, not just the properties checked below.
    QCOMPARE(describe(back.document()), describe(box.document()));
    back.select(0, 3);
    QCOMPARE(back.selUnderline(), std::optional<bool>(true));
    QCOMPARE(back.selStrikeThru(), std::optional<bool>(true));
    QCOMPARE(back.selColor(), std::optional<QColor>(QColor(0, 128, 0)));
    QCOMPARE(back.selFontName(), std::optional<QString>(QStringLiteral("Arial")));
    QCOMPARE(back.selFontSize(), std::optional<double>(14));
    // Positions 8 to 12 are "three", in the second paragraph.
    back.select(8, 5);
    QCOMPARE(back.selAlignment(), std::optional(richedit::Alignment::Center));
    QCOMPARE(back.selFontSize(), std::optional<double>(10));

    // Sizes go out in half points: the default 9.75 points is written \fs20.
    RichTextBox fresh;
    fresh.setText(QStringLiteral("x"));
    // 9.75 points is 19.5 half points, written as 20.
    QVERIFY(fresh.textRTF().contains(QStringLiteral("\\fs20 x")));

    // A size of 0 is refused with vb::Error.
    QVERIFY_THROWS_EXCEPTION(vb::Error, box.setSelFontSize(0));

    // Colours as Long values: red + green * 256 + blue * 65536.
    QCOMPARE(richedit::colorToLong(QColor(0, 128, 255)), 0xFF8000);
    // 0xFF0000 is 255 × 65536, so all of it is blue.
    QCOMPARE(richedit::colorFromLong(0xFF0000), QColor(0, 0, 255));
}

void TestRichTextBox::selectionLimits()
{
    RichTextBox box;
    box.setText(QStringLiteral("hello"));
    // A start past the end is clamped to the text length, 5.
    box.setSelStart(100);
    QCOMPARE(box.selStart(), 5);
    box.setSelStart(1);
    // The length is clamped to what remains after the start: 5 − 1 = 4.
    box.setSelLength(100);
    QCOMPARE(box.selLength(), 4);
    box.setSelStart(2); // collapses the selection
    QCOMPARE(box.selLength(), 0);
    try {
        box.setSelStart(-1);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        // A negative start throws vb::Error with number 380.
        QCOMPARE(e.number(), 380);
    }
    QVERIFY_THROWS_EXCEPTION(vb::Error, box.setSelLength(-1));
}

void TestRichTextBox::selRtf()
{
    RichTextBox box;
    box.setTextRTF(fixture("turkish.rtf"));
    // The fixture's "Çağrı" is bold, and selRTF exports those 5 characters as a standalone RTF
    // document.
    const int p = int(box.text().indexOf(QStringLiteral("Çağrı")));
    box.select(p, 5);
    const QString part = box.selRTF();
    RichTextBox other;
    other.setTextRTF(part);
    QCOMPARE(other.text(), QStringLiteral("Çağrı"));
    other.select(0, 5);
    QCOMPARE(other.selBold(), std::optional<bool>(true));

    // Setting SelRTF inserts formatted text in place of the selection.
    RichTextBox target;
    target.setText(QStringLiteral("[x]"));
    target.select(1, 1);
    // The 5 characters replace the "x" at 1, so the caret ends at 1 + 5 = 6.
    target.setSelRTF(part);
    QCOMPARE(target.text(), QStringLiteral("[Çağrı]"));
    QCOMPARE(target.selStart(), 6);
    target.select(1, 5);
    QCOMPARE(target.selBold(), std::optional<bool>(true));
    target.select(0, 1);
    QCOMPARE(target.selBold(), std::optional<bool>(false));

    // A selection holding a paragraph break comes back with it.
    box.select(0, int(box.text().indexOf(u'\r')) + 1);
    other.setTextRTF(box.selRTF());
    QCOMPARE(other.text(), box.selText());
    QVERIFY(other.text().endsWith(u'\r'));
}

// The three placeholder passes run this loop on the box: find the delimiters, select the
// token, replace it; the value takes the format of the opening delimiter.
void TestRichTextBox::placeholderPasses()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}"
                                  "Name: \\b [Name]\\b0 , page \\cf1 @pagenumber@\\cf0  "
                                  "@@ [a\\par b] \\{f\\} [open\\}}"));
    // Each search starts at pos. The loop stops when an opener or a closer after it is missing, as
    // with "[open}", whose brace is not a closing bracket.
    auto pass = [&box](QChar open, QChar close, const std::function<QString(QString)>& eval) {
        int pos = 0;
        for (;;) {
            const int p1 = box.find(QString(open), pos);
            if (p1 < 0)
                break;
            const int p2 = box.find(QString(close), p1 + 1);
            if (p2 < 0)
                break;
            // The selection covers both delimiters, so its length is p2 − p1 + 1.
            box.select(p1, p2 - p1 + 1);
            const QString name = box.selText().mid(1, p2 - p1 - 1);
            // "@@" gives an empty name; the search moves past its closer and leaves the text
            // alone.
            if (name.isEmpty()) {
                pos = p2 + 1;
                continue;
            }
            const QString value = eval(name);
            box.setSelText(value);
            // The search resumes after the inserted value, so a value holding delimiters, such as
            // "@pagenumber@", is not scanned again and the loop ends.
            pos = p1 + int(value.size());
        }
    };
    // With "@" as both delimiters, the closer is searched from p1 + 1, so each pair is taken in
    // turn.
    pass(u'@', u'@', [](const QString& name) {
        return name == QStringLiteral("pagenumber") ? QStringLiteral("@pagenumber@") : name;
    });
    // "[a\rb]" is found across the paragraph break and becomes "<a\rb>".
    pass(u'[', u']', [](const QString& name) {
        return name == QStringLiteral("Name") ? QStringLiteral("[Ayşe]")
                                              : QStringLiteral("<%1>").arg(name);
    });
    // The escaped \{f\} reads as a literal "{f}" and becomes "F"; the lone "}" in "[open}" has no
    // opener and stays.
    pass(u'{', u'}', [](const QString&) { return QStringLiteral("F"); });
    QCOMPARE(box.text(), QStringLiteral("Name: [Ayşe], page @pagenumber@ @@ <a\rb> F [open}"));
    const QString text = box.text();
    box.select(int(text.indexOf(QStringLiteral("[Ayşe]"))), 6);
    // The bracketed value replaced a bold "[Name]" and so took its bold.
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    box.select(int(text.indexOf(QStringLiteral("@pagenumber@"))), 12);
    QCOMPARE(box.selColor(), std::optional<QColor>(QColor(255, 0, 0)));
    box.select(int(text.indexOf(QStringLiteral(", page"))), 6);
    // The \b0 after the bracket still holds, so ", page" is plain.
    QCOMPARE(box.selBold(), std::optional<bool>(false));
}

void TestRichTextBox::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");
    const QString t = QStringLiteral("İstanbul ışık cat concat cat");
    // Positions: "İstanbul" 0–7, "ışık" 9–12, "cat" 14–16, "concat" 18–23, "cat" 25–27.
    QTest::newRow("plain") << t << "cat" << 0 << -1 << 0 << 14;
    QTest::newRow("from a start") << t << "cat" << 15 << -1 << 0 << 21;
    // WholeWord skips the "cat" inside "concat" at 21 and finds the one at 25.
    QTest::newRow("whole word") << t << "cat" << 15 << -1 << FindOption::WholeWord << 25;
    // The match at 21 ends at 24; an end of 23 cuts it off, so a match must end at or before end.
    QTest::newRow("end limits the match") << t << "cat" << 15 << 23 << 0 << -1;
    QTest::newRow("match ends at end") << t << "cat" << 15 << 24 << 0 << 21;
    // Case-insensitive search matches "istanbul" against "İstanbul".
    QTest::newRow("turkish dotted I") << t << "istanbul" << 0 << -1 << 0 << 0;
    QTest::newRow("turkish dotless i") << t << "IŞIK" << 0 << -1 << 0 << 9;
    // MatchCase turns off that folding, so "IŞIK" no longer matches "ışık".
    QTest::newRow("match case") << t << "IŞIK" << 0 << -1 << FindOption::MatchCase << -1;
    QTest::newRow("match case found") << t << "ışık" << 0 << -1 << FindOption::MatchCase << 9;
    QTest::newRow("not found") << t << "dog" << 0 << -1 << 0 << -1;
    // An empty search string gives −1.
    QTest::newRow("empty") << t << "" << 0 << -1 << 0 << -1;
    QTest::newRow("start past end") << t << "cat" << 99 << -1 << 0 << -1;
    QTest::newRow("across a paragraph") << "ab\rcd"
                                        << "b\rc" << 0 << -1 << 0 << 1;
}

void TestRichTextBox::find()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, options);
    QFETCH(int, found);
    RichTextBox box;
    box.setText(text);
    QCOMPARE(box.find(what, start, end, options), found);
}

void TestRichTextBox::findSelects()
{
    RichTextBox box;
    box.setText(QStringLiteral("one two one"));
    box.select(2, 1);
    // The match at 0 lies before the caret at 2, so 8 is the first one found.
    QCOMPARE(box.find(QStringLiteral("one")), 8); // from the caret
    QCOMPARE(box.selStart(), 8);
    QCOMPARE(box.selLength(), 3);
    // NoHighlight returns the position but leaves the selection at 8.
    QCOMPARE(box.find(QStringLiteral("two"), 0, -1, FindOption::NoHighlight), 4);
    QCOMPARE(box.selStart(), 8);
    QCOMPARE(box.find(QStringLiteral("zzz"), 0), -1);
    QCOMPARE(box.selStart(), 8); // a failed search leaves the selection
}

void TestRichTextBox::loadFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Raw bytes in a file are read in the font's code page.
    const QString rtfPath = dir.filePath(QStringLiteral("raw.rtf"));
    {
        QFile f(rtfPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Raw high bytes and the \' escape go through the same code page.
        f.write("{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0\\fcharset162 Arial;}}\\f0 \xfe\xf0\xdd "
                "\\'fd}");
    }
    RichTextBox box;
    box.loadFile(rtfPath);
    QCOMPARE(box.text(), QStringLiteral("şğİ ı"));

    const QString textPath = dir.filePath(QStringLiteral("plain.txt"));
    {
        QFile f(textPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The literal is split because a hex escape would otherwise take the hex digit "a" that
        // follows.
        f.write("\xc7"
                "ay\r\nsu");
    }
    // As with setText, the CRLF becomes one "\r".
    box.loadFile(textPath, RichTextBox::FileType::Text);
    QCOMPARE(box.text(), QStringLiteral("Çay\rsu"));

    // Returns the vb::Error number, or 0 when the load succeeds.
    auto errorOf = [&box](const QString& path) {
        try {
            box.loadFile(path);
        } catch (const vb::Error& e) {
            return e.number();
        }
        return 0;
    };
    // A missing file fails with 53.
    QCOMPARE(errorOf(dir.filePath(QStringLiteral("missing.rtf"))), 53);
    // Loading the plain text file with the default file type fails with 321.
    QCOMPARE(errorOf(textPath), 321);
    // Only a regular file of bounded size is read: a FIFO would block, a device or a
    // huge file would never end.
    const QString fifo = dir.filePath(QStringLiteral("pipe.rtf"));
    // mkfifo creates a named pipe; opening it for reading would wait for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(errorOf(fifo), 75);
    QCOMPARE(errorOf(QStringLiteral("/dev/zero")), 75);
    // A directory is refused with the same number as a pipe or a device.
    QCOMPARE(errorOf(dir.path()), 75);
    const QString huge = dir.filePath(QStringLiteral("huge.rtf"));
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 x}");
        // One byte over MaxLoadFileBytes, so the size check must reject it before anything is
        // read.
        QVERIFY(f.resize(RichTextBox::MaxLoadFileBytes + 1)); // sparse: nothing is written
    }
    QCOMPARE(errorOf(huge), 75);
    QCOMPARE(box.text(), QStringLiteral("Çay\rsu")); // a failed load leaves the text
    // A readable fixture loads and replaces the text.
    QCOMPARE(errorOf(fixturePath(QStringLiteral("turkish.rtf"))), 0);
    QVERIFY(box.text().startsWith(QStringLiteral("Örnek")));
}

void TestRichTextBox::lines()
{
    RichTextBox box;
    // Lines: "ab" 0–2 with its "\r", "cd" 3–5 with the "\v", "ef" 6–8, and an empty fourth line at
    // 9 after the trailing "\r".
    box.setText(QStringLiteral("ab\rcd\vef\r"));
    QCOMPARE(box.lineCount(), 4);
    QCOMPARE(box.lineFromChar(0), 0);
    QCOMPARE(box.lineFromChar(2), 0);
    QCOMPARE(box.lineFromChar(3), 1);
    QCOMPARE(box.lineFromChar(6), 2);
    QCOMPARE(box.lineFromChar(9), 3);
    QCOMPARE(box.lineIndex(0), 0);
    QCOMPARE(box.lineIndex(1), 3);
    QCOMPARE(box.lineIndex(2), 6);
    QCOMPARE(box.lineIndex(3), 9);
    // Asking for a line past the last one gives −1.
    QCOMPARE(box.lineIndex(4), -1);
    box.select(4, 0);
    QCOMPARE(box.lineFromChar(-1), 1);
    QCOMPARE(box.lineIndex(-1), 3);
}

void TestRichTextBox::zoomAndUndo()
{
    RichTextBox box;
    QCOMPARE(box.zoom(), 1.0);
    // Zoom is the quotient 20 / 10 = 2.0.
    QVERIFY(box.setZoom(20, 10));
    QCOMPARE(box.zoom(), 2.0);
    // Refused calls return false and leave the zoom at 2.0.
    QVERIFY(!box.setZoom(1, 100));
    QVERIFY(!box.setZoom(5, 0));
    QCOMPARE(box.zoom(), 2.0);
    // 0, 0 is accepted and resets the zoom to 1.0.
    QVERIFY(box.setZoom(0, 0));
    QCOMPARE(box.zoom(), 1.0);
    QCOMPARE(box.backColor(), QColor(Qt::white));

    box.setText(QStringLiteral("abc"));
    QVERIFY(!box.canUndo()); // loading is not an edit
    box.select(1, 1);
    box.setSelText(QStringLiteral("X"));
    QVERIFY(box.canUndo());
    // Undo reverses the replacement and restores "abc".
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("abc"));
    box.setSelText(QStringLiteral("Y"));
    // Clearing after an edit leaves nothing to undo.
    box.emptyUndoBuffer();
    QVERIFY(!box.canUndo());
}

QTEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
