#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Printers.h"
#include "platform/pdf/PdfDevice.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfWriter.h"
#include "tests/platform/pdf/FontFiles.h"
#include "tests/support/PdfFile.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>
#include <cstdio>
#include <functional>

namespace {

constexpr int kDpi = 600;

// A document written by our device into a file of the test's folder.
struct Document
{
    explicit Document(const QString& path, const QPageLayout& layout = {})
        : file(path), device(&file, kDpi)
    {
        if (layout.isValid())
            device.setPageLayout(layout);
        device.setTitle(QStringLiteral("Test"));
    }
    QFile file;
    pdf::Device device;
};

// A small sheet without margins, so pages render quickly.
QPageLayout smallSheet()
{
    return QPageLayout(QPageSize(QSizeF(60, 40), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF());
}

QFont testFont(const QString& family, int pixels = 80)
{
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

// The text without its line and page breaks, and without the direction marks pdftotext
// puts around right-to-left text.
QString squeezed(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('\f'));
    out.remove(QRegularExpression(QStringLiteral("[\u202A-\u202E]")));
    return out.simplified();
}

// A line shaped for the device, as the report engine keeps it.
struct ShapedLine
{
    ShapedLine(const QString& text, const QFont& font, QPaintDevice* device)
        : layout(text, font, device)
    {
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setTextDirection(Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
    }
    QTextLayout layout;
};

// How many fonts pdffonts lists.
int embeddedFonts(const QString& pdf)
{
    const QStringList lines = vortest::runTool(QStringLiteral("pdffonts"), {pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return int(lines.size()) - 2; // the heading and its rule
}

// The share of pixels that differ by more than a little between two images of the
// same size, compared at a sixth of their resolution.
double differingShare(const QImage& a, const QImage& b)
{
    const QSize small = a.size() / 6;
    const QImage x = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int j = 0; j < small.height(); ++j)
        for (int i = 0; i < small.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > 60)
                ++differing;
        }
    return double(differing) / (small.width() * small.height());
}

using Scene = std::function<void(QPainter&)>;

// A letter of each script the tests' fonts have no face for, and characters of no face at
// all: the text of fields that Qt lays out without a face, or draws as .notdef.
struct Unfonted
{
    const char* name;
    QString text;
};

QList<Unfonted> unfontedCharacters()
{
    return {{"Devanagari", QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947")},
            {"Bengali", QStringLiteral("\u0995")},
            {"Gujarati", QStringLiteral("\u0A95")},
            {"Gurmukhi", QStringLiteral("\u0A15")},
            {"Oriya", QStringLiteral("\u0B15")},
            {"Tamil", QStringLiteral("\u0B95")},
            {"Telugu", QStringLiteral("\u0C15")},
            {"Kannada", QStringLiteral("\u0C95")},
            {"Malayalam", QStringLiteral("\u0D15")},
            {"Sinhala", QStringLiteral("\u0D9A")},
            {"Khmer", QStringLiteral("\u1780")},
            {"Adlam", QString::fromUcs4(U"\U0001E900")},
            {"emoji", QString::fromUcs4(U"\U0001F9FF")},
            {"private use", QString::fromUcs4(U"\U000F0000\U0010FFFD")}};
}

// The columns of an image that hold ink.
QList<bool> inkedColumns(const QImage& image)
{
    QList<bool> inked(image.width(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                inked[x] = true;
    return inked;
}

} // namespace

Q_DECLARE_METATYPE(Scene)

class TestPdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textReadsBack_data();
    void textReadsBack();
    void clustersOfSeveralGlyphsReadInTheirOrder_data();
    void clustersOfSeveralGlyphsReadInTheirOrder();
    void charactersNoFontDrawsAreLeftOut_data();
    void charactersNoFontDrawsAreLeftOut();
    void charactersNoInstalledFaceHas_data();
    void charactersNoInstalledFaceHas();
    void glyphReadsBackAsEachLineDrewIt_data();
    void glyphReadsBackAsEachLineDrewIt();
    void pagesHaveTheirLayouts_data();
    void pagesHaveTheirLayouts();
    void pageLooksLikeTheRaster_data();
    void pageLooksLikeTheRaster();
    void emptyAndAbortedDocuments();
    void shapedTextIsWrittenOnceARun();
    void imagesAreWrittenOnce();
    void printerTextKeepsItsLines_data();
    void printerTextKeepsItsLines();
    void facesFromMemory_data();
    void facesFromMemory();
    void deflaterKeepsItsStateBetweenInputs();
    void largeFallbackIsDrawnAtALowerResolution();
    void fontFileReplacedBeforeTheDocumentEnds();

private:
    QTemporaryDir m_dir;
};

void TestPdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler's tools are missing");
}

void TestPdf::textReadsBack_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("shaped"); // through the engine's glyph runs, else QPainter
    QTest::addColumn<int>("fonts");

    // A glyph drawn for several characters reads back as all of them; the glyphs drawn
    // for one character, as it once.
    const QString latin = QStringLiteral("office affluent fjord");
    const QString severalGlyphs = QStringLiteral("e\u0301\u0302 \u06C0");
    const QString turkish = QStringLiteral("İstanbul ığdır Şişli ÇÖĞÜ");
    const QString hebrew = QStringLiteral("שלום עולם");
    // The monospaced face has no Georgian: it comes from the proportional one.
    const QString fallback = QStringLiteral("A\u10A0B");
    for (const bool shaped : {true, false}) {
        const char* how = shaped ? "glyph runs" : "painter";
        QTest::addRow("latin ligatures, %s", how)
            << QStringLiteral("DejaVu Sans") << latin << latin << shaped << 1;
        QTest::addRow("several glyphs for one character, %s", how)
            << QStringLiteral("DejaVu Sans") << severalGlyphs << severalGlyphs << shaped << 1;
        QTest::addRow("turkish, %s", how)
            << QStringLiteral("DejaVu Serif") << turkish << turkish << shaped << 1;
        QTest::addRow("right to left, %s", how)
            << QStringLiteral("DejaVu Sans") << hebrew << hebrew << shaped << 1;
        QTest::addRow("fallback font, %s", how)
            << QStringLiteral("DejaVu Sans Mono") << fallback << fallback << shaped << 2;
    }
}

void TestPdf::textReadsBack()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, shaped);
    QFETCH(int, fonts);

