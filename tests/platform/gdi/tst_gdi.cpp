/*
 * Checks a GDI-style drawing layer rendered through Qt against exact pixel and measurement
 * expectations: pen styles and widths, hatch and solid brushes, edge rules for rectangles and
 * lines, mix modes, font metrics, DrawText alignment, wrapping, tabs, prefixes, clipping and
 * rotation, shaping on screen and on a PDF device, cutting long lines into runs, the drawn-area
 * index, device caps, memory contexts, object deletion and a picture box. Canvas pairs a filled
 * QImage with a surface and a context, so each test draws through the GDI calls and then reads the
 * image. Selected keeps an object selected for a scope, then restores the previous object and
 * deletes its own. runs and pattern turn a pixel row and an expected dash sequence into strings
 * that can be compared. Data slots supply rows that the matching test reads with QFETCH.
 */
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printers.h"
#include "platform/pdf/PdfDevice.h"

#include <QBuffer>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QtMath>

#include <cmath>

using namespace gdi;

namespace {

// Opaque white and black as QRgb values. A Format_RGB32 image reports every pixel with alpha 0xFF,
// so pixel() matches these only because the alpha byte is set.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

// An image with its own context, white unless said otherwise.
struct Canvas
{
    // Builds a w by h RGB32 image, wraps it in an ImageSurface and points a DeviceContext at that
    // surface, so every GDI call on dc lands in image. Members are initialised in declaration
    // order (image, surface, dc), which is what lets each initialiser take the address of the
    // member before it; reordering the fields would hand surface or dc an object not yet built.
    explicit Canvas(int w = 60, int h = 40, QRgb fill = White)
        : image(w, h, QImage::Format_RGB32), surface(&image), dc(&surface)
    {
        // The fill writes the image directly rather than through the context, and it runs after
        // the surface and context already exist.
        image.fill(fill);
    }
    // True when pixel (x, y) is exactly c, which defaults to black. Despite its name it only reads
    // and never writes.
    bool set(int x, int y, QRgb c = Black) const { return image.pixel(x, y) == c; }
    // The inked (non-background) pixels' bounding box.
    QRect ink(QRgb background = White) const
    {
        // Grows r one pixel at a time. QRect::united with an empty rectangle returns the other
        // rectangle, so the first inked pixel starts the box and an untouched image returns an
        // empty QRect. Example: inked pixels at (3,4) and (7,2) give QRect(3,2,5,3).
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    }
    QImage image;
    ImageSurface surface;
    DeviceContext dc;
};

// Selects an object for the life of the scope and deletes it afterwards.
struct Selected
{
    // old is declared last, so by the time its initialiser calls SelectObject both dc and obj are
    // already set. The object that SelectObject gives back is kept for the destructor.
    Selected(HDC hdc, HGDIOBJ object) : dc(hdc), obj(object), old(SelectObject(hdc, object)) {}
    // Puts the previous object back before deleting. deleteObjectRefusesSelected shows that
    // DeleteObject fails on an object that is still selected, so the reverse order would leave it
    // undeleted.
    ~Selected()
    {
        SelectObject(dc, old);
        DeleteObject(obj);
    }
    HDC dc;
    HGDIOBJ obj;
    HGDIOBJ old;
};

// Renders row y from x = from up to, but not including, to as text: '#' for the on colour, '.' for
// the off colour and 'o' for anything else. An unexpected colour therefore shows up in a failed
// comparison instead of passing as either expected value.
QString runs(const QImage& img, int y, int from, int to, QRgb on = Black, QRgb off = White)
{
    QString s;
    for (int x = from; x < to; ++x) {
        const QRgb c = img.pixel(x, y);
        s += c == on ? u'#' : c == off ? u'.' : u'o';
    }
    return s;
}

// Repeats the on/off lengths until at least length characters exist, starting each repetition with
// an on run, then cuts the string to length. Example: {3, 3} with 8 gives "###...##"; {9, 6, 3, 6}
// with 30 gives nine '#', six '.', three '#', six '.', then six '#'.
QString pattern(std::initializer_list<int> onOff, int length)
{
    QString s;
    while (s.size() < length) {
        bool on = true;
        for (int n : onOff) {
            s += QString(n, on ? u'#' : u'.');
            on = !on;
        }
    }
    return s.left(length);
}

// Describes DejaVu Sans at the given height. Escapement is in tenths of a degree, as the rotation
// tests use it (900 for a quarter turn). The quality field asks for non-antialiased glyphs, which
// is how the pixel-exact comparisons below draw their text.
LOGFONT dejavu(int height, int escapement = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfFaceName = QStringLiteral("DejaVu Sans");
    lf.lfQuality = NONANTIALIASED_QUALITY;
    return lf;
}

} // namespace

// Each private slot is one Qt Test case. A slot named X_data supplies rows that X reads with
// QFETCH, and X then runs once per row.
class TestGdi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void penStyles_data();
    void penStyles();
    void styledPenGapsOpaque();
    void widePensAreSolidAndInsideFrameStaysInside();
    void hatches_data();
    void hatches();
    void hatchBackground();
    void solidAndHollowBrush();
    void rectangleEdges();
    void ellipseEdges();
    void lineLeavesEndPoint();
    void invertTwiceRestores_data();
    void invertTwiceRestores();
    void invertingStyledPenKeepsItsGaps_data();
    void invertingStyledPenKeepsItsGaps();
    void mixModeColours_data();
    void mixModeColours();
    void fontHeights();
    void drawTextAlignment_data();
    void drawTextAlignment();
    void drawTextWordBreak();
    void drawTextLongWordIsNotBroken();
    void wrappedLayouts_data();
    void wrappedLayouts();
    void layoutDrawsWhatDrawTextDraws();
    void shapedTextDrawsWhatQPainterDraws_data();
    void shapedTextDrawsWhatQPainterDraws();
    void pdfLinesFromTheFontAreWhatTheShaperGives_data();
    void pdfLinesFromTheFontAreWhatTheShaperGives();
    void pdfLinesWithControlCharacters();
    void scriptsAreQtsOwn();
    void drawnAreaAnswersAsARegion();
    void drawTextTabs();
    void pictureBoxClears_data();
    void pictureBoxClears();
    void drawTextPrefix();
    void drawTextExternalLeading();
    void drawTextVerticalOnlyWithSingleLine();
    void drawTextClips();
    void longLinesInRuns_data();
    void longLinesInRuns();
    void rotatedText();
    void drawTextTurnedStandsInItsRectangle_data();
    void drawTextTurnedStandsInItsRectangle();
    void deviceCaps();
    void memoryContextAndStretchBlt();
    void deleteObjectRefusesSelected();
    void drawWithHonoursMixMode();
};

// Each row holds a pen style and the expected text of row 5 over x 0 to 50 for a one-pixel line
// drawn from x 0 to x 50. Dash is 18 on, 6 off; dot is 3 and 3; dash-dot is 9, 6, 3, 6;
// dash-dot-dot is 9 followed by pairs of 3. The null pen draws nothing, and inside-frame draws
// like solid on a plain line.
void TestGdi::penStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("expected");
    // A line from x 0 to x 50 leaves x 50 out; dashes restart at the line's start.
    QTest::newRow("solid") << PS_SOLID << QString(50, u'#') + u'.';
    QTest::newRow("dash") << PS_DASH << pattern({18, 6}, 50) + u'.';
    QTest::newRow("dot") << PS_DOT << pattern({3, 3}, 50) + u'.';
    QTest::newRow("dashdot") << PS_DASHDOT << pattern({9, 6, 3, 6}, 50) + u'.';
    QTest::newRow("dashdotdot") << PS_DASHDOTDOT << pattern({9, 3, 3, 3, 3, 3}, 50) + u'.';
    QTest::newRow("null") << PS_NULL << QString(51, u'.');
    QTest::newRow("insideframe") << PS_INSIDEFRAME << QString(50, u'#') + u'.';
}

void TestGdi::penStyles()
{
    QFETCH(int, style);
    QFETCH(QString, expected);
    Canvas c;
    // TRANSPARENT background mode leaves the gaps of a styled pen white, so the gaps read '.' and
    // not 'o'.
    SetBkMode(&c.dc, TRANSPARENT);
    Selected pen(&c.dc, CreatePen(style, 1, 0));
    MoveToEx(&c.dc, 0, 5);
    LineTo(&c.dc, 50, 5);
    QCOMPARE(runs(c.image, 5, 0, 51), expected);
    // Uniting with the line's first pixel keeps this check meaningful for the null pen, whose ink
    // is empty. Any pixel drawn off row 5 would push the height above 1.
    QCOMPARE(c.ink().united(QRect(0, 5, 1, 1)).height(), 1); // nothing off the line
}

