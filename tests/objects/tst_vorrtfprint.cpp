/*
 * Checks how rich-text objects measure their height, split across pages, fill in placeholders and
 * draw. Each slot builds a Fixture: a report with one body section whose run device is a screen
 * drawing into a 900×1200 picture box at 96 dpi. Fixture creates VorRTF objects that point at the
 * section but are not in its collection. Expected heights come from measuring the same text with
 * the report runtime's rich-text form and converting twips to whole millimetres. Splitting calls
 * PrintToCopy, then ResumePrintTo until IsPrintingComplete, and checks that the pieces together
 * hold the whole text. Drawing is checked by counting dark pixels and, when pdftotext is
 * installed, by words read back from a printed PDF.
 */
#include "common/Helpers.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/frmRtfTemp.h"
#include "output/GDIPrinter.h"
#include "output/GDIScreen.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PictureBox.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Error.h"
#include "platform/vb/Locale.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/PdfFile.h"
#include "tests/support/RichTextChecks.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cfenv>
#include <cmath>

using richedit::RichTextBox;
using richedit::TwipsRect;

namespace {

using vortest::checkParts;
using vortest::darkPixels;
using vortest::pdfWords;
using vortest::plainText;
using Word = vortest::PdfWord;

// Paragraph i gets a bold word and then (i*7)%17+3 further words. Every fifth word (w = 0, 5, 10,
// 15) uses font f1 at 14 pt. For example, i=0 has 3 extra words and i=1 has 10, so paragraphs
// differ in length and line height, which makes page breaks land at varied points.
QString longRtf(int paragraphs = 25)
{
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset162 Arial;}"
        "{\\f1\\froman\\fcharset162 Times New Roman;}}\\pard\\f0\\fs20 ");
    for (int i = 0; i < paragraphs; ++i) {
        rtf += QStringLiteral("\\pard Paragraf%1 \\b \\'c7a\\'f0r\\'fd\\b0  ").arg(i);
        for (int w = 0; w < (i * 7) % 17 + 3; ++w)
            rtf += (w % 5 == 0) ? QStringLiteral("{\\f1\\fs28 \\'fe\\'fdk%1} ").arg(w)
                                : QStringLiteral("kelime%1 ").arg(w);
        rtf += QStringLiteral("\\par\r\n");
    }
    // Text after the last \par forms a final short paragraph before the group closes.
    return rtf + QStringLiteral("Son}");
}

// Half to even, as the platform's default rounding does.
qint32 evenRound(double x)
{
    // nearbyint follows the current rounding mode, so it is set explicitly. Ties then go to the
    // even neighbour: 3.5 gives 4 and 4.5 also gives 4.
    std::fesetround(FE_TONEAREST);
    return qint32(std::nearbyint(x));
}

// Owns the report, its body section and the screen device with its drawing surface. The screen is
// set as the report's run device from the start.
struct Fixture
{
    Vorbook report;
    VorSection* section = nullptr;
    gdi::PictureBox box{900, 1200, 96};
    GDIScreen screen;
    Fixture()
    {
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        section = g->Body();
        // Links the section back to its report and group, so objects that point at the section
        // reach the report's devices, runtime, page limits and scale factor through it.
        section->ParentReport = &report;
        section->ParentGroup = g;
        screen.setSurface(&box);
        // Text is measured on the report's run device.
        report.SetupDevices(nullptr, &screen);
    }
    // Creates an RTF object outside the collection. Move takes millimetres, in the order left,
    // top, width, height. Value holds the designed RTF text before any evaluation.
    std::shared_ptr<VorRTF> object(const QString& rtf, int left, int top, int width, int height)
    {
        auto o = std::make_shared<VorRTF>();
        o->VorObj().ParentSection = section;
        o->VorObj().Move(left, top, width, height);
        o->Value = rtf;
        return o;
    }
};

// A stand-in destination: the report prints while one is set.
class PrintRun : public vb::Object
{
public:
    // Only the type name is given. placeholdersWhilePrinting sets an instance as the report's
    // destination, which is what makes CalculateValue evaluate placeholders.
    QString typeName() const override { return QStringLiteral("PrintRun"); }
};

