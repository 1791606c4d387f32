/*
 * Forwards a drawing device's properties and operations to an attached picture box, whose device
 * context does the actual drawing. Every forwarding member goes through box(), so until setSurface
 * attaches a box each of them raises "object variable not set". Line_ and Circle_ convert their
 * coordinates from the box's scale mode into mode 3 and draw directly on the box's device context.
 * They apply any colour argument for that one call and put the previous ForeColor back afterwards.
 * PaintPicture validates each optional variant argument before passing it on as a pointer, so a
 * missing argument becomes null.
 */
#include "output/GDIScreen.h"

#include "output/Logging.h"
#include "platform/gdi/Picture.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

float displayTwipsPerPixel(bool horizontal)
{
    // Falls back to 96 dpi when no GUI application or primary screen exists. At 1440 twips per
    // inch that gives 15 twips per pixel, and 120 dpi would give 12.
    double dpi = 96.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen())
            dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    }
    // A zero or negative dpi would divide badly, so it yields the same 15 as the 96 dpi default.
    return dpi > 0 ? float(1440.0 / dpi) : 15.0f;
}

int toPixel(float v)
{
    // Rounds half to even, so 2.5 becomes 2 and 3.5 becomes 4.
    return int(vb::roundHalfEven(v));
}

} // namespace

gdi::PictureBox& GDIScreen::box() const
{
    // Every accessor and drawing call uses this, so none of them works on a detached screen.
    if (!m_box)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet, QStringLiteral("GDIScreen"));
    return *m_box;
}

void GDIScreen::setSurface(gdi::PictureBox* b)
{
    // A null surface detaches the screen; later calls then raise until a box is set again.
    m_box = b;
    if (!b)
        return;
    // Sets the defaults a fresh surface starts with: grey back colour, black fore colour, white
    // fill with fill style 0, width 1, copy-pen mode and draw style 0.
    b->setBackColor(0x808080);
    b->AutoRedraw = true;
    b->setBackColor(0x808080);
    b->setForeColor(0);
    b->setFillColor(0xFFFFFF);
    b->setFillStyle(0);
    b->setDrawWidth(1);
    b->setDrawMode(gdi::R2_COPYPEN);
    b->setDrawStyle(0);
}

gdi::HDC GDIScreen::hdc() const
{
    return box().hdc();
}

float GDIScreen::TwipsPerPixelX() const
{
    return displayTwipsPerPixel(true);
}

float GDIScreen::TwipsPerPixelY() const
{
    return displayTwipsPerPixel(false);
}

bool GDIScreen::AutoRedraw() const
{
    return box().AutoRedraw;
}
void GDIScreen::setAutoRedraw(bool v)
{
    box().AutoRedraw = v;
}
bool GDIScreen::Visible() const
{
    return box().Visible;
}
void GDIScreen::setVisible(bool v)
{
    box().Visible = v;
}
qint32 GDIScreen::ScaleMode() const
{
    return box().ScaleMode();
}
void GDIScreen::setScaleMode(qint32 mode)
{
    box().setScaleMode(mode);
}
float GDIScreen::Left() const
{
    return box().Left;
}
void GDIScreen::setLeft(float v)
{
    box().Left = v;
}
float GDIScreen::Top() const
{
    return box().Top;
}
void GDIScreen::setTop(float v)
{
    box().Top = v;
}
float GDIScreen::Width() const
{
    return box().Width();
}
void GDIScreen::setWidth(float v)
{
    box().setWidth(v);
}
float GDIScreen::Height() const
{
    return box().Height();
}
void GDIScreen::setHeight(float v)
{
    box().setHeight(v);
}
float GDIScreen::ScaleHeight() const
{
    return box().ScaleHeight();
}
float GDIScreen::ScaleWidth() const
{
    return box().ScaleWidth();
}
const gdi::LOGFONT& GDIScreen::Font() const
{
    return box().Font();
}
void GDIScreen::setFont(const gdi::LOGFONT& f)
{
    box().setFont(f);
}
qint32 GDIScreen::DrawMode() const
{
    return box().DrawMode();
}
void GDIScreen::setDrawMode(qint32 v)
{
    box().setDrawMode(v);
}
qint32 GDIScreen::DrawStyle() const
{
    return box().DrawStyle();
}
void GDIScreen::setDrawStyle(qint32 v)
{
    box().setDrawStyle(v);
}
qint32 GDIScreen::DrawWidth() const
{
    return box().DrawWidth();
}
void GDIScreen::setDrawWidth(qint32 v)
{
    box().setDrawWidth(v);
}
qint32 GDIScreen::FillStyle() const
{
    return box().FillStyle();
}
void GDIScreen::setFillStyle(qint32 v)
{
    box().setFillStyle(v);
}
qint32 GDIScreen::MousePointer() const
{
    return box().MousePointer;
}
void GDIScreen::setMousePointer(qint32 v)
{
    box().MousePointer = v;
}
qint32 GDIScreen::ForeColor() const
{
    return box().ForeColor();
}
void GDIScreen::setForeColor(qint32 v)
{
    box().setForeColor(v);
}
qint32 GDIScreen::BackColor() const
{
    return box().BackColor();
}
void GDIScreen::setBackColor(qint32 v)
{
    box().setBackColor(v);
}
qint32 GDIScreen::FillColor() const
{
    return box().FillColor();
}
void GDIScreen::setFillColor(qint32 v)
{
    box().setFillColor(v);
}
void GDIScreen::Cls()
{
    box().Cls();
}
void GDIScreen::Refresh()
{
    box().Refresh();
}