    const QString path = m_dir.filePath(QStringLiteral("text.pdf"));
    {
        Document doc(path);
        QPainter p(&doc.device);
        const QFont font = testFont(family);
        if (shaped) {
            ShapedLine line(text, font, &doc.device);
            auto* engine = static_cast<pdf::Engine*>(p.paintEngine());
            const QTextLine shapedAs = line.layout.lineAt(0);
            engine->drawGlyphRuns(QPointF(300, 300), shapedAs.glyphRuns(), text, Qt::black,
                                  QTransform(), nullptr, &shapedAs);
        } else {
            p.setFont(font);
            p.drawText(QPointF(300, 400), text);
        }
    }
    const QString read = squeezed(vortest::pdfText(path));
    QCOMPARE(read, expected);
    QCOMPARE(embeddedFonts(path), fonts);
}

// Glyphs the shaper drew for clusters of several characters, or several glyphs for one
// cluster: a reader is given each such cluster's characters whole and in the order they
// were typed, in a span around its glyphs. A line written left to right is one span; in a
// line written right to left each such cluster has its own, the line's glyphs written
// from the left as they stand. Drawn twice, as a report draws the same text on every
// page: the second time the glyphs' texts are known, and the spans are written again.
void TestPdf::clustersOfSeveralGlyphsReadInTheirOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<QString>("read"); // what pdftotext reads
    const QString accents = QStringLiteral("q\u0301 x\u0323\u0302 e\u0301\u0302");
    QTest::newRow("marks on Latin letters") << accents << QStringList{accents} << accents;
    // Poppler turns a span's characters around with the line; read whole, pointed
    // Hebrew and vowelled Arabic come back with each mark before its letter.
    QTest::newRow("pointed Hebrew")
        << QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD")
        << QStringList{QStringLiteral("\u05D5\u05B9"), QStringLiteral("\u05E9\u05B8\u05C1")}
        << QString();
    QTest::newRow("vowelled Arabic")
        << QStringLiteral("\u0645\u064F\u062D\u064E\u0645\u064E\u0651\u062F")
        << QStringList{QStringLiteral("\u0645\u064E\u0651"), QStringLiteral("\u062D\u064E"),
                       QStringLiteral("\u0645\u064F")}
        << QString();
    QTest::newRow("Hebrew without points")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD") << QStringList{}
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
}

void TestPdf::clustersOfSeveralGlyphsReadInTheirOrder()
{
    QFETCH(QString, text);
    QFETCH(QStringList, spans);
    QFETCH(QString, read);
    const QString path = m_dir.filePath(QStringLiteral("clusters.pdf"));
    {
        Document doc(path);
        QPainter p(&doc.device);
        ShapedLine line(text, testFont(QStringLiteral("DejaVu Sans")), &doc.device);
        auto* engine = static_cast<pdf::Engine*>(p.paintEngine());
        const QTextLine shapedAs = line.layout.lineAt(0);
        for (const int y : {300, 600})
            engine->drawGlyphRuns(QPointF(300, y), shapedAs.glyphRuns(), text, Qt::black,
                                  QTransform(), nullptr, &shapedAs);
    }
    QCOMPARE(vortest::pdfActualTexts(path), spans + spans);
    if (!read.isEmpty())
        QCOMPARE(squeezed(vortest::pdfText(path)), read + QLatin1Char(' ') + read);
}

// Characters no font draws among letters, in a short line and in one long enough that
// only theirs are looked up among its clusters: no glyph of theirs is written, not even
// .notdef, the letters read back, and the face's text reads as it was drawn.
void TestPdf::charactersNoFontDrawsAreLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shaped"); // through the engine's glyph runs, else QPainter
    const QString stray = QStringLiteral("Tot\u0378al \uFFFE12\u0085 value\uFFFF ");
    for (const bool shaped : {true, false}) {
        const char* how = shaped ? "glyph runs" : "painter";
        QTest::addRow("short line, %s", how) << stray << shaped;
        QTest::addRow("long line, %s", how) << stray.repeated(30) << shaped;
    }
}

