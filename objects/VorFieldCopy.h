#pragma once

#include "output/VorPageItem.h"

#include <QString>
#include <memory>

class VorField;

// What a field copy keeps of its design object at the moment it is placed, apart from
// its position and text: name, font, format, colours, pen, brush, alignment and section.
// Many copies share one and nothing changes that state; the design field makes a new
// style when its own state no longer matches (a script changed it). The style's own
// rectangle and text are scratch: a copy puts its own in to be placed or drawn.
using VorFieldStyle = std::shared_ptr<VorField>;

// The light page copy of a field whose text is final when it is placed (most copies
// of a list): a shared style plus what differs per copy. It draws through its style's
// field and becomes a full VorField copy when something reads the page's copies as
// report objects (scripts, the text export), so they see exactly what they saw before.
class VorFieldCopy final : public VorPageItem
{
public:
    struct Placed
    {
        qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        qint32 runTimeSectionID = 0;
    };

    // A copy just placed: its value is still the design text until setValue.
    VorFieldCopy(VorFieldStyle style, const Placed& placed, QString designValue)
        : m_style(std::move(style)), m_placed(placed), m_text(std::move(designValue))
    {
    }
    // The computed, final text.
    void setValue(const QString& value);

    Kind itemKind() const override { return Kind::Field; }
    void PrintTo(gdi::DrawingDevice& destination, qint32& printX, qint32& printY) override;
    void Destroy() override { m_style.reset(); }
    std::unique_ptr<VorPageItem> materialize() override;

private:
    void place(VorField& f) const;

    VorFieldStyle m_style;
    Placed m_placed;
    bool m_valued = false;
    QString m_text;
};
