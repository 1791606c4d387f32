#pragma once

#include "objects/ImageCanvas.h"

#include <QStringList>

namespace vortest {

// A section canvas that draws on its image like the designer's and also writes down
// what reaches it in `log`: "Line x1,y1,x2,y2", "Rect ...", "Circle ..." (in the scale
// mode of the moment, with " invert" for drawings in DrawMode R2_NOT), "DrawAll",
// "Status n" and "Pointer n". `inverted` holds the inverted figures now on show: an
// inverted drawing puts its figure there, the same drawing again takes it away, and
// clearing the canvas empties it.
class RecordingCanvas : public ImageCanvas
{
public:
    RecordingCanvas() : ImageCanvas(800, 400) {}

    void DrawLine(float X1, float Y1, float X2, float Y2) override
    {
        note(QStringLiteral("Line"), X1, Y1, X2, Y2);
        ImageCanvas::DrawLine(X1, Y1, X2, Y2);
    }
    void DrawRectangle(float X1, float Y1, float X2, float Y2) override
    {
        note(QStringLiteral("Rect"), X1, Y1, X2, Y2);
        ImageCanvas::DrawRectangle(X1, Y1, X2, Y2);
    }
    void DrawCircle(float X1, float Y1, float X2, float Y2) override
    {
        note(QStringLiteral("Circle"), X1, Y1, X2, Y2);
        ImageCanvas::DrawCircle(X1, Y1, X2, Y2);
    }
    void Cls() override
    {
        inverted.clear();
        ImageCanvas::Cls();
    }
    void DrawAll() override
    {
        log << QStringLiteral("DrawAll");
        ++drawAllCount;
        ImageCanvas::DrawAll();
    }
    void setStatus(qint32 status) override
    {
        log << QStringLiteral("Status %1").arg(status);
        ImageCanvas::setStatus(status);
    }
    void setMousePointer(qint32 pointer) override
    {
        log << QStringLiteral("Pointer %1").arg(pointer);
        ImageCanvas::setMousePointer(pointer);
    }

    QStringList log;
    QStringList inverted;
    int drawAllCount = 0;

private:
    void note(const QString& figure, float X1, float Y1, float X2, float Y2)
    {
        const bool invert = DrawMode() == gdi::R2_NOT;
        const QString entry = QStringLiteral("%1 %2,%3,%4,%5%6")
                                  .arg(figure)
                                  .arg(X1)
                                  .arg(Y1)
                                  .arg(X2)
                                  .arg(Y2)
                                  .arg(invert ? QStringLiteral(" invert") : QString());
        log << entry;
        if (!invert)
            return;
        // The same figure with the same pen and unit is the one that cancels.
        const QString figureKey = QStringLiteral("%1 style %2 width %3 scale %4")
                                      .arg(entry)
                                      .arg(DrawStyle())
                                      .arg(DrawWidth())
                                      .arg(ScaleMode());
        if (!inverted.removeOne(figureKey))
            inverted << figureKey;
    }
};

} // namespace vortest
