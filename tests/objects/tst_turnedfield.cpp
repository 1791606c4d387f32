// A field turned by FontAngle prints turned inside its box, at every angle the field takes:
// vorrun's PDF of it reads back whole with pdftotext and, rendered with pdftoppm, has all
// its ink inside the box, clipped to the box or not; the preview's screen draws it where
// the PDF does, and the designer's canvas inside its box too.
#include "tests/support/EditingFixture.h"
#include "tests/support/PdfFile.h"
#include "tests/support/ReportRunner.h"

#include "objects/VorField.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double MmPerInch = 25.4;
constexpr int Dpi = 72;

// The box of the fields below, in millimetres on the page: the 180 × 148 mm.
const QRectF kBox(QPointF(10, 5), QPointF(190, 153));

// A report of one page holding one field in the box with the text, turned by the angle.
QByteArray turnedReport(const QString& text, int angle, bool noClip, int horzAlign, int vertAlign,
                        int multiLine = 0)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n<Name>Turned</Name>\r\n"
               "<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>160</Height>\r\n<OBJECTS>\r\n"
               "<OBJECT><ObjectType>0</ObjectType><Name>T</Name><Value>%1</Value>"
               "<X1>%2</X1><Y1>%3</Y1><X2>%4</X2><Y2>%5</Y2><FontName>Arial</FontName>"
               "<FontSize>42</FontSize><FontAngle>%6</FontAngle><NoClip>%7</NoClip>"
               "<HorzAlign>%8</HorzAlign><VertAlign>%9</VertAlign><MultiLine>%10</MultiLine>"
               "<WordBreak>%10</WordBreak></OBJECT>\r\n"
               "</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n")
        .arg(text.toHtmlEscaped())
        .arg(kBox.left())
        .arg(kBox.top())
        .arg(kBox.right())
        .arg(kBox.bottom())
        .arg(angle)
        .arg(noClip ? 1 : 0)
        .arg(horzAlign)
        .arg(vertAlign)
        .arg(multiLine)
        .toUtf8();
}

// The bounds of what is darker than the level on an image (the grey around the preview's
// paper is not); null when nothing is.
QRect inkBounds(const QImage& image, int level = 200)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < level) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            r = r.united(QRect(QPoint(first, y), QPoint(last, y)));
    }
    return r;
}

// Pixels at a resolution as millimetres.
QRectF inMillimetres(const QRect& r, double dpi)
{
    const double mm = MmPerInch / dpi;
    return QRectF(r.left() * mm, r.top() * mm, (r.width()) * mm, (r.height()) * mm);
}

QString describe(const QRectF& r)
{
    return QStringLiteral("%1,%2 - %3,%4 mm")
        .arg(r.left(), 0, 'f', 1)
        .arg(r.top(), 0, 'f', 1)
        .arg(r.right(), 0, 'f', 1)
        .arg(r.bottom(), 0, 'f', 1);
}

QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