void TestGdi::styledPenGapsOpaque()
{
    Canvas c;
    SetBkMode(&c.dc, OPAQUE);
    SetBkColor(&c.dc, RGB(255, 0, 0));
    Selected pen(&c.dc, CreatePen(PS_DOT, 1, 0));
    MoveToEx(&c.dc, 0, 5);
    LineTo(&c.dc, 12, 5);
    // The dot pattern is 3 on, 3 off. In OPAQUE mode the gaps take the red background colour, so
    // they read '.' when red is the off colour. The untouched end point at x 12 is white, neither
    // colour, hence 'o'.
    QCOMPARE(runs(c.image, 5, 0, 13, Black, qRgb(255, 0, 0)), QStringLiteral("###...###...o"));
    QCOMPARE(c.image.pixel(12, 5), White); // the end point stays undrawn
}

void TestGdi::widePensAreSolidAndInsideFrameStaysInside()
{
    {
        Canvas c;
        Selected pen(&c.dc, CreatePen(PS_DASH, 3, 0));
        MoveToEx(&c.dc, 5, 10);
        // The check that follows reads x 8 through 51 only, well inside both ends, so whatever the
        // wide pen does at its end points stays out of it.
        LineTo(&c.dc, 55, 10);
        // A styled pen wider than one pixel draws solid.
        QCOMPARE(runs(c.image, 10, 8, 52), QString(44, u'#'));
    }
    // The same outlined rectangle is drawn with a 4-wide pen in two styles. The null brush makes
    // the outline the only ink.
    for (int style : {PS_SOLID, PS_INSIDEFRAME}) {
        Canvas c;
        Selected brush(&c.dc, CreateBrushIndirect({BS_NULL, 0, 0}));
        Selected pen(&c.dc, CreatePen(style, 4, 0));
        Rectangle(&c.dc, 10, 10, 30, 30);
        const QRect ink = c.ink();
        if (style == PS_INSIDEFRAME) {
            // PS_INSIDEFRAME keeps the whole 4-pixel outline within the rectangle's 10..29 span,
            // the same box a one-pixel pen covers in rectangleEdges.
            QCOMPARE(ink, QRect(QPoint(10, 10), QPoint(29, 29)));
        } else {
            // A plain wide pen is centred on the outline, so it spills left of x 10 and reaches x
            // 30 or beyond. On failure the message prints the ink's left edge.
            QVERIFY2(ink.left() < 10 && ink.right() >= 30, qPrintable(QString::number(ink.left())));
        }
        // Holds for both styles: a 4-wide outline reaches neither x 20 nor y 20 from any side.
        QVERIFY(c.set(20, 20, White)); // hollow inside
    }
}

void TestGdi::hatches_data()
{
    QTest::addColumn<int>("hatch");
    QTest::newRow("horizontal") << HS_HORIZONTAL;
    QTest::newRow("vertical") << HS_VERTICAL;
    QTest::newRow("falling") << HS_FDIAGONAL;
    QTest::newRow("rising") << HS_BDIAGONAL;
    QTest::newRow("cross") << HS_CROSS;
    QTest::newRow("diagcross") << HS_DIAGCROSS;
}

void TestGdi::hatches()
{
    QFETCH(int, hatch);
    Canvas c(40, 40);
    SetBkMode(&c.dc, TRANSPARENT);
    Selected brush(&c.dc, CreateHatchBrush(hatch, RGB(0, 0, 255)));
    Selected pen(&c.dc, GetStockObject(NULL_PEN));
    Rectangle(&c.dc, 0, 0, 34, 34); // without a pen the fill covers 0 .. 32
    const QRgb blue = qRgb(0, 0, 255);
    auto on = [&](int x, int y) { return c.image.pixel(x, y) == blue; };
    // Without a pen the fill stops one pixel short of 34 on the right and bottom, the same rule
    // rectangleEdges checks, so x 33 and y 33 stay white.
    QVERIFY(c.set(33, 10, White) && c.set(10, 33, White));
    // Over the 32 by 32 corner, a full row or column is one in which every pixel is blue. falling
    // counts interior blue pixels whose up-left and down-right neighbours are blue too; rising
    // counts those whose up-right and down-left neighbours are. inked counts every blue pixel with
    // x and y in 1..30.
    int fullRows = 0, fullCols = 0, falling = 0, rising = 0, inked = 0;
    for (int i = 0; i < 32; ++i) {
        bool row = true, col = true;
        for (int j = 0; j < 32; ++j) {
            row = row && on(j, i);
            col = col && on(i, j);
        }
        fullRows += row;
        fullCols += col;
    }
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 31; ++x) {
            if (!on(x, y))
                continue;
            ++inked;
            falling += on(x + 1, y + 1) && on(x - 1, y - 1);
            rising += on(x + 1, y - 1) && on(x - 1, y + 1);
        }
    // The pattern repeats every 8 pixels in both directions.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            QCOMPARE(on(x, y), on(x + 8, y + 8));
    // With a period of 8, 32 pixels hold four lines in each direction. Horizontal gives four full
    // rows, no full column, and 4 rows times 30 interior pixels inked. The diagonal hatches fill
    // no row or column, each single diagonal shows only its own slant, and the diagonal cross
    // shows both.
    switch (hatch) {
    case HS_HORIZONTAL:
        QCOMPARE(fullRows, 4);
        QCOMPARE(fullCols, 0);
        QCOMPARE(inked, 30 * 4);
        break;
    case HS_VERTICAL:
        QCOMPARE(fullCols, 4);
        QCOMPARE(fullRows, 0);
        break;
    case HS_FDIAGONAL:
        QVERIFY(falling > 0);
        QCOMPARE(rising, 0);
        QCOMPARE(fullRows + fullCols, 0);
        break;
    case HS_BDIAGONAL:
        QVERIFY(rising > 0);
        QCOMPARE(falling, 0);
        break;
    case HS_CROSS:
        QCOMPARE(fullRows, 4);
        QCOMPARE(fullCols, 4);
        break;
    case HS_DIAGCROSS:
        QVERIFY(rising > 0 && falling > 0);
        QCOMPARE(fullRows + fullCols, 0);
        break;
    }
}

void TestGdi::hatchBackground()
{
    const QRgb green = qRgb(0, 255, 0);
    for (int mode : {TRANSPARENT, OPAQUE}) {
        Canvas c(20, 20, green);
        SetBkMode(&c.dc, mode);
        SetBkColor(&c.dc, RGB(255, 255, 0));
        Selected brush(&c.dc, CreateHatchBrush(HS_HORIZONTAL, 0));
        Selected pen(&c.dc, GetStockObject(NULL_PEN));
        // Without a pen the fill covers 0..15 on both axes, exactly the 16 by 16 block counted
        // below.
        Rectangle(&c.dc, 0, 0, 17, 17);
        int black = 0, yellow = 0, kept = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = c.image.pixel(x, y);
                black += p == Black;
                yellow += p == qRgb(255, 255, 0);
                kept += p == green;
            }
        // A horizontal hatch with period 8 puts two black rows in 16, which is 32 black pixels.
        // The other 14 rows (224 pixels) turn yellow when OPAQUE fills the gaps with the
        // background colour, and stay green when TRANSPARENT leaves them alone.
        QCOMPARE(black, 2 * 16);
        QCOMPARE(yellow, mode == OPAQUE ? 14 * 16 : 0);
        QCOMPARE(kept, mode == OPAQUE ? 0 : 14 * 16);
    }
}

void TestGdi::solidAndHollowBrush()
{
    // The default pen, black here, outlines both rectangles at x 10 and 19, and at x 30 and 39.
    // The red brush fills the inside, while BS_HOLLOW leaves it white. Each brush is deleted when
    // its block ends, after its rectangle is drawn; the pixels stay.
    Canvas c;
    {
        Selected brush(&c.dc, CreateSolidBrush(RGB(255, 0, 0)));
        Rectangle(&c.dc, 10, 10, 20, 20);
    }
    QVERIFY(c.set(15, 15, qRgb(255, 0, 0)));
    QVERIFY(c.set(10, 15) && c.set(19, 15));
    {
        Selected brush(&c.dc, CreateBrushIndirect({BS_HOLLOW, 0, 0}));
        Rectangle(&c.dc, 30, 10, 40, 20);
    }
    QVERIFY(c.set(35, 15, White));
    QVERIFY(c.set(30, 15) && c.set(39, 15));
}

void TestGdi::rectangleEdges()
{
    Canvas c;
    Selected brush(&c.dc, CreateSolidBrush(RGB(0, 0, 255)));
    Rectangle(&c.dc, 10, 10, 20, 20);
    // With the default pen, Rectangle(10,10,20,20) inks 10..19 on both axes. The right and bottom
    // coordinates are exclusive, the outline sits on the border pixels and the blue fill lies
    // inside it.
    QCOMPARE(c.ink(), QRect(QPoint(10, 10), QPoint(19, 19)));
    QVERIFY(c.set(19, 19) && c.set(10, 10) && c.set(11, 11, qRgb(0, 0, 255)));

    // Without a pen the fill is one pixel smaller to the right and bottom.
    Canvas d;
    Selected brush2(&d.dc, CreateSolidBrush(RGB(0, 0, 255)));
    Selected pen(&d.dc, GetStockObject(NULL_PEN));
    Rectangle(&d.dc, 10, 10, 20, 20);
    QCOMPARE(d.ink(), QRect(QPoint(10, 10), QPoint(18, 18)));

    // FillRect covers left .. right - 1.
    Canvas e;
    // brush3 is selected only so that Selected deletes it when the test ends; FillRect takes the
    // brush as its own argument. RECT{5,5,9,7} covers x 5..8 and y 5..6, a 4 by 2 box.
    Selected brush3(&e.dc, CreateSolidBrush(0));
    FillRect(&e.dc, RECT{5, 5, 9, 7}, static_cast<HBRUSH>(brush3.obj));
    QCOMPARE(e.ink(), QRect(5, 5, 4, 2));
}

