#pragma once

#include "platform/gdi/DrawingDevice.h"

// The designer's canvas of one section as the model sees it. Report objects set its
// pen and brush (the drawing-device members) and call its own drawing members when
// they draw their designer view; the report's editor (editing/ReportEditor.h) sets its
// mouse mode (the object model's view of the gesture) and pointer during a gesture, and
// its undo commands have it redraw the section. The designer's section
// band implements it; ImageCanvas draws it on a retained image.
class VorCanvas : public gdi::DrawingDevice
{
public:
    Kind deviceKind() const override { return Kind::Canvas; }

    // In the current ScaleMode, with the current pen (and brush for the closed figures).
    virtual void DrawLine(float X1, float Y1, float X2, float Y2) = 0;
    virtual void DrawRectangle(float X1, float Y1, float X2, float Y2) = 0;
    virtual void DrawCircle(float X1, float Y1, float X2, float Y2) = 0;
    // The vertical guide line, inverted: 0 shows it at X, 1 toggles it at the place
    // remembered, 2 hides and forgets it. Objects call it with 1 before and after they
    // redraw themselves, so that their drawing does not damage the line.
    virtual void DrawRuler(float X, int ipMode) = 0;
    // Clears the canvas and has the section's objects draw themselves, handles on top.
    virtual void DrawAll() = 0;

    // The mouse mode of the canvas (6 resize, 7 move, 8 rubber band, 0 idle).
    virtual qint32 Status() const = 0;
    virtual void setStatus(qint32 status) = 0;
    // The pointer shown over the canvas: 1 arrow, 6-9 the sizing arrows, 15 size all.
    virtual qint32 MousePointer() const = 0;
    virtual void setMousePointer(qint32 pointer) = 0;
};
