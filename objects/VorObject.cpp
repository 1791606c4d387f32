/*
 * Holds the state every report object shares and the code that uses it. Geometry is stored as two
 * corner points in whole millimetres; the getters and setters turn them into left, top, right and
 * bottom edges. Selection handles are drawn on the designer canvas with an inverting pen. Pen and
 * brush are set up for both the canvas and print devices. The common part of loading, saving and
 * duplicating an object's file element lives here too. IVorObject forwards its drawing, hit
 * testing and printing here through VorObj(). Coordinate sums are done in 64 bits and narrowed
 * with checkedLong, so a result outside the 32-bit range raises Overflow instead of wrapping.
 * Every name change is reported to the owning VorObjects so its name index stays in step.
 */
#include "objects/VorObject.h"

#include "common/Helpers.h"
#include "common/XmlText.h"
#include "objects/VorCanvas.h"
#include "objects/VorObjects.h"
#include "platform/gdi/DrawingDevice.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <limits>

namespace {

// Narrows a 64-bit intermediate to 32 bits and raises the script runtime's Overflow error rather
// than wrapping; for example, qint64(2147483647) + 1 throws.
qint32 checkedLong(qint64 v)
{
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw vb::Error::runtime(vb::err::Overflow);
    return qint32(v);
}

// A number element: the stored number (else the leading one), rounded halves to even.
double leadingNumber(const vb::Variant& v)
{
    // Halves go to the even neighbour, so a stored 2.5 becomes 2 and 3.5 becomes 4.
    return vb::roundHalfEven(XmlStoredNumber(v));
}

// Reads the number under `tag` and falls back to `def` when the node has none. The value is
// rounded as above and then converted with vb::toLong.
qint32 readLong(const xml::Node& n, const char* tag, qint32 def)
{
    return XmlNodeNumber(
        n, QString::fromLatin1(tag), vb::Variant::fromLong(def),
        [](const vb::Variant& v) { return vb::toLong(vb::Variant(leadingNumber(v))); });
}

} // namespace

// Values outside 0..2 and repeats of the current value are ignored. Handles are drawn with an
// inverting pen, so the old handles are drawn once more to erase them before the new state is
// drawn. Without the early return for an unchanged value, handles that should stay would be
// erased.
void VorObject::setSelected(qint32 v)
{
    if (v < 0 || v > 2 || v == m_selected)
        return;
    if (m_selected > 0)
        DrawSelection();
    m_selected = v;
    if (v > 0)
        DrawSelection();
}

VorCanvas* VorObject::Canvas() const
{
    return m_objs ? m_objs->Canvas() : nullptr;
}

void VorObject::DrawSelection()
{
    VorCanvas* canvas = Canvas();
    // No handles are drawn while the object is dragged (fMoving), so they never mix with the
    // inverted drag outline.
    if (!canvas || (m_selected != 1 && m_selected != 2) || fMoving)
        return;
    // Scale mode 1 lets the handle squares be given in twips; mode 6 is restored at the end for
    // the millimetre drawing that follows.
    canvas->setScaleMode(1);
    canvas->setDrawMode(gdi::R2_NOT);
    canvas->setDrawStyle(6);
    canvas->setFillStyle(1);
    canvas->setDrawWidth(m_selected); // the primary object's handles are bolder
    const float L = MillimetreToTwips(float(Left()));
    const float R = MillimetreToTwips(float(Right()));
    const float T = MillimetreToTwips(float(Top()));
    const float B = MillimetreToTwips(float(Bottom()));
    // These centres place the middle handles. For example, L=1000 and R=2000 give Cx=1500, so the
    // top and bottom middle squares span 1462.5..1537.5.
    const float Cx = (R + L) / 2;
    const float Cy = (B + T) / 2;
    // 75-twip squares, 15 twips outside the box: the corners, then the middles.
    canvas->DrawRectangle(L - 90, T - 90, L - 15, T - 15);
    // On the right and bottom sides the offsets are added instead of subtracted, so each square
    // mirrors its left or top counterpart; R=2000 gives a square from 2015 to 2090.
    canvas->DrawRectangle(R + 90, T - 90, R + 15, T - 15);
    canvas->DrawRectangle(L - 90, B + 90, L - 15, B + 15);
    canvas->DrawRectangle(R + 90, B + 90, R + 15, B + 15);
    canvas->DrawRectangle(L - 90, Cy - 37.5f, L - 15, Cy + 37.5f);
    canvas->DrawRectangle(R + 90, Cy - 37.5f, R + 15, Cy + 37.5f);
    canvas->DrawRectangle(Cx - 37.5f, T - 90, Cx + 37.5f, T - 15);
    canvas->DrawRectangle(Cx - 37.5f, B + 90, Cx + 37.5f, B + 15);
    canvas->setScaleMode(6);
}

