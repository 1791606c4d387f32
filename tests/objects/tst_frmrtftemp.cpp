/*
 * Exercises the frmRtfTemp form's rich-text work against a 400 by 300 picture box at 96 dpi:
 * cutting RTF into page-sized parts, measuring height for a width, expanding @…@, […] and {…}
 * placeholders through evaluator callbacks, and drawing with and without zoom. Each test gets a
 * fresh form from init, and every SplitRTF, MeasureRTF or RenderRTF call works on whatever was
 * last loaded into the form's RTF control with setTextRTF. Results are checked on the plain text
 * of the parts, on per-character formatting read back through RichTextBox selections, and on pixel
 * counts in the image.
 */
#include "objects/frmRtfTemp.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PictureBox.h"
#include "platform/vb/Error.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"
#include "tests/support/RichTextChecks.h"

#include <QImage>
#include <QtTest>

using richedit::RichTextBox;
using richedit::TwipsRect;

namespace {

using vortest::checkParts;
using vortest::darkPixels;
using vortest::plainText;

// Many paragraphs of mixed fonts and sizes, Turkish letters, tabs and line breaks.
QString longRtf()
{
    // The header sets code page 1254 and charset 162 on both fonts, so the hex escapes below are
    // read through that code page.
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset162 Arial;}"
        "{\\f1\\froman\\fcharset162 Times New Roman;}}\\pard\\f0\\fs20 ");
    for (int i = 0; i < 30; ++i) {
        rtf += QStringLiteral("\\pard Paragraf %1: \\b \\'c7a\\'f0r\\'fd\\b0  ").arg(i);
        // Paragraph i gets (i * 7) % 19 + 1 words, between 1 and 19; for i = 3 that is 21 % 19 + 1
        // = 3. Words 0, 4, 8 and so on use font f1 at fs30, which is 15 pt because fs counts
        // half-points.
        for (int w = 0; w < (i * 7) % 19 + 1; ++w)
            rtf += (w % 4 == 0) ? QStringLiteral("{\\f1\\fs30 \\'fe\\'fdk%1} ").arg(w)
                                : QStringLiteral("kelime%1 ").arg(w);
        // Paragraphs 0, 6, 12, 18 and 24 also get a tab and a manual line break.
        if (i % 6 == 0)
            rtf += QStringLiteral("\\tab sekme\\line sat\\'fdr");
        rtf += QStringLiteral("\\par\r\n");
        // After paragraphs 7, 15 and 23 an empty paragraph follows.
        if (i % 8 == 7)
            rtf += QStringLiteral("\\par\r\n");
    }
    // The trailing word sits after the last paragraph mark, so the text does not end on a break.
    return rtf + QStringLiteral("son}");
}

// At 96 dpi one pixel is 1440 / 96 = 15 twips, which the pixel positions in the render tests rely
// on.
struct Image
{
    gdi::PictureBox box{400, 300, 96};
    gdi::HDC hdc() const { return box.hdc(); }
    QImage& image() { return box.image(); }
};

} // namespace

class TestFrmRtfTemp : public QObject
{
    Q_OBJECT
    // A fresh box for every test.
    std::unique_ptr<frmRtfTemp> m_box;
    // m_box is only set between init and cleanup, so this may be called only from inside a test
    // function.
    frmRtfTemp& form() { return *m_box; }

private Q_SLOTS:
    // QtTest calls init before each test function and cleanup after it, so no state carries over
    // between tests.
    void init() { m_box = std::make_unique<frmRtfTemp>(); }
    void cleanup() { m_box.reset(); }

