#pragma once

#include <QString>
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
};

// Where a light copy stands on its page: its rectangle and the instance of the section
// that placed it.
struct VorCopyPlace
{
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    qint32 runTimeSectionID = 0;
};

// A light copy as its page hands it out: where it stands and its text, the final one
// when valued, the design text still waiting for its value otherwise.
struct VorLightCopy
{
    VorCopyPlace place;
    bool valued = false;
    QString text;
};

// What the light copies of one design object share (font, format, colours, pen and the
// like): a page stores only a record per copy and keeps the styles its records use. The
// report objects make styles, each owned by a shared_ptr; drawing leaves a style as it
// was.
class VorCopyStyle : public std::enable_shared_from_this<VorCopyStyle>
{
public:
    virtual ~VorCopyStyle();
    // Draws a copy on a screen or printer device, as its full object would be drawn;
    // `drawn`, when given, is then told of the copy as an item.
    virtual void draw(const VorLightCopy& copy, gdi::DrawingDevice& device,
                      const std::function<void(VorPageItem&)>& drawn) = 0;
    // The full object a copy stands for, made as a page made its full copies: what
    // scripts and other readers of the page's copies see.
    virtual std::unique_ptr<VorPageItem> materialize(const VorLightCopy& copy) = 0;
};

// Makes the empty copies a page hands out from NewField, NewShape and NewRTF; the
// report objects supply it.
struct VorPageItemFactory
{
    std::function<std::unique_ptr<VorPageItem>()> field;
    std::function<std::unique_ptr<VorPageItem>()> shape;
    std::function<std::unique_ptr<VorPageItem>()> rtf;
    // What a copy of each kind holds, as a script's budget counts it.
    qint64 fieldBytes = 0;
    qint64 shapeBytes = 0;
    qint64 rtfBytes = 0;
};
