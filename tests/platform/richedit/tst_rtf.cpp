/*
 * Exercises the RTF reader and writer behind RichTextBox. Each case loads RTF with setTextRTF and
 * checks the plain text from text(), then checks formatting by selecting a range and reading the
 * sel* queries. Most cases then write the box back with textRTF, load that output into a second
 * box and require the same result, so the writer loses nothing the reader kept. The fixture and
 * describe helpers come from TestUtil.h; describe is used to compare two documents' formatting.
 * The malformed, deep-nesting and random cases feed broken input and require that loading returns,
 * that no control or document-structure characters reach the text, and that what survives
 * round-trips.
 */
#include "TestUtil.h"

#include "platform/richedit/RichTextBox.h"
#include "platform/richedit/RtfReader.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QtTest>

using richedit::RichTextBox;

class TestRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void turkishFormatting();
    void writerEscapes();
    void paragraphFormats();
    void destinationsSkipped();
    void finalParagraphMark_data();
    void finalParagraphMark();
    void plainTextIsNotRtf();
    void codePages_data();
    void codePages();
    void malformed_data();
    void malformed();
    void deepNesting();
    void randomGarbage();
};

void TestRtf::roundTrip_data()
{
    // In the expected text, \r separates paragraphs, \v is a line break within a paragraph and \t
    // is a tab; the paragraphs row shows \line read as \v.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("turkish") << "turkish.rtf"
                             << QStringLiteral("Örnek: Çağrı ve İşçi üç Şşş\rIşık bitti mavi");
    QTest::newRow("unicode") << "unicode.rtf"
                             << QStringLiteral("Café şğı € euro \U0001F600 emoji İİ end");
    QTest::newRow("paragraphs")
        << "paragraphs.rtf"
        << QStringLiteral("Left\tone\ttwo\vsecond line\rRight\rCentre\rJustified text\r\rLast");
    // Only text outside skipped destinations remains; destinationsSkipped also checks that their
    // content is not written back.
    QTest::newRow("destinations") << "destinations.rtf" << QStringLiteral("ABlinkCDE");
}

// read -> write -> read keeps text and formatting, and the writer is stable.
void TestRtf::roundTrip()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    RichTextBox first;
    first.setTextRTF(fixture(file));
    QCOMPARE(first.text(), text);

    // Every output character must be below 0x80, so the writer has to escape anything outside
    // ASCII. The later comparison of second.textRTF() with written shows the writer gives
    // identical output for a document it has read back.
    const QString written = first.textRTF();
    for (QChar c : written)
        QVERIFY2(c.unicode() < 0x80, "RTF output must be 7-bit");
    RichTextBox second;
    second.setTextRTF(written);
    QCOMPARE(second.text(), text);
    QCOMPARE(describe(second.document()), describe(first.document()));
    QCOMPARE(second.textRTF(), written);
}