    // Width and height of the page rectangle, in twips. A height of 450 twips holds about one
    // line, while 20000 twips holds the whole text, so that row yields a single part.
    void splitOverPagesKeepsEveryCharacter_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("narrow short pages") << 2500 << 1500;
        QTest::newRow("wide pages") << 9000 << 4000;
        QTest::newRow("one-line pages") << 6000 << 450;
        QTest::newRow("tall pages") << 5000 << 20000;
    }
    void splitOverPagesKeepsEveryCharacter()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Image img;
        frmRtfTemp& f = form();
        const QString whole = plainText(longRtf());
        QString text = longRtf();
        QStringList parts;
        qint32 back = 0xFFFFFF;
        double zoom = 1.0;
        // Each pass loads the remaining text, cuts off what fits, and continues with the rest. The
        // guard ends the loop after 1000 passes if the text never shrinks, and the check after the
        // loop then fails.
        for (int guard = 0; !text.isEmpty() && guard < 1000; ++guard) {
            f.RTF.setTextRTF(text);
            // The rectangle is placed at (100, 200) rather than the origin, so the cut must depend
            // on the size alone.
            TwipsRect rc{100, 200, 100 + width, 200 + height};
            QString first;
            // The page's part is written into first, and the remainder is returned.
            const QString rest = f.SplitRTF(img.hdc(), rc, first, back, zoom);
            QVERIFY2(!first.isEmpty(), "every page takes something");
            parts << plainText(first);
            // The part placed fits into the page it was cut for.
            f.RTF.setTextRTF(first);
            // The part is measured at the same width with a zero height, because MeasureRTF uses
            // only the left and right edges.
            TwipsRect m{100, 0, 100 + width, 0};
            const qint32 mh = f.MeasureRTF(img.hdc(), m);
            QVERIFY2(mh <= height, qPrintable(QStringLiteral("%1 > %2").arg(mh).arg(height)));
            text = rest;
        }
        QVERIFY(text.isEmpty());
        // Only the tall-page row may fit everything on one page.
        if (height < 20000)
            QVERIFY(parts.size() > 1);
        checkParts(whole, parts);
    }

    void splitKeepsFormatting()
    {
        Image img;
        frmRtfTemp& f = form();
        f.RTF.setTextRTF(QStringLiteral(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Bir iki \\b kalin kelimeler "
            "burada devam ediyor ve uzuyor\\b0  sonra duz metin gelir\\par ikinci}"));
        // A 1500-twip-wide by 300-twip-high page at fs24 (12 pt) holds about one line, so the cut
        // falls inside or near the bold run.
        TwipsRect rc{0, 0, 1500, 300};
        QString first;
        qint32 back = 0xFFFFFF;
        double zoom = 1.0;
        const QString rest = f.SplitRTF(img.hdc(), rc, first, back, zoom);
        QVERIFY(!rest.isEmpty());
        RichTextBox a;
        a.setTextRTF(first);
        QVERIFY(a.text().startsWith(QStringLiteral("Bir iki ")));
        RichTextBox b;
        b.setTextRTF(rest);
        const QString all = plainText(f.RTF.textRTF());
        // k is the length of the first part's plain text, so the rest must equal the whole plain
        // text from offset k.
        const int k = int(a.text().size());
        QCOMPARE(b.text(), all.mid(k));
        // Every character of the rest is bold exactly where it was.
        RichTextBox orig;
        orig.setTextRTF(f.RTF.textRTF());
        // Each character of the rest is compared with the character k places further on in the
        // original. Paragraph marks are skipped, and only real characters are compared.
        for (int i = 0; i < b.textLength(); ++i) {
            if (b.text()[i] == u'\r')
                continue;
            b.select(i, 1);
            orig.select(k + i, 1);
            QCOMPARE(b.selBold(), orig.selBold());
            QCOMPARE(b.selFontSize(), orig.selFontSize());
        }
    }

    void splitWhenAllFitsOrNothingFits()
    {
        Image img;
        frmRtfTemp& f = form();
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\fs40 Kisa metin\\par iki}");
        qint32 back = 0xFFFFFF;
        double zoom = 1.0;
        // first starts as "old" so that both calls must overwrite it.
        QString first = QStringLiteral("old");
        f.RTF.setTextRTF(rtf);
        TwipsRect big{0, 0, 6000, 6000};
        // When everything fits, the rest is empty and first holds the RTF exactly as loaded.
        QCOMPARE(f.SplitRTF(img.hdc(), big, first, back, zoom), QString());
        QCOMPARE(first, f.RTF.textRTF());
        // Not even the first line fits: an empty first part, the whole text as the rest.
        f.RTF.setTextRTF(rtf);
        // At fs40, a 20 pt line is about 400 twips tall, far more than this 50-twip page.
        TwipsRect tiny{0, 0, 6000, 50};
        const QString rest = f.SplitRTF(img.hdc(), tiny, first, back, zoom);
        QCOMPARE(first, QString());
        QCOMPARE(plainText(rest), plainText(rtf));
    }

    void measureFollowsWidth()
    {
        Image img;
        frmRtfTemp& f = form();
        f.RTF.setTextRTF(longRtf());
        // The top and bottom are set to odd values to detect whether MeasureRTF writes to them.
        TwipsRect wide{0, 5000, 9000, 5001};
        TwipsRect narrow{0, 0, 3000, 0};
        const qint32 hw = f.MeasureRTF(img.hdc(), wide);
        const qint32 hn = f.MeasureRTF(img.hdc(), narrow);
        QVERIFY(hw > 1000);
        // A narrower width wraps into more lines, so the text is taller.
        QVERIFY(hn > hw);
        // Only left and right count: the caller's top and bottom are left alone.
        QCOMPARE(wide.top, 5000);
        QCOMPARE(wide.bottom, 5001);
        // At most 100000 twips are measured.
        f.RTF.setTextRTF(longRtf() + longRtf() + longRtf());
        TwipsRect thin{0, 0, 400, 0};
        QVERIFY(f.MeasureRTF(img.hdc(), thin) <= 100000);
        QVERIFY(f.MeasureRTF(img.hdc(), thin) > 90000);
    }

    // The columns are the placeholder text, the state on entry, the expected plain text, and the
    // expected state afterwards.
    void placeholdersKeepFormatting_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<quint8>("stateIn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint8>("stateOut");
        QTest::newRow("parameter") << QStringLiteral("Say @Name@ end") << quint8(0)
                                   << QStringLiteral("Say Ali Veli end") << quint8(1);
        QTest::newRow("all three") << QStringLiteral("@Name@ [Amount] {Total}") << quint8(0)
                                   << QStringLiteral("Ali Veli 12,50 TOPLAM") << quint8(1);
        // On a first pass the page tokens come back as written and the state becomes 2.
        QTest::newRow("page tokens stay")
            << QStringLiteral("Sayfa @pagenumber@ / @PageCount@.") << quint8(0)
            << QStringLiteral("Sayfa @pagenumber@ / @PageCount@.") << quint8(2);
        // This row expects the page evaluator to receive first as true when the state enters as 1,
        // so the tokens become numbers.
        QTest::newRow("final pass resolves")
            << QStringLiteral("Sayfa @pagenumber@ / @PageCount@.") << quint8(1)
            << QStringLiteral("Sayfa 3 / 9.") << quint8(2);
        QTest::newRow("empty pair stays") << QStringLiteral("a@@b @Name@") << quint8(0)
                                          << QStringLiteral("a@@b Ali Veli") << quint8(1);
        QTest::newRow("lone delimiter stays") << QStringLiteral("a @Name@ b@c") << quint8(0)
                                              << QStringLiteral("a Ali Veli b@c") << quint8(1);
        // The "[x]" inside Odd's value must not be expanded as a column.
        QTest::newRow("value not searched again") << QStringLiteral("[Odd] [Amount]") << quint8(0)
                                                  << QStringLiteral("[x] y 12,50") << quint8(1);
        // Ref's value "[Amount]" is then expanded by the column evaluator, so parameters are
        // replaced before columns.
        QTest::newRow("parameter value reaches the column pass")
            << QStringLiteral("@Ref@") << quint8(0) << QStringLiteral("12,50") << quint8(1);
        // The column evaluator returns unknown names in their brackets, so the text is unchanged.
        QTest::newRow("unknown column stays")
            << QStringLiteral("[Nope]!") << quint8(0) << QStringLiteral("[Nope]!") << quint8(1);
    }
    void placeholdersKeepFormatting()
    {
        QFETCH(QString, body);
        QFETCH(quint8, stateIn);
        QFETCH(QString, text);
        QFETCH(quint8, stateOut);
        // The three callbacks handle @name@ parameters, [name] columns and {name} values, in that
        // order.
        const frmRtfTemp::Evaluators evaluators{
            [](Vorbook&, VorGroup*, const QString& name, quint8& state, bool first,
               bool any) -> QString {
                const QString n = name.toLower();
                if (n == u"pagenumber") {
                    state = 2;
                    return first ? QStringLiteral("3") : QLatin1Char('@') + name + u'@';
                }
                if (n == u"pagecount") {
                    if (first)
                        return QStringLiteral("9");
                    state = 2;
                    return QLatin1Char('@') + name + u'@';
                }
                Q_UNUSED(any);
                if (n == u"name")
                    return QStringLiteral("Ali Veli");
                if (n == u"ref")
                    return QStringLiteral("[Amount]");
                // Any other parameter name is an error, as in reportPlaceholders.
                throw vb::Error(vb::err::AutomationBase, QStringLiteral("ParseQueryFields"),
                                QStringLiteral("Parameter '%1' not defined").arg(name));
            },
            [](Vorbook&, VorGroup*, const QString& name) -> QString {
                if (name == u"Amount")
                    return QStringLiteral("12,50");
                if (name == u"Odd")
                    return QStringLiteral("[x] y");
                return QLatin1Char('[') + name + u']';
            },
            [](Vorbook&, VorGroup*, const QString& name) -> QString {
                // Only Total has a value; other brace names give an empty string.
                return name == u"Total" ? QStringLiteral("TOPLAM") : QString();
            }};
        // Every delimiter is red and bold; the rest of the text is plain.
        QString rtfBody;
        // Each delimiter gets its own bold, colour-1 group. Braces are escaped because they would
        // otherwise open or close an RTF group.
        for (const QChar c : body) {
            if (c == u'{' || c == u'}')
                rtfBody += QStringLiteral("{\\b\\cf1 \\%1}").arg(c);
            else if (c == u'@' || c == u'[' || c == u']')
                rtfBody += QStringLiteral("{\\b\\cf1 %1}").arg(c);
            else
                rtfBody += c;
        }
        // The colour table's first entry is empty, so cf1 refers to 200, 0, 0.
        const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;"
                                           "\\red200\\green0\\blue0;}\\f0\\fs20 ") +
                            rtfBody + QStringLiteral("}");
        Vorbook report;
        quint8 state = stateIn;
        const QString out = form().CalculateValue(report, nullptr, rtf, state, evaluators);
        QCOMPARE(state, stateOut);
        RichTextBox box;
        box.setTextRTF(out);
        QCOMPARE(box.text(), text);
        // A value takes the format of its opening delimiter: bold and red.
        const QString value = QStringLiteral("Ali Veli");
        const int at = int(box.text().indexOf(value));
        // The formatting is checked only in rows whose output contains Name's value.
        if (at >= 0 && body.contains(QStringLiteral("@Name@"))) {
            box.select(at, int(value.size()));
            QCOMPARE(box.selBold(), std::optional<bool>(true));
            QCOMPARE(box.selColor(), std::optional<QColor>(QColor(200, 0, 0)));
            // The plain text before it stays plain.
            if (at > 1) {
                box.select(at - 2, 1);
                QCOMPARE(box.selBold(), std::optional<bool>(false));
            }
        }
    }

    void reportPlaceholders()
    {
        // The report's own expansion: parameters replaced in the formatting of their
        // opening "@", page tokens left as written on a first pass.
        Vorbook report;
        // The group and report are passed so the form's own evaluators can look up the parameter.
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        report.Parameters().Add(QStringLiteral("Musteri"), QStringLiteral("Ayşe Yılmaz"),
                                QStringLiteral("T"), {}, {}, false, true);
        const QString rtf =
            QStringLiteral("{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Say\\'fdn "
                           "{\\b @MUSTERI@}, sayfa @pagenumber@ / @PageCount@ [] \\{\\}}");
        quint8 state = 0;
        // No evaluators are passed here, so the form uses its own.
        const QString out = form().CalculateValue(report, g, rtf, state);
        QCOMPARE(state, quint8(2));
        RichTextBox box;
        box.setTextRTF(out);
        // Upper-case @MUSTERI@ matches the parameter Musteri, and the empty "[]" and the escaped
        // braces stay as written.
        QCOMPARE(box.text(),
                 QStringLiteral("Sayın Ayşe Yılmaz, sayfa @pagenumber@ / @PageCount@ [] {}"));
        // "Sayın " is 6 characters and "Ayşe Yılmaz" is 11, so this covers exactly the value,
        // which sits in the bold group.
        box.select(6, 11);
        QCOMPARE(box.selBold(), std::optional<bool>(true));
        // Offsets 18 to 22 are " sayf", outside the bold group.
        box.select(18, 5);
        QCOMPARE(box.selBold(), std::optional<bool>(false));
        // An unknown name is an error of the report, raised to the caller.
        state = 0;
        try {
            // Yok is not a defined parameter, so the report's evaluator throws an error naming it
            // in quotes.
            form().CalculateValue(report, g, QStringLiteral("{\\rtf1 a @Yok@ b}"), state);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), vb::err::AutomationBase);
            QVERIFY(e.description().contains(QStringLiteral("'Yok'")));
        }
    }

    void evaluationErrorsReachTheCaller()
    {
        // Only the parameter callback is given; it throws for every name.
        const frmRtfTemp::Evaluators failing{
            [](Vorbook&, VorGroup*, const QString& name, quint8&, bool, bool) -> QString {
                throw vb::Error(vb::err::AutomationBase, QStringLiteral("ParseQueryFields"),
                                QStringLiteral("Parameter '%1' not defined").arg(name));
            },
            {},
            {}};
        Vorbook report;
        quint8 state = 0;
        try {
            form().CalculateValue(report, nullptr, QStringLiteral("{\\rtf1 a @Missing@ b}"), state,
                                  failing);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), vb::err::AutomationBase);
            // The error reaches the caller with both its number and source intact.
            QCOMPARE(e.source(), QStringLiteral("ParseQueryFields"));
        }
    }

    void renderUnzoomedDrawsOnlyText()
    {
        Image img;
        img.image().fill(Qt::yellow);
        frmRtfTemp& f = form();
        f.RTF.setTextRTF(QStringLiteral("{\\rtf1\\ansi\\fs28 Merhaba d\\'fcnya}"));
        // (1500, 1500)-(4500, 3000) twips: pixels (100, 100)-(300, 200) at 96 dpi.
        TwipsRect rc{1500, 1500, 4500, 3000};
        // This background colour must end up on the control, but the area around the letters is
        // not painted.
        qint32 back = 0x00FF00;
        double zoom = 1.0;
        f.RenderRTF(img.hdc(), rc, back, zoom);
        QCOMPARE(f.RTF.backColor(), QColor(0, 255, 0));
        // The text starts at pixel row 100, so dark pixels fall in the first 30 rows of the box.
        QVERIFY(darkPixels(img.image(), QRect(100, 100, 200, 30)) > 20);
        // Nothing is drawn above y = 95 or left of x = 95.
        QCOMPARE(darkPixels(img.image(), QRect(0, 0, 400, 95)), 0);
        QCOMPARE(darkPixels(img.image(), QRect(0, 0, 95, 300)), 0);
        // No background: outside the letters the red stays.
        QCOMPARE(img.image().pixel(250, 180), QColor(Qt::yellow).rgb());
    }

    void renderZoomedThroughWhiteBitmap()
    {
        Image img;
        img.image().fill(Qt::yellow);
        frmRtfTemp& f = form();
        f.RTF.setTextRTF(QStringLiteral("{\\rtf1\\ansi\\fs20 Merhaba}"));
        // 2000 twips wide at zoom 2 on 96 dpi: 133 destination pixels from x = 20.
        TwipsRect rc{300, 300, 2300, 1100};
        qint32 back = 0x00FF00;
        double zoom = 2.0;
        f.RenderRTF(img.hdc(), rc, back, zoom);
        const QImage& im = img.image();
        // The pixels just left, just right and just below the destination stay yellow, while its
        // bottom-right corner is white.
        QCOMPARE(im.pixel(19, 40), QColor(Qt::yellow).rgb());
        QCOMPARE(im.pixel(152, 72), QColor(Qt::white).rgb());
        QCOMPARE(im.pixel(153, 40), QColor(Qt::yellow).rgb());
        QCOMPARE(im.pixel(40, 73), QColor(Qt::yellow).rgb());
        QVERIFY(darkPixels(im, QRect(20, 20, 133, 53)) > 20);
        // Drawn twice as large as at zoom 1: the letters reach further right.
        Image plainImg;
        plainImg.image().fill(Qt::white);
        double one = 1.0;
        f.RenderRTF(plainImg.hdc(), rc, back, one);
        // Finds the largest x of any pixel darker than gray 100, or -1 if there is none.
        auto rightmost = [](const QImage& i) {
            int r = -1;
            for (int y = 0; y < i.height(); ++y)
                for (int x = 0; x < i.width(); ++x)
                    if (qGray(i.pixel(x, y)) < 100)
                        r = std::max(r, x);
            return r;
        };
        // Both widths are measured from the left edge at x = 20.
        const int w1 = rightmost(plainImg.image()) - 20;
        const int w2 = rightmost(im) - 20;
        // Integer arithmetic: at zoom 2 the width must be between 1.7 and 2.3 times the unzoomed
        // width.
        QVERIFY2(w2 > w1 * 17 / 10 && w2 < w1 * 23 / 10,
                 qPrintable(QStringLiteral("%1 vs %2").arg(w1).arg(w2)));
        // A zero zoom is a division by zero.
        double zero = 0.0;
        // A zoom of 0 must raise a vb::Error rather than draw.
        QVERIFY_THROWS_EXCEPTION(vb::Error, f.RenderRTF(img.hdc(), rc, back, zero));
    }
};

// Generates main, which runs every private slot as a test.
QTEST_MAIN(TestFrmRtfTemp)
#include "tst_frmrtftemp.moc"