void VorObject::Draw(bool fpDrawSelection, bool /*fpRefreshCanvas*/)
{
    VorCanvas* canvas = Canvas();
    if (!canvas)
        return;
    // A zero pen width becomes width 1 with style 5, the style ApplyPen never scales. The object
    // itself is changed, so the correction is also saved.
    if (DrawWidth == 0) {
        DrawWidth = 1;
        DrawStyle = 5;
    }
    // While dragging, only the inverting pen is set and no handles are drawn. Because the pen
    // inverts, drawing the same outline a second time erases it.
    if (fMoving) {
        canvas->setDrawMode(gdi::R2_NOT);
        canvas->setDrawStyle(4);
        canvas->setScaleMode(6);
        canvas->setForeColor(0);
        canvas->setFillStyle(1);
        canvas->setDrawWidth(1);
        return;
    }
    if (fpDrawSelection && (m_selected == 1 || m_selected == 2))
        DrawSelection();
    ApplyPen(*canvas);
}

void VorObject::SetHiddenMarkerPen(VorCanvas& canvas)
{
    canvas.setForeColor(gdi::RGB(64, 64, 64));
    canvas.setFillStyle(4);
    canvas.setFillColor(gdi::RGB(128, 128, 128));
    canvas.setDrawWidth(1);
    canvas.setDrawMode(gdi::R2_COPYPEN);
    canvas.setDrawStyle(2);
}

qint32 VorObject::Width() const
{
    // The corners may be stored in either order, so the size is the absolute difference, taken in
    // 64 bits. X1 = -2147483648 with X2 = 2147483647 gives 4294967295, which raises Overflow.
    return checkedLong(qAbs(qint64(X2) - X1));
}
qint32 VorObject::Height() const
{
    return checkedLong(qAbs(qint64(Y2) - Y1));
}

// Moves the pair (a, b) so that its lower end (or upper end) lands on v, keeping the
// extent; on equal coordinates the lower end is a and the upper end b. Nothing changes
// when the other end would overflow.
static void moveEnd(qint32& a, qint32& b, qint32 v, bool upper)
{
    // For the lower end, a is chosen unless a > b; for the upper end, a is chosen only when b < a.
    // So on a tie the lower end is a and the upper end is b. Example: a=10, b=30, setLeft(50)
    // moves a to 50 and b to 50 + 20 = 70, keeping the width of 20.
    const bool targetIsA = upper ? b < a : !(a > b);
    qint32& target = targetIsA ? a : b;
    qint32& other = targetIsA ? b : a;
    // The other end is computed before either end is written, so an Overflow leaves both
    // coordinates unchanged.
    const qint32 moved = checkedLong(qint64(v) + (qint64(other) - target));
    target = v;
    other = moved;
}

// Moves the whole box horizontally and keeps its width; setTop does the same vertically.
void VorObject::setLeft(qint32 v)
{
    moveEnd(X1, X2, v, false);
}

void VorObject::setRight(qint32 v)
{
    moveEnd(X1, X2, v, true);
}

void VorObject::setTop(qint32 v)
{
    moveEnd(Y1, Y2, v, false);
}

void VorObject::setBottom(qint32 v)
{
    moveEnd(Y1, Y2, v, true);
}

// Unlike setLeft, these move a single edge and change the size. If v passes the opposite edge, the
// corners just swap roles: X1=10, X2=30, setLeftX(40) gives Left()=30 and Right()=40.
void VorObject::setLeftX(qint32 v)
{
    (X1 > X2 ? X2 : X1) = v;
}
void VorObject::setRightX(qint32 v)
{
    (X2 < X1 ? X1 : X2) = v;
}
void VorObject::setTopX(qint32 v)
{
    (Y1 > Y2 ? Y2 : Y1) = v;
}
void VorObject::setBottomX(qint32 v)
{
    (Y2 < Y1 ? Y1 : Y2) = v;
}

void VorObject::setWidth(qint32 w)
{
    if (w < 0)
        throw vb::Error(50000, QStringLiteral("Property Let Width"),
                        QStringLiteral("VorObject width cannot be <= 0"));
    // The left (or top) end stays fixed and the other end is placed w away from it. When X2 <= X1
    // the left end is X2, so X1 moves: X1=30, X2=10, w=5 gives X1=15.
    if (X2 <= X1)
        X1 = checkedLong(qint64(X2) + w);
    else
        X2 = checkedLong(qint64(X1) + w);
}