void TestPdf::charactersNoFontDrawsAreLeftOut()
{
    QFETCH(QString, text);
    QFETCH(bool, shaped);
    const QString path = m_dir.filePath(QStringLiteral("stray.pdf"));
    QString error;
    {
        Document doc(path);
        QPainter p(&doc.device);
        const QFont font = testFont(QStringLiteral("DejaVu Sans"), 6);
        if (shaped) {
            ShapedLine line(text, font, &doc.device);
            const QTextLine shapedAs = line.layout.lineAt(0);
            auto* engine = static_cast<pdf::Engine*>(p.paintEngine());
            engine->drawGlyphRuns(QPointF(100, 300), shapedAs.glyphRuns(), text, Qt::black,
                                  QTransform(), nullptr, &shapedAs);
        } else {
            p.setFont(font);
            p.drawText(QPointF(100, 300), text);
        }
        p.end();
        error = static_cast<pdf::Engine*>(doc.device.paintEngine())->errorString();
    }
    QCOMPARE(error, QString());
    const QList<uint> glyphs = vortest::pdfGlyphs(path);
    QVERIFY(!glyphs.isEmpty());
    QVERIFY(!glyphs.contains(0U));
    QString letters = text;
    letters.remove(QRegularExpression(QStringLiteral("[\\s\u0378\uFFFE\uFFFF\u0085]")));
    QCOMPARE(squeezed(vortest::pdfText(path)).remove(QLatin1Char(' ')), letters);
}

// Characters no installed face has, alone and among letters: Qt lays out a script without
// fonts without a face (boxes on the screen) and draws others as .notdef. Their glyphs are
// left out of the page, the document is written without an error, the letters read back,
// and each glyph that remains stands where the screen draws it, their room kept.
void TestPdf::charactersNoInstalledFaceHas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("letters"); // what reads back
    QTest::addColumn<bool>("shaped");     // through the engine's glyph runs, else QPainter
    for (const Unfonted& u : unfontedCharacters())
        for (const bool shaped : {true, false}) {
            const char* how = shaped ? "glyph runs" : "painter";
            QTest::addRow("%s alone, %s", u.name, how) << u.text << QString() << shaped;
            QTest::addRow("%s among letters, %s", u.name, how)
                << QStringLiteral("Rajesh %1 Kumar").arg(u.text) << QStringLiteral("Rajesh Kumar")
                << shaped;
        }
}

void TestPdf::charactersNoInstalledFaceHas()
{
    QFETCH(QString, text);
    QFETCH(QString, letters);
    QFETCH(bool, shaped);
    const QString path = m_dir.filePath(QStringLiteral("unfonted.pdf"));
    const QFont font = testFont(QStringLiteral("DejaVu Sans"), 60);
    const QPointF origin(60, 300);
    QSize size;
    QString error;
    bool ended = false;
    {
        Document doc(path, smallSheet());
        size = QSize(doc.device.width(), doc.device.height());
        QPainter p(&doc.device);
        if (shaped) {
            ShapedLine line(text, font, &doc.device);
            const QTextLine shapedAs = line.layout.lineAt(0);
            auto* engine = static_cast<pdf::Engine*>(p.paintEngine());
            engine->drawGlyphRuns(origin, shapedAs.glyphRuns(), text, Qt::black, QTransform(),
                                  nullptr, &shapedAs);
        } else {
            p.setFont(font);
            p.drawText(
                origin + QPointF(0, ShapedLine(text, font, &doc.device).layout.lineAt(0).ascent()),
                text);
        }
        ended = p.end();
        error = static_cast<pdf::Engine*>(doc.device.paintEngine())->errorString();
    }
    QCOMPARE(error, QString());
    QVERIFY(ended);
    QCOMPARE(squeezed(vortest::pdfText(path)), letters);
    QVERIFY(!vortest::pdfGlyphs(path).contains(0U));
    QCOMPARE(embeddedFonts(path), letters.isEmpty() ? 0 : 1);

    // The screen's image of the glyphs that remain: the line's runs drawn with a face,
    // without .notdef.
    QImage screen(size, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter p(&screen);
        ShapedLine line(text, font, &screen);
        bool boxes = false;
        for (QGlyphRun run : line.layout.lineAt(0).glyphRuns()) {
            // Qt's boxes for characters without a face come as a font without a size.
            if (!(run.rawFont().pixelSize() > 0)) {
                boxes = true;
                continue;
            }
            QList<quint32> glyphs;
            QList<QPointF> positions;
            for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                if (run.glyphIndexes()[i] != 0) {
                    glyphs << run.glyphIndexes()[i];
                    positions << run.positions()[i];
                } else {
                    boxes = true;
                }
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            p.drawGlyphRun(origin, run);
        }
        // The screen drew boxes in their place.
        QVERIFY(boxes);
    }
    const QImage page = vortest::pdfPageImage(path, 1, kDpi);
    QCOMPARE(page.size(), size);
    QVERIFY2(differingShare(page, screen) < 0.01,
             qPrintable(QString::number(differingShare(page, screen))));
    // Column by column: a glyph moved by a fraction of a box's width shows here.
    const QList<bool> onPage = inkedColumns(page);
    const QList<bool> onScreen = inkedColumns(screen);
    QCOMPARE(onPage.contains(true), !letters.isEmpty());
    qsizetype differing = 0;
    for (qsizetype x = 0; x < onPage.size(); ++x)
        differing += onPage[x] != onScreen[x];
    QVERIFY2(differing <= 24, qPrintable(QString::number(differing)));
}

