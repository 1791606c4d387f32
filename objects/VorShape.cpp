/*
 * Keeps a line, rectangle or circle as a VorShape wrapped around an inner VorObject, which is
 * created on first use and holds the position, colours and styles. LoadNew reads ShapeType and
 * ExtendTo from XML around the inner object's own load, saveTo writes them after the inner values,
 * and DupplicateTo copies them to another shape. Draw paints on the designer canvas the inner
 * object gives, PrintTo scales the print position by the report's factor and hands the corners to
 * a drawing device, and PrintToCopy stretches a page copy of a line across its section or page.
 */
#include "objects/VorShape.h"

#include "common/XmlText.h"
#include "objects/VorCanvas.h"
#include "platform/gdi/DrawingDevice.h"
#include "platform/vb/Convert.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

namespace {
// Reads tag from the node as a whole number: the stored number is rounded half to even before it
// becomes a long, so 2.5 reads as 2 and 3.5 as 4.
qint32 readNumber(const xml::Node& n, const char* tag)
{
    return XmlNodeNumber(n, QString::fromLatin1(tag), QString(), [](const vb::Variant& v) {
        return vb::toLong(vb::Variant(vb::roundHalfEven(XmlStoredNumber(v))));
    });
}
} // namespace

VorShape::VorShape()
{
    // ShapeType is set here because ApplyShapeDefaults never touches it; that call resets only the
    // inner object's pen and fill settings and ExtendTo.
    ShapeType = 0;
    ApplyShapeDefaults();
}

VorObject& VorShape::VorObj()
{
    // The inner object is made on demand, so every member can call VorObj even after Destroy has
    // released it; a call after Destroy gets a fresh object.
    if (!m_inner)
        m_inner = std::make_unique<VorObject>();
    return *m_inner;
}

void VorShape::ApplyShapeDefaults()
{
    // DrawStyle is reset to 0 first; pen and fill values are copied from the report's shape
    // defaults only when the inner object has a parent section whose report has them.
    VorObject& o = VorObj();
    o.DrawStyle = 0;
    if (o.ParentSection && o.ParentSection->ParentReport) {
        if (const auto& def = o.ParentSection->ParentReport->ShapeDefaults) {
            const VorObject& d = def->VorObj();
            o.ForeColor = d.ForeColor;
            o.FillColor = d.FillColor;
            o.DrawStyle = d.DrawStyle;
            o.FillStyle = d.FillStyle;
            o.DrawWidth = d.DrawWidth;
        }
    }
    ExtendTo = 0;
}

void VorShape::LoadNew(const xml::Node& dNode, bool fpRestoreState)
{
    // Restoring state resets the defaults and ignores ShapeType in the node; otherwise a ShapeType
    // outside 0 to 2 falls back to a line, and a missing one keeps the current value.
    if (fpRestoreState) {
        ApplyShapeDefaults();
    } else if (XmlNodeExists(dNode, QStringLiteral("ShapeType"))) {
        ShapeType = readNumber(dNode, "ShapeType");
        if (ShapeType < 0 || ShapeType > 2)
            ShapeType = 0;
    }
    VorObj().LoadNew(dNode, fpRestoreState);
    // Any ExtendTo outside 0 to 4 becomes 0, no extension.
    auto within = [](qint32 v) { return v < 0 || v > 4 ? 0 : v; };
    // When neither spelling is present ExtendTo keeps its value, which after restoring state is
    // the 0 that ApplyShapeDefaults set.
    const bool older = XmlNodeExists(dNode, QStringLiteral("ExtendWithSection"));
    const bool newer = XmlNodeExists(dNode, QStringLiteral("ExtendTo"));
    if (older)
        ExtendTo = readNumber(dNode, "ExtendWithSection");
    else if (newer)
        ExtendTo = readNumber(dNode, "ExtendTo");
    ExtendTo = within(ExtendTo);
    // The older spelling is taken; ExtendTo beside it must say the same, or the next
    // save would drop what it says.
    if (!fpRestoreState && older && newer && within(readNumber(dNode, "ExtendTo")) != ExtendTo)
        XmlRefuseElement(
            dNode.selectSingleNode(QStringLiteral("ExtendTo")),
            QStringLiteral("the shape takes ExtendTo, %1, from ExtendWithSection").arg(ExtendTo));
}

void VorShape::saveTo(automation::BudgetedText& out, const IVorObject& opDefObj, bool fpDefaults)
{
    // Defaults are written as SHAPEDEFAULTS with only the inner values; an ordinary shape is an
    // OBJECT with ObjectType 1 first, and ShapeType and ExtendTo only when not 0, so a plain line
    // saves neither and loads back with both at their starting 0.
    const QString tag = fpDefaults ? QStringLiteral("SHAPEDEFAULTS") : QStringLiteral("OBJECT");
    XmlAppendElement(out, tag, QString(), false);
    if (fpDefaults) {
        VorObj().saveTo(out, opDefObj.VorObj(), true);
    } else {
        XmlAppendElement(out, QStringLiteral("ObjectType"), vb::Variant::fromLong(1), true);
        VorObj().saveTo(out, opDefObj.VorObj(), false);
        if (ShapeType != 0)
            XmlAppendElement(out, QStringLiteral("ShapeType"), vb::Variant::fromLong(ShapeType),
                             true);
        if (ExtendTo != 0)
            XmlAppendElement(out, QStringLiteral("ExtendTo"), vb::Variant::fromLong(ExtendTo),
                             true);
    }
    // The closing tag is the opening one with a leading slash.
    XmlAppendElement(out, QLatin1Char('/') + tag, QString(), false);
}

