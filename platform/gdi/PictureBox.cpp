/*
 * Keeps a picture box's image, drawing properties and device context in step. Each property setter
 * rebuilds the matching pen, brush or font and selects it into the context, which draws through a
 * surface over the box's own image. Clearing is deferred: resizing, Cls and a new back colour only
 * set a pending flag. The fill happens when the image is first painted on or read, through
 * ClearingSurface or image(). Scale conversions go through twips, with pixels as mode 3.
 */
#include "platform/gdi/PictureBox.h"

#include "platform/gdi/Picture.h"

#include <QPainter>
#include <cmath>

namespace gdi {

// Fill style 1 gives a hollow brush and 2 to 7 map to hatches 0 to 5 (style 4 is HS_FDIAGONAL); 0
// and any out-of-range value give a solid brush.
HBRUSH createFillBrush(qint32 fillStyle, COLORREF color)
{
    if (fillStyle == 1)
        return CreateBrushIndirect(LOGBRUSH{BS_NULL, 0, 0});
    if (fillStyle >= 2 && fillStyle <= 7)
        return CreateHatchBrush(fillStyle - 2, color);
    return CreateSolidBrush(color);
}

// The box's image as a drawing surface: a pending clear is done before anything paints on
// the image or reads its pixels. Measuring text needs no pixels.
class PictureBox::ClearingSurface : public ImageSurface
{
public:
    ClearingSurface(const PictureBox& box, int dpi)
        : ImageSurface(&box.m_image, dpi, dpi), m_box(box)
    {}
    QImage* image() override
    {
        m_box.applyClear();
        return ImageSurface::image();
    }
    QPainter* beginPaint() override
    {
        m_box.applyClear();
        return ImageSurface::beginPaint();
    }

private:
    const PictureBox& m_box;
};

PictureBox::PictureBox(int widthPixels, int heightPixels, int dpi)
    : m_image(std::max(1, widthPixels), std::max(1, heightPixels), QImage::Format_RGB32), m_dpi(dpi)
{
    m_surface = std::make_unique<ClearingSurface>(*this, dpi);
    m_dc = std::make_unique<DeviceContext>(m_surface.get(), false);
    // The default font of 8.25 points is a character height: at 96 dpi, 8.25 × 96 / 72 = 11, so
    // lfHeight is -11.
    m_font.lfHeight = -int(std::lround(8.25 * dpi / 72.0));
    m_font.lfFaceName = QStringLiteral("DejaVu Sans");
    rebuildPen();
    rebuildBrush();
    setFont(m_font);
}

PictureBox::~PictureBox()
{
    // The stock objects go in first because DeleteObject refuses an object that is still selected.
    SelectObject(m_dc.get(), GetStockObject(BLACK_PEN));
    SelectObject(m_dc.get(), GetStockObject(WHITE_BRUSH));
    SelectObject(m_dc.get(), GetStockObject(SYSTEM_FONT));
    DeleteObject(m_pen);
    DeleteObject(m_brush);
    DeleteObject(m_hfont);
}

void PictureBox::rebuildPen()
{
    HPEN pen = CreatePen(m_drawStyle, m_drawWidth, COLORREF(m_foreColor));
    // The new pen is selected before the old one is deleted, as a selected object cannot be
    // deleted; on the first call m_pen is null and that delete is refused. Text colour follows the
    // fore colour.
    SelectObject(m_dc.get(), pen);
    DeleteObject(m_pen);
    m_pen = pen;
    SetTextColor(m_dc.get(), COLORREF(m_foreColor));
}

void PictureBox::rebuildBrush()
{
    HBRUSH brush = createFillBrush(m_fillStyle, COLORREF(m_fillColor));
    SelectObject(m_dc.get(), brush);
    DeleteObject(m_brush);
    m_brush = brush;
}

void PictureBox::setScaleMode(qint32 mode)
{
    if (mode >= 0 && mode <= 8)
        m_scaleMode = mode;
}

void PictureBox::setWidth(float twips)
{
    // Twips to pixels: at 96 dpi a pixel is 15 twips, so 1500 twips gives 100 pixels.
    resizePixels(int(std::lround(twips / twipsPerPixel())), m_image.height());
}

void PictureBox::setHeight(float twips)
{
    resizePixels(m_image.width(), int(std::lround(twips / twipsPerPixel())));
}

void PictureBox::resizePixels(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size keeps the pixels; a new image starts uninitialised and gets the back
    // colour only when next painted on or read.
    if (width == m_image.width() && height == m_image.height())
        return;
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_clearPending = true;
}

void PictureBox::applyClear() const
{
    // It is const so the const image() and the surface can call it, which is why the image and the
    // flag are mutable.
    if (!m_clearPending)
        return;
    m_image.fill(toQColor(COLORREF(m_backColor)));
    m_clearPending = false;
}

QImage& PictureBox::image()
{
    applyClear();
    return m_image;
}

const QImage& PictureBox::image() const
{
    applyClear();
    return m_image;
}

float PictureBox::ScaleWidth() const
{
    // The pixel width converted from mode 3 to the current mode: 100 pixels at 96 dpi is 1500 in
    // twips (mode 1).
    return ScaleX(float(m_image.width()), 3, m_scaleMode);
}

float PictureBox::ScaleHeight() const
{
    return ScaleY(float(m_image.height()), 3, m_scaleMode);
}

void PictureBox::setFont(const LOGFONT& font)
{
    m_font = font;
    HFONT f = CreateFontIndirect(font);
    SelectObject(m_dc.get(), f);
    DeleteObject(m_hfont);
    m_hfont = f;
}

void PictureBox::setDrawMode(qint32 mode)
{
    SetROP2(m_dc.get(), mode);
}

void PictureBox::setDrawStyle(qint32 style)
{
    if (style < 0 || style > 6)
        return;
    m_drawStyle = style;
    rebuildPen();
}

void PictureBox::setDrawWidth(qint32 width)
{
    if (width < 1)
        return;
    m_drawWidth = width;
    rebuildPen();
}

void PictureBox::setFillStyle(qint32 style)
{
    if (style < 0 || style > 7)
        return;
    m_fillStyle = style;
    rebuildBrush();
}

void PictureBox::setForeColor(qint32 color)
{
    m_foreColor = color & 0xFFFFFF;
    rebuildPen();
}

void PictureBox::setBackColor(qint32 color)
{
    m_backColor = color & 0xFFFFFF;
    SetBkColor(m_dc.get(), COLORREF(m_backColor));
    // A new back colour clears the box, so the whole image takes that colour on its next use.
    Cls();
}

void PictureBox::setFillColor(qint32 color)
{
    m_fillColor = color & 0xFFFFFF;
    rebuildBrush();
}

void PictureBox::Cls()
{
    // Only the clear is deferred; the current position returns to the origin at once.
    m_clearPending = true;
    m_dc->currentPosition = QPoint();
}

void PictureBox::Refresh()
{
    if (onRefresh)
        onRefresh();
}

void PictureBox::SetFocus()
{
    if (onFocus)
        onFocus();
}

double PictureBox::twipsPerUnit(qint32 mode, bool horizontal) const
{
    // Twips per unit of each mode: 2 points, 3 pixels, 4 characters (120 across, 240 down), 5
    // inches, 6 millimetres, 7 centimetres, 8 himetric. Modes 0, 1 and any other value count as
    // twips.
    switch (mode) {
    case 2:
        return 20.0;
    case 3:
        return twipsPerPixel();
    case 4:
        return horizontal ? 120.0 : 240.0;
    case 5:
        return 1440.0;
    case 6:
        return 1440.0 / 25.4;
    case 7:
        return 14400.0 / 25.4;
    case 8:
        return 1440.0 / 2540.0;
    default:
        return 1.0; // twips; the user scale is not used here
    }
}

float PictureBox::ScaleX(float value, qint32 fromScale, qint32 toScale) const
{
    if (fromScale == toScale)
        return value;
    // ScaleX(2, 5, 3) at 96 dpi is 2 × 1440 / 15 = 192 pixels.
    return float(value * twipsPerUnit(fromScale, true) / twipsPerUnit(toScale, true));
}

float PictureBox::ScaleY(float value, qint32 fromScale, qint32 toScale) const
{
    if (fromScale == toScale)
        return value;
    return float(value * twipsPerUnit(fromScale, false) / twipsPerUnit(toScale, false));
}

void PictureBox::PaintPicture(const Picture& picture, float x1, float y1, const float* width1,
                              const float* height1, const float* x2, const float* y2,
                              const float* width2, const float* height2, quint32 opcode)
{
    if (picture.isNull())
        return;
    auto px = [&](float v) { return int(std::lround(ScaleX(v, m_scaleMode, 3))); };
    auto py = [&](float v) { return int(std::lround(ScaleY(v, m_scaleMode, 3))); };
    const QImage& img = picture.image();
    // The picture's own size on this display.
    const int ownW = int(std::lround(picture.himetricWidth() * m_dpi / 2540.0));
    const int ownH = int(std::lround(picture.himetricHeight() * m_dpi / 2540.0));
    // sx and sy are image pixels per display pixel. A 600-pixel image at 192 dpi is 300 display
    // pixels wide at 96 dpi, so sx is 2, and a source x of 50 display pixels reads from image
    // column 100.
    const double sx = ownW > 0 ? double(img.width()) / ownW : 1.0;
    const double sy = ownH > 0 ? double(img.height()) / ownH : 1.0;
    // Without a width or height the destination takes the picture's own display size. Without a
    // source size the source runs from its start to the image's edge.
    const QRect dest(px(x1), py(y1), width1 ? px(*width1) : ownW, height1 ? py(*height1) : ownH);
    const int srcX = x2 ? int(std::lround(px(*x2) * sx)) : 0;
    const int srcY = y2 ? int(std::lround(py(*y2) * sy)) : 0;
    const int srcW = width2 ? int(std::lround(px(*width2) * sx)) : img.width() - srcX;
    const int srcH = height2 ? int(std::lround(py(*height2) * sy)) : img.height() - srcY;
    if (dest.width() <= 0 || dest.height() <= 0 || srcW <= 0 || srcH <= 0)
        return;
    m_dc->stretchFrom(dest, img, QRect(srcX, srcY, srcW, srcH), opcode);
}

} // namespace gdi
