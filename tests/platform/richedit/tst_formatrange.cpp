#include "TestUtil.h"

#include "platform/richedit/RichTextBox.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using richedit::FormatRangeResult;
using richedit::RichTextBox;
using richedit::TwipsRect;

namespace {

// A long text with mixed formatting, Turkish letters, long and short paragraphs, tabs,
// line breaks and empty paragraphs.
QString longRtf()
{
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset162 Arial;}"
        "{\\f1\\froman\\fcharset162 Times New Roman;}}{\\colortbl ;\\red200\\green0\\blue0;}"
        "\\uc1\\pard\\f0\\fs20 ");
    for (int i = 0; i < 40; ++i) {
        rtf += QStringLiteral("\\pard");
        if (i % 3 == 1)
            rtf += QStringLiteral("\\qc\\sb120");
        if (i % 5 == 2)
            rtf += QStringLiteral("\\li360\\fi-180\\sa60");
        rtf += QStringLiteral(" Paragraf %1: \\b \\'c7a\\'f0r\\'fd\\b0  ").arg(i);
        const int words = (i * 7) % 23 + 1;
        for (int w = 0; w < words; ++w)
            rtf += (w % 4 == 0) ? QStringLiteral("{\\f1\\fs28\\cf1 \\'fe\\'fdk%1} ").arg(w)
                                : QStringLiteral("kelime%1 ").arg(w);
        if (i % 6 == 0)
            rtf += QStringLiteral("\\tab sekme\\line sat\\'fdr");
        rtf += QStringLiteral("\\par\r\n");
        if (i % 8 == 7)
            rtf += QStringLiteral("\\par\r\n");
    }
    rtf += QStringLiteral("son}");
    return rtf;
}

// One key per character: its format, and "P" for a paragraph break.
QStringList charKeys(const QTextDocument* doc)
{
    QStringList keys;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            keys << QStringLiteral("P");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString key = formatKey(it.fragment().charFormat());
            for (int i = 0; i < it.fragment().length(); ++i)
                keys << key;
        }
    }
    return keys;
}

QImage whiteImage(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMetre = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

// Bounding box of the dark pixels; null when there are none.
QRect darkBox(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class TestFormatRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measure();
    void paragraphSpacing();
    void emptyParagraphHeight();
    void nothingFits();
    void rangeFromTheMiddle();
    void splitLosesNothing_data();
    void splitLosesNothing();
    void rendersWhereTextIs_data();
    void rendersWhereTextIs();
    void drawsOnlyWhatFits();
    void rendersToPdf();
    void longTextLaysOutWhatIsPlaced();
};

void TestFormatRange::measure()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral("{\\rtf1\\fs20 one}"));
    const FormatRangeResult one = box.formatRange(nullptr, 96, 96, {100, 500, 5000, 100500});
    QCOMPARE(one.nextChar, 3);
    // A 10 point line is a little over 200 twips high; the bottom is on the rectangle's scale.
    QVERIFY2(one.bottom > 500 + 200 && one.bottom < 500 + 300,
             qPrintable(QString::number(one.bottom)));

    box.setTextRTF(QStringLiteral("{\\rtf1\\fs20 one\\par two\\par three}"));
    const FormatRangeResult three = box.formatRange(nullptr, 96, 96, {0, 0, 5000, 100000});
    QCOMPARE(three.nextChar, box.textLength());
    QCOMPARE(three.bottom, 3 * (one.bottom - 500));
    // A narrower column wraps and grows.
    box.setText(QString(200, u'x'));
    const int wide = box.formatRange(nullptr, 96, 96, {0, 0, 9000, 100000}).bottom;
    const int narrow = box.formatRange(nullptr, 96, 96, {0, 0, 3000, 100000}).bottom;
    QVERIFY(narrow > 2 * wide);
    // Measuring does not depend on the device's resolution.
    QCOMPARE(box.formatRange(nullptr, 600, 600, {0, 0, 3000, 100000}).bottom, narrow);
    // The measured height is enough to hold it all again.
    QCOMPARE(box.formatRange(nullptr, 96, 96, {0, 0, 3000, narrow}).nextChar, 200);
    QVERIFY(box.formatRange(nullptr, 96, 96, {0, 0, 3000, narrow - 1}).nextChar < 200);
}

