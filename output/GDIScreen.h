/*
 * Declares the screen drawing device, which forwards drawing calls and drawing properties to a
 * picture box it is given from outside. The picture box pointer stored by setSurface is the only
 * state the class declares. Each property is a getter and setter pair, and those that override
 * gdi::DrawingDevice let shared drawing code use the screen and a printer alike.
 */
#pragma once

#include "platform/gdi/DrawingDevice.h"
#include "platform/gdi/PictureBox.h"

// The screen device: draws a page of the preview into a picture box. The picture box
// belongs to the preview window; this device never frees it.
class GDIScreen : public gdi::DrawingDevice
{
public:
    GDIScreen() = default;

    // Fixed to Kind::Screen for every instance, so code that branches on the device kind treats
    // this device as a screen and never as a printer.
    Kind deviceKind() const override { return Kind::Screen; }

    // Returns the stored pointer as it is, so the result is null until setSurface has been called.
    gdi::PictureBox* Surface() const { return m_box; }
    // Stores the picture box and gives it the preview's starting settings.
    void setSurface(gdi::PictureBox* box);

    gdi::HDC hdc() const override;
    // From the display, whatever the picture box's scale or zoom.
    float TwipsPerPixelX() const override;
    float TwipsPerPixelY() const override;

    bool AutoRedraw() const;
    void setAutoRedraw(bool fpAutoRedraw);
    bool Visible() const;
    void setVisible(bool visible);
    qint32 ScaleMode() const override;
    void setScaleMode(qint32 mode) override;
    float Left() const;
    void setLeft(float sngpLeft);
    float Top() const;
    void setTop(float sngpTop);
    float Width() const;
    void setWidth(float sngpWidth);
    float Height() const;
    void setHeight(float sngpHeight);
    float ScaleHeight() const;
    float ScaleWidth() const;
    const gdi::LOGFONT& Font() const;
    void setFont(const gdi::LOGFONT& opFont);
    qint32 DrawMode() const override;
    void setDrawMode(qint32 mode) override;
    qint32 DrawStyle() const override;
    void setDrawStyle(qint32 style) override;
    qint32 DrawWidth() const override;
    void setDrawWidth(qint32 width) override;
    qint32 FillStyle() const override;
    void setFillStyle(qint32 style) override;
    qint32 MousePointer() const;
    void setMousePointer(qint32 pointer);
    qint32 ForeColor() const override;
    void setForeColor(qint32 color) override;
    qint32 BackColor() const;
    void setBackColor(qint32 NewBackColor);
    qint32 FillColor() const override;
    void setFillColor(qint32 color) override;

    void Cls();
    void Refresh() override;
    void SetFocus();
    // The Variant parameters default to empty, which marks an argument as left out; only the
    // picture and the x1, y1 position must always be given.
    void PaintPicture(const gdi::Picture& picture, float x1, float y1,
                      const vb::Variant& width1 = {}, const vb::Variant& height1 = {},
                      const vb::Variant& x2 = {}, const vb::Variant& y2 = {},
                      const vb::Variant& width2 = {}, const vb::Variant& height2 = {},
                      const vb::Variant& opcode = {}) override;
    // An empty iColor marks the colour argument as left out.
    void Line_(float x1, float y1, float x2, float y2, const vb::Variant& iColor = {},
               bool fpBox = false, bool fpFill = false) override;
    void Circle_(float x1, float y1, float x2, float y2, const vb::Variant& color = {}) override;
    float ScaleX(float value, qint32 fromScale, qint32 toScale) const;
    float ScaleY(float value, qint32 fromScale, qint32 toScale) const;

private:
    gdi::PictureBox& box() const;
    // Null after the defaulted constructor, so a new device has no surface until setSurface gives
    // it one.
    gdi::PictureBox* m_box = nullptr;
};