// A glyph drawn in one line for a character and in another for a different sequence (the
// "fi" ligature's glyph is also the one of U+FB01) reads back in each line as what it was
// drawn for there, whichever came first.
void TestPdf::glyphReadsBackAsEachLineDrewIt_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("shaped");
    for (const bool shaped : {true, false}) {
        const char* how = shaped ? "glyph runs" : "painter";
        QTest::addRow("presentation form first, %s", how)
            << QStringList{QStringLiteral("\uFB01le \uFB02ow"), QStringLiteral("file profile flow")}
            << shaped;
        QTest::addRow("ligature first, %s", how)
            << QStringList{QStringLiteral("file profile flow"), QStringLiteral("\uFB01le \uFB02ow")}
            << shaped;
        QTest::addRow("both in one line, %s", how)
            << QStringList{QStringLiteral("\uFB01le profile \uFB02ow flow")} << shaped;
    }
}

void TestPdf::glyphReadsBackAsEachLineDrewIt()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, shaped);
    const QString path = m_dir.filePath(QStringLiteral("meanings.pdf"));
    {
        Document doc(path);
        QPainter p(&doc.device);
        const QFont font = testFont(QStringLiteral("DejaVu Sans"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QPointF at(300, 300 + 200 * i);
            if (shaped) {
                ShapedLine line(lines[i], font, &doc.device);
                const QTextLine shapedAs = line.layout.lineAt(0);
                static_cast<pdf::Engine*>(p.paintEngine())
                    ->drawGlyphRuns(at, shapedAs.glyphRuns(), lines[i], Qt::black, QTransform(),
                                    nullptr, &shapedAs);
            } else {
                p.setFont(font);
                p.drawText(at, lines[i]);
            }
        }
    }
    QCOMPARE(squeezed(vortest::pdfText(path)), lines.join(QLatin1Char(' ')));
    // The face joins them: one glyph for "fi" and U+FB01 alike.
    QVERIFY(vortest::pdfGlyphs(path).size() < lines.join(QString()).size());
}

void TestPdf::pagesHaveTheirLayouts_data()
{
    QTest::addColumn<QList<QPageLayout>>("layouts");
    QTest::addColumn<QStringList>("sizes");

    const auto layout = [](QPageSize::PageSizeId id, QPageLayout::Orientation o) {
        return QPageLayout(QPageSize(id), o, QMarginsF());
    };
    QTest::newRow("one A4 page") << QList<QPageLayout>{layout(QPageSize::A4, QPageLayout::Portrait)}
                                 << QStringList{QStringLiteral("595 x 842")};
    QTest::newRow("letter, then landscape, then A5")
        << QList<QPageLayout>{layout(QPageSize::Letter, QPageLayout::Portrait),
                              layout(QPageSize::Letter, QPageLayout::Landscape),
                              layout(QPageSize::A5, QPageLayout::Portrait)}
        << QStringList{QStringLiteral("612 x 792"), QStringLiteral("792 x 612"),
                       QStringLiteral("420 x 595")};
}

void TestPdf::pagesHaveTheirLayouts()
{
    QFETCH(QList<QPageLayout>, layouts);
    QFETCH(QStringList, sizes);

    const QString path = m_dir.filePath(QStringLiteral("pages.pdf"));
    {
        Document doc(path, layouts.first());
        QPainter p(&doc.device);
        for (qsizetype i = 0; i < layouts.size(); ++i) {
            if (i > 0) {
                doc.device.setPageLayout(layouts[i]);
                QVERIFY(doc.device.newPage());
            }
            // The device measures the page it is on.
            QCOMPARE(doc.device.width(), layouts[i].paintRectPixels(kDpi).width());
            p.setFont(testFont(QStringLiteral("DejaVu Sans")));
            p.drawText(QPointF(600, 600), QStringLiteral("Page %1").arg(i + 1));
        }
    }
    QCOMPARE(vortest::pdfPageCount(path), int(layouts.size()));
    QCOMPARE(vortest::pdfPageSizes(path), sizes);
    const QString text = vortest::pdfText(path);
    for (qsizetype i = 0; i < layouts.size(); ++i)
        QVERIFY(text.contains(QStringLiteral("Page %1").arg(i + 1)));
    QVERIFY(vortest::pdfInfo(path).contains(QRegularExpression(
        QStringLiteral("^Title:\\s+Test$"), QRegularExpression::MultilineOption)));
}

