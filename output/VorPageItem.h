#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace gdi {
class DrawingDevice;
}

// What the page store needs of a copy of a report object placed on a page: drawing
// itself on a device, and releasing its references when the page goes. The report
// objects (fields, shapes, rich text) implement it.
class VorPageItem
{
public:
    enum class Kind
    {
        Field,
        Shape,
        RTF
    };

    virtual ~VorPageItem();
    virtual Kind itemKind() const = 0;
    // Draws the copy on a screen or printer device. Copies carry page positions, so
    // the store passes offsets of 0; they are by reference as objects may adjust them.
    virtual void PrintTo(gdi::DrawingDevice& destination, qint32& printX, qint32& printY) = 0;
    // Releases the copy's references to its parents and its own parts.
    virtual void Destroy() = 0;
    // A light copy's full object, made when the page's copies are read as report
    // objects; null for an item that is a full object already.
    virtual std::unique_ptr<VorPageItem> materialize() { return nullptr; }
};

// Makes the empty copies a page hands out from NewField, NewShape and NewRTF; the
// report objects supply it.
struct VorPageItemFactory
{
    std::function<std::unique_ptr<VorPageItem>()> field;
    std::function<std::unique_ptr<VorPageItem>()> shape;
    std::function<std::unique_ptr<VorPageItem>()> rtf;
};