void VorObject::setHeight(qint32 h)
{
    if (h < 0)
        throw vb::Error(50000, QStringLiteral("Property Let Height"),
                        QStringLiteral("VorObject height cannot be <= 0"));
    if (Y2 <= Y1)
        Y1 = checkedLong(qint64(Y2) + h);
    else
        Y2 = checkedLong(qint64(Y1) + h);
}

void VorObject::setCenter(double c)
{
    // The new left edge is c minus half the width: width 20 with c=50 gives left 40. The width is
    // kept by setLeft.
    setLeft(vb::toLong(vb::Variant(c - Width() / 2.0)));
}
void VorObject::setMiddle(double m)
{
    setTop(vb::toLong(vb::Variant(m - Height() / 2.0)));
}

// The position is set first and keeps the current size. A width or height of zero or less keeps
// the current value, so Move(l, t, 0, 0) only moves the object.
void VorObject::Move(qint32 left, qint32 top, qint32 width, qint32 height)
{
    setLeft(left);
    setTop(top);
    if (width > 0)
        setWidth(width);
    if (height > 0)
        setHeight(height);
}

bool VorObject::IsPointIn(qint32 X, qint32 Y, bool fpIsShape) const
{
    const qint32 L = Left(), R = Right(), T = Top(), B = Bottom();
    // With fill style 1, a shape is hit only on its four border lines. For a box 10..20 by 10..20,
    // (10,15) hits and (15,15) does not. Otherwise any point inside the box, edges included,
    // counts.
    if (FillStyle == 1 && fpIsShape) {
        return (T <= Y && Y <= B && (X == R || X == L)) || (L <= X && X <= R && (Y == B || Y == T));
    }
    return L <= X && X <= R && T <= Y && Y <= B;
}

// Tests the eight squares DrawSelection draws, in millimetres. The row is found first (N above the
// top, '-' at the vertical middle, S below the bottom), then the column (W, '-', E), with strict
// bounds. The code is the row letter followed by the column letter, with '-' dropped, giving for
// example "NW", "E" or "S". Two '-' mean the centre of the box, which has no handle, so false is
// returned and `code` is left as it was.
bool VorObject::IsPointInSizeIcon(double X, double Y, QString& code) const
{
    if (m_selected == 0)
        return false;
    const double a = 1.3229180547710344; // 75 twips
    const double b = 0.2645836109542069; // 15 twips
    const double top = Top(), bottom = Bottom(), left = Left(), right = Right();
    const double h = Height(), w = Width();
    QString v;
    bool hasV = true;
    if (top - a - b < Y && Y < top - b)
        v = QStringLiteral("N");
    else if (top + h / 2 - a / 2 < Y && Y < top + h / 2 + a / 2)
        v = QStringLiteral("-");
    else if (bottom + b < Y && Y < bottom + a + b)
        v = QStringLiteral("S");
    else
        hasV = false;
    if (!hasV)
        return false;
    QString hz;
    if (left - a - b < X && X < left - b)
        hz = QStringLiteral("W");
    else if (left + w / 2 - a / 2 < X && X < left + w / 2 + a / 2)
        hz = QStringLiteral("-");
    else if (right + b < X && X < right + a + b)
        hz = QStringLiteral("E");
    else
        return false;
    QString result = (v == u"-" ? QString() : v) + (hz == u"-" ? QString() : hz);
    if (result.isEmpty())
        return false;
    code = result;
    return true;
}

Vorbook* VorObject::report() const
{
    return ParentSection ? ParentSection->ParentReport : nullptr;
}

void VorObject::PlaceCopy(VorObject& copy, qint32& PrintX, qint32& PrintY) const
{
    if (ParentSection) {
        copy.ParentSection = ParentSection;
        copy.RunTimeSectionID = ParentSection->GetRunTimeSectionID();
    }
    // The page position is the design position plus the report's user margins, the section's
    // horizontal offset and, vertically, the page's PageStart. For example, Left 10,
    // UserMarginLeft 15 and offset 0 give PrintX 25. Without a report the design position is used
    // as is.
    PrintX = Left();
    PrintY = Top();
    if (Vorbook* r = report()) {
        PrintX = checkedLong(qint64(PrintX) + r->UserMarginLeft +
                             (ParentSection ? ParentSection->HorizontalPosition() : 0));
        PrintY = checkedLong(qint64(PrintY) + r->UserMarginTop + r->PageStart);
    }
    // setLeft and setTop move the copy without changing its size.
    copy.setLeft(PrintX);
    copy.setTop(PrintY);
}