void VorShape::DupplicateTo(IVorObject& target, bool fpCopyName)
{
    // The target must be a VorShape; otherwise a type mismatch is raised, after its inner object
    // has already been copied.
    VorObj().DupplicateTo(target.VorObj(), fpCopyName);
    auto* shape = dynamic_cast<VorShape*>(&target);
    if (!shape)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    shape->ExtendTo = ExtendTo;
    shape->ShapeType = ShapeType;
}

void VorShape::Destroy()
{
    // A second call finds no inner object and does nothing.
    if (m_inner) {
        m_inner->Destroy();
        m_inner.reset();
    }
}

void VorShape::Draw(bool fpDrawSelection, bool fpRefreshCanvas)
{
    VorObject& o = VorObj();
    VorCanvas* canvas = o.Canvas();
    // Without a canvas nothing is drawn.
    if (!canvas)
        return;
    // The guide line is taken away while the shape draws and put back afterwards.
    if (fpRefreshCanvas)
        canvas->DrawRuler(0, 1);
    // The inner object draws first, then the outline between its X1, Y1 and X2, Y2 corners; a
    // ShapeType outside 0 to 2 draws only the inner part.
    o.Draw(fpDrawSelection, true);
    const float x1 = float(o.X1), y1 = float(o.Y1), x2 = float(o.X2), y2 = float(o.Y2);
    switch (ShapeType) {
    case 0:
        canvas->DrawLine(x1, y1, x2, y2);
        break;
    case 1:
        canvas->DrawRectangle(x1, y1, x2, y2);
        break;
    case 2:
        canvas->DrawCircle(x1, y1, x2, y2);
        break;
    default:
        break;
    }
    if (fpRefreshCanvas)
        canvas->DrawRuler(0, 1);
}

void VorShape::PrintToCopy(VorShape& copy, qint32& PrintX, qint32& PrintY)
{
    DupplicateTo(copy, true);
    VorObj().PlaceCopy(copy.VorObj(), PrintX, PrintY);
    // The copy gets every value including the name and is placed at the print position; only a
    // line with a nonzero ExtendTo is then stretched.
    if (ShapeType != 0 || ExtendTo == 0)
        return;
    VorSection* section = ParentSection();
    Vorbook* report = ParentReport();
    VorObject& c = copy.VorObj();
    switch (ExtendTo) {
    // With PrintY 1000, a calculated section height of 3000 and Top 200, the line runs from 1000
    // to 3800, cut back to the printable page height if that is smaller.
    case 1: {
        qint32 minH = 0, maxH = 0;
        const qint32 h = section->CalcHeight(minH, maxH);
        c.Y1 = PrintY;
        c.Y2 = PrintY + h - VorObj().Top();
        if (c.Y2 > report->PrintablePageHeight())
            c.Y2 = report->PrintablePageHeight();
        break;
    }
    // In a repeating section the line ends at the right edge of the current repeat: repeat index 1
    // with RepeatWidth 2000 ends at 4000. A section that does not repeat falls through to the page
    // width.
    case 2:
        if (section->IsRepeating()) {
            c.X1 = PrintX;
            c.X2 = (section->CurrentHorzRepeat() + 1) * section->RepeatWidth();
            break;
        }
        [[fallthrough]];
    case 4:
        c.X1 = PrintX;
        c.X2 = report->PrintablePageWidth();
        break;
    case 3:
        c.Y1 = PrintY;
        c.Y2 = report->PrintablePageHeight();
        break;
    default:
        break;
    }
}

void VorShape::PrintTo(gdi::DrawingDevice& destination, qint32& PrintX, qint32& PrintY)
{
    VorObject& o = VorObj();
    // Nothing prints when the inner object's Visible is 0.
    if (o.Visible == 0)
        return;
    o.PrintTo(destination, PrintX, PrintY);
    const double f = o.report() ? o.report()->ScaleFactor : 1.0;
    // Each corner is multiplied by the report's ScaleFactor (1 without a report) and converted to
    // long: with factor 1.5, PrintX 100 and width 200, x1 is 150 and x2 is 450.
    const auto scaled = [f](qint64 v) { return vb::toLong(vb::Variant(double(v) * f)); };
    const qint32 x1 = scaled(PrintX);
    const qint32 y1 = scaled(PrintY);
    const qint32 x2 = scaled(qint64(PrintX) + o.Width());
    const qint32 y2 = scaled(qint64(PrintY) + o.Height());
    const vb::Variant pen = vb::Variant::fromLong(o.ForeColor);
    switch (ShapeType) {
    case 1:
        // A rectangle is filled unless FillStyle is 1.
        destination.Line_(float(x1), float(y1), float(x2), float(y2), pen, true, o.FillStyle != 1);
        break;
    case 2:
        destination.Circle_(float(x1), float(y1), float(x2), float(y2), pen);
        break;
    case 0: {
        // The line runs between the corners that match its end points, so a line that
        // rises to the right prints rising.
        const qint32 sx = o.X1 <= o.X2 ? x1 : x2;
        const qint32 ex = o.X1 <= o.X2 ? x2 : x1;
        const qint32 sy = o.Y1 <= o.Y2 ? y1 : y2;
        const qint32 ey = o.Y1 <= o.Y2 ? y2 : y1;
        destination.Line_(float(sx), float(sy), float(ex), float(ey), pen);
        break;
    }
    default:
        break;
    }
}