// 72 points per inch over 25.4 mm per inch, about 2.835 pt per mm. It converts millimetre
// positions to the point coordinates pdfWords reports.
constexpr double PtPerMm = 72.0 / 25.4;

} // namespace

class TestVorRtfPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The settings user and machine roots go under the temporary directory created for this test
    // object.
    void initTestCase()
    {
        vb::setLocale(vb::Locale::english());
        QVERIFY(m_dir.isValid());
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
    }
    // drawStyle 5 draws no pen and 6 draws the pen inside the box, as the row names say. calc -1
    // asks the slot to work out the expected height from a measurement. Otherwise calc and boxh
    // are fixed: a 30 mm box that may not shrink or grow keeps 30. An empty text that may shrink
    // comes to 1 mm.
    void heights_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("drawStyle");
        QTest::addColumn<int>("drawWidth");
        QTest::addColumn<int>("canShrink");
        QTest::addColumn<int>("canExpand");
        QTest::addColumn<int>("autoSize");
        // -1: as measured; otherwise the expected calculated and box heights
        QTest::addColumn<int>("calc");
        QTest::addColumn<int>("boxh");
        const QString shortText = QStringLiteral("{\\rtf1\\ansi\\fs20 Kisa}");
        const QString tall = longRtf(12);
        QTest::newRow("no pen, grows") << tall << 5 << 1 << 1 << 1 << 1 << -1 << -1;
        QTest::newRow("no pen, shrinks") << shortText << 5 << 1 << 1 << 1 << 1 << -1 << -1;
        QTest::newRow("thick pen") << tall << 0 << 3 << 1 << 1 << 1 << -1 << -1;
        QTest::newRow("inside pen") << tall << 6 << 4 << 1 << 1 << 1 << -1 << -1;
        QTest::newRow("no shrink") << shortText << 5 << 1 << 0 << 1 << 1 << 30 << 30;
        QTest::newRow("no expand") << tall << 5 << 1 << 1 << 0 << 1 << 30 << 30;
        QTest::newRow("fixed") << tall << 5 << 1 << 0 << 0 << 1 << 30 << 0;
        QTest::newRow("section not auto-size") << tall << 5 << 1 << 1 << 1 << 0 << 30 << 0;
        QTest::newRow("empty, shrinks") << QString() << 5 << 1 << 1 << 1 << 1 << 1 << 1;
        QTest::newRow("empty, no shrink") << QString() << 5 << 1 << 0 << 1 << 1 << 30 << 30;
    }
    // CalcHeight must both return the height and store it, so the returned value is compared with
    // CalculatedHeight.
    void heights()
    {
        QFETCH(QString, rtf);
        QFETCH(int, drawStyle);
        QFETCH(int, drawWidth);
        QFETCH(int, canShrink);
        QFETCH(int, canExpand);
        QFETCH(int, autoSize);
        QFETCH(int, calc);
        QFETCH(int, boxh);
        Fixture f;
        f.section->IsAutoSize = autoSize;
        auto o = f.object(rtf, 10, 5, 90, 30);
        o->VorObj().DrawStyle = drawStyle;
        o->VorObj().DrawWidth = quint8(drawWidth);
        o->CanShrink = canShrink;
        o->CanExpand = canExpand;
        const qint32 got = o->CalcHeight();
        QCOMPARE(got, o->CalculatedHeight());
        if (calc >= 0) {
            QCOMPARE(got, calc);
            QCOMPARE(o->BoxHeight(), boxh);
            return;
        }
        // The text is measured at the object's width less the pen inset on both sides.
        const double tx = f.screen.TwipsPerPixelX();
        const double ty = f.screen.TwipsPerPixelY();
        int p = 0;
        // Pen inset in pixels: none without a pen, the full width for an inside pen or a 1-pixel
        // pen, otherwise half the width plus one. For example, "thick pen" (width 3) gives 3/2+1 =
        // 2 and "inside pen" (width 4) gives 4.
        if (drawStyle != 5)
            p = (drawStyle != 6 && drawWidth > 1) ? drawWidth / 2 + 1 : drawWidth;
        frmRtfTemp& form = f.report.runtime().richTextBox();
        form.RTF.setTextRTF(rtf);
        // The measuring rectangle runs from the inset to 90 mm less the inset, so the text is laid
        // out inside the pen on both sides.
        TwipsRect r{evenRound(tx * p), 0, evenRound(90 * TwipsPerMillimetre - tx * p), 0};
        const qint32 m = form.MeasureRTF(f.screen.hdc(), r);
        const int b = drawStyle == 5 ? 0 : drawWidth;
        // The calculated height adds the pen width twice and the box height once, then rounds up
        // to whole millimetres via +0.5 and half-to-even rounding. For example, with no pen and m
        // = 1000 twips: 1000/56.69 ≈ 17.64, +0.5 = 18.14, giving 18.
        const qint32 expCalc = evenRound((ty * 2 * b + m) / TwipsPerMillimetre + 0.5);
        const qint32 expBox = evenRound((ty * b + m) / TwipsPerMillimetre + 0.5);
        // Whole millimetres upwards: never below the text.
        QVERIFY(expCalc * TwipsPerMillimetre >= m);
        QCOMPARE(got, expCalc);
        // An inside pen needs no extra room outside the text, so its box height equals the
        // calculated height.
        QCOMPARE(o->BoxHeight(), drawStyle == 6 ? expCalc : expBox);
        if (drawStyle == 0)
            QVERIFY(o->BoxHeight() <= got);
    }

    // evenRound(n + 0.5) adds one to an exact odd n, keeps an exact even n, and rounds any
    // fraction up. So the result always lies between the measured millimetres and their floor plus
    // one.
    void roundingOfWholeMillimetres()
    {
        // An exact odd number of millimetres gains one, an exact even one stays.
        QCOMPARE(evenRound(3.0 + 0.5), 4);
        QCOMPARE(evenRound(4.0 + 0.5), 4);
        // The object agrees: a text measured at exactly n mm (found by searching font
        // sizes) takes n or n + 1 by that rule, other heights go up.
        Fixture f;
        // fs counts half points, so the sizes run from 8 pt to 30 pt in 1-pt steps.
        for (int size = 16; size <= 60; size += 2) {
            const QString rtf = QStringLiteral("{\\rtf1\\ansi\\fs%1 Satir}").arg(size);
            auto o = f.object(rtf, 0, 0, 80, 5);
            frmRtfTemp& form = f.report.runtime().richTextBox();
            form.RTF.setTextRTF(rtf);
            TwipsRect r{0, 0, evenRound(80 * TwipsPerMillimetre), 0};
            const double mm = form.MeasureRTF(f.screen.hdc(), r) / TwipsPerMillimetre;
            const qint32 h = o->CalcHeight();
            QVERIFY(h >= mm);
            QVERIFY(h <= std::floor(mm) + 1);
        }
    }

    // CalcHeight is asked at 100 %, 200 % and 50 %, and all three must agree.
    void zoomKeepsTheHeight()
    {
        // A zoomed preview lays the text out at its printed width, so the object keeps
        // the height it has at 100 %.
        Fixture f;
        auto o = f.object(longRtf(10), 0, 0, 60, 10);
        const qint32 h1 = o->CalcHeight();
        f.report.ScaleFactor = 2.0;
        QCOMPARE(o->CalcHeight(), h1);
        f.report.ScaleFactor = 0.5;
        QCOMPARE(o->CalcHeight(), h1);
    }

    void measuresWithoutAPrintRun()
    {
        // The designer and scripts ask for heights outside a print run: the text is then
        // measured at the display's resolution.
        Fixture f;
        auto o = f.object(longRtf(10), 0, 0, 60, 10);
        o->VorObj().DrawStyle = 0;
        const qint32 onScreen = o->CalcHeight();
        QVERIFY(onScreen > 10);
        // Removes the screen device, so the second measurement runs with no run device at all.
        f.report.ResetDevices();
        QCOMPARE(o->CalcHeight(), onScreen);
    }

    // Page start, page end and top margin are in millimetres. "short pages" leaves 35 mm per page,
    // which forces many pieces.
    void splitOverPages_data()
    {
        QTest::addColumn<int>("pageStart");
        QTest::addColumn<int>("pageEnd");
        QTest::addColumn<int>("marginTop");
        QTest::newRow("a5-ish pages") << 20 << 120 << 5;
        QTest::newRow("short pages") << 10 << 45 << 0;
        QTest::newRow("long pages") << 30 << 280 << 12;
    }
    // The first piece starts at the object's top plus margin plus page start, e.g. 8 + 5 + 20 = 33
    // in the first row. It may use at most what is left of the page below that: 120 − 20 − 8 − 5 =
    // 87 mm there.
    void splitOverPages()
    {
        QFETCH(int, pageStart);
        QFETCH(int, pageEnd);
        QFETCH(int, marginTop);
        Fixture f;
        f.report.UserMarginTop = marginTop;
        f.report.PageStart = pageStart;
        f.report.PageEnd = pageEnd;
        const QString rtf = longRtf(40);
        auto o = f.object(rtf, 15, 8, 70, 20);
        o->VorObj().DrawStyle = 0;
        // Every split run here starts with Reset before the first PrintToCopy.
        o->Reset();
        QList<std::shared_ptr<VorRTF>> copies;
        copies << std::make_shared<VorRTF>();
        qint32 x = 0, y = 0;
        o->PrintToCopy(*copies.last(), x, y);
        QCOMPARE(copies.last()->Top(), 8 + marginTop + pageStart);
        QCOMPARE(copies.last()->Left(), 15);
        QCOMPARE(y, copies.last()->Top());
        QCOMPARE(o->HeightOfPrintedPart, copies.last()->Height());
        QVERIFY(copies.last()->Height() <= pageEnd - pageStart - 8 - marginTop);
        // The 100-copy limit ends the loop if the object never reports completion, and the
        // assertion below then fails.
        while (!o->IsPrintingComplete && copies.size() < 100) {
            copies << std::make_shared<VorRTF>();
            o->ResumePrintTo(*copies.last());
            const VorRTF& c = *copies.last();
            // Continued text starts at the top of the free area, inside the top margin.
            QCOMPARE(c.Top(), pageStart + marginTop);
            QCOMPARE(c.Left(), 15);
            QVERIFY(c.Height() <= pageEnd - pageStart - marginTop);
            QCOMPARE(o->HeightOfPrintedPart, c.Height());
        }
        QVERIFY(o->IsPrintingComplete);
        QVERIFY(copies.size() > 1);
        QStringList parts;
        for (const auto& c : copies) {
            // Each piece keeps the full designed text in Value, holds only its own part in
            // CalcValue, and has ValueState 1. checkParts then compares the joined parts with the
            // plain text of the whole.
            QCOMPARE(c->ValueState(), quint8(1));
            QCOMPARE(c->Value, rtf);
            parts << plainText(c->CalcValue());
        }
        checkParts(plainText(rtf), parts);
    }

    void noSplitPlacesEverything_data()
    {
        QTest::addColumn<int>("canSplit");
        QTest::addColumn<int>("autoSize");
        QTest::newRow("CanSplit 0") << 0 << 1;
        QTest::newRow("section not auto-size") << 1 << 0;
    }
    // The page area from 200 to 260 mm is only 60 mm. Yet with CanSplit 0, or a section that is
    // not auto-size, everything goes into one copy in one call, and the copy keeps the designed 20
    // mm.
    void noSplitPlacesEverything()
    {
        QFETCH(int, canSplit);
        QFETCH(int, autoSize);
        Fixture f;
        f.section->IsAutoSize = autoSize;
        f.report.PageStart = 200;
        f.report.PageEnd = 260;
        const QString rtf = longRtf(30);
        auto o = f.object(rtf, 15, 8, 70, 20);
        o->CanSplit = canSplit;
        o->Reset();
        VorRTF copy;
        qint32 x = 0, y = 0;
        o->PrintToCopy(copy, x, y);
        QVERIFY(o->IsPrintingComplete);
        QCOMPARE(copy.CalcValue(), rtf);
        QCOMPARE(copy.Height(), 20);
        // An auto-size section reports the full text height, more than the 60 mm page. Otherwise
        // the printed part stays at the designed height.
        if (autoSize)
            QVERIFY(o->HeightOfPrintedPart > 60); // the whole text, below the page end
        else
            QCOMPARE(o->HeightOfPrintedPart, 20);
    }

    // The probe's calculated height sets the page end, so the free area from top 0 is exactly the
    // text's height. A page 1 mm shorter must leave printing incomplete.
    void textThatFitsExactlyIsNotCut()
    {
        Fixture f;
        const QString rtf = longRtf(3);
        auto probe = f.object(rtf, 0, 0, 70, 5);
        const qint32 need = probe->CalcHeight();
        f.report.PageStart = 10;
        f.report.PageEnd = 10 + need; // object at top 0, no margin
        auto o = f.object(rtf, 0, 0, 70, 5);
        o->Reset();
        VorRTF copy;
        qint32 x = 0, y = 0;
        o->PrintToCopy(copy, x, y);
        QVERIFY(o->IsPrintingComplete);
        QCOMPARE(copy.Height(), need);
        QCOMPARE(plainText(copy.CalcValue()), plainText(rtf));
        // One millimetre less and it is cut.
        f.report.PageEnd = 10 + need - 1;
        auto o2 = f.object(rtf, 0, 0, 70, 5);
        o2->Reset();
        VorRTF copy2;
        o2->PrintToCopy(copy2, x, y);
        QVERIFY(!o2->IsPrintingComplete);
    }

    void lineTallerThanAPageStillProgresses()
    {
        Fixture f;
        f.report.PageStart = 10;
        // fs72 is 36 pt, about 12.7 mm, taller than the 4 mm page. Each page must still take at
        // least one line, otherwise the loop would never finish.
        f.report.PageEnd = 14; // 4 mm pages; a 36-point line is taller
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\fs72 Buyuk\\par satirlar\\par burada}");
        auto o = f.object(rtf, 0, 0, 80, 3);
        o->Reset();
        QList<std::shared_ptr<VorRTF>> copies;
        copies << std::make_shared<VorRTF>();
        qint32 x = 0, y = 0;
        o->PrintToCopy(*copies.last(), x, y);
        while (!o->IsPrintingComplete && copies.size() < 20) {
            copies << std::make_shared<VorRTF>();
            o->ResumePrintTo(*copies.last());
        }
        QVERIFY(o->IsPrintingComplete);
        QStringList parts;
        for (const auto& c : copies)
            parts << plainText(c->CalcValue());
        checkParts(plainText(rtf), parts);
        // Three paragraphs give four copies: the first page is left empty, then one line goes on
        // each following page.
        QCOMPARE(copies.size(), 4); // nothing on the first page, then a line a page
    }

    void placeholdersWhilePrinting()
    {
        // The report's own placeholders: a parameter, a column of the group's record and
        // another field of the section.
        Fixture f;
        // Adds a parameter named Musteri with value "Ali Veli", which the @Musteri@ placeholder in
        // the text refers to.
        f.report.Parameters().Add(QStringLiteral("Musteri"), QStringLiteral("Ali Veli"),
                                  QStringLiteral("T"), {}, {}, false, true);
        const QString db = m_dir.filePath(QStringLiteral("empty.sqlite"));
        QFile(db).open(QIODevice::WriteOnly); // an empty file is an empty database
        f.report.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + db);
        VorGroup* g = f.report.FirstGroup();
        // The query selects a constant, so the empty database needs no table. The value '12,50' is
        // a string and prints unchanged.
        g->GroupDataSet().AddData(QStringLiteral("q"), QStringLiteral("SELECT '12,50' AS tutar"));
        g->GroupDataSet().OpenSet(false);
        g->setRsGroup(&g->GroupDataSet());
        auto ozet = f.section->VorObjs().AddNewField(0, 20, 30, 25, false);
        ozet->setName(QStringLiteral("Ozet"));
        ozet->setValue(QStringLiteral("OZET"));
        const QString rtf =
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Sayin {\\i @Musteri@}, "
                           "[tutar] {\\b \\{ozet\\}} sayfa @pagenumber@}");
        auto o = f.object(rtf, 0, 0, 80, 10);
        o->EvaluateValue = 1;
        // Not printing: nothing is calculated.
        QCOMPARE(o->CalculateValue(), QString());
        QCOMPARE(o->ValueState(), quint8(0));
        PrintRun run;
        f.report.setDestination(&run);
        const QString out = o->CalculateValue();
        QCOMPARE(o->ValueState(), quint8(2));
        RichTextBox box;
        box.setTextRTF(out);
        QCOMPARE(box.text(), QStringLiteral("Sayin Ali Veli, 12,50 OZET sayfa @pagenumber@"));
        // Selects the 8 characters of "Ali Veli", starting at the first "A", to check that the
        // italic formatting around the placeholder carries over to the value.
        box.select(int(box.text().indexOf(u'A')), 8);
        QCOMPARE(box.selItalic(), std::optional<bool>(true));
        box.select(int(box.text().indexOf(QStringLiteral("OZET"))), 4);
        QCOMPARE(box.selBold(), std::optional<bool>(true));
        // Calculated once: a second call does not evaluate again.
        QCOMPARE(o->CalculateValue(), out);
        // Without evaluation the text prints as designed.
        auto plainObj = f.object(rtf, 0, 0, 80, 10);
        // Without EvaluateValue, CalculateValue returns the designed text unchanged and ValueState
        // becomes 1, even while a destination is set.
        QCOMPARE(plainObj->CalculateValue(), rtf);
        QCOMPARE(plainObj->ValueState(), quint8(1));
        // Clears the destination so the report no longer counts as printing once the slot ends.
        f.report.setDestination(nullptr);
    }

    void drawsOnScreenInItsBox()
    {
        Fixture f;
        f.box.image().fill(Qt::white);
        const QString rtf =
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Merhaba d\\'fcnya "
                           "ve uzun bir sat\\'fdr metni\\par ikinci paragraf}");
        VorRTF copy;
        copy.VorObj().ParentSection = f.section;
        copy.VorObj().Move(20, 30, 60, 25);
        copy.VorObj().DrawStyle = 0;
        copy.VorObj().FillStyle = 0;
        copy.VorObj().FillColor = 0x00FFFF; // yellow
        copy.setCalcValue(rtf);
        qint32 x = 0, y = 0;
        copy.PrintTo(f.screen, x, y);
        QVERIFY(copy.IsPrintingComplete);
        const QImage& im = f.box.image();
        // Pixels per millimetre at 96 dpi, about 3.78. The inner rectangle is shrunk 3 pixels on
        // each side so the frame is not counted as text.
        const double px = 96 / 25.4;
        const QRect inner(int(20 * px) + 3, int(30 * px) + 3, int(60 * px) - 6,
                          int(copy.BoxHeight() * px) - 6);
        QVERIFY(darkPixels(im, inner) > 50);
        // Nothing outside the frame.
        QCOMPARE(darkPixels(im, QRect(0, 0, 900, int(30 * px) - 2)), 0);
        QCOMPARE(darkPixels(im, QRect(0, 0, int(20 * px) - 2, 1200)), 0);
        QCOMPARE(darkPixels(im, QRect(int(80 * px) + 2, 0, 900, 1200)), 0);
        // The background is painted in the fill colour, the frame in the pen colour.
        // (at the right end of the short last line, where no text reaches)
        QCOMPARE(im.pixel(int(78 * px), int((30 + copy.BoxHeight() - 2) * px)),
                 QColor(Qt::yellow).rgb());
        // A 3-pixel strip across the left edge at 20 mm, 10 mm below the top, has to catch the
        // frame line.
        QVERIFY(darkPixels(im, QRect(int(20 * px) - 1, int(40 * px), 3, 1)) > 0);
        // An empty text draws nothing, not even the frame.
        f.box.image().fill(Qt::white);
        // With an empty calculated value, nothing at all is drawn, not even the frame set by
        // DrawStyle 0.
        VorRTF empty;
        empty.VorObj().ParentSection = f.section;
        empty.VorObj().Move(20, 30, 60, 25);
        empty.VorObj().DrawStyle = 0;
        empty.setCalcValue(QString());
        empty.PrintTo(f.screen, x, y);
        QCOMPARE(darkPixels(f.box.image(), f.box.image().rect()), 0);
    }

    void zoomedPreviewDrawsLarger()
    {
        Fixture f;
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\fs24 Merhaba}");
        // Returns the leftmost x of any pixel with grey below 100 and the width of the span up to
        // the rightmost one, for one drawing at the given zoom.
        auto widthAt = [&](double zoom) {
            f.report.ScaleFactor = zoom;
            f.box.image().fill(Qt::white);
            VorRTF copy;
            copy.VorObj().ParentSection = f.section;
            copy.VorObj().Move(10, 10, 60, 10);
            copy.VorObj().FillStyle = 1;
            copy.setCalcValue(rtf);
            qint32 x = 0, y = 0;
            copy.PrintTo(f.screen, x, y);
            int left = 10000, right = -1;
            const QImage& im = f.box.image();
            for (int yy = 0; yy < im.height(); ++yy)
                for (int xx = 0; xx < im.width(); ++xx)
                    if (qGray(im.pixel(xx, yy)) < 100) {
                        left = std::min(left, xx);
                        right = std::max(right, xx);
                    }
            return std::pair{left, right - left};
        };
        const auto [l1, w1] = widthAt(1.0);
        const auto [l2, w2] = widthAt(2.0);
        // At 200 % both the text width and its left offset must come to between 1.7 and 2.3 times
        // their 100 % values, which allows for font hinting.
        QVERIFY2(w2 > w1 * 17 / 10 && w2 < w1 * 23 / 10,
                 qPrintable(QStringLiteral("%1 %2").arg(w1).arg(w2)));
        QVERIFY(l2 > l1 * 17 / 10 && l2 < l1 * 23 / 10);
        // Restores 100 % so the shared report state is plain again.
        f.report.ScaleFactor = 1.0;
    }

    void printsToPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils are not installed");
        const QString pdf = m_dir.filePath(QStringLiteral("rtf.pdf"));
        gdi::setPdfOutputFile(pdf);
        // A German default locale selects A4 paper for the printer.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // A4
        {
            Fixture f;
            GDIPrinter printer;
            f.report.SetupDevices(&printer, nullptr);
            // Pages run from 20 to 80 mm. The object sits at top 10, so its first page starts at
            // 30 mm, and the text of 22 lines needs several pages.
            f.report.PageStart = 20;
            f.report.PageEnd = 80;
            QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0\\fcharset162 "
                                         "Arial;}}\\f0\\fs24 Birinci \\'c7a\\'f0r\\'fd\\par ");
            for (int i = 0; i < 20; ++i)
                rtf += QStringLiteral("Satir%1 dolgu metni burada\\par ").arg(i);
            rtf += QStringLiteral("Sonuncu}");
            auto o = f.object(rtf, 30, 10, 100, 20);
            o->VorObj().FillStyle = 1;
            o->Reset();
            QList<std::shared_ptr<VorRTF>> copies;
            copies << std::make_shared<VorRTF>();
            qint32 x = 0, y = 0;
            o->PrintToCopy(*copies.last(), x, y);
            while (!o->IsPrintingComplete && copies.size() < 20) {
                copies << std::make_shared<VorRTF>();
                o->ResumePrintTo(*copies.last());
            }
            QVERIFY(copies.size() >= 2);
            // Output: one copy a page, as the page store draws them.
            for (int i = 0; i < copies.size(); ++i) {
                // Every copy after the first starts a new page, so each piece prints on its own
                // page, as PrintTo places it.
                if (i > 0)
                    printer.NewPage();
                qint32 px = 0, py = 0;
                copies[i]->PrintTo(printer, px, py);
            }
            // EndDoc finishes the PDF before it is read back; the device is released afterwards.
            printer.EndDoc();
            f.report.ResetDevices();

            const QList<Word> words = pdfWords(pdf);
            QVERIFY(!words.isEmpty());
            QStringList all;
            for (const Word& w : words)
                all << w.text;
            const QString text = all.join(u' ');
            QVERIFY2(text.contains(QStringLiteral("Birinci Çağrı")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Sonuncu")));
            // Each filler line must appear exactly once, so no line is lost or repeated at a page
            // break.
            for (int i = 0; i < 20; ++i)
                QCOMPARE(text.count(QStringLiteral("Satir%1 ").arg(i)), 1);
            // In place: the first word at the object's corner (30 mm, 10 + 20 mm), the
            // first word of page 2 at the top of the free area (20 mm).
            const Word& first = words.first();
            QCOMPARE(first.text, QStringLiteral("Birinci"));
            QCOMPARE(first.page, 1);
            QVERIFY2(std::abs(first.xMin - 30 * PtPerMm) < 3,
                     qPrintable(QString::number(first.xMin)));
            // Allows 1 pt above and 6 pt below the expected top of the first line, to cover the
            // font's ascent.
            QVERIFY(first.yMin > 30 * PtPerMm - 1 && first.yMin < 30 * PtPerMm + 6);
            auto onPage2 =
                std::find_if(words.begin(), words.end(), [](const Word& w) { return w.page == 2; });
            QVERIFY(onPage2 != words.end());
            QVERIFY(std::abs(onPage2->xMin - 30 * PtPerMm) < 3);
            QVERIFY2(onPage2->yMin > 20 * PtPerMm - 1 && onPage2->yMin < 20 * PtPerMm + 6,
                     qPrintable(QString::number(onPage2->yMin)));
            // Nothing below the page end (80 mm).
            for (const Word& w : words)
                QVERIFY2(w.yMax < 80 * PtPerMm + 1, qPrintable(w.text));
        }
        // Runs after the block, once the fixture and printer are gone, so later slots see the C
        // locale again.
        QLocale::setDefault(QLocale::c());
    }

    void loadFileReadsRtf()
    {
        Fixture f;
        const QString path = m_dir.filePath(QStringLiteral("a.rtf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as raw bytes with the 1254 code page, so LoadFile has to read it as RTF, not as
        // UTF-8 text.
        file.write("{\\rtf1\\ansi\\ansicpg1254 Dosyadan \\'fe\\'fd\\'f0}");
        file.close();
        auto o = f.object(QString(), 0, 0, 10, 10);
        QVERIFY(o->LoadFile(path));
        QCOMPARE(plainText(o->Value), QStringLiteral("Dosyadan şığ"));
        // Loading a file does not need the runtime's rich-text form, which stays unloaded.
        QVERIFY(!f.report.runtime().richTextBoxLoaded());
        try {
            o->LoadFile(m_dir.filePath(QStringLiteral("missing.rtf")));
            QFAIL("no error");
        } catch (const vb::Error& e) {
            // Error 53 is raised for the missing file, and the earlier value is left as it was.
            QCOMPARE(e.number(), 53);
        }
        QCOMPARE(plainText(o->Value), QStringLiteral("Dosyadan şığ"));
    }

private:
    // Created with the test object and removed with it. It holds the settings roots, the SQLite
    // file, the PDF and the RTF file used above.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestVorRtfPrint)
#include "tst_vorrtfprint.moc"