void TestRtf::turkishFormatting()
{
    RichTextBox box;
    box.setTextRTF(fixture("turkish.rtf"));
    const QString text = box.text();
    // check selects the first occurrence of word in the loaded text, so each following sel* query
    // reports the format of exactly that range; qFatal stops the run if the word is not in the
    // fixture's text.
    auto check = [&](const QString& word) {
        const int p = int(text.indexOf(word));
        if (p < 0)
            qFatal("word not found");
        box.select(p, int(word.size()));
    };
    check(QStringLiteral("Çağrı"));
    QCOMPARE(box.selBold(), std::optional<bool>(true));
    QCOMPARE(box.selFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    QCOMPARE(box.selFontSize(), std::optional<double>(10.0));
    check(QStringLiteral("İşçi"));
    QCOMPARE(box.selItalic(), std::optional<bool>(true));
    QCOMPARE(box.selBold(), std::optional<bool>(false));
    check(QStringLiteral("üç"));
    QCOMPARE(box.selColor(), std::optional<QColor>(QColor(255, 0, 0)));
    check(QStringLiteral("Şşş"));
    QCOMPARE(box.selUnderline(), std::optional<bool>(true));
    check(QStringLiteral("bitti"));
    QCOMPARE(box.selStrikeThru(), std::optional<bool>(true));
    QCOMPARE(box.selFontName(), std::optional<QString>(QStringLiteral("Arial")));
    QCOMPARE(box.selFontSize(), std::optional<double>(14.0));
    QCOMPARE(box.selAlignment(), std::optional<richedit::Alignment>(richedit::Alignment::Center));
    check(QStringLiteral("mavi"));
    QCOMPARE(box.selColor(), std::optional<QColor>(QColor(0, 0, 255)));
    // The range spans plain "ve " and italic "İşçi", so selItalic has no single answer and gives
    // nullopt rather than true or false.
    check(QStringLiteral("ve İşçi")); // plain and italic
    QCOMPARE(box.selItalic(), std::nullopt);
}

void TestRtf::writerEscapes()
{
    RichTextBox box;
    box.setTextRTF(fixture("turkish.rtf"));
    const QString rtf = box.textRTF();
    // The document's code page 1254 goes into the header and the font's character set is written
    // beside its name. The non-ASCII letters of Çağrı go out as \'hh escapes in that code page,
    // and red becomes the first entry after the empty default in the colour table.
    QVERIFY(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1254")));
    QVERIFY(rtf.contains(QStringLiteral("\\fcharset162 Courier New;")));
    QVERIFY(rtf.contains(QStringLiteral("\\'c7a\\'f0r\\'fd")));
    QVERIFY(rtf.contains(QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;")));

    // Characters the code page cannot hold go out as \uN with a fallback.
    box.setText(QStringLiteral("Ж{x}\\ş"));
    const QString out = box.textRTF();
    QVERIFY2(out.contains(QStringLiteral("\\u1046?\\{x\\}\\\\\\'fe")), qPrintable(out));
    RichTextBox back;
    back.setTextRTF(out);
    QCOMPARE(back.text(), QStringLiteral("Ж{x}\\ş"));
}

void TestRtf::paragraphFormats()
{
    RichTextBox box;
    box.setTextRTF(fixture("paragraphs.rtf"));
    const QTextBlock first = box.document()->begin();
    const QTextBlockFormat f = first.blockFormat();
    // The margins keep the numbers of the RTF control words as they stand: \li720 gives 720, and
    // \fi-360 gives a first-line indent of -360.
    QCOMPARE(f.leftMargin(), 720.0);
    QCOMPARE(f.rightMargin(), 360.0);
    QCOMPARE(f.textIndent(), -360.0);
    QCOMPARE(f.tabPositions().size(), 2);
    QCOMPARE(f.tabPositions().at(1).type, QTextOption::RightTab);
    // Writing must reproduce the same control words in the same order, including the spacing
    // before and after (\sb120\sa240) and \tqr placed before the \tx of the right-aligned second
    // tab stop.
    const QString rtf = box.textRTF();
    QVERIFY2(
        rtf.contains(QStringLiteral("\\li720\\ri360\\fi-360\\sb120\\sa240\\tx1440\\tqr\\tx4320")),
        qPrintable(rtf));
    QVERIFY(rtf.contains(QStringLiteral("\\line ")));
    QVERIFY(rtf.contains(QStringLiteral("\\pard\\qr Right")));
    // One alignment per block: Left, Right, Centre and Justified for the first four, then Left for
    // the empty paragraph and for Last.
    const QList<richedit::Alignment> expected = {
        richedit::Alignment::Left,    richedit::Alignment::Right, richedit::Alignment::Center,
        richedit::Alignment::Justify, richedit::Alignment::Left,  richedit::Alignment::Left};
    int line = 0;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next(), ++line) {
        // A zero-length selection at the start of a block is enough for selAlignment to report
        // that block's paragraph format.
        box.select(b.position(), 0);
        QCOMPARE(box.selAlignment(), std::optional(expected.at(line)));
    }
    // The five \r in the expected text give six blocks.
    QCOMPARE(line, 6);
}

void TestRtf::destinationsSkipped()
{
    RichTextBox box;
    box.setTextRTF(fixture("destinations.rtf"));
    QCOMPARE(box.text(), QStringLiteral("ABlinkCDE"));
    // Content of skipped destinations must not reappear in the written RTF either.
    QVERIFY(!box.textRTF().contains(QStringLiteral("passwd")));
    QVERIFY(!box.textRTF().contains(QStringLiteral("Secret")));
}

void TestRtf::finalParagraphMark_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << "{\\rtf1 A}"
                          << "A";
    // A \par that ends the document is only the final paragraph mark, so "A\par" reads as A alone,
    // not A followed by an empty paragraph.
    QTest::newRow("one") << "{\\rtf1 A\\par}"
                         << "A";
    // Control words after the last \par with no text after them do not open a new paragraph.
    QTest::newRow("one, formatting after") << "{\\rtf1 A\\par\\pard\\b }"
                                           << "A";
    // Two \par leave one empty paragraph after A, which text() shows as a single trailing \r.
    QTest::newRow("two") << "{\\rtf1 A\\par\\par}"
                         << "A\r";
    QTest::newRow("empty") << "{\\rtf1 \\par}"
                           << "";
    QTest::newRow("only empty paragraph") << "{\\rtf1 \\par\\par}"
                                          << "\r";
    // The RTF \v word hides text. The group's "hidden" and its \tab are dropped, and so is x
    // between \v and \v0, leaving AB.
    QTest::newRow("hidden text") << "{\\rtf1 A{\\v hidden\\tab}\\v x\\v0 B}"
                                 << "AB";
    QTest::newRow("text after") << "{\\rtf1 A\\par B}"
                                << "A\rB";
    // A backslash followed by a newline acts as \par, so B starts a second paragraph.
    QTest::newRow("backslash newline") << "{\\rtf1 A\\\nB}"
                                       << "A\rB";
}

// A \par that ends the document is its final paragraph mark; the writer writes one after
// the last paragraph, so documents ending in an empty paragraph survive a round trip.
void TestRtf::finalParagraphMark()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    RichTextBox box;
    box.setTextRTF(rtf);
    QCOMPARE(box.text(), text);
    RichTextBox back;
    back.setTextRTF(box.textRTF());
    QCOMPARE(back.text(), text);
}

void TestRtf::plainTextIsNotRtf()
{
    RichTextBox box;
    // Input that does not start as RTF is taken as plain text: the braces stay, and CR LF becomes
    // a single \r paragraph break.
    box.setTextRTF(QStringLiteral("just {text}\r\nline two"));
    QCOMPARE(box.text(), QStringLiteral("just {text}\rline two"));
    box.select(0, 4);
    // Plain text gets Courier New at 9.75 points, checked here on the first word.
    QCOMPARE(box.selFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    QCOMPARE(box.selFontSize(), std::optional<double>(9.75));
}

void TestRtf::codePages_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    // \fcharset162 on the font selects code page 1254 and overrides \ansicpg1252, so \'d0\'dd read
    // as Ğİ rather than as the 1252 letters of the next row.
    QTest::newRow("1254 from the character set")
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset162 A;}}\\f0 \\'d0\\'dd}"
        << "Ğİ";
    // With \fcharset0 the font names no code page, so the document's \ansicpg1252 decides.
    QTest::newRow("1252 from ansicpg")
        << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}}"
           "\\f0 \\'d0\\'dd\\'80}"
        << "ÐÝ€";
    QTest::newRow("1254 from ansicpg")
        << "{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 \\'d0\\'dd}"
        << "Ğİ";
    QTest::newRow("no font table") << "{\\rtf1\\ansi\\ansicpg1254 \\'fe\\'f0}"
                                   << "şğ";
    // With neither a font character set nor \ansicpg, escapes are read in code page 1252.
    QTest::newRow("no code page: 1252") << "{\\rtf1\\ansi \\'e9}"
                                        << "é";
    QTest::newRow("cyrillic") << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 \\'c0\\'e1}"
                              << "Аб";
    QTest::newRow("greek") << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset161 A;}}\\f0 \\'e1}"
                           << "α";
    // In this double-byte code page the two escapes \'82\'a0 form the single character あ, and the
    // x after them is read on its own.
    QTest::newRow("japanese, two bytes")
        << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 A;}}\\f0 \\'82\\'a0x}"
        << "あx";
    // The code page follows the current font, so the same \'fe gives ş under f0 and ю under f1.
    QTest::newRow("font switch between bytes") << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset162 "
                                                  "A;}{\\f1\\fcharset204 B;}}\\f0 \\'fe\\f1 \\'fe}"
                                               << "şю";
    // The escapes in the font name belong to the font table, so only x reaches the text.
    QTest::newRow("font name in its code page")
        << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset162 \\'dd\\'fe;}}\\f0 x}"
        << "x";
}