// Space before and after paragraphs adds up, and the first paragraph's space counts.
void TestFormatRange::paragraphSpacing()
{
    RichTextBox box;
    auto height = [&box](const QString& body) {
        box.setTextRTF(QStringLiteral("{\\rtf1\\fs20 ") + body + u'}');
        return box.formatRange(nullptr, 96, 96, {0, 0, 5000, 100000}).bottom;
    };
    const int plain = height(QStringLiteral("a\\par b"));
    QCOMPARE(height(QStringLiteral("a\\par\\pard\\sb300 b")), plain + 300);
    QCOMPARE(height(QStringLiteral("\\sa200 a\\par\\pard\\sb300 b")), plain + 500);
    QCOMPARE(height(QStringLiteral("\\sb400 a\\par\\pard b")), plain + 400);
    // Space after the last paragraph is below the text, not part of it.
    QCOMPARE(height(QStringLiteral("a\\par\\pard\\sa700 b")), plain);
}

// An empty paragraph is as high as its mark's font, also after a round trip.
void TestFormatRange::emptyParagraphHeight()
{
    RichTextBox box;
    const TwipsRect rect{0, 0, 5000, 100000};
    box.setTextRTF(QStringLiteral("{\\rtf1\\fs20 a\\par\\par b}"));
    const int small = box.formatRange(nullptr, 96, 96, rect).bottom;
    box.setTextRTF(QStringLiteral("{\\rtf1\\fs20 a\\par\\fs60\\par\\fs20 b}"));
    const int large = box.formatRange(nullptr, 96, 96, rect).bottom;
    QVERIFY(large > small + 300);
    RichTextBox back;
    back.setTextRTF(box.textRTF());
    QCOMPARE(back.text(), QStringLiteral("a\r\rb"));
    QCOMPARE(back.formatRange(nullptr, 96, 96, rect).bottom, large);
}

void TestFormatRange::nothingFits()
{
    RichTextBox box;
    box.setText(QStringLiteral("abc"));
    const FormatRangeResult r = box.formatRange(nullptr, 96, 96, {0, 300, 5000, 310});
    QCOMPARE(r.nextChar, 0);
    QCOMPARE(r.bottom, 300);
    box.setText(QString());
    const FormatRangeResult empty = box.formatRange(nullptr, 96, 96, {0, 0, 5000, 5000});
    QCOMPARE(empty.nextChar, 0);
    QCOMPARE(empty.bottom, 0);
}

// Laying out [first, last) of a text equals laying out that range on its own.
void TestFormatRange::rangeFromTheMiddle()
{
    RichTextBox box;
    box.setTextRTF(longRtf());
    const int n = box.textLength();
    const int first = int(box.text().indexOf(QStringLiteral("Paragraf 5:")));
    const int last = int(box.text().indexOf(QStringLiteral("Paragraf 9:")));
    const TwipsRect rect{0, 0, 4000, 2500};
    const FormatRangeResult r = box.formatRange(nullptr, 96, 96, rect, first, last);
    QVERIFY(r.nextChar > first && r.nextChar < last);

    box.select(first, last - first);
    RichTextBox part;
    part.setTextRTF(box.selRTF());
    const FormatRangeResult alone = part.formatRange(nullptr, 96, 96, rect);
    QCOMPARE(r.nextChar - first, alone.nextChar);
    QCOMPARE(r.bottom, alone.bottom);
    // The range end is respected when it all fits.
    const FormatRangeResult tall =
        box.formatRange(nullptr, 96, 96, {0, 0, 4000, 100000}, first, last);
    QCOMPARE(tall.nextChar, last);
    QCOMPARE(box.textLength(), n);
}

void TestFormatRange::splitLosesNothing_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("narrow column") << 2000 << 1500;
    QTest::newRow("page") << 9000 << 4000;
    QTest::newRow("two lines") << 9000 << 700;
    QTest::newRow("one large line") << 3000 << 600;
}

