#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/vb/Variant.h"

namespace gdi {

class Picture;

// The member set report objects, the page store and the report engine draw through,
// whatever the target: the preview's screen device, the printer device or the
// designer's canvas. Coordinates and sizes are in the device's ScaleMode; colours are
// 0x00BBGGRR. A member a device does not offer raises 438 ("Object doesn't support
// this property or method"); no caller asks a device for one it lacks.
class DrawingDevice
{
public:
    enum class Kind
    {
        Screen,
        Printer,
        Canvas,
        Other
    };

    virtual ~DrawingDevice();

    // Objects tell the devices apart by kind where their behaviour differs.
    virtual Kind deviceKind() const = 0;
    bool isPrinter() const { return deviceKind() == Kind::Printer; }
    bool isScreen() const { return deviceKind() == Kind::Screen; }

    virtual HDC hdc() const = 0;

    // ScaleMode: 0 user, 1 twips, 2 points, 3 pixels, 4 characters, 5 inches,
    // 6 millimetres, 7 centimetres, 8 himetric.
    virtual qint32 ScaleMode() const = 0;
    virtual void setScaleMode(qint32 mode) = 0;
    // DrawMode: the pen's mix mode 1-16 (13 copy pen, 6 invert, 7 exclusive or).
    virtual qint32 DrawMode() const = 0;
    virtual void setDrawMode(qint32 mode) = 0;
    // DrawStyle: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside.
    virtual qint32 DrawStyle() const = 0;
    virtual void setDrawStyle(qint32 style) = 0;
    // DrawWidth: pen width in device pixels.
    virtual qint32 DrawWidth() const = 0;
    virtual void setDrawWidth(qint32 width) = 0;
    virtual qint32 ForeColor() const = 0;
    virtual void setForeColor(qint32 color) = 0;
    virtual qint32 FillColor() const = 0;
    virtual void setFillColor(qint32 color) = 0;
    // FillStyle: 0 solid, 1 transparent, 2-7 the hatches.
    virtual qint32 FillStyle() const = 0;
    virtual void setFillStyle(qint32 style) = 0;

    virtual float TwipsPerPixelX() const;
    virtual float TwipsPerPixelY() const;

    // A line, or with fpBox the rectangle with these corners (filled only with
    // fpFill). Color, when not missing, is used for this drawing only.
    virtual void Line_(float x1, float y1, float x2, float y2, const vb::Variant& color = {},
                       bool fpBox = false, bool fpFill = false);
    // The ellipse inscribed in the box.
    virtual void Circle_(float x1, float y1, float x2, float y2, const vb::Variant& color = {});
    // Draws a picture at (x1, y1), size (width1, height1), from the part at (x2, y2) of
    // size (width2, height2) of the picture; missing arguments are Empty.
    virtual void PaintPicture(const Picture& picture, float x1, float y1,
                              const vb::Variant& width1 = {}, const vb::Variant& height1 = {},
                              const vb::Variant& x2 = {}, const vb::Variant& y2 = {},
                              const vb::Variant& width2 = {}, const vb::Variant& height2 = {},
                              const vb::Variant& opcode = {});
    virtual void Refresh();

    // Printer only.
    virtual void NewPage();
    virtual void EndDoc();
    virtual qint32 Page() const;
    virtual QString DeviceName() const;
    // A printer whose name says "-GT" (in any case) prints the DOS code page. Asked for
    // every text drawn, so a printer may work it out once, when its name is set.
    virtual bool printsDosCodePage() const;

protected:
    [[noreturn]] void notOffered(const char* member) const;
};

// True for an optional argument the caller left out (Empty, or the "missing" error value).
bool isMissing(const vb::Variant& v);

} // namespace gdi