void TestPdf::pageLooksLikeTheRaster_data()
{
    QTest::addColumn<Scene>("scene");

    QTest::newRow("lines") << Scene([](QPainter& p) {
        p.setPen(QPen(Qt::black, 12));
        p.drawLine(100, 100, 1300, 800);
        p.setPen(QPen(Qt::blue, 30, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(100, 800, 1300, 100);
        QPen dashed(Qt::red, 10, Qt::DashLine, Qt::FlatCap);
        p.setPen(dashed);
        p.drawLine(100, 450, 1300, 450);
        p.setPen(QPen(Qt::darkGreen, 8));
        const QPointF zigzag[] = {{200, 880}, {400, 650}, {600, 880}, {800, 650}};
        p.drawPolyline(zigzag, 4);
    });
    QTest::newRow("filled and hatched rectangles") << Scene([](QPainter& p) {
        p.fillRect(QRect(100, 100, 500, 300), QColor(200, 30, 30));
        p.setPen(QPen(Qt::black, 6));
        p.setBrush(QColor(30, 160, 30));
        p.drawRect(QRect(700, 100, 500, 300));
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
        p.drawRect(QRect(100, 500, 500, 300));
        QImage tile(8, 8, QImage::Format_ARGB32);
        tile.fill(Qt::transparent);
        for (int i = 0; i < 8; ++i)
            tile.setPixel(i, 4, qRgb(0, 0, 200));
        p.fillRect(QRect(700, 500, 500, 300), QBrush(tile));
    });
    QTest::newRow("translucent and gradient fills") << Scene([](QPainter& p) {
        p.fillRect(QRect(100, 100, 1200, 300), Qt::black);
        p.fillRect(QRect(200, 50, 400, 800), QColor(0, 0, 255, 100));
        QLinearGradient gradient(700, 0, 1300, 0);
        gradient.setColorAt(0, Qt::red);
        gradient.setColorAt(1, Qt::yellow);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRect(700, 450, 600, 400));
        p.setOpacity(0.5);
        p.setPen(QPen(Qt::darkGreen, 40));
        p.drawLine(100, 880, 1300, 500);
    });
    QTest::newRow("ellipse and polygon") << Scene([](QPainter& p) {
        p.setPen(QPen(Qt::black, 10));
        p.setBrush(QColor(250, 200, 0));
        p.drawEllipse(QRect(100, 100, 700, 500));
        p.setBrush(Qt::darkCyan);
        const QPointF star[] = {{1000, 100}, {1300, 800}, {900, 350}, {1350, 350}, {950, 800}};
        p.drawPolygon(star, 5, Qt::OddEvenFill);
    });
    QTest::newRow("clipped and rotated text") << Scene([](QPainter& p) {
        p.setPen(Qt::black);
        p.setFont(testFont(QStringLiteral("DejaVu Sans"), 150));
        p.setClipRect(QRect(100, 50, 500, 200));
        p.drawText(QPointF(100, 220), QStringLiteral("Clipped text"));
        p.setClipping(false);
        p.translate(700, 850);
        p.rotate(-30);
        p.setPen(Qt::darkBlue);
        p.drawText(QPointF(0, 0), QStringLiteral("Turned"));
    });
    QTest::newRow("intersected, turned and restored clips") << Scene([](QPainter& p) {
        p.save();
        p.setClipRect(QRect(100, 100, 600, 400));
        QPainterPath round;
        round.addEllipse(QRect(300, 50, 600, 600));
        p.setClipPath(round, Qt::IntersectClip);
        p.fillRect(QRect(0, 0, 1400, 900), Qt::darkRed);
        p.restore();
        p.save();
        p.translate(1000, 500);
        p.rotate(30);
        p.setClipRect(QRect(-150, -100, 300, 200));
        p.fillRect(QRect(-400, -400, 800, 800), Qt::darkBlue);
        p.restore();
        // Nothing clips once the state is back.
        p.fillRect(QRect(100, 800, 1200, 50), Qt::black);
    });
    QTest::newRow("justified rich text") << Scene([](QPainter& p) {
        QTextDocument doc;
        doc.setDefaultFont(testFont(QStringLiteral("DejaVu Serif"), 60));
        doc.setHtml(QStringLiteral(
            "<p align=justify>Justified lines spread their words over the whole width, "
            "so each space is wider than the font says. <b>Bold runs</b> and <i>italic "
            "ones</i> keep their places in such a line, and the last line stays as it "
            "is.</p>"));
        doc.setTextWidth(1300);
        p.translate(30, 30);
        doc.drawContents(&p);
    });
    QTest::newRow("image") << Scene([](QPainter& p) {
        QImage image(40, 30, QImage::Format_ARGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, x < 20 ? qRgb(x * 12, y * 8, 100) : qRgba(0, 0, 0, 0));
        p.drawImage(QRect(100, 100, 800, 600), image);
        p.drawImage(QRect(950, 100, 400, 300), image);
    });
}

void TestPdf::pageLooksLikeTheRaster()
{
    QFETCH(Scene, scene);

    const QString path = m_dir.filePath(QStringLiteral("scene.pdf"));
    QSize size;
    {
        Document doc(path, smallSheet());
        size = QSize(doc.device.width(), doc.device.height());
        QPainter p(&doc.device);
        scene(p);
    }
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        scene(p);
    }
    const QImage page = vortest::pdfPageImage(path, 1, kDpi);
    QCOMPARE(page.size(), size);
    const double share = differingShare(page, expected);
    QVERIFY2(share < 0.01, qPrintable(QString::number(share)));
}