void TestGdi::ellipseEdges()
{
    Canvas c;
    Selected brush(&c.dc, CreateBrushIndirect({BS_NULL, 0, 0}));
    // The ellipse fitted to 10..20 inks the same 10..19 box as the rectangle, and the null brush
    // leaves its centre white.
    Ellipse(&c.dc, 10, 10, 20, 20);
    QCOMPARE(c.ink(), QRect(QPoint(10, 10), QPoint(19, 19)));
    QVERIFY(c.set(15, 15, White));
}

void TestGdi::lineLeavesEndPoint()
{
    Canvas c;
    MoveToEx(&c.dc, 5, 5);
    // A line inks its start but not its end, and leaves the current position at the end point. The
    // next LineTo therefore starts from (15, 10) and inks it then.
    LineTo(&c.dc, 15, 10);
    QVERIFY(c.set(5, 5));
    QVERIFY(c.set(15, 10, White));
    POINT p;
    GetCurrentPositionEx(&c.dc, &p);
    QCOMPARE(p.x, 15);
    QCOMPARE(p.y, 10);
    // A polyline of two segments: the joint is drawn once, by the second segment.
    LineTo(&c.dc, 25, 10);
    QVERIFY(c.set(15, 10));
    QVERIFY(c.set(25, 10, White));
}

void TestGdi::invertTwiceRestores_data()
{
    QTest::addColumn<int>("rop");
    QTest::addColumn<int>("figure");
    // Every pairing of the two self-cancelling mix modes with the three figures, 6 rows in all.
    // NOT applied twice, and XOR with the same pen applied twice, both give back the destination.
    for (int rop : {R2_NOT, R2_XORPEN})
        for (int figure = 0; figure < 3; ++figure)
            QTest::addRow("rop%d-figure%d", rop, figure) << rop << figure;
}

void TestGdi::invertTwiceRestores()
{
    QFETCH(int, rop);
    QFETCH(int, figure);
    Canvas c;
    // A busy background: every pixel different.
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x)
            c.image.setPixel(x, y, qRgb(x * 4, y * 6, (x * y) & 0xFF));
    // The snapshot to return to. Every channel stays in range, since x * 4 reaches 236 and y * 6
    // reaches 234 on the 60 by 40 canvas. Pen and hatch brush draw together, so the dotted
    // outline, the hatch lines and anything done to their gaps must all cancel on the second pass.
    const QImage before = c.image;
    SetROP2(&c.dc, rop);
    Selected pen(&c.dc, CreatePen(PS_DOT, 1, RGB(200, 100, 50)));
    Selected brush(&c.dc, CreateHatchBrush(HS_DIAGCROSS, RGB(10, 20, 30)));
    // The first pass must change the image, or a context that draws nothing would pass. The
    // identical second pass must then restore every pixel.
    for (int pass = 0; pass < 2; ++pass) {
        switch (figure) {
        case 0:
            Rectangle(&c.dc, 5, 5, 40, 30);
            break;
        case 1:
            Ellipse(&c.dc, 5, 5, 40, 30);
            break;
        case 2:
            MoveToEx(&c.dc, 3, 30);
            LineTo(&c.dc, 50, 4);
            break;
        }
        if (pass == 0)
            QVERIFY(c.image != before);
    }
    QCOMPARE(c.image, before);
}

// A dotted outline drawn with a mix mode that erases it when drawn again leaves the
// pixels of its gaps as they were, whatever the background mode: opaque draws exactly
// what transparent draws, and a gap of the line is the background still.
void TestGdi::invertingStyledPenKeepsItsGaps_data()
{
    QTest::addColumn<int>("rop");
    QTest::addColumn<int>("figure");
    for (int rop : {R2_NOT, R2_XORPEN, R2_NOTXORPEN})
        for (int figure = 0; figure < 3; ++figure)
            QTest::addRow("rop%d-figure%d", rop, figure) << rop << figure;
}

void TestGdi::invertingStyledPenKeepsItsGaps()
{
    QFETCH(int, rop);
    QFETCH(int, figure);
    constexpr QRgb background = qRgb(0x30, 0x60, 0xF0);
    // drawn builds a fresh canvas for each background mode, so the two images can differ only
    // through the mode. The background colour is white, unlike the blue canvas, so gaps painted
    // with it in OPAQUE mode would not match the transparent image.
    const auto drawn = [&](int bkMode) {
        Canvas c(60, 40, background);
        SetBkMode(&c.dc, bkMode);
        SetBkColor(&c.dc, RGB(255, 255, 255));
        SetROP2(&c.dc, rop);
        Selected pen(&c.dc, CreatePen(PS_DOT, 1, RGB(200, 100, 50)));
        Selected brush(&c.dc, CreateBrushIndirect({BS_NULL, 0, 0}));
        switch (figure) {
        case 0:
            MoveToEx(&c.dc, 3, 5);
            LineTo(&c.dc, 50, 5);
            break;
        case 1:
            Rectangle(&c.dc, 5, 5, 40, 30);
            break;
        case 2:
            Ellipse(&c.dc, 5, 5, 40, 30);
            break;
        }
        return c.image;
    };
    const QImage transparent = drawn(TRANSPARENT);
    const QImage opaque = drawn(OPAQUE);
    // Drawing must have changed something, or two empty results would compare equal.
    QVERIFY(transparent != Canvas(60, 40, background).image);
    QCOMPARE(opaque, transparent);
    if (figure == 0) {
        QVERIFY(opaque.pixel(3, 5) != background); // the first dot: pixels 3 to 5
        QCOMPARE(opaque.pixel(7, 5), background);  // the first gap: pixels 6 to 8
    }
}

void TestGdi::mixModeColours_data()
{
    QTest::addColumn<int>("rop");
    // The pen is red FF,00,00 over destination 30,60,F0, channel by channel. NOT inverts the
    // destination to CF,9F,0F. XOR gives FF^30 = CF, 00^60 = 60, 00^F0 = F0. MERGEPEN is OR,
    // giving FF,60,F0. MASKPEN is AND, giving 30,00,00. NOP keeps the destination.
    QTest::addColumn<QRgb>("expected"); // red pen over a blue-grey destination
    QTest::newRow("copy") << R2_COPYPEN << qRgb(0xFF, 0, 0);
    QTest::newRow("not") << R2_NOT << qRgb(0xCF, 0x9F, 0x0F);
    QTest::newRow("xor") << R2_XORPEN << qRgb(0xCF, 0x60, 0xF0);
    QTest::newRow("black") << R2_BLACK << qRgb(0, 0, 0);
    QTest::newRow("white") << R2_WHITE << qRgb(0xFF, 0xFF, 0xFF);
    QTest::newRow("nop") << R2_NOP << qRgb(0x30, 0x60, 0xF0);
    QTest::newRow("merge") << R2_MERGEPEN << qRgb(0xFF, 0x60, 0xF0);
    QTest::newRow("mask") << R2_MASKPEN << qRgb(0x30, 0, 0);
}

