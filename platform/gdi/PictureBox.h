#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QImage>
#include <functional>
#include <memory>

namespace gdi {

class Picture;

// The screen's picture box without a window: a retained image with its own scale
// mode, pen, fill, font and device context. A window shows image() and repaints it
// when onRefresh is called.
class PictureBox
{
public:
    // Size in pixels; dpi is the display's logical resolution.
    explicit PictureBox(int widthPixels = 1, int heightPixels = 1, int dpi = 96);
    ~PictureBox();
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    // The pixels, cleared to the back colour first if a clear is still pending.
    QImage& image();
    const QImage& image() const;
    HDC hdc() const { return m_dc.get(); }
    int dpi() const { return m_dpi; }
    float twipsPerPixel() const { return 1440.0f / m_dpi; }

    bool AutoRedraw = true;
    bool Visible = true;
    qint32 MousePointer = 0;

    qint32 ScaleMode() const { return m_scaleMode; }
    void setScaleMode(qint32 mode);
    // Position and size in twips, in the container; the image follows the size and
    // is cleared to the back colour when it changes.
    float Left = 0;
    float Top = 0;
    float Width() const { return m_image.width() * twipsPerPixel(); }
    float Height() const { return m_image.height() * twipsPerPixel(); }
    void setWidth(float twips);
    void setHeight(float twips);
    void resizePixels(int width, int height);
    float ScaleWidth() const;
    float ScaleHeight() const;

    const LOGFONT& Font() const { return m_font; }
    void setFont(const LOGFONT& font);

    qint32 DrawMode() const { return m_dc->rop2; }
    void setDrawMode(qint32 mode);
    qint32 DrawStyle() const { return m_drawStyle; }
    void setDrawStyle(qint32 style);
    qint32 DrawWidth() const { return m_drawWidth; }
    void setDrawWidth(qint32 width);
    qint32 FillStyle() const { return m_fillStyle; }
    void setFillStyle(qint32 style);
    qint32 ForeColor() const { return m_foreColor; }
    void setForeColor(qint32 color);
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 color);
    qint32 FillColor() const { return m_fillColor; }
    void setFillColor(qint32 color);

    void Cls();
    void Refresh();
    void SetFocus();

    // Converts between scale modes, across (ScaleX) or down (ScaleY).
    float ScaleX(float value, qint32 fromScale, qint32 toScale) const;
    float ScaleY(float value, qint32 fromScale, qint32 toScale) const;

    // Draws a picture; coordinates in the current ScaleMode, missing sizes take the
    // picture's own size, opcode is a bit-block raster operation (default copy).
    void PaintPicture(const Picture& picture, float x1, float y1, const float* width1,
                      const float* height1, const float* x2, const float* y2, const float* width2,
                      const float* height2, quint32 opcode);

    std::function<void()> onRefresh;
    std::function<void()> onFocus;

private:
    double twipsPerUnit(qint32 mode, bool horizontal) const;
    void rebuildPen();
    void rebuildBrush();
    // Fills the image with the back colour when a clear is pending.
    void applyClear() const;
    class ClearingSurface;

    // Cleared only when first painted on or read: a box that is never drawn on (the
    // screen of a headless run) never touches its pixels, which for a page-sized
    // image is a few megabytes of memory faulted in for nothing.
    mutable QImage m_image;
    mutable bool m_clearPending = true;
    int m_dpi;
    std::unique_ptr<DeviceContext> m_dc;
    std::unique_ptr<ImageSurface> m_surface;
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    HFONT m_hfont = nullptr;
    LOGFONT m_font;
    qint32 m_scaleMode = 1;
    qint32 m_drawStyle = 0;
    qint32 m_drawWidth = 1;
    qint32 m_fillStyle = 1;
    qint32 m_foreColor = 0;
    qint32 m_backColor = 0xFFFFFF;
    qint32 m_fillColor = 0;
};

// Pen style, brush of a fill style (0 solid, 1 none, 2-7 hatches) as GDI objects.
HBRUSH createFillBrush(qint32 fillStyle, COLORREF color);

} // namespace gdi
