#pragma once

#include "objects/VorCanvas.h"
#include "platform/gdi/PictureBox.h"

class VorObjects;

// A section canvas drawn on a retained image through a device context, so inverted
// drawing (handles, outlines while dragging, the guide line) is exact and a second
// drawing gives back the pixels that were there. A window shows image() and repaints
// it when Refresh is called (box().onRefresh).
class ImageCanvas : public VorCanvas
{
public:
    explicit ImageCanvas(int widthPixels = 1, int heightPixels = 1, int dpi = 96);

    gdi::PictureBox& box() { return m_box; }
    const gdi::PictureBox& box() const { return m_box; }
    const QImage& image() const { return m_box.image(); }

    // The section drawn here; the collection is told that it draws on this canvas.
    VorObjects* VorObjs() const { return m_objs; }
    void setVorObjs(VorObjects* objs);

    gdi::HDC hdc() const override { return m_box.hdc(); }
    qint32 ScaleMode() const override { return m_box.ScaleMode(); }
    void setScaleMode(qint32 mode) override { m_box.setScaleMode(mode); }
    qint32 DrawMode() const override { return m_box.DrawMode(); }
    void setDrawMode(qint32 mode) override { m_box.setDrawMode(mode); }
    qint32 DrawStyle() const override { return m_box.DrawStyle(); }
    void setDrawStyle(qint32 style) override { m_box.setDrawStyle(style); }
    qint32 DrawWidth() const override { return m_box.DrawWidth(); }
    void setDrawWidth(qint32 width) override { m_box.setDrawWidth(width); }
    qint32 ForeColor() const override { return m_box.ForeColor(); }
    void setForeColor(qint32 color) override { m_box.setForeColor(color); }
    qint32 FillColor() const override { return m_box.FillColor(); }
    void setFillColor(qint32 color) override { m_box.setFillColor(color); }
    qint32 FillStyle() const override { return m_box.FillStyle(); }
    void setFillStyle(qint32 style) override { m_box.setFillStyle(style); }
    void Refresh() override { m_box.Refresh(); }

    void DrawLine(float X1, float Y1, float X2, float Y2) override;
    // The box includes its right and bottom edge, as on the screen device.
    void DrawRectangle(float X1, float Y1, float X2, float Y2) override;
    void DrawCircle(float X1, float Y1, float X2, float Y2) override;
    void DrawRuler(float X, int ipMode) override;
    // Forgets the guide line and clears the image.
    virtual void Cls();
    void DrawAll() override;

    qint32 Status() const override { return m_status; }
    void setStatus(qint32 status) override { m_status = status; }
    qint32 MousePointer() const override { return m_box.MousePointer; }
    void setMousePointer(qint32 pointer) override { m_box.MousePointer = pointer; }

private:
    int pixelX(float v) const;
    int pixelY(float v) const;
    void invertGuide(float X);

    gdi::PictureBox m_box;
    VorObjects* m_objs = nullptr;
    qint32 m_status = 0;
    float m_guideX = -1; // -1: no guide line remembered
};