void TestGdi::mixModeColours()
{
    QFETCH(int, rop);
    QFETCH(QRgb, expected);
    Canvas c(30, 10, qRgb(0x30, 0x60, 0xF0));
    SetROP2(&c.dc, rop);
    Selected pen(&c.dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    MoveToEx(&c.dc, 2, 5);
    LineTo(&c.dc, 20, 5);
    // x 10 is mid-line. x 20 is the end point and must keep the destination colour under every mix
    // mode.
    QCOMPARE(c.image.pixel(10, 5), expected);
    QCOMPARE(c.image.pixel(20, 5), qRgb(0x30, 0x60, 0xF0));
}

void TestGdi::fontHeights()
{
    Canvas c;
    {
        Selected f(&c.dc, CreateFontIndirect(dejavu(-20)));
        TEXTMETRIC tm;
        QVERIFY(GetTextMetrics(&c.dc, &tm));
        // A negative height asks for the character height, without internal leading.
        QCOMPARE(tm.tmHeight - tm.tmInternalLeading, 20);
        QVERIFY(tm.tmHeight > 20);
        // tmHeight exceeds 20 because it includes the internal leading, and the cell must split
        // exactly into ascent and descent.
        QCOMPARE(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        QVERIFY(tm.tmAveCharWidth > 0);
    }
    {
        Selected f(&c.dc, CreateFontIndirect(dejavu(24)));
        TEXTMETRIC tm;
        QVERIFY(GetTextMetrics(&c.dc, &tm));
        // A positive height is the whole cell.
        QVERIFY2(qAbs(tm.tmHeight - 24) <= 1, qPrintable(QString::number(tm.tmHeight)));
    }
}

void TestGdi::drawTextAlignment_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("hpos"); // 0 left, 1 centre, 2 right
    QTest::addColumn<int>("vpos"); // 0 top, 1 middle, 2 bottom
    // hpos and vpos say where the text should stand. The last row has no DT_SINGLELINE, yet
    // DT_CENTER still centres its one line while the text stays at the top.
    QTest::newRow("left-top") << (DT_SINGLELINE) << 0 << 0;
    QTest::newRow("center") << (DT_SINGLELINE | DT_CENTER) << 1 << 0;
    QTest::newRow("right") << (DT_SINGLELINE | DT_RIGHT) << 2 << 0;
    QTest::newRow("vcenter") << (DT_SINGLELINE | DT_VCENTER) << 0 << 1;
    QTest::newRow("bottom-right") << (DT_SINGLELINE | DT_BOTTOM | DT_RIGHT) << 2 << 2;
    QTest::newRow("multiline-center") << (DT_CENTER) << 1 << 0;
}

void TestGdi::drawTextAlignment()
{
    QFETCH(unsigned, flags);
    QFETCH(int, hpos);
    QFETCH(int, vpos);
    Canvas c(300, 120);
    SetBkMode(&c.dc, TRANSPARENT);
    Selected f(&c.dc, CreateFontIndirect(dejavu(-16)));
    const QString text = QStringLiteral("Mmm");
    SIZE size;
    GetTextExtentPoint32(&c.dc, text, &size);
    RECT r{20, 10, 280, 110};
    const int ret = DrawText(&c.dc, text, &r, flags);
    const QRect ink = c.ink();
    QVERIFY(!ink.isEmpty());
    // Expected left edge of the text cell: 20 for left alignment, 20 + (260 - cx) / 2 for centred,
    // 280 - cx for right. For example, cx = 40 centred gives 130. The ink may begin up to 3 pixels
    // right of that, leaving room for blank space before the first glyph's ink, and must end
    // before the cell does.
    const int cellLeft = hpos == 0 ? 20 : hpos == 1 ? 20 + (260 - size.cx) / 2 : 280 - size.cx;
    QVERIFY2(ink.left() >= cellLeft && ink.left() <= cellLeft + 3,
             qPrintable(QStringLiteral("%1 vs %2").arg(ink.left()).arg(cellLeft)));
    QVERIFY(ink.right() < cellLeft + size.cx);
    // Expected top of the cell: 10 at the top, (10 + 110 - cy) / 2 when vertically centred, 110 -
    // cy at the bottom.
    const int cellTop = vpos == 0 ? 10 : vpos == 1 ? (10 + 110 - size.cy) / 2 : 110 - size.cy;
    QVERIFY2(ink.top() >= cellTop && ink.bottom() < cellTop + size.cy,
             qPrintable(QStringLiteral("%1 vs %2").arg(ink.top()).arg(cellTop)));
    // DrawText returns the text height measured from the rectangle's top: cy for top placement,
    // otherwise the cell's offset plus cy. Example: cy = 19 at the bottom gives cellTop 91, and 91
    // - 10 + 19 = 100, the rectangle's full height.
    QCOMPARE(ret, vpos == 0 ? size.cy : cellTop - 10 + size.cy);
}

void TestGdi::drawTextWordBreak()
{
    Canvas c(300, 200);
    Selected f(&c.dc, CreateFontIndirect(dejavu(-16)));
    TEXTMETRIC tm;
    GetTextMetrics(&c.dc, &tm);
    SIZE word;
    GetTextExtentPoint32(&c.dc, QStringLiteral("alpha beta"), &word);
    // Room for "alpha beta" but not for a third word.
    RECT r{0, 0, word.cx + 5, 0};
    const QString text = QStringLiteral("alpha beta alpha beta");
    RECT calc = r;
    // With DT_CALCRECT the four words wrap into two lines, each "alpha beta", so the height is two
    // cells. Because the rectangle starts at 0, its new bottom equals that height.
    const int h = DrawText(&c.dc, text, &calc, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    QCOMPARE(h, 2 * tm.tmHeight);
    QCOMPARE(calc.bottom, 2 * tm.tmHeight);
    QCOMPARE(calc.right, word.cx); // the widest line, not the rectangle
    QCOMPARE(c.ink(), QRect());    // measuring draws nothing

    // Line breaks in the text count, and an empty line takes its height too.
    RECT r2{0, 0, 300, 0};
    QCOMPARE(DrawText(&c.dc, QStringLiteral("a\r\n\r\nb"), &r2, DT_CALCRECT), 3 * tm.tmHeight);
    RECT r3{0, 0, 300, 0};
    // DT_SINGLELINE ignores the CR LF and returns one line's height.
    QCOMPARE(DrawText(&c.dc, QStringLiteral("a\r\nb"), &r3, DT_CALCRECT | DT_SINGLELINE),
             tm.tmHeight);

    // Drawn, the second line starts at the left edge one line height down.
    RECT d{10, 10, 10 + word.cx + 5, 190};
    SetBkMode(&c.dc, TRANSPARENT);
    DrawText(&c.dc, text, &d, DT_WORDBREAK | DT_NOPREFIX);
    const QRect ink = c.ink();
    // The ink lies within the two line cells that start at y 10 and reaches into the second one,
    // so the drawn text did wrap.
    QVERIFY(ink.top() >= 10 && ink.bottom() < 10 + 2 * tm.tmHeight);
    QVERIFY(ink.bottom() >= 10 + tm.tmHeight);
}

void TestGdi::drawTextLongWordIsNotBroken()
{
    Canvas c;
    Selected f(&c.dc, CreateFontIndirect(dejavu(-16)));
    TEXTMETRIC tm;
    GetTextMetrics(&c.dc, &tm);
    SIZE size;
    GetTextExtentPoint32(&c.dc, QStringLiteral("Extraordinarily"), &size);
    // Only 30 pixels wide, narrower than either word. Each word takes its own line, giving two
    // lines in all.
    RECT r{0, 0, 30, 0};
    const int h =
        DrawText(&c.dc, QStringLiteral("Extraordinarily long"), &r, DT_WORDBREAK | DT_CALCRECT);
    QCOMPARE(h, 2 * tm.tmHeight);
    QCOMPARE(r.right, size.cx); // the word stays whole and widens the rectangle
}

void TestGdi::wrappedLayouts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("widest");
    // Line counts and widths as word wrap gave them when it measured every candidate
    // line whole; measuring each word once must cut the same lines.
    const char* const words[] = {"alpha", "beta",  "gamma", "delta",  "report", "page",
                                 "order", "total", "line",  "column", "group",  "sum"};
    QString note;
    // Index (7 + 3w) % 12 steps by 3 through the list, so the note cycles through total, group,
    // beta, report every four words. The 21 words are joined by blanks, and the trailing blank is
    // trimmed.
    for (int w = 0; w < 21; ++w)
        note += QLatin1String(words[(7 + w * 3) % 12]) + QLatin1Char(' ');
    note = note.trimmed();
    // wrap counts external leading in the line height, and tabs expands tab characters. The "tabs
    // kept" row wraps the tabbed text without DT_EXPANDTABS. The prefix rows use DT_WORDBREAK
    // alone, so & acts as a prefix there.
    const uint wrap = DT_WORDBREAK | DT_NOPREFIX | DT_EXTERNALLEADING;
    const uint tabs = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
    const QString turkish =
        QString::fromUtf8("Ölçü ığdır şişe çiçek üzüm ÖĞRENCİ İSTANBUL ııııı ğğğğ");
    const QString blanks = QStringLiteral("  leading blanks   and   many    spaces   ");
    const QString ligatures = QStringLiteral("office affine fluffy waffle ff fi fl ffi ffl");
    const QString lines =
        QStringLiteral("first line\r\nsecond line is longer\rthird\nfourth\r\n\r\nsixth");
    const QString tabbed = QStringLiteral("tab\tseparated\tcolumns\tand words\tat stops");
    const QString prefix = QStringLiteral("A&mpersand && prefix &x marks the s&pot");
    // Columns are: text, rectangle width, flags, the height DT_CALCRECT must return, and the width
    // of the widest line. Every expected height here is a multiple of 14. In "tabs kept 100" the
    // widest line, 263, is wider than the 100-pixel rectangle.
    QTest::newRow("list 100") << note << 100 << wrap << 140 << 97;
    QTest::newRow("list 163") << note << 163 << wrap << 84 << 138;
    QTest::newRow("list 260") << note << 260 << wrap << 42 << 249;
    QTest::newRow("turkish 100") << turkish << 100 << wrap << 70 << 85;
    QTest::newRow("turkish 163") << turkish << 163 << wrap << 42 << 156;
    QTest::newRow("turkish 260") << turkish << 260 << wrap << 28 << 216;
    QTest::newRow("blanks 100") << blanks << 100 << wrap << 42 << 95;
    QTest::newRow("blanks 163") << blanks << 163 << wrap << 28 << 129;
    QTest::newRow("blanks 260") << blanks << 260 << wrap << 14 << 231;
    QTest::newRow("ligatures 100") << ligatures << 100 << wrap << 42 << 94;
    QTest::newRow("ligatures 163") << ligatures << 163 << wrap << 28 << 157;
    QTest::newRow("ligatures 260") << ligatures << 260 << wrap << 14 << 210;
    QTest::newRow("line ends 100") << lines << 100 << wrap << 98 << 82;
    QTest::newRow("line ends 163") << lines << 163 << wrap << 84 << 124;
    QTest::newRow("tabs 100") << tabbed << 100 << tabs << 70 << 96;
    QTest::newRow("tabs 163") << tabbed << 163 << tabs << 42 << 158;
    QTest::newRow("tabs kept 100") << tabbed << 100 << wrap << 42 << 263;
    QTest::newRow("prefix 100") << prefix << 100 << uint(DT_WORDBREAK) << 42 << 86;
    QTest::newRow("prefix 260") << prefix << 260 << uint(DT_WORDBREAK) << 14 << 225;
}

void TestGdi::wrappedLayouts()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(uint, flags);
    QFETCH(int, height);
    QFETCH(int, widest);
    Canvas c;
    LOGFONT lf;
    // A -12 pixel font built without dejavu(), so the quality field keeps its default. Only line
    // breaks and widths are compared here, not pixels.
    lf.lfHeight = -12;
    lf.lfFaceName = QStringLiteral("DejaVu Sans");
    Selected f(&c.dc, CreateFontIndirect(lf));
    RECT r{0, 0, width, 0};
    // DrawText with DT_CALCRECT returns the height and sets r.right to the widest line. r.bottom
    // equals the height because the rectangle starts at 0.
    QCOMPARE(DrawText(&c.dc, text, &r, flags | DT_CALCRECT), height);
    QCOMPARE(int(r.bottom), height);
    QCOMPARE(int(r.right), widest);
    // The kept layout must reach the same height and widest line as DrawText, so text drawn from a
    // layout and text measured by DrawText cannot disagree.
    const TextLayout layout = LayOutText(&c.dc, text, width, flags);
    QCOMPARE(layout.height(), height);
    QCOMPARE(layout.widest, widest);
    // The height alone, counted without keeping the lines.
    QCOMPARE(TextLayoutHeight(&c.dc, text, width, flags), height);
}