void VorObject::ApplyPen(gdi::DrawingDevice& device)
{
    if (DrawWidth == 0) {
        DrawWidth = 1;
        DrawStyle = 5;
    }
    device.setForeColor(ForeColor);
    device.setDrawMode(gdi::R2_COPYPEN);
    device.setDrawStyle(DrawStyle);
    // Without a report the factor is 1, so the pen width is used unscaled.
    const double f = report() ? report()->ScaleFactor : 1.0;
    // A scaled width is kept at least 1, so a thin pen never vanishes at a small zoom; width 2 at
    // factor 1.5 gives 3.
    if (DrawStyle != 5 && f != 1.0) {
        const qint32 w = vb::toLong(vb::Variant(double(DrawWidth) * f));
        device.setDrawWidth(w >= 1 ? w : 1);
    } else {
        device.setDrawWidth(DrawWidth);
    }
    device.setFillColor(FillColor);
    device.setFillStyle(FillStyle);
    device.setScaleMode(6);
}

void VorObject::PrintTo(gdi::DrawingDevice& device, qint32& PrintX, qint32& PrintY)
{
    ApplyPen(device);
    PrintX = Left();
    PrintY = Top();
    const Vorbook* r = report();
    if (!r)
        return;
    // With UsePrinterMargins 1, screen output is shifted right and down by the printer margins.
    // With 0, printer output is shifted left and up by them. Every other combination prints at the
    // design position.
    if (r->UsePrinterMargins == 1 && device.isScreen()) {
        PrintX = checkedLong(qint64(PrintX) + r->Margins.Left);
        PrintY = checkedLong(qint64(PrintY) + r->Margins.Top);
    } else if (r->UsePrinterMargins == 0 && device.isPrinter()) {
        PrintX = checkedLong(qint64(PrintX) - r->Margins.Left);
        PrintY = checkedLong(qint64(PrintY) - r->Margins.Top);
    }
}

void VorObject::setName(const QString& name)
{
    // The name is stored before the collection is told, because objectRenamed reads it back from
    // the object.
    Name = name;
    if (m_objs)
        m_objs->objectRenamed(*this);
}

void VorObject::setVorObjs(VorObjects* objs)
{
    m_objs = objs;
    // Joining a collection files the object's current name in that collection's index.
    if (m_objs)
        m_objs->objectRenamed(*this);
}

void VorObject::LoadNew(const xml::Node& dNode, bool /*fpRestoreState*/)
{
    setName(vb::toText(XmlNodeText(dNode, QStringLiteral("Name"), QString())));
    // Absent corners default to 0. The other fields default to their current values, so the
    // defaults an object was duplicated from survive when the element leaves them out.
    X1 = readLong(dNode, "X1", 0);
    Y1 = readLong(dNode, "Y1", 0);
    X2 = readLong(dNode, "X2", 0);
    Y2 = readLong(dNode, "Y2", 0);
    Visible = readLong(dNode, "Visible", Visible);
    ForeColor = readLong(dNode, "ForeColor", ForeColor);
    FillColor = readLong(dNode, "FillColor", FillColor);
    DrawStyle = readLong(dNode, "DrawStyle", DrawStyle);
    FillStyle = readLong(dNode, "FillStyle", FillStyle);
    // DrawWidth is read as a Byte, matching its quint8 field.
    DrawWidth = XmlNodeNumber(
        dNode, QStringLiteral("DrawWidth"), vb::Variant::fromLong(DrawWidth),
        [](const vb::Variant& v) { return vb::toByte(vb::Variant(leadingNumber(v))); });
    const xml::Node ext =
        dNode.isNull() ? xml::Node() : dNode.selectSingleNode(QStringLiteral("ExtentedProperties"));
    // An absent extension element drops any existing extension properties; a present one replaces
    // them with a freshly loaded cache.
    if (ext.isNull()) {
        ExtentedProperties.reset();
    } else {
        ExtentedProperties = std::make_shared<PropertyCache>();
        ExtentedProperties->LoadNew(ext, true);
    }
}

QString VorObject::SaveNew(const VorObject& opDefObj, bool fpDefaults)
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out, opDefObj, fpDefaults);
    return out.take();
}

