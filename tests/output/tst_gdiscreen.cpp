/*
 * Checks the screen drawing object against an in-memory picture box: init gives each test a fresh
 * 100 by 80 box with the screen attached in scale mode 3, the tests draw through the screen's
 * calls, and ink() reads the box's pixels back to find where the drawing landed. Colours are
 * passed as numbers with red in the low byte, so 0x0000FF reads back as qRgb(255, 0, 0). Failures
 * are expected as vb::Error exceptions.
 */
#include "output/GDIScreen.h"
#include "platform/gdi/Picture.h"

#include <QTest>

namespace {
// Opaque form of the screen's default back colour 0x808080, which is what an untouched pixel reads
// as.
constexpr QRgb Grey = 0xFF808080;

// Returns the smallest rectangle covering every pixel that differs from background, or a null
// QRect when none does; ink at only (10, 10) and (20, 20) gives the 11 by 11 rectangle from (10,
// 10) to (20, 20).
QRect ink(const QImage& img, QRgb background = Grey)
{
    // Starting null matters: uniting a null rectangle with one pixel gives just that pixel.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}
} // namespace

class TestGdiScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void surfaceSettings();
    void needsSurface();
    void boxEdges_data();
    void boxEdges();
    void lineColourIsForOneDrawing();
    void colourMustBeNumeric();
    void circleStaysInside();
    void lineInMillimetres();
    void scaleConversions();
    void paintPicture();
    void displayResolution();

private:
    std::unique_ptr<gdi::PictureBox> box;
    std::unique_ptr<GDIScreen> screen;
};

void TestGdiScreen::init()
{
    box = std::make_unique<gdi::PictureBox>(100, 80);
    screen = std::make_unique<GDIScreen>();
    screen->setSurface(box.get());
    // In this mode coordinates are box pixels, as ScaleWidth() of 100 for the 100-pixel-wide box
    // shows.
    screen->setScaleMode(3);
}

void TestGdiScreen::cleanup()
{
    // The screen keeps the raw pointer it was given, as Surface() returns it, so it is released
    // before the box it points to.
    screen.reset();
    box.reset();
}

void TestGdiScreen::surfaceSettings()
{
    QCOMPARE(screen->BackColor(), 0x808080);
    QCOMPARE(box->image().pixel(5, 5), Grey);
    QVERIFY(screen->AutoRedraw());
    QCOMPARE(screen->ForeColor(), 0);
    QCOMPARE(screen->FillColor(), 0xFFFFFF);
    QCOMPARE(screen->FillStyle(), 0);
    QCOMPARE(screen->DrawWidth(), 1);
    QCOMPARE(screen->DrawMode(), gdi::R2_COPYPEN);
    QCOMPARE(screen->DrawStyle(), 0);
    QCOMPARE(screen->Surface(), box.get());
    QVERIFY(screen->isScreen());
    QVERIFY(!screen->isPrinter());
}

void TestGdiScreen::needsSurface()
{
    // A screen with no surface: drawing and hdc() raise, SetFocus() does not, and NewPage() raises
    // on a screen as well.
    GDIScreen bare;
    QVERIFY_THROWS_EXCEPTION(vb::Error, bare.Line_(0, 0, 1, 1));
    QVERIFY_THROWS_EXCEPTION(vb::Error, bare.hdc());
    bare.SetFocus();                                     // ignores every failure
    QVERIFY_THROWS_EXCEPTION(vb::Error, bare.NewPage()); // a printer member
}

void TestGdiScreen::boxEdges_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<int>("fillStyle");
    QTest::newRow("outline, solid style") << false << 0;
    QTest::newRow("filled solid") << true << 0;
    QTest::newRow("filled transparent") << true << 1;
    QTest::newRow("filled hatch") << true << 6;
}

void TestGdiScreen::boxEdges()
{
    QFETCH(bool, fill);
    QFETCH(int, fillStyle);
    screen->setFillStyle(fillStyle);
    screen->setFillColor(0x0000FF);
    // Draws the box in fore colour 0, which reads back as black, and fills it only when fill is
    // true.
    screen->Line_(10, 10, 20, 20, vb::Variant(), true, fill);
    // The screen's box covers columns and rows 10 to 20 inclusive.
    QCOMPARE(ink(box->image()), QRect(QPoint(10, 10), QPoint(20, 20)));
    QCOMPARE(box->image().pixel(20, 15), qRgb(0, 0, 0));
    // Counts red fill pixels strictly inside the edge: columns and rows 11 to 19, 9 by 9 = 81
    // pixels.
    int red = 0;
    for (int y = 11; y < 20; ++y)
        for (int x = 11; x < 20; ++x)
            red += box->image().pixel(x, y) == qRgb(255, 0, 0);
    // Without the fill flag nothing inside is red, even with solid style 0 in the first row;
    // transparent style 1 leaves it empty too, solid fills all 81, and hatch style 6 only some.
    if (!fill || fillStyle == 1)
        QCOMPARE(red, 0);
    else if (fillStyle == 0)
        QCOMPARE(red, 81);
    else
        QVERIFY(red > 0 && red < 81);
}