void TestGdi::layoutDrawsWhatDrawTextDraws()
{
    const QString text = QStringLiteral("alpha beta gamma\r\ndelta, with t&abs\tand more words");
    // Three flag sets: word break with centring, tab expansion with right alignment, and one
    // vertically centred line. The text holds a CR LF, a prefix & and a tab.
    for (const uint flags : {uint(DT_WORDBREAK | DT_CENTER), uint(DT_EXPANDTABS | DT_RIGHT),
                             uint(DT_SINGLELINE | DT_VCENTER)}) {
        Canvas a(200, 120), b(200, 120);
        Selected fa(&a.dc, CreateFontIndirect(dejavu(-14)));
        Selected fb(&b.dc, CreateFontIndirect(dejavu(-14)));
        RECT r{5, 5, 150, 110};
        // Canvas a uses DrawText; canvas b uses LayOutText then DrawTextLayout with the same font
        // and rectangle. The two must return the same height and leave identical images, and the
        // ink check stops two blank images from passing.
        const int drawn = DrawText(&a.dc, text, &r, flags);
        const TextLayout layout = LayOutText(&b.dc, text, r.right - r.left, flags);
        QCOMPARE(DrawTextLayout(&b.dc, layout, r), drawn);
        QCOMPARE(a.image, b.image);
        QVERIFY(!a.ink().isEmpty());
    }
}

void TestGdi::shapedTextDrawsWhatQPainterDraws_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("underline");
    QTest::newRow("ligatures") << QStringLiteral("fine flow, office") << false;
    QTest::newRow("turkish") << QStringLiteral("İstanbul Çağrı ğüşıö") << false;
    QTest::newRow("trailing blanks") << QStringLiteral("  a b  ") << false;
    QTest::newRow("right to left first")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc 12") << false;
    QTest::newRow("right to left, blanks after")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD  ") << false;
    QTest::newRow("combining mark") << QStringLiteral("e\u0301a\u0308") << false;
    QTest::newRow("underlined") << QStringLiteral("Total 1,234.50") << true;
    QTest::newRow("tab falls back") << QStringLiteral("a\tb") << false;
}

// A line is measured and drawn from one shaping; it must come out exactly as
// QPainter::drawText puts the same text with the same font at the same baseline.
void TestGdi::shapedTextDrawsWhatQPainterDraws()
{
    QFETCH(QString, text);
    QFETCH(bool, underline);
    Canvas a(260, 40), b(260, 40);
    LOGFONT lf = dejavu(-16);
    lf.lfUnderline = underline;
    Selected f(&a.dc, CreateFontIndirect(lf));
    // textOut at (7, 5) puts the top of the text cell at y 5. QPainter takes a baseline instead,
    // so the reference draws at 5 plus the ascent of the QFont the context reports for the
    // selected font, underline included.
    a.dc.textOut(7, 5, text);

    QFont qf = a.dc.qfont();
    QPainter p(&b.image);
    p.setFont(qf);
    p.setPen(Qt::black);
    p.drawText(QPoint(7, 5 + QFontMetrics(qf, &b.image).ascent()), text);
    p.end();
    // The images must match pixel for pixel, and the context must have drawn something, so two
    // empty images cannot pass.
    QVERIFY(!a.ink().isEmpty());
    QCOMPARE(a.image, b.image);
    // Measured as QFontMetrics measures it, blanks at the end included.
    RECT r{0, 0, 1000, 100};
    // Trailing blanks count toward the measured width, which the rows ending in blanks exercise.
    DrawText(&a.dc, text, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    QCOMPARE(int(r.right), QFontMetrics(qf, &b.image).horizontalAdvance(text));
}

void TestGdi::pdfLinesFromTheFontAreWhatTheShaperGives_data()
{
    QTest::addColumn<QString>("text");
    // fromFont says whether the line should be built from the font's own glyphs (Shaped::layout
    // null) or by full shaping (layout set). Digits, Latin-1, Turkish, Greek alone, kerning pairs
    // and a single character come from the font. Mixed Greek and Cyrillic, ligatures, right to
    // left, combining marks, a character missing from the font and a decomposed cedilla are
    // shaped.
    QTest::addColumn<bool>("fromFont");
    QTest::newRow("digits") << QStringLiteral("12,345.67 -0.5%") << true;
    QTest::newRow("turkish") << QStringLiteral("İstanbul Çağrı ğüşıö") << true;
    QTest::newRow("greek") << QStringLiteral("\u03A9\u03BC\u03AD\u03B3\u03B1 12") << true;
    QTest::newRow("greek and cyrillic")
        << QStringLiteral("\u03A9\u03BC\u03AD\u03B3\u03B1 \u041F\u0440\u0438") << false;
    QTest::newRow("blanks") << QStringLiteral("  a  b  ") << true;
    QTest::newRow("ligature") << QStringLiteral("office fluff") << false;
    QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD 12") << false;
    QTest::newRow("combining mark") << QStringLiteral("e\u0301") << false;
    QTest::newRow("not in the font") << QStringLiteral("a\u4E2D") << false;
    // Kerning is off in our fonts: the pairs a kerning table moves stay side by side.
    QTest::newRow("kerning pairs") << QStringLiteral("AVATAR To Wa LT yo") << true;
    QTest::newRow("turkish capitals") << QStringLiteral("İĞŞÇÖÜ IĞDIR ığdır") << true;
    QTest::newRow("latin-1 signs") << QStringLiteral("£12 © ½ × ÷ ß ÿ") << true;
    QTest::newRow("one character") << QStringLiteral("7") << true;
    QTest::newRow("decomposed turkish") << QStringLiteral("S\u0327ahin") << false;
}

// On a PDF page a line of simple characters is put together from the font's glyphs;
// it must be exactly what the shaper makes of it, and a line the shaper changes
// (ligatures, right to left, marks, a fallback font) must be shaped.
void TestGdi::pdfLinesFromTheFontAreWhatTheShaperGives()
{
    QFETCH(QString, text);
    QFETCH(bool, fromFont);
    // The device writes its PDF into an in-memory buffer, and the font at height -75 is resolved
    // for that device.
    QBuffer out;
    pdf::Device device(&out);
    Font font(dejavu(-75));
    // The same line twice: the second time every check has been made already.
    for (int pass = 0; pass < 2; ++pass) {
        const Font::Shaped shaped = font.shaped(&device, text);
        // layout is null exactly when the line was put together from the font.
        QCOMPARE(!shaped.layout, fromFont);
        // The reference is a QTextLayout of the same text in the device's QFont. Its first line's
        // glyph runs must match the shaped line run by run in glyph indexes, positions and raw
        // font.
        const std::shared_ptr<QTextLayout> layout = layOutLine(text, font.qfont(&device), &device);
        const QTextLine line = layout->lineAt(0);
        const QList<QGlyphRun> expected = line.glyphRuns();
        const QList<QGlyphRun>& runs = shaped.glyphRuns();
        QCOMPARE(runs.size(), expected.size());
        for (qsizetype i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs[i].glyphIndexes(), expected[i].glyphIndexes());
            QCOMPARE(runs[i].positions(), expected[i].positions());
            QCOMPARE(runs[i].rawFont(), expected[i].rawFont());
        }
        // The advance and ascent must match the laid-out line too, so placing and measuring text
        // from the font cannot drift from the shaper.
        QCOMPARE(shaped.advance, line.horizontalAdvance());
        QCOMPARE(shaped.ascent, line.ascent());
        // Measuring alone gives the same advance, glyphs built or not.
        QCOMPARE(font.lineAdvance(&device, text), shaped.advance);
    }
}