void GDIScreen::SetFocus()
{
    try {
        // Unlike the other members, a missing box is silently ignored here, and a failure only
        // goes to the log.
        if (m_box)
            m_box->SetFocus();
    } catch (...) {
        // A hidden window cannot take the focus; nothing is lost.
        qCDebug(lcOutput) << "the screen did not take the focus:" << vb::currentExceptionText();
    }
}

float GDIScreen::ScaleX(float value, qint32 fromScale, qint32 toScale) const
{
    return box().ScaleX(value, fromScale, toScale);
}

float GDIScreen::ScaleY(float value, qint32 fromScale, qint32 toScale) const
{
    return box().ScaleY(value, fromScale, toScale);
}

namespace {
// An optional numeric argument: null when missing, error 13 when not a number.
std::optional<float> optionalNumber(const vb::Variant& v)
{
    if (gdi::isMissing(v))
        return std::nullopt;
    if (!vb::isNumeric(v))
        throw vb::Error::runtime(vb::err::TypeMismatch);
    return vb::toSingle(v);
}
} // namespace

void GDIScreen::PaintPicture(const gdi::Picture& picture, float x1, float y1,
                             const vb::Variant& width1, const vb::Variant& height1,
                             const vb::Variant& x2, const vb::Variant& y2,
                             const vb::Variant& width2, const vb::Variant& height2,
                             const vb::Variant& opcode)
{
    gdi::PictureBox& b = box();
    // All optional arguments are checked before anything is drawn, so a type mismatch in any one
    // of them leaves the picture box untouched.
    const auto w1 = optionalNumber(width1), h1 = optionalNumber(height1);
    const auto sx = optionalNumber(x2), sy = optionalNumber(y2);
    const auto w2 = optionalNumber(width2), h2 = optionalNumber(height2);
    const auto op = optionalNumber(opcode);
    // The pointers refer to the locals above, which outlive the call. The opcode is converted from
    // the variant itself with toLong rather than from the float, avoiding the float conversion;
    // when it is missing, SRCCOPY is used.
    b.PaintPicture(picture, x1, y1, w1 ? &*w1 : nullptr, h1 ? &*h1 : nullptr, sx ? &*sx : nullptr,
                   sy ? &*sy : nullptr, w2 ? &*w2 : nullptr, h2 ? &*h2 : nullptr,
                   op ? quint32(vb::toLong(opcode)) : gdi::SRCCOPY);
}

void GDIScreen::Line_(float x1, float y1, float x2, float y2, const vb::Variant& iColor, bool fpBox,
                      bool fpFill)
{
    gdi::PictureBox& b = box();
    // The colour argument affects only this call; the saved ForeColor is restored at the end.
    const qint32 oldColor = b.ForeColor();
    if (!gdi::isMissing(iColor)) {
        if (!vb::isNumeric(iColor))
            throw vb::Error::runtime(vb::err::TypeMismatch);
        b.setForeColor(vb::toLong(iColor));
    }
    // Each coordinate is converted from the box's current scale mode to mode 3 and rounded
    // half-even, giving the integers the device-context calls take.
    const int px1 = toPixel(b.ScaleX(x1, b.ScaleMode(), 3));
    const int px2 = toPixel(b.ScaleX(x2, b.ScaleMode(), 3));
    const int py1 = toPixel(b.ScaleY(y1, b.ScaleMode(), 3));
    const int py2 = toPixel(b.ScaleY(y2, b.ScaleMode(), 3));
    gdi::HDC dc = b.hdc();
    if (fpBox) {
        gdi::HGDIOBJ kept = nullptr;
        // For an unfilled box the null stock brush is selected so that Rectangle draws only the
        // outline. The brush it displaced is put back afterwards.
        if (!fpFill)
            kept = gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
        // The screen's box includes its right and bottom edge.
        gdi::Rectangle(dc, px1, py1, px2 + 1, py2 + 1);
        if (kept)
            gdi::SelectObject(dc, kept);
    } else {
        // A plain line runs from the first point to the second, drawn with the box's current pen.
        gdi::MoveToEx(dc, px1, py1);
        gdi::LineTo(dc, px2, py2);
    }
    // The setter is called only when the colour actually changed, so a call without a colour
    // argument leaves the box's state untouched.
    if (b.ForeColor() != oldColor)
        b.setForeColor(oldColor);
}

void GDIScreen::Circle_(float x1, float y1, float x2, float y2, const vb::Variant& color)
{
    gdi::PictureBox& b = box();
    const qint32 oldColor = b.ForeColor();
    if (!gdi::isMissing(color)) {
        if (!vb::isNumeric(color))
            throw vb::Error::runtime(vb::err::TypeMismatch);
        b.setForeColor(vb::toLong(color));
    }
    // Ellipse takes a bounding rectangle, so (x1,y1) and (x2,y2) are opposite corners, not a
    // centre and radius.
    gdi::Ellipse(b.hdc(), toPixel(b.ScaleX(x1, b.ScaleMode(), 3)),
                 toPixel(b.ScaleY(y1, b.ScaleMode(), 3)), toPixel(b.ScaleX(x2, b.ScaleMode(), 3)),
                 toPixel(b.ScaleY(y2, b.ScaleMode(), 3)));
    if (b.ForeColor() != oldColor)
        b.setForeColor(oldColor);
}