class TestTurnedField : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("poppler's tools are missing");
    }

    void printsWholeInsideItsBox_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("noClip");
        QTest::addColumn<int>("horzAlign");
        QTest::addColumn<int>("vertAlign");
        QTest::addColumn<int>("multiLine");
        QTest::addColumn<QString>("text");
        // Every turn a field takes, 0 to 3599 tenths: the right angles, the diagonals and
        // the angles next to none.
        const QList<int> angles{0, 1, 450, 900, 1350, 1800, 2250, 2700, 3150, 3599};
        const QString plain = QStringLiteral("Plain 42 Latin");
        for (const int angle : angles) {
            QTest::addRow("%d, clipped", angle) << angle << false << 0 << 0 << 0 << plain;
            QTest::addRow("%d, not clipped", angle) << angle << true << 0 << 0 << 0 << plain;
        }
        QTest::newRow("450, centred") << 450 << true << 1 << 1 << 0 << plain;
        QTest::newRow("2700, right and bottom") << 2700 << true << 2 << 2 << 0 << plain;
        // Lines as long as the box is high, wrapped to it.
        QTest::newRow("900, lines") << 900 << true << 0 << 0 << 1
                                    << QStringLiteral("Plain 42 Latin, wrapped to the height");
    }

    // vorrun to PDF: the text reads back whole, and its ink lies inside the box, where
    // the alignment puts it. At the right angles pdftotext's boxes of its words lie there
    // too (at others they are no boxes of the glyphs).
    void printsWholeInsideItsBox()
    {
        QFETCH(int, angle);
        QFETCH(bool, noClip);
        QFETCH(int, horzAlign);
        QFETCH(int, vertAlign);
        QFETCH(int, multiLine);
        QFETCH(QString, text);
        const QString report =
            write(QStringLiteral("turned.vor"),
                  turnedReport(text, angle, noClip, horzAlign, vertAlign, multiLine));
        const QString pdf = m_dir.filePath(QStringLiteral("turned.pdf"));
        QFile::remove(pdf);
        QProcess vorrun;
        vorrun.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"),
                     {report, QStringLiteral("--pdf"), pdf});
        QVERIFY(vorrun.waitForFinished(120000));
        QVERIFY2(vorrun.exitCode() == 0, vorrun.readAllStandardError().constData());

        // In the order drawn: at a slant pdftotext takes each letter for a word.
        QCOMPARE(withoutBlanks(vortest::pdfText(pdf, {QStringLiteral("-raw")})),
                 withoutBlanks(text));

        const QImage page = vortest::pdfPageImage(pdf, 1, Dpi);
        QVERIFY(!page.isNull());
        const QRectF ink = inMillimetres(inkBounds(page), Dpi);
        const QRectF box = kBox.adjusted(-0.5, -0.5, 0.5, 0.5); // a pixel at 72 dpi
        QVERIFY2(box.contains(ink), qPrintable(describe(ink) + " outside " + describe(kBox)));
        // As long as the text is, turned: all of it is drawn, none cut by the box.
        QVERIFY2(std::max(ink.width(), ink.height()) > 60 &&
                     std::min(ink.width(), ink.height()) > 8,
                 qPrintable(describe(ink)));
        const double room = 15; // the cell around the ink, and the slant's corners
        const auto near = [&](double a, double b) { return std::abs(a - b) <= room; };
        const QPointF centre = ink.center();
        const bool placed = (horzAlign == 1   ? near(centre.x(), kBox.center().x())
                             : horzAlign == 2 ? near(ink.right(), kBox.right())
                                              : near(ink.left(), kBox.left())) &&
                            (vertAlign == 1   ? near(centre.y(), kBox.center().y())
                             : vertAlign == 2 ? near(ink.bottom(), kBox.bottom())
                                              : near(ink.top(), kBox.top()));
        QVERIFY2(placed, qPrintable(describe(ink) + " in " + describe(kBox)));

        if (angle % 900 == 0) {
            const double points = 72 / MmPerInch;
            const QRectF boxPoints(kBox.topLeft() * points, kBox.bottomRight() * points);
            const QList<vortest::PdfWord> words = vortest::pdfWords(pdf);
            QVERIFY(!words.isEmpty());
            for (const vortest::PdfWord& w : words)
                QVERIFY2(boxPoints.adjusted(-1, -1, 1, 1)
                             .contains(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax))),
                         qPrintable(w.text));
        }
    }

    // The preview's screen draws the turned field where the PDF does: the ink of one
    // against the other's, in millimetres.
    void screenDrawsWhereThePdfDoes_data()
    {
        QTest::addColumn<int>("angle");
        for (const int angle : {450, 900, 1800, 2700, 3150})
            QTest::addRow("%d", angle) << angle;
    }

    void screenDrawsWhereThePdfDoes()
    {
        QFETCH(int, angle);
        const QString report =
            write(QStringLiteral("screen.vor"),
                  turnedReport(QStringLiteral("Plain 42 Latin"), angle, true, 0, 0));
        vortest::ReportRunner runner(816, 1056, 96);
        runner.load(report);
        QVERIFY(runner.run());
        const QString png = m_dir.filePath(QStringLiteral("screen.png"));
        QVERIFY(runner.renderPng(1, png));
        const QImage screen = QImage(png).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!screen.isNull());
        const QString pdf = m_dir.filePath(QStringLiteral("screen.pdf"));
        runner.printPdf(pdf);
        const QImage page = vortest::pdfPageImage(pdf, 1, 96);
        QVERIFY(!page.isNull());
        // Black text, on white paper and on the preview's grey alike.
        const QRectF onScreen = inMillimetres(inkBounds(screen, 100), 96);
        const QRectF inPdf = inMillimetres(inkBounds(page, 100), 96);
        const QString seen = describe(onScreen) + " against " + describe(inPdf);
        QVERIFY2(!onScreen.isEmpty(), qPrintable(seen));
        QVERIFY2(std::abs(onScreen.left() - inPdf.left()) < 1.5 &&
                     std::abs(onScreen.top() - inPdf.top()) < 1.5 &&
                     std::abs(onScreen.right() - inPdf.right()) < 1.5 &&
                     std::abs(onScreen.bottom() - inPdf.bottom()) < 1.5,
                 qPrintable(seen));
    }

    // The designer's canvas shows a turned field inside its box as well.
    void canvasDrawsInsideTheBox_data()
    {
        QTest::addColumn<int>("angle");
        for (const int angle : {450, 900, 1800, 2700, 3150})
            QTest::addRow("%d", angle) << angle;
    }

    void canvasDrawsInsideTheBox()
    {
        QFETCH(int, angle);
        vortest::EditingFixture fx;
        auto f = fx.objs().AddNewField(10, 5, 110, 85, false);
        f->setValue(QStringLiteral("Plain 42 Latin"));
        f->FontAngle = angle;
        f->NoClip = 1;
        f->TextFont().Name = QStringLiteral("DejaVu Sans");
        f->TextFont().Size = 20;
        fx.canvas.DrawAll();
        const double ppm = 56.6928538993904 / (1440.0 / fx.canvas.box().dpi());
        const QRect box(QPoint(int(10 * ppm), int(5 * ppm)), QPoint(int(110 * ppm), int(85 * ppm)));
        // The text is what is darker than the frame's grey inside the box.
        QImage inside = fx.canvas.image().copy(box.adjusted(3, 3, -3, -3));
        const QRect ink = inkBounds(inside);
        QVERIFY2(!ink.isEmpty(), "nothing drawn in the box");
        // Nothing of the text outside: around the box the canvas is as before.
        QImage whole = fx.canvas.image();
        QPainter blank(&whole);
        blank.fillRect(box.adjusted(-1, -1, 1, 1), Qt::white);
        blank.end();
        const QRect outside = inkBounds(whole);
        QVERIFY2(outside.isEmpty(),
                 qPrintable(describe(inMillimetres(outside, fx.canvas.box().dpi()))));
    }
};

QTEST_MAIN(TestTurnedField)
#include "tst_turnedfield.moc"