// \'hh escapes are read in the code page of the font's character set, or the document's.
void TestRtf::codePages()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    RichTextBox box;
    box.setTextRTF(rtf);
    QCOMPARE(box.text(), text);
    RichTextBox back;
    back.setTextRTF(box.textRTF());
    QCOMPARE(back.text(), text);
    // Besides the text, the formatting of the reloaded document must match describe's view of the
    // first.
    QCOMPARE(describe(back.document()), describe(box.document()));
}

void TestRtf::malformed_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("contains");
    QTest::newRow("unclosed groups") << "{\\rtf1 {\\b {{ abc"
                                     << "abc";
    QTest::newRow("extra closing braces") << "{\\rtf1 a}}}} b"
                                          << "a";
    // The \bin count reaches far past the end of the input, so the reader must stop at the end and
    // still keep a.
    QTest::newRow("truncated bin") << "{\\rtf1 a\\bin999999999 xyz"
                                   << "a";
    // A negative \bin count reads no bytes, so xyz stays text.
    QTest::newRow("negative bin") << "{\\rtf1 a\\bin-5 xyz}"
                                  << "axyz";
    // \bin3 skips the three bytes after its delimiting space, here {{{, so b follows a and no
    // group is opened.
    QTest::newRow("bin in text") << "{\\rtf1 a\\bin3 {{{b}"
                                 << "ab";
    QTest::newRow("u without number") << "{\\rtf1 a\\u b}"
                                      << "a";
    QTest::newRow("u too large") << "{\\rtf1 a\\u99999999999999 b}"
                                 << "a";
    QTest::newRow("u too small") << "{\\rtf1 a\\u-99999 b}"
                                 << "a";
    QTest::newRow("lone surrogates") << "{\\rtf1 a\\u-10179?x\\u-8704?y}"
                                     << "a\uFFFDx\uFFFDy";
    // 65532 is U+FFFC, 8233 is U+2029 and 64976 is U+FDD0. QTextDocument gives these characters
    // meanings of its own for objects, paragraph breaks and frames, so none may enter the text.
    QTest::newRow("structure characters") << "{\\rtf1 a\\u65532?\\u8233?\\u64976?b}"
                                          << "a";
    QTest::newRow("hex at end") << "{\\rtf1 a\\'"
                                << "a";
    // zz is not hex, so the escape yields nothing and zzb is kept as text.
    QTest::newRow("bad hex") << "{\\rtf1 a\\'zzb}"
                             << "zzb";
    QTest::newRow("backslash at end") << "{\\rtf1 a\\"
                                      << "a";
    QTest::newRow("huge numbers")
        << "{\\rtf1\\fs999999999999\\li-99999999999\\fi99999999999\\sa9999999999\\tx-"
           "5\\tx999999999999 a}"
        << "a";
    QTest::newRow("huge uc") << "{\\rtf1\\uc99999999\\u351 abcdefghijklmnopqrstuvwxyz}"
                             << "ş";
    // A colour index beyond the table and a negative \highlight are ignored without touching the
    // text.
    QTest::newRow("colour out of range") << "{\\rtf1{\\colortbl;\\red1;}\\cf99999\\highlight-3 a}"
                                         << "a";
    // A font index that overflows is ignored, and the defined \f5 still applies to b.
    QTest::newRow("font out of range") << "{\\rtf1{\\fonttbl{\\f5 X;}}\\f99999999999 a\\f5 b}"
                                       << "ab";
    // Font table entries separated only by semicolons, without their own groups, must still load.
    QTest::newRow("font table without groups")
        << "{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times;}\\f1 a}"
        << "a";
    QTest::newRow("unterminated font table") << "{\\rtf1{\\fonttbl{\\f0 Arial"
                                             << "";
    // A control word of 5000 letters is consumed up to its space, leaving ab.
    QTest::newRow("long control word")
        << QStringLiteral("{\\rtf1 a\\") + QString(5000, u'x') + QStringLiteral(" b}") << "ab";
    QTest::newRow("many digits") << QStringLiteral("{\\rtf1 a\\b") + QString(5000, u'9') + " b}"
                                 << "ab";
    // \bin2 takes the two closing braces as binary data, so the \pict group is still open at the
    // end of input and its content stays out of the text.
    QTest::newRow("pict never closed") << "{\\rtf1 a{\\pict 0102\\bin2 }}"
                                       << "a";
    // NUL, 0x01 and ESC given as raw characters, and CR LF given as \'0d\'0a, are all dropped,
    // leaving ab.
    QTest::newRow("nul and controls")
        << QStringLiteral("{\\rtf1 a") + QChar(0) + QStringLiteral("\x01\x1b\\'0d\\'0ab}") << "ab";
}

