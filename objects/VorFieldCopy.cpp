#include "objects/VorFieldCopy.h"

#include "objects/VorField.h"

#include <QScopeGuard>

void VorFieldCopy::setValue(const QString& value)
{
    m_text = value;
    m_valued = true;
}

void VorFieldCopy::PrintTo(gdi::DrawingDevice& destination, qint32& printX, qint32& printY)
{
    if (!m_style)
        return;
    // The style lends itself for the drawing: this copy's rectangle and text go in, and
    // what drawing may change on a copy (its pen width, its type) comes back after, so
    // the style stays what the next copy and a full copy are made from.
    VorField& f = *m_style;
    VorObject& o = f.VorObj();
    const auto restore = qScopeGuard(
        [&f, &o, fieldType = f.FieldType, drawWidth = o.DrawWidth, drawStyle = o.DrawStyle] {
            f.FieldType = fieldType;
            o.DrawWidth = drawWidth;
            o.DrawStyle = drawStyle;
        });
    place(f);
    f.PrintTo(destination, printX, printY);
}

std::unique_ptr<VorPageItem> VorFieldCopy::materialize()
{
    // Made as a page made its copies: a new field, the design state, the placing.
    auto full = std::make_unique<VorField>();
    if (!m_style)
        return full;
    m_style->DupplicateTo(*full, true);
    full->VorObj().ParentSection = m_style->VorObj().ParentSection;
    place(*full);
    return full;
}

// A copy's own state on a field made like it: rectangle, section instance and text, as
// placing a copy leaves them (valued: the final text, type 0; otherwise the design text
// waiting for its value).
void VorFieldCopy::place(VorField& f) const
{
    VorObject& o = f.VorObj();
    o.X1 = m_placed.x1;
    o.Y1 = m_placed.y1;
    o.X2 = m_placed.x2;
    o.Y2 = m_placed.y2;
    o.RunTimeSectionID = m_placed.runTimeSectionID;
    f.setValue(m_text);
    f.setCalculatedValue(m_valued ? m_text : QString());
    if (m_valued) {
        f.FieldType = 0;
        f.setValueState(1);
    }
}
