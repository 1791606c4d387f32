#include "objects/VorFieldCopy.h"

#include <QScopeGuard>

namespace {
// A copy's own state on a field made like it: rectangle, section instance and text, as
// placing a copy leaves them (valued: the final text, type 0; otherwise the design text
// waiting for its value).
void place(VorField& f, const VorLightCopy& copy)
{
    VorObject& o = f.VorObj();
    o.X1 = copy.place.x1;
    o.Y1 = copy.place.y1;
    o.X2 = copy.place.x2;
    o.Y2 = copy.place.y2;
    o.RunTimeSectionID = copy.place.runTimeSectionID;
    f.setValue(copy.text);
    f.setCalculatedValue(copy.valued ? copy.text : QString());
    if (copy.valued) {
        f.FieldType = fieldtype::Constant;
        f.setValueState(1);
    }
}
} // namespace

void VorFieldStyle::draw(const VorLightCopy& copy, gdi::DrawingDevice& device,
                         const std::function<void(VorPageItem&)>& drawn)
{
    // The style lends its field for the drawing: the copy's rectangle and text go in, and
    // what drawing may change on a copy (its pen width, its type) comes back after, so
    // the style stays what the next copy and a full copy are made from.
    VorField& f = m_field;
    VorObject& o = f.VorObj();
    const auto restore = qScopeGuard(
        [&f, &o, fieldType = f.FieldType, drawWidth = o.DrawWidth, drawStyle = o.DrawStyle] {
            f.FieldType = fieldType;
            o.DrawWidth = drawWidth;
            o.DrawStyle = drawStyle;
        });
    place(f, copy);
    qint32 x = 0;
    qint32 y = 0;
    f.PrintTo(device, x, y);
    if (drawn)
        drawn(f);
}

std::unique_ptr<VorPageItem> VorFieldStyle::materialize(const VorLightCopy& copy)
{
    // Made as a page made its copies: a new field, the design state, the placing.
    auto full = std::make_unique<VorField>();
    m_field.DupplicateTo(*full, true);
    full->VorObj().ParentSection = m_field.VorObj().ParentSection;
    place(*full, copy);
    return full;
}