// Broken input loads without crashing, keeps what it can, and what it keeps round-trips.
void TestRtf::malformed()
{
    QFETCH(QString, rtf);
    QFETCH(QString, contains);
    RichTextBox box;
    box.setTextRTF(rtf);
    const QString text = box.text();
    QVERIFY2(text.contains(contains), qPrintable(text));
    for (QChar c : text) {
        // The first check bars QTextDocument's object-replacement and frame characters. The second
        // bars every control character except tab, the \r paragraph break and the \v line break.
        QVERIFY(c != QChar(0xFFFC) && c != QChar(0xFDD0) && c != QChar(0xFDD1));
        QVERIFY(c >= u' ' || c == u'\t' || c == u'\r' || c == u'\v');
    }
    RichTextBox back;
    back.setTextRTF(box.textRTF());
    QCOMPARE(back.text(), text);
}

void TestRtf::deepNesting()
{
    // There are far more nested groups than the reader keeps; groups past its bound are skipped
    // rather than descended into.
    const int depth = 100000;
    QString rtf = QStringLiteral("{\\rtf1 start");
    rtf += QString(depth, u'{') + QStringLiteral("\\b deep") + QString(depth, u'}');
    rtf += QStringLiteral(" end}");
    RichTextBox box;
    box.setTextRTF(rtf);
    // Groups beyond the bound are skipped; the text around them is intact.
    QVERIFY(box.text().startsWith(QStringLiteral("start")));
    QVERIFY(box.text().endsWith(QStringLiteral(" end")));
    const int p = int(box.text().indexOf(QStringLiteral(" end")));
    // " end" must not be bold: the \b inside the skipped groups must not leak out after they
    // close.
    box.select(p, 4);
    QCOMPARE(box.selBold(), std::optional<bool>(false));

    // Unclosed deep groups.
    box.setTextRTF(QStringLiteral("{\\rtf1 x") + QString(depth, u'{') + QStringLiteral("y"));
    // Even with all 100000 groups left open, loading returns and keeps the x before them.
    QVERIFY(box.text().startsWith(u'x'));
}

