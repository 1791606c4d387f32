#pragma once

#include "objects/VorField.h"
#include "output/VorPageItem.h"

// What the light copies of a field share: the state DupplicateTo gives a copy apart from
// its position and text (name, font, format, colours, pen, brush, alignment, section).
// Many copies share one and nothing changes that state; the design field makes a new
// style when its own state no longer matches (a script changed it). A copy itself is a
// record of its page (see VorPage): rectangle, section instance, text. Each draws and
// becomes a full VorField through its style, so scripts and the text export see exactly
// what they saw of full copies.
class VorFieldStyle final : public VorCopyStyle
{
public:
    // The design state. Its rectangle and text are scratch: a copy puts its own in to be
    // placed or drawn.
    VorField& field() { return m_field; }

    void draw(const VorLightCopy& copy, gdi::DrawingDevice& device,
              const std::function<void(VorPageItem&)>& drawn) override;
    std::unique_ptr<VorPageItem> materialize(const VorLightCopy& copy) override;

private:
    VorField m_field;
};