void VorObject::saveTo(automation::BudgetedText& out, const VorObject& opDefObj, bool fpDefaults)
{
    // The trimmed name is stored back through setName, so the saved name, the in-memory name and
    // the collection's index all agree.
    setName(vb::trimBlanks(Name));
    auto num = [&](const char* tag, qint32 v) {
        XmlAppendElement(out, QString::fromLatin1(tag), vb::Variant::fromLong(v), true);
    };
    if (!Name.isEmpty())
        XmlAppendElement(out, QStringLiteral("Name"), Name, true);
    // Zero corners are left out, which matches the default of 0 in LoadNew.
    if (X1 != 0)
        num("X1", X1);
    if (Y1 != 0)
        num("Y1", Y1);
    if (X2 != 0)
        num("X2", X2);
    if (Y2 != 0)
        num("Y2", Y2);
    // An object starts as a copy of its report's default object, which may be hidden: a
    // visible one then says so, or it would load back hidden.
    if (fpDefaults ? Visible != 1 : (Visible != 1 || opDefObj.Visible != 1))
        num("Visible", Visible);
    // Style fields are written only when they differ from the defaults object, or always when the
    // defaults element itself is saved. LoadNew keeps the duplicated default value when an element
    // is missing.
    if (fpDefaults || ForeColor != opDefObj.ForeColor)
        num("ForeColor", ForeColor);
    if (fpDefaults || FillColor != opDefObj.FillColor)
        num("FillColor", FillColor);
    if (fpDefaults || DrawStyle != opDefObj.DrawStyle)
        num("DrawStyle", DrawStyle);
    if (fpDefaults || FillStyle != opDefObj.FillStyle)
        num("FillStyle", FillStyle);
    if (fpDefaults || DrawWidth != opDefObj.DrawWidth)
        num("DrawWidth", DrawWidth);
    // Extension properties go between an opening and a closing tag and are never part of the
    // defaults element.
    if (ExtentedProperties && !fpDefaults) {
        XmlAppendElement(out, QStringLiteral("ExtentedProperties"), QString(), false);
        ExtentedProperties->saveTo(out);
        XmlAppendElement(out, QStringLiteral("/ExtentedProperties"), QString(), false);
    }
}

QString IVorObject::SaveNew(const IVorObject& opDefObj, bool fpDefaults)
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out, opDefObj, fpDefaults);
    return out.take();
}

void VorObject::DupplicateTo(VorObject& target, bool fpCopyName) const
{
    // Copies geometry, pen, brush and visibility. Selection, section, index, collection and
    // extension properties stay with the target. The name is copied only when asked, and through
    // setName so the target's collection refiles it.
    if (fpCopyName)
        target.setName(Name);
    target.X1 = X1;
    target.Y1 = Y1;
    target.X2 = X2;
    target.Y2 = Y2;
    target.DrawStyle = DrawStyle;
    target.ForeColor = ForeColor;
    target.FillColor = FillColor;
    target.FillStyle = FillStyle;
    target.DrawWidth = DrawWidth;
    target.Visible = Visible;
}

void VorObject::Destroy()
{
    // Cuts the object's links to its section and collection and releases its extension properties.
    ParentSection = nullptr;
    m_objs = nullptr;
    ExtentedProperties.reset();
}

void IVorObject::Draw(bool fpDrawSelection, bool /*fpRefreshCanvas*/)
{
    VorObj().Draw(fpDrawSelection, true);
}

bool IVorObject::IsPointIn(qint32 X, qint32 Y, bool /*fpIsShape*/)
{
    // The shape flag comes from the object's own kind, whatever the caller passed, so only shapes
    // get the border-only test.
    return VorObj().IsPointIn(X, Y, kind() == Kind::Shape);
}

void IVorObject::PrintTo(gdi::DrawingDevice& destination, qint32& printX, qint32& printY)
{
    VorObj().PrintTo(destination, printX, printY);
}

VorPageItem::Kind IVorObject::itemKind() const
{
    // Maps the object kinds onto the page store's kinds; shapes are the fallback.
    switch (kind()) {
    case Kind::Field:
        return VorPageItem::Kind::Field;
    case Kind::RTF:
        return VorPageItem::Kind::RTF;
    case Kind::Shape:
        break;
    }
    return VorPageItem::Kind::Shape;
}

quint8 IVorObject::Visible() const
{
    return vb::toByte(vb::Variant::fromLong(VorObj().Visible));
}

Vorbook* IVorObject::ParentReport() const
{
    VorSection* s = ParentSection();
    if (!s)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet);
    return s->ParentReport;
}