// Cutting a long text into pieces that each fit a rectangle, the first part [0, k) and the
// rest [k, n), loses and duplicates nothing, text or format.
void TestFormatRange::splitLosesNothing()
{
    QFETCH(int, width);
    QFETCH(int, height);
    RichTextBox box;
    box.setTextRTF(longRtf());
    const QString whole = box.text();
    const QStringList wholeKeys = charKeys(box.document());
    const TwipsRect rect{0, 0, width, height};

    QString rest = box.textRTF();
    QString joined;
    QStringList joinedKeys;
    int pieces = 0;
    while (!rest.isEmpty()) {
        QVERIFY(pieces < 2000);
        box.setTextRTF(rest);
        const int n = box.textLength();
        const FormatRangeResult r = box.formatRange(nullptr, 96, 96, rect);
        QVERIFY(r.bottom <= height);
        QString first;
        if (r.nextChar < n) {
            QVERIFY2(r.nextChar > 0, "a rectangle one line high always takes a line");
            box.select(0, r.nextChar);
            first = box.selRTF();
            box.select(r.nextChar, n - r.nextChar);
            rest = box.selRTF();
        } else {
            first = box.textRTF();
            rest.clear();
        }
        RichTextBox piece;
        piece.setTextRTF(first);
        QCOMPARE(piece.formatRange(nullptr, 96, 96, rect).nextChar, piece.textLength());
        QVERIFY(!piece.text().isEmpty());
        joined += piece.text();
        joinedKeys += charKeys(piece.document());
        ++pieces;
    }
    QVERIFY(pieces > 1);
    QCOMPARE(joined.size(), whole.size());
    QCOMPARE(joined, whole);
    QCOMPARE(joinedKeys.size(), wholeKeys.size());
    for (int i = 0; i < wholeKeys.size(); ++i)
        QCOMPARE(joinedKeys.at(i), wholeKeys.at(i));
}

void TestFormatRange::rendersWhereTextIs_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("printer") << 300;
}

void TestFormatRange::rendersWhereTextIs()
{
    QFETCH(int, dpi);
    RichTextBox box;
    box.setTextRTF(QStringLiteral("{\\rtf1\\fs48 Hello \\b World\\par \\qr right}"));
    const double scale = dpi / 1440.0;
    QImage image = whiteImage(int(8 * dpi), int(5 * dpi), dpi);
    const TwipsRect rect{1440, 720, 1440 + 5760, 720 + 4320}; // 1 inch, 0.5 inch, 4 x 3 inches
    FormatRangeResult r;
    {
        QPainter painter(&image);
        r = box.formatRange(&painter, dpi, dpi, rect);
    }
    QCOMPARE(r.nextChar, box.textLength());
    const QRect dark = darkBox(image);
    QVERIFY(!dark.isNull());
    // Inside the rectangle, starting at its top left, ending at the placed bottom.
    QVERIFY2(dark.left() >= rect.left * scale - 1 && dark.left() <= rect.left * scale + 0.15 * dpi,
             qPrintable(QStringLiteral("left %1").arg(dark.left())));
    QVERIFY(dark.top() >= rect.top * scale - 1 && dark.top() <= rect.top * scale + 0.2 * dpi);
    QVERIFY(dark.bottom() <= r.bottom * scale + 1);
    QVERIFY(dark.right() <= rect.right * scale + 1);
    // The right-aligned paragraph reaches the right edge.
    QVERIFY2(dark.right() >= rect.right * scale - 0.1 * dpi,
             qPrintable(QStringLiteral("right %1").arg(dark.right())));
    // Nothing else is drawn: no background.
    QCOMPARE(image.pixel(int(rect.left * scale) + 2, int(r.bottom * scale) - 2) | 0xff000000,
             QColor(Qt::white).rgb());
}

void TestFormatRange::drawsOnlyWhatFits()
{
    RichTextBox box;
    box.setTextRTF(longRtf());
    const int dpi = 96;
    QImage image = whiteImage(800, 600, dpi);
    const TwipsRect rect{0, 0, 6000, 1500};
    FormatRangeResult r;
    {
        QPainter painter(&image);
        r = box.formatRange(&painter, dpi, dpi, rect);
    }
    QVERIFY(r.nextChar < box.textLength());
    const QRect dark = darkBox(image);
    QVERIFY(!dark.isNull());
    QVERIFY2(dark.bottom() <= r.bottom * dpi / 1440.0 + 1,
             qPrintable(QString::number(dark.bottom())));

    // The rest drawn lower down continues where the first part stopped.
    QImage second = whiteImage(800, 600, dpi);
    {
        QPainter painter(&second);
        const FormatRangeResult next =
            box.formatRange(&painter, dpi, dpi, {0, 3000, 6000, 4500}, r.nextChar);
        QVERIFY(next.nextChar > r.nextChar);
    }
    const QRect dark2 = darkBox(second);
    QVERIFY(!dark2.isNull());
    QVERIFY(dark2.top() >= 3000 * dpi / 1440 - 1);
}

