#pragma once

#include <QString>

// The designer's editing state as types. The report file, scripts and the canvases
// still see the old whole-number codes (Vorbook::Status, VorCanvas::Status,
// VorObjects::SizeIcon, the canvas's MousePointer); the functions below turn the types
// into those codes and back at that boundary, and nowhere else.
namespace editing {

// What a press on a canvas makes: Select edits the objects there, the others add a
// new object of their kind (Field and RichText at the press, the shapes by dragging
// out their box).
enum class Tool
{
    Select,
    Field,
    RichText,
    Rectangle,
    Circle,
    Line
};

// What a held mouse button is doing in a section.
enum class Gesture
{
    None,
    Draw,       // dragging out the box of the armed shape tool
    Resize,     // dragging a sizing handle of the one selected object
    Move,       // dragging the selected objects
    RubberBand, // dragging a selection rectangle
};

// The sizing handle of a selected object: an edge or a corner.
enum class Handle
{
    None,
    N,
    S,
    W,
    E,
    NW,
    NE,
    SW,
    SE
};

// The mouse-mode code of the object model (0 idle, 1 field, 2 rich text, 3 rectangle,
// 4 circle, 5 line, 6 resize, 7 move, 8 rubber band): a gesture wins over the tool.
qint32 statusCode(Tool tool, Gesture gesture);
// The tool a mode code arms (Select for 0 and the gesture codes).
Tool toolFromStatus(qint32 status);

// The handle's name as VorObject::IsPointInSizeIcon writes it ("N", "SE", ...), and
// back ("" and anything else: None).
QString handleName(Handle handle);
Handle handleFromName(const QString& name);
bool movesLeft(Handle h);
bool movesRight(Handle h);
bool movesTop(Handle h);
bool movesBottom(Handle h);

// The pointer shown over a handle (gdi::pointer, as VorCanvas::setMousePointer takes it).
qint32 pointerFor(Handle handle);

} // namespace editing