// A line with a tab or a break is not laid out as one line: it is measured as
// QFontMetrics measures it and has no glyphs of its own, on a PDF page too.
void TestGdi::pdfLinesWithControlCharacters()
{
    QBuffer out;
    pdf::Device device(&out);
    Font font(dejavu(-75));
    const QFontMetricsF fm(font.qfont(&device), &device);
    // Tab, line feed and empty text are never laid out as one line, so shaped has no layout and
    // nothing to draw. Its advance is what QFontMetricsF gives, and 0 for the empty string.
    for (const QString& text :
         {QStringLiteral("a\tb"), QStringLiteral("12\t345"), QStringLiteral("x\ny"), QString()}) {
        const Font::Shaped shaped = font.shaped(&device, text);
        QVERIFY(!shaped.layout);
        QVERIFY(!shaped.drawable());
        QCOMPARE(shaped.advance, text.isEmpty() ? 0.0 : fm.horizontalAdvance(text));
        QCOMPARE(font.lineAdvance(&device, text), shaped.advance);
    }
}

// What is drawn on a page is filed by bands; any rectangle must meet it exactly where
// it meets the region of everything drawn.
// The shortcut for Latin text answers what Qt answers, for every character of the
// basic plane.
void TestGdi::scriptsAreQtsOwn()
{
    // Every code unit of the basic plane, 65,536 of them including surrogates and unassigned
    // points, must map to the same QChar::Script. The first mismatch fails with its code point in
    // four hex digits.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (gdi::scriptOf(QChar(char16_t(u))) != QChar(char16_t(u)).script())
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0'))));
    }
}

void TestGdi::drawnAreaAnswersAsARegion()
{
    quint32 seed = 7;
    // A fixed-seed linear congruential generator makes every run repeat the same rectangles.
    // next(below) drops the low 8 bits of the state and reduces the rest modulo below, returning 0
    // to below - 1.
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    auto someRect = [&] {
        // x spans -200..4799 and y spans -200..7799. One time in ten a dimension comes from a wide
        // range starting at -50, so it may be 0 or negative, giving an empty or inside-out
        // rectangle. Otherwise the width is 0..399 and the height 0..149.
        const int x = next(5000) - 200, y = next(8000) - 200;
        // Mostly small, sometimes tall or wide, empty or turned inside out.
        const int w = next(10) == 0 ? next(6000) - 50 : next(400);
        const int h = next(10) == 0 ? next(9000) - 50 : next(150);
        return QRect(x, y, w, h);
    };
    // 20 pages of 120 rectangles, each rectangle followed by 30 random probes. Odd pages clear the
    // area before any use, which also covers clearing a fresh area. Each rectangle goes into both
    // DrawnArea and a QRegion, and the two must answer every valid probe alike.
    for (int page = 0; page < 20; ++page) {
        DrawnArea area;
        QRegion region;
        if (page % 2)
            area.clear();
        for (int i = 0; i < 120; ++i) {
            QRect r = someRect();
            // On page 3 the 61st rectangle spans half the int range each way, so every later probe
            // on that page falls inside it.
            if (i == 60 && page == 3)
                r = QRect(QPoint(INT_MIN / 2, INT_MIN / 2), QPoint(INT_MAX / 2, INT_MAX / 2));
            area.add(r);
            region += r;
            for (int q = 0; q < 30; ++q) {
                const QRect probe = someRect();
                // Empty and inside-out probes are skipped; only valid rectangles are compared.
                if (!probe.isValid())
                    continue;
                QVERIFY2(area.intersects(probe) == region.intersects(probe),
                         qPrintable(QStringLiteral("page %1 rect %2").arg(page).arg(i)));
            }
        }
        // After clear, nothing is left to meet.
        area.clear();
        QVERIFY(!area.intersects(QRect(0, 0, 100, 100)));
    }
}

void TestGdi::drawTextTabs()
{
    Canvas c(400, 40);
    Selected f(&c.dc, CreateFontIndirect(dejavu(-16)));
    TEXTMETRIC tm;
    GetTextMetrics(&c.dc, &tm);
    // The tab stop lies 8 average character widths from the left edge. "a\tb" ends at stop plus
    // the width of "b" whatever the width of "a", and "a\tb\tc" ends at the second stop, 2 * stop,
    // plus the width of "c". Example: an average width of 9 puts the stop at 72, so "a\tb"
    // measures 72 + b.cx.
    const int stop = 8 * tm.tmAveCharWidth;
    SIZE b;
    GetTextExtentPoint32(&c.dc, QStringLiteral("b"), &b);
    RECT r{0, 0, 400, 40};
    DrawText(&c.dc, QStringLiteral("a\tb"), &r, DT_EXPANDTABS | DT_CALCRECT | DT_SINGLELINE);
    QCOMPARE(r.right, stop + b.cx);
    RECT r2{0, 0, 400, 40};
    DrawText(&c.dc, QStringLiteral("a\tb\tc"), &r2, DT_EXPANDTABS | DT_CALCRECT | DT_SINGLELINE);
    SIZE cc;
    GetTextExtentPoint32(&c.dc, QStringLiteral("c"), &cc);
    QCOMPARE(r2.right, 2 * stop + cc.cx);

    // Drawn: the "b" begins at the first tab stop.
    SetBkMode(&c.dc, TRANSPARENT);
    RECT d{0, 0, 400, 40};
    // The text after the tab is "I", and b.cx serves only as a narrow bound on how far past the
    // stop the first ink may begin.
    DrawText(&c.dc, QStringLiteral("\tI"), &d, DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX);
    const QRect ink = c.ink();
    QVERIFY2(ink.left() >= stop && ink.left() < stop + b.cx,
             qPrintable(QString::number(ink.left())));
}