void TestFormatRange::rendersToPdf()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    RichTextBox box;
    box.setTextRTF(fixture(QStringLiteral("turkish.rtf")));
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // 2 inches from the left, 3 inches down.
        box.formatRange(&painter, 600, 600, {2880, 4320, 2880 + 8640, 4320 + 4320});
    }
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(html.contains(QStringLiteral("Çağrı")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("Işık")));
    // The word's box lies where it was put: 2 inches = 144 points from the left.
    static const QRegularExpression word(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Örnek:"));
    const QRegularExpressionMatch m = word.match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html));
    QVERIFY(std::abs(m.captured(1).toDouble() - 144) < 6);
    QVERIFY(m.captured(2).toDouble() >= 216 - 1 && m.captured(2).toDouble() < 216 + 12);
}

// A text of 40,000 lines, far longer than one layout at twips can hold (Qt places no
// line below 2^23 units), is read, measured, cut and drawn: each rectangle takes the
// lines it is high, wherever in the text it starts.
void TestFormatRange::longTextLaysOutWhatIsPlaced()
{
    const auto text = [](int lines) -> QString {
        return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
                              "\\f0\\fs24 ") +
               QStringLiteral("x\\par ").repeated(lines - 1) + QStringLiteral("x}");
    };
    constexpr int lines = 40000;
    RichTextBox box;
    box.setTextRTF(text(lines));
    const int n = box.textLength();
    QCOMPARE(n, 2 * lines - 1);
    // What a short text of the same lines gives, which one layout holds.
    RichTextBox shortBox;
    shortBox.setTextRTF(text(1000));
    const TwipsRect page{0, 0, 5000, 15000};
    const FormatRangeResult shortPage = shortBox.formatRange(nullptr, 96, 96, page);
    QVERIFY(shortPage.nextChar > 2 * 40 && shortPage.nextChar < 2 * 60);

    // A page of lines anywhere: at the start, in the middle, past Qt's limit, at the end.
    for (const int start : {0, lines, 2 * 31000}) {
        const FormatRangeResult r = box.formatRange(nullptr, 96, 96, page, start);
        QCOMPARE(r.nextChar - start, shortPage.nextChar);
        QCOMPARE(r.bottom, shortPage.bottom);
    }
    const FormatRangeResult end = box.formatRange(nullptr, 96, 96, page, n - (2 * 10 - 1));
    QCOMPARE(end.nextChar, n);
    QCOMPARE(end.bottom, shortBox.formatRange(nullptr, 96, 96, page, 0, 2 * 10 - 1).bottom);
    // Measured whole: the first 100,000 twips of it, as of the short text.
    const TwipsRect tall{0, 0, 5000, 100000};
    QCOMPARE(box.formatRange(nullptr, 96, 96, tall).nextChar,
             shortBox.formatRange(nullptr, 96, 96, tall).nextChar);
    // A rectangle taller than any layout: what lies within the layout (more than Qt
    // placed in one) is placed.
    const FormatRangeResult huge = box.formatRange(nullptr, 96, 96, {0, 0, 5000, 30000000});
    QVERIFY2(huge.nextChar > 2 * 28000 && huge.nextChar <= n,
             qPrintable(QString::number(huge.nextChar)));

    // Drawn from the middle: the lines of the page, in their place.
    QImage image = whiteImage(600, 1200, 96);
    QPainter painter(&image);
    const FormatRangeResult drawn =
        box.formatRange(&painter, 96, 96, {720, 720, 5720, 15720}, lines);
    painter.end();
    QCOMPARE(drawn.nextChar - lines, shortPage.nextChar);
    const QRect ink = darkBox(image);
    QVERIFY(!ink.isNull());
    QVERIFY2(ink.top() >= 48 && ink.bottom() <= (720 + shortPage.bottom) / 15 + 1,
             qPrintable(QStringLiteral("%1..%2").arg(ink.top()).arg(ink.bottom())));
}

QTEST_MAIN(TestFormatRange)
#include "tst_formatrange.moc"