void TestPdf::emptyAndAbortedDocuments()
{
    const QString empty = m_dir.filePath(QStringLiteral("empty.pdf"));
    {
        Document doc(empty);
        QPainter p(&doc.device);
    }
    QCOMPARE(vortest::pdfPageCount(empty), 1);
    QCOMPARE(squeezed(vortest::pdfText(empty)), QString());

    // The PDF-file printer's document takes its file's place only when it ends: an
    // aborted one leaves no file.
    const QString aborted = m_dir.filePath(QStringLiteral("aborted.pdf"));
    gdi::PdfPrinterSurface surface(gdi::pdfPrinter());
    QCOMPARE(surface.startDoc(QStringLiteral("Gone"), aborted),
             gdi::PrinterSurface::DocStart::Started);
    QPainter* p = surface.beginPaint();
    p->drawText(QPointF(100, 100), QStringLiteral("never seen"));
    surface.endPaint(p);
    QVERIFY(!QFile::exists(aborted));
    surface.abortDoc();
    QVERIFY(!QFile::exists(aborted));

    // And one ended normally is whole.
    const QString ended = m_dir.filePath(QStringLiteral("ended.pdf"));
    QCOMPARE(surface.startDoc(QStringLiteral("Kept"), ended),
             gdi::PrinterSurface::DocStart::Started);
    QVERIFY(surface.newPage());
    QVERIFY(surface.endDoc());
    QCOMPARE(vortest::pdfPageCount(ended), 2);
}

void TestPdf::shapedTextIsWrittenOnceARun()
{
    // Ten texts in one colour and font: one text object each, the font and colour
    // said once, and no glyph placed by hand where its width places it.
    const QString path = m_dir.filePath(QStringLiteral("runs.pdf"));
    {
        Document doc(path);
        QPainter p(&doc.device);
        ShapedLine line(QStringLiteral("Customer 12345"), testFont(QStringLiteral("DejaVu Sans")),
                        &doc.device);
        auto* engine = static_cast<pdf::Engine*>(p.paintEngine());
        for (int i = 0; i < 10; ++i)
            engine->drawGlyphRuns(QPointF(300, 300 + 100 * i), line.layout.lineAt(0).glyphRuns(),
                                  line.layout.text(), QColor(10, 20, 30), QTransform(), nullptr);
    }
    const QStringList pages = vortest::pdfPageContents(path);
    QCOMPARE(pages.size(), 1);
    const QString& c = pages[0];
    QCOMPARE(c.count(QStringLiteral("BT\n")), 10);
    QCOMPARE(c.count(QStringLiteral(" Tf\n")), 1);
    QCOMPARE(c.count(QStringLiteral(" Tm\n")), 10);
    QCOMPARE(c.count(QStringLiteral(" rg\n")), 1);
    QCOMPARE(squeezed(vortest::pdfText(path)).count(QStringLiteral("Customer 12345")), 10);
}