void TestGdi::drawTextPrefix()
{
    Canvas c;
    Selected f(&c.dc, CreateFontIndirect(dejavu(-16)));
    SIZE amp, plain;
    GetTextExtentPoint32(&c.dc, QStringLiteral("A&B"), &amp);
    GetTextExtentPoint32(&c.dc, QStringLiteral("AB"), &plain);
    RECT r{0, 0, 200, 0};
    // With DT_NOPREFIX, "A&B" measures as written. Without it the & is dropped and marks B, so the
    // width is that of "AB". A doubled && prints one &, so it measures as "A&B".
    DrawText(&c.dc, QStringLiteral("A&B"), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    QCOMPARE(r.right, amp.cx); // printed as is
    RECT r2{0, 0, 200, 0};
    DrawText(&c.dc, QStringLiteral("A&B"), &r2, DT_CALCRECT | DT_SINGLELINE);
    QCOMPARE(r2.right, plain.cx); // the prefix marks B
    RECT r3{0, 0, 200, 0};
    DrawText(&c.dc, QStringLiteral("A&&B"), &r3, DT_CALCRECT | DT_SINGLELINE);
    QCOMPARE(r3.right, amp.cx);
}

void TestGdi::drawTextExternalLeading()
{
    Canvas c;
    Selected f(&c.dc, CreateFontIndirect(dejavu(-16)));
    TEXTMETRIC tm;
    GetTextMetrics(&c.dc, &tm);
    RECT r{0, 0, 200, 0};
    // Two lines, each the cell height plus the external leading, because DT_EXTERNALLEADING is
    // given.
    QCOMPARE(DrawText(&c.dc, QStringLiteral("a\nb"), &r, DT_CALCRECT | DT_EXTERNALLEADING),
             2 * (tm.tmHeight + tm.tmExternalLeading));
}

// Without DT_SINGLELINE, DT_VCENTER and DT_BOTTOM must change nothing: text drawn with them
// matches text drawn with flags 0, at the top left.
void TestGdi::drawTextVerticalOnlyWithSingleLine()
{
    Canvas a(200, 100), b(200, 100);
    for (Canvas* c : {&a, &b}) {
        // Fonts are selected by hand here rather than through Selected. At the end the stock
        // system font is swapped in, so the created font that SelectObject returns is no longer
        // selected and can be deleted.
        SelectObject(&c->dc, CreateFontIndirect(dejavu(-16)));
        SetBkMode(&c->dc, TRANSPARENT);
    }
    RECT r{0, 0, 200, 100};
    DrawText(&a.dc, QStringLiteral("Hi"), &r, DT_VCENTER | DT_BOTTOM);
    DrawText(&b.dc, QStringLiteral("Hi"), &r, 0);
    QCOMPARE(a.image, b.image);
    for (Canvas* c : {&a, &b}) {
        HGDIOBJ f = SelectObject(&c->dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

void TestGdi::drawTextClips()
{
    Canvas c(200, 60);
    Selected f(&c.dc, CreateFontIndirect(dejavu(-30)));
    SetBkMode(&c.dc, TRANSPARENT);
    // The rectangle is 30 by 15, smaller than four Ws of a 30-pixel font, and the ink must stay
    // inside it. With DT_NOCLIP the same call spills right of x 40 and down to y 25 or below.
    RECT r{10, 10, 40, 25};
    DrawText(&c.dc, QStringLiteral("WWWW"), &r, DT_SINGLELINE);
    QVERIFY(QRect(10, 10, 30, 15).contains(c.ink()));
    Canvas d(200, 60);
    Selected f2(&d.dc, CreateFontIndirect(dejavu(-30)));
    SetBkMode(&d.dc, TRANSPARENT);
    DrawText(&d.dc, QStringLiteral("WWWW"), &r, DT_SINGLELINE | DT_NOCLIP);
    QVERIFY(d.ink().right() > 40 && d.ink().bottom() >= 25);
}

void TestGdi::longLinesInRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("end"); // of the run starting at from; -1: the line is not in runs
    // n is Font::LongLine. The first rows cut one text of repeated "abcde " into runs: each row
    // starts where the previous row's run ends, and the last ends at the text's end. "short" is
    // not cut at all, so inRuns is false.
    const int n = int(Font::LongLine);
    const QString words = QStringLiteral("abcde ").repeated(3 * n / 6);
    QTest::newRow("short") << QStringLiteral("abc def") << 0 << -1;
    QTest::newRow("at a word start") << words << 0 << n + 2; // n is 4 past a blank
    QTest::newRow("the next run") << words << n + 2 << 2 * n + 4;
    QTest::newRow("the rest") << words << 2 * n + 4 << int(words.size());
    // Among blanks: no word starts near enough, and blanks stand on their own.
    QTest::newRow("blanks at the cut")
        << QString(n - 1, u'x') + QString(n + 8, u' ') + QStringLiteral("y") << 0 << n;
    // A word of 3n letters with no break anywhere is cut after exactly n characters.
    QTest::newRow("one long word") << QString(3 * n, u'x') << 0 << n;
    // A surrogate pair at indexes n - 1 and n would be split by a cut at n, so the run ends after
    // the pair, at n + 1.
    QTest::newRow("a pair across the cut")
        << QString(n - 1, u'x') + QStringLiteral("\U0001F600") + QString(n, u'x') << 0 << n + 1;
    // The two combining marks at n and n + 1 stay with the e before them, so the run ends at n +
    // 2.
    QTest::newRow("marks after the cut")
        << QString(n, u'e') + QStringLiteral("\u0301\u0308") + QString(n, u'x') << 0 << n + 2;
    // One right-to-left letter, or one embedding mark, anywhere in the line keeps the whole line
    // out of runs.
    QTest::newRow("right to left") << words + QStringLiteral("\u05E9") << 0 << -1;
    QTest::newRow("a direction mark") << words + QStringLiteral("\u202B") << 0 << -1;
    // Greek letters and dotted Turkish letters do not stop a line from being cut into runs.
    QTest::newRow("greek and turkish")
        << QString::fromUtf8("Ωμέγα İğüş ").repeated(n / 5) << 0 << n + 2;
}

// A line of thousands of characters is measured and drawn in runs cut where nothing
// the shaper does reaches across; a line it may reorder stays whole.
void TestGdi::longLinesInRuns()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, end);
    // inRuns says whether the line is cut at all. An end of -1 means it must not be cut, and only
    // then is runEnd left unchecked.
    QCOMPARE(Font::inRuns(text), end >= 0);
    if (end >= 0)
        QCOMPARE(int(Font::runEnd(text, from)), end);
}

void TestGdi::rotatedText()
{
    const QString text = QStringLiteral("Rotated");
    Canvas flat(300, 300);
    SetBkMode(&flat.dc, TRANSPARENT);
    Selected f0(&flat.dc, CreateFontIndirect(dejavu(-20)));
    // Unturned, the word's ink is wider than tall, and its width is the length the turned cases
    // are compared with.
    TextOut(&flat.dc, 150, 150, text);
    const QRect a = flat.ink();
    QVERIFY(a.width() > a.height());

    // 90 degrees counter-clockwise: the text runs upwards from the reference point.
    Canvas up(300, 300);
    SetBkMode(&up.dc, TRANSPARENT);
    // Escapement 900 turns the text a quarter turn. The ink must be taller than wide, its bottom
    // at most 2 pixels below the reference y 150, its top at least the flat width minus 10 above
    // it, its left within 2 pixels of x 150, and its length within 2 pixels of the flat width.
    Selected f1(&up.dc, CreateFontIndirect(dejavu(-20, 900)));
    TextOut(&up.dc, 150, 150, text);
    const QRect b = up.ink();
    QVERIFY(b.height() > b.width());
    QVERIFY(b.bottom() <= 152 && b.top() < 150 - a.width() + 10);
    QVERIFY(b.left() >= 148 && b.right() <= 150 + 30);
    QVERIFY(qAbs(b.height() - a.width()) <= 2);

    // 180 degrees: upside down, left of and above the reference point.
    Canvas down(300, 300);
    SetBkMode(&down.dc, TRANSPARENT);
    // At 1800 the ink lies above and left of the reference point, within 2 pixels, and is as long
    // as the flat text.
    Selected f2(&down.dc, CreateFontIndirect(dejavu(-20, 1800)));
    TextOut(&down.dc, 150, 150, text);
    const QRect d = down.ink();
    QVERIFY(d.right() <= 152 && d.bottom() <= 152);
    QVERIFY(qAbs(d.width() - a.width()) <= 2);
}

// DrawText of a turned font: the lines turned about their middle, the box they cover
// placed in the rectangle by the flags, whatever the angle. Drawn without a clip, so a
// line placed outside shows there.
void TestGdi::drawTextTurnedStandsInItsRectangle_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QString>("text");
    // Angles are in tenths of a degree: 0.1 and 359.9 degrees with every eighth of a turn between,
    // so nine angles times four placements give 36 rows. Wrapped rows use two paragraphs so that
    // several lines turn as one block; the other rows use one short line.
    const QList<int> angles{1, 450, 900, 1350, 1800, 2250, 2700, 3150, 3599};
    const struct
    {
        const char* name;
        unsigned flags;
    } placements[] = {{"top left", DT_SINGLELINE},
                      {"middle", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
                      {"bottom right", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM},
                      {"lines, centred", DT_WORDBREAK | DT_CENTER}};
    for (const int angle : angles)
        for (const auto& p : placements)
            QTest::addRow("%d, %s", angle, p.name)
                << angle << p.flags
                << ((p.flags & DT_WORDBREAK) ? QStringLiteral("alpha beta gamma\r\ndelta epsilon")
                                             : QStringLiteral("Turned text"));
}

void TestGdi::drawTextTurnedStandsInItsRectangle()
{
    QFETCH(int, angle);
    QFETCH(unsigned, flags);
    QFETCH(QString, text);
    // Wider than the text is long, yet narrower than the unturned lines would be tall
    // once wrapped to its width: turned lines wrap to their own length.
    const RECT r{60, 60, 330, 260};
    // The same rectangle as a QRect, whose right and bottom are inclusive, hence the minus one.
    const QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));

    Canvas flat(400, 320);
    SetBkMode(&flat.dc, TRANSPARENT);
    Selected f0(&flat.dc, CreateFontIndirect(dejavu(-18)));
    RECT unturned = r;
    // The unturned drawing provides the ink extent the turned one is compared with. Both draw with
    // DT_NOCLIP so nothing is cut off.
    DrawText(&flat.dc, text, &unturned, flags | DT_NOCLIP);
    const QRect flatInk = flat.ink();

    Canvas c(400, 320);
    SetBkMode(&c.dc, TRANSPARENT);
    Selected f(&c.dc, CreateFontIndirect(dejavu(-18, angle)));
    RECT turned = r;
    DrawText(&c.dc, text, &turned, flags | DT_NOCLIP);
    const QRect ink = c.ink();
    const QString seen = QStringLiteral("ink %1,%2 %3x%4 in %5,%6 %7x%8")
                             .arg(ink.x())
                             .arg(ink.y())
                             .arg(ink.width())
                             .arg(ink.height())
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(rect.width())
                             .arg(rect.height());
    QVERIFY2(!ink.isEmpty(), qPrintable(seen));
    // A glyph's ink may stand a pixel past its advance, as it does unturned.
    QVERIFY2(rect.adjusted(-1, -1, 1, 1).contains(ink), qPrintable(seen));
    // All of the text: its ink, turned, covers about what it covers unturned.
    const double radians = qDegreesToRadians(angle / 10.0);
    const double c0 = std::abs(std::cos(radians));
    const double s0 = std::abs(std::sin(radians));
    const double across = flatInk.width() * c0 + flatInk.height() * s0;
    QVERIFY2(std::abs(ink.width() - across) <= 0.15 * across + 6, qPrintable(seen));
    // Placed as the flags say, with room for the cell around the ink (and for the empty
    // corners a shorter line leaves in the turned box of several lines).
    const int room = (flags & DT_WORDBREAK) ? 30 : 14;
    // Horizontally, the ink's centre, right edge or left edge must lie within room of the
    // rectangle's, chosen by DT_CENTER, DT_RIGHT or neither. The vertical checks below follow
    // DT_VCENTER, DT_BOTTOM or neither in the same way.
    if (flags & DT_CENTER)
        QVERIFY2(std::abs(ink.center().x() - rect.center().x()) <= room, qPrintable(seen));
    else if (flags & DT_RIGHT)
        QVERIFY2(rect.right() - ink.right() <= room, qPrintable(seen));
    else
        QVERIFY2(ink.left() - rect.left() <= room, qPrintable(seen));
    if (flags & DT_VCENTER)
        QVERIFY2(std::abs(ink.center().y() - rect.center().y()) <= room, qPrintable(seen));
    else if (flags & DT_BOTTOM)
        QVERIFY2(rect.bottom() - ink.bottom() <= room, qPrintable(seen));
    else
        QVERIFY2(ink.top() - rect.top() <= room, qPrintable(seen));
}