void TestGdiScreen::lineColourIsForOneDrawing()
{
    screen->setForeColor(0x00FF00);
    // The colour 0xFF0000 reads back as blue and holds for this line only: ForeColor stays
    // 0x00FF00, and the next line, drawn without a colour, uses it.
    screen->Line_(5, 5, 50, 5, vb::Variant(qint32(0xFF0000)));
    QCOMPARE(box->image().pixel(20, 5), qRgb(0, 0, 255));
    QCOMPARE(box->image().pixel(50, 5), Grey); // the end point stays undrawn
    QCOMPARE(screen->ForeColor(), 0x00FF00);
    screen->Line_(5, 7, 50, 7);
    QCOMPARE(box->image().pixel(20, 7), qRgb(0, 255, 0));
}

void TestGdiScreen::colourMustBeNumeric()
{
    try {
        // Text that is not a number raises error 13 before anything is drawn, for a filled box as
        // for a circle, so the box has no ink afterwards.
        screen->Line_(5, 5, 50, 5, vb::Variant(QStringLiteral("red")), true, true);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 13);
    }
    QVERIFY_THROWS_EXCEPTION(vb::Error,
                             screen->Circle_(5, 5, 50, 50, vb::Variant(QStringLiteral("x"))));
    QCOMPARE(ink(box->image()), QRect());
    screen->Line_(5, 5, 50, 5, vb::Variant(QStringLiteral("255"))); // numeric text is a colour
    QCOMPARE(box->image().pixel(20, 5), qRgb(255, 0, 0));
}

void TestGdiScreen::circleStaysInside()
{
    screen->setFillStyle(1);
    screen->Circle_(10, 10, 20, 20);
    // The ink stays within 10 to 19, one pixel short of the 20 that the box in boxEdges reaches.
    QCOMPARE(ink(box->image()), QRect(QPoint(10, 10), QPoint(19, 19)));
}

void TestGdiScreen::lineInMillimetres()
{
    screen->setScaleMode(6);
    // 10 mm at 96 dpi is 37.8 pixels: 38.
    screen->Line_(0, 1, 10, 1);
    // The y of 1 mm is 3.78 pixels, row 4; since the end point is not drawn, column 37 is the last
    // one inked and 38 stays grey.
    QCOMPARE(box->image().pixel(37, 4), qRgb(0, 0, 0));
    QCOMPARE(box->image().pixel(38, 4), Grey);
}

void TestGdiScreen::scaleConversions()
{
    const float odd = 12.345678f;
    // Converting between equal modes returns the value unchanged; 1440 units of mode 1 make one of
    // mode 5, as do 96 of mode 3, and one unit of mode 4 is 240 of mode 1 vertically but 120
    // horizontally.
    QCOMPARE(screen->ScaleX(odd, 6, 6), odd);
    QCOMPARE(screen->ScaleY(odd, 2, 2), odd);
    QCOMPARE(screen->ScaleX(1440, 1, 5), 1.0f);
    QCOMPARE(screen->ScaleX(96, 3, 5), 1.0f);
    QCOMPARE(screen->ScaleY(1, 4, 1), 240.0f);
    QCOMPARE(screen->ScaleX(1, 4, 1), 120.0f);
    QCOMPARE(screen->ScaleWidth(), 100.0f);
}

void TestGdiScreen::paintPicture()
{
    QImage img(10, 6, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    img.setPixel(0, 0, qRgb(0, 0, 255));
    gdi::Picture pic(img);
    // Unscaled, the 10 by 6 picture covers columns 5 to 14 and rows 5 to 10, with its blue corner
    // pixel at (5, 5).
    screen->PaintPicture(pic, 5, 5);
    QCOMPARE(ink(box->image()), QRect(5, 5, 10, 6));
    QCOMPARE(box->image().pixel(5, 5), qRgb(0, 0, 255));
    // Stretched to 20 x 12.
    screen->PaintPicture(pic, 40, 40, vb::Variant(20.0), vb::Variant(12.0), vb::Variant(0.0),
                         vb::Variant(0.0));
    // Doubled on both axes it covers columns 40 to 59 and rows 40 to 51, and the single blue pixel
    // becomes the 2 by 2 block at 40 to 41.
    QCOMPARE(box->image().pixel(59, 51), qRgb(255, 0, 0));
    QCOMPARE(box->image().pixel(41, 41), qRgb(0, 0, 255));
    QCOMPARE(box->image().pixel(60, 40), Grey);
    // A source part larger than the picture draws what the picture has, unscaled, and
    // leaves the rest of the box alone.
    screen->PaintPicture(pic, 5, 50, vb::Variant(20.0), vb::Variant(12.0), vb::Variant(0.0),
                         vb::Variant(0.0), vb::Variant(20.0), vb::Variant(12.0));
    // At (5, 50) the picture's own 10 by 6 pixels cover columns 5 to 14 and rows 50 to 55, so (15,
    // 55) and (5, 56) lie outside it.
    QCOMPARE(box->image().pixel(14, 55), qRgb(255, 0, 0));
    QCOMPARE(box->image().pixel(15, 55), Grey);
    QCOMPARE(box->image().pixel(5, 56), Grey);
    QVERIFY_THROWS_EXCEPTION(vb::Error,
                             screen->PaintPicture(pic, 0, 0, vb::Variant(QStringLiteral("wide"))));
}

void TestGdiScreen::displayResolution()
{
    // Resizing the box leaves the twips per pixel at 15 on both axes.
    box->resizePixels(400, 400);
    QCOMPARE(screen->TwipsPerPixelX(), 15.0f);
    QCOMPARE(screen->TwipsPerPixelY(), 15.0f);
}

QTEST_MAIN(TestGdiScreen)
#include "tst_gdiscreen.moc"