void TestPdf::imagesAreWrittenOnce()
{
    // The same picture three times, once as a copy with the same pixels, and one
    // other: two image objects, the translucent one with its mask.
    QImage logo(16, 16, QImage::Format_ARGB32);
    logo.fill(qRgba(200, 0, 0, 128));
    QImage other(16, 16, QImage::Format_RGB32);
    other.fill(Qt::blue);
    const QString path = m_dir.filePath(QStringLiteral("images.pdf"));
    {
        Document doc(path);
        QPainter p(&doc.device);
        for (int i = 0; i < 3; ++i)
            p.drawImage(QRect(100 + 300 * i, 100, 200, 200), logo);
        p.drawImage(QRect(100, 400, 200, 200), logo.copy());
        p.drawImage(QRect(400, 400, 200, 200), other);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    QCOMPARE(data.count("/Subtype /Image"), 3);
    QCOMPARE(data.count("/SMask"), 1);
    QCOMPARE(vortest::pdfPageContents(path).value(0).count(QStringLiteral(" Do\n")), 5);
}

void TestPdf::printerTextKeepsItsLines_data()
{
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<QList<int>>("lineRows"); // where a line crosses the whole text, ± 1/6

    // 100-pixel DejaVu Sans at the top left corner (600, 600): its baseline is near 693.
    QTest::newRow("plain") << false << false << QList<int>{};
    QTest::newRow("underlined") << true << false << QList<int>{700};
    QTest::newRow("struck out") << false << true << QList<int>{660};
}

void TestPdf::printerTextKeepsItsLines()
{
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(QList<int>, lineRows);

    // The PDF-file printer hands its lines of text to the engine as shaped glyphs; a
    // line under or through them still has to be drawn.
    const QString path = m_dir.filePath(QStringLiteral("lines.pdf"));
    gdi::PdfPrinterSurface surface(gdi::pdfPrinter());
    QCOMPARE(surface.startDoc(QStringLiteral("Lines"), path),
             gdi::PrinterSurface::DocStart::Started);
    {
        gdi::DeviceContext dc(&surface);
        gdi::LOGFONT lf;
        lf.lfHeight = -100;
        lf.lfFaceName = QStringLiteral("DejaVu Sans");
        lf.lfUnderline = underline;
        lf.lfStrikeOut = strikeOut;
        dc.select(dc.keptFont(lf));
        dc.bkMode = gdi::TRANSPARENT;
        dc.drawTextAt(600, 600, QStringLiteral("Ivy ivy ivy"), nullptr);
    }
    QVERIFY(surface.endDoc());
    QCOMPARE(squeezed(vortest::pdfText(path)), QStringLiteral("Ivy ivy ivy"));

    // Rows (at 100 dots per inch) where the text's whole width is inked.
    const QImage page = vortest::pdfPageImage(path, 1, 100);
    QVERIFY(!page.isNull());
    QList<int> crossed;
    for (int y = 90; y < 130; ++y) {
        bool all = true;
        for (int x = 103; x < 160 && all; ++x)
            all = qGray(page.pixel(x, y)) < 160;
        if (all)
            crossed << y * 6;
    }
    if (lineRows.isEmpty()) {
        QCOMPARE(crossed, QList<int>{});
        return;
    }
    QVERIFY(!crossed.isEmpty());
    QVERIFY2(std::abs(crossed.first() - lineRows.first()) <= 30,
             qPrintable(QString::number(crossed.first())));
}

void TestPdf::facesFromMemory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type"); // of the font in the PDF, as pdffonts says
    QTest::addColumn<QString>("error");
    QTest::newRow("PostScript Type 1") << fontfiles::kNimbusPfb << "CID TrueType" << QString();
    QTest::newRow("OpenType with CFF outlines")
        << fontfiles::kNimbusOpenType << "CID Type 0C" << QString();
    QTest::newRow("CFF2 variable font") << fontfiles::kCff2Variable << "CID TrueType" << QString();
    // Its glyphs reach the page through the character map FreeType makes from their
    // names; its text reads back from the characters drawn.
    QTest::newRow("TrueType without a character map") << "no cmap"
                                                      << "CID TrueType" << QString();
    QTest::newRow("damaged TrueType")
        << "damaged"
        << "CID TrueType"
        << "Font \"DejaVu Sans\" (no font file): its TrueType program is damaged and none of its "
           "glyphs can be drawn, so its text cannot be written to the PDF file.";
}

// Faces a program loads from memory are traced to no file: their tables say what they
// are. Each is embedded as the kind it is and reads back; a damaged one is the document's
// error, naming the face.
void TestPdf::facesFromMemory()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(QString, error);
    QByteArray bytes;
    if (file == QLatin1String("no cmap")) {
        // The cmap table renamed, and a date of change of its own, so that it is not
        // the installed DejaVu Sans.
        bytes = fontfiles::readFont(fontfiles::kDejaVu);
        bytes.replace(bytes.indexOf("cmap"), 4, "zzzz");
        bytes[qFromBigEndian<quint32>(bytes.constData() + bytes.indexOf("head") + 8) + 35] = '\x01';
    } else if (file == QLatin1String("damaged")) {
        // Every glyph of DejaVu Sans claims more contours than its data holds; its date
        // of change makes it a font of its own, not the installed DejaVu Sans.
        bytes = fontfiles::readFont(fontfiles::kDejaVu);
        const auto table = [&](const char* tag) {
            const int record = int(bytes.indexOf(tag));
            return std::pair{qFromBigEndian<quint32>(bytes.constData() + record + 8),
                             qFromBigEndian<quint32>(bytes.constData() + record + 12)};
        };
        const auto [glyf, length] = table("glyf");
        QVERIFY(glyf > 0);
        bytes.replace(glyf, length, QByteArray(length, '\x7f'));
        bytes[table("head").first + 35] = '\x01';
    } else {
        bytes = fontfiles::readFont(file);
        QVERIFY2(!bytes.isEmpty(), qPrintable(file + " is missing: run scripts/install-deps.sh"));
    }
    const QRawFont raw(bytes, 90);
    QVERIFY(raw.isValid());
    const QString text = QStringLiteral("Invoice 1,302.00");
    QGlyphRun run;
    run.setRawFont(raw);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    QList<QPointF> positions;
    QPointF at;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) {
        positions << at;
        at += advance;
    }
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);

    const QString path = m_dir.filePath(QStringLiteral("memory.pdf"));
    Document doc(path, smallSheet());
    QPainter p(&doc.device);
    static_cast<pdf::Engine*>(p.paintEngine())
        ->drawGlyphRuns(QPointF(60, 300), {run}, text, Qt::black, QTransform(), nullptr);
    QCOMPARE(p.end(), error.isEmpty());
    doc.file.close();
    QCOMPARE(doc.device.errorString(), error);
    const QList<vortest::PdfFont> fonts = vortest::pdfFonts(path);
    QCOMPARE(fonts.size(), 1);
    QCOMPARE(fonts[0].type, type);
    QVERIFY(fonts[0].embedded && fonts[0].unicode);
    if (error.isEmpty())
        QCOMPARE(squeezed(vortest::pdfText(path)), text);
}