void TestGdi::deviceCaps()
{
    Canvas c(120, 80);
    QCOMPARE(GetDeviceCaps(&c.dc, LOGPIXELSX), 96);
    QCOMPARE(GetDeviceCaps(&c.dc, LOGPIXELSY), 96);
    QCOMPARE(GetDeviceCaps(&c.dc, HORZRES), 120);
    QCOMPARE(GetDeviceCaps(&c.dc, VERTRES), 80);
    // 120 pixels at 96 per inch is 1.25 inches, or 31.75 millimetres, reported as 32. An image
    // context reports a raster display and no physical page width.
    QCOMPARE(GetDeviceCaps(&c.dc, HORZSIZE), 32); // 120 px at 96 dpi
    QCOMPARE(GetDeviceCaps(&c.dc, TECHNOLOGY), DT_RASDISPLAY);
    QCOMPARE(GetDeviceCaps(&c.dc, PHYSICALWIDTH), 0);
}

void TestGdi::memoryContextAndStretchBlt()
{
    Canvas screen(60, 40);
    // A memory context made from the image context reports the same 96 dpi. Selecting the 10 by 5
    // bitmap returns the previous object, which is kept so it can be restored before deletion.
    HDC mem = CreateCompatibleDC(&screen.dc);
    QCOMPARE(GetDeviceCaps(mem, LOGPIXELSX), 96);
    HBITMAP bmp = CreateCompatibleBitmap(&screen.dc, 10, 5);
    HGDIOBJ old = SelectObject(mem, bmp);
    QVERIFY(old);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(mem, RECT{0, 0, 10, 5}, white);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The bitmap's left half is now red and its right half white.
    FillRect(mem, RECT{0, 0, 5, 5}, red);
    // Stretched to twice its size, 20 by 10 at (10, 10), source x 0..4 becomes x 10..19, so (10,
    // 10) and (19, 19) are red. x 20 comes from the white half, and x 9 and x 30 lie outside the
    // destination.
    QVERIFY(StretchBlt(&screen.dc, 10, 10, 20, 10, mem, 0, 0, 10, 5, SRCCOPY));
    QCOMPARE(screen.image.pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(screen.image.pixel(19, 19), qRgb(255, 0, 0));
    QCOMPARE(screen.image.pixel(20, 10), White);
    QCOMPARE(screen.image.pixel(30, 10), White); // outside the destination
    QCOMPARE(screen.image.pixel(9, 10), White);
    const QImage after = screen.image;
    // SRCINVERT XORs the source into the destination, so doing it twice over the whole screen
    // restores it; the first call must change something.
    StretchBlt(&screen.dc, 0, 0, 60, 40, mem, 0, 0, 10, 5, SRCINVERT);
    QVERIFY(screen.image != after);
    StretchBlt(&screen.dc, 0, 0, 60, 40, mem, 0, 0, 10, 5, SRCINVERT);
    QCOMPARE(screen.image, after);
    // Putting the previous bitmap back first lets DeleteObject, which refuses selected objects,
    // succeed; DeleteDC comes after.
    SelectObject(mem, old);
    QVERIFY(DeleteObject(bmp));
    DeleteObject(red);
    QVERIFY(DeleteDC(mem));
}

void TestGdi::deleteObjectRefusesSelected()
{
    Canvas c;
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ old = SelectObject(&c.dc, pen);
    // A pen that is still selected cannot be deleted, and a stock pen is refused too. Once the
    // previous pen is back in place, the deletion succeeds.
    QVERIFY(!DeleteObject(pen));
    QVERIFY(!DeleteObject(GetStockObject(BLACK_PEN)));
    SelectObject(&c.dc, old);
    QVERIFY(DeleteObject(pen));
}

void TestGdi::drawWithHonoursMixMode()
{
    Canvas c;
    const auto draw = [](QPainter& p) { p.fillRect(QRect(5, 5, 10, 10), Qt::black); };
    // drawWith hands a QPainter to the callback for the given area, and the mix mode set with
    // SetROP2 applies to what that painter draws. Under R2_NOT the second pass inverts the black
    // square back to white, so the ink vanishes.
    c.dc.drawWith(QRect(0, 0, 60, 40), draw);
    QCOMPARE(c.ink(), QRect(5, 5, 10, 10));
    SetROP2(&c.dc, R2_NOT);
    c.dc.drawWith(QRect(0, 0, 60, 40), draw);
    QCOMPARE(c.ink(), QRect());
}

// A picture box holds its back colour wherever nothing was drawn since the last clear
// (made, Cls, a new back colour, a new size), and what was drawn after it.
void TestGdi::pictureBoxClears_data()
{
    // steps is a blank-separated list carried out in order: draw a black line, set the back
    // colour, Cls, or resize to 70 by 40. background is the colour expected in untouched corners,
    // and inkKept says whether the line's middle must still be black.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<bool>("inkKept");

    QTest::newRow("new box") << "" << qRgb(255, 255, 255) << false;
    QTest::newRow("drawn on") << "draw" << qRgb(255, 255, 255) << true;
    QTest::newRow("back colour, then drawn") << "back draw" << qRgb(0, 0, 255) << true;
    QTest::newRow("drawn, then back colour") << "draw back" << qRgb(0, 0, 255) << false;
    QTest::newRow("drawn, then Cls") << "draw cls" << qRgb(255, 255, 255) << false;
    QTest::newRow("back colour, Cls, drawn") << "back cls draw" << qRgb(0, 0, 255) << true;
    QTest::newRow("drawn, then resized") << "draw resize" << qRgb(255, 255, 255) << false;
    QTest::newRow("back colour, resized, drawn") << "back resize draw" << qRgb(0, 0, 255) << true;
}

void TestGdi::pictureBoxClears()
{
    QFETCH(QString, steps);
    QFETCH(QRgb, background);
    QFETCH(bool, inkKept);

    // A new 60 by 40 box. Each step acts on it through its context or through the box's own
    // methods.
    gdi::PictureBox box(60, 40);
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step == u"draw") {
            gdi::MoveToEx(box.hdc(), 10, 20);
            gdi::LineTo(box.hdc(), 50, 20);
        } else if (step == u"back") {
            box.setBackColor(0xFF0000); // BGR: blue
        } else if (step == u"cls") {
            box.Cls();
        } else if (step == u"resize") {
            box.resizePixels(70, 40);
        }
    }
    const QImage& image = box.image();
    // (5, 5) lies off the line. The bottom-right corner is read from the current size, so after a
    // resize it checks the column that grew. (30, 20) is the middle of the line from x 10 to 50 on
    // row 20.
    QCOMPARE(image.pixel(5, 5), background);
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), background);
    QCOMPARE(image.pixel(30, 20) == qRgb(0, 0, 0), inkKept);
}

// QTEST_MAIN supplies main and runs every slot. The moc include is needed because TestGdi is a
// Q_OBJECT declared in this source file.
QTEST_MAIN(TestGdi)
#include "tst_gdi.moc"