void TestRtf::randomGarbage()
{
    // A fixed seed gives the same inputs on every run, so any failure repeats.
    QRandomGenerator random(20261214);
    // Braces, backslashes, quotes, digits and the letters of common control words such as par,
    // bin, line, tab, u, uc and fs, so that random runs often form real control words.
    const char alphabet[] = "{}\\'abuc0123456789-;* \r\nfsparbinlinetabx";
    for (int round = 0; round < 300; ++round) {
        QString rtf = QStringLiteral("{\\rtf1");
        const int length = int(random.bounded(1, 400));
        for (int i = 0; i < length; ++i) {
            // About one character in ten is taken from this list: lone surrogates, QTextDocument
            // structure characters, line and paragraph separators, a byte-order mark, a no-break
            // space and Turkish letters.
            static const char16_t specials[] = {0xD800, 0xDC00, 0xFFFC, 0xFDD0, 0x2029,
                                                0x2028, 0xFEFF, 0x00A0, 0x015F, 0x0130};
            if (random.bounded(10) == 0)
                rtf += QChar(specials[random.bounded(int(std::size(specials)))]);
            else
                rtf += QLatin1Char(alphabet[random.bounded(int(sizeof(alphabet) - 1))]);
        }
        RichTextBox box;
        box.setTextRTF(rtf);
        const QString text = box.text();
        RichTextBox back;
        back.setTextRTF(box.textRTF());
        QCOMPARE(back.text(), text);
        // Bytes as a file would hold them.
        QByteArray bytes = "{\\rtf1 ";
        for (int i = 0; i < length; ++i)
            bytes += char(random.bounded(256));
        QTextDocument doc;
        QTextCursor cursor(&doc);
        // readRtf is called directly on the raw bytes with default options. The resulting document
        // is discarded, so only that the call returns is checked.
        richedit::readRtf(cursor, QByteArrayView(bytes), richedit::RtfReadOptions{});
    }
}

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