// One compressor for a whole document: each input, whatever came before it and at
// whatever level, packs to exactly what a compressor of its own makes of it.
void TestPdf::deflaterKeepsItsStateBetweenInputs()
{
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "BT /F1 9 Tf 1 0 0 -1 " + QByteArray::number(i * 37 % 991) + " 120 Tm <0012" +
                QByteArray::number(i, 16) + "> Tj ET\n";
    QByteArray noise(70000, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const struct
    {
        QByteArray data;
        int level;
    } inputs[] = {
        {text, 1},
        {text.left(100), 1},
        {noise, 1},
        {QByteArray(), 1},
        {text.mid(17), 1},
        {noise, 6},
        {text, 6},
        {text.left(5000), 1},
        {QByteArray("q"), 1},
        {text, 9},
        {text, 1},
    };
    pdf::Deflater deflater;
    QByteArray packed;
    for (const auto& in : inputs) {
        QVERIFY(deflater.deflate(in.data.constData(), in.data.size(), in.level, packed));
        QCOMPARE(packed, pdf::deflate(in.data.constData(), in.data.size(), in.level));
    }
}

// Translucent text goes to the page as an image. Over a large sheet at the device's
// resolution that image would take gigabytes; it is drawn smaller and placed over the
// same area, and the text still shows.
void TestPdf::largeFallbackIsDrawnAtALowerResolution()
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("fallback.pdf"));
    {
        Document doc(path,
                     QPageLayout(QPageSize(QPageSize::A0), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&doc.device);
        p.setOpacity(0.5);
        p.setFont(testFont(QStringLiteral("DejaVu Sans"), 9000));
        p.drawText(QPointF(0, 15000), QStringLiteral("HH"));
    }
    const QStringList rows =
        vortest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .mid(2);
    QVERIFY(!rows.isEmpty());
    qint64 largest = 0;
    for (const QString& row : rows) {
        const QStringList cells = row.simplified().split(QLatin1Char(' '));
        QVERIFY(cells.size() > 4);
        largest = std::max(largest, cells[3].toLongLong() * cells[4].toLongLong());
    }
    QVERIFY2(largest <= 16 * 1024 * 1024, qPrintable(QString::number(largest)));
    QVERIFY2(largest >= 8 * 1024 * 1024, qPrintable(QString::number(largest)));
}

// The font program is cut from the face's file when the document ends. A file replaced
// since Qt loaded the face (a font package upgraded mid-run) holds another face; the
// program then comes from the face Qt drew with, so the page shows the same glyphs.
void TestPdf::fontFileReplacedBeforeTheDocumentEnds()
{
    const QString face = m_dir.filePath(QStringLiteral("replaced.ttf"));
    const QString text = QStringLiteral("Invoice 1,302.00");
    const auto print = [&](const QString& name, bool replace) {
        const QString path = m_dir.filePath(name);
        QFile::remove(face);
        if (!QFile::copy(fontfiles::kLiberation, face))
            return QString();
        const int id = QFontDatabase::addApplicationFont(face);
        {
            Document doc(path, smallSheet());
            QPainter p(&doc.device);
            p.setFont(testFont(QStringLiteral("Liberation Sans")));
            p.drawText(QPointF(60, 300), text);
            // Replaced the way packages replace files: a new file renamed over the old.
            const QString other = m_dir.filePath(QStringLiteral("other.ttf"));
            QFile::remove(other);
            if (replace && (!QFile::copy(fontfiles::kDejaVu, other) ||
                            std::rename(QFile::encodeName(other).constData(),
                                        QFile::encodeName(face).constData()) != 0))
                return QString();
        }
        QFontDatabase::removeApplicationFont(id);
        return path;
    };
    const QString kept = print(QStringLiteral("kept.pdf"), false);
    const QString replaced = print(QStringLiteral("replaced.pdf"), true);
    QVERIFY2(!kept.isEmpty() && !replaced.isEmpty(),
             qPrintable(fontfiles::kLiberation + " is missing: run scripts/install-deps.sh"));
    const QList<vortest::PdfFont> fonts = vortest::pdfFonts(replaced);
    QCOMPARE(fonts.size(), 1);
    QVERIFY2(fonts[0].name.contains(QLatin1String("LiberationSans")), qPrintable(fonts[0].name));
    QCOMPARE(squeezed(vortest::pdfText(replaced)), text);
    QCOMPARE(vortest::pdfPageImage(replaced, 1, 300), vortest::pdfPageImage(kept, 1, 300));
}

QTEST_MAIN(TestPdf)
#include "tst_pdf.moc"
