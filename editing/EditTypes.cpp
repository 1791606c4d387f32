/*
 * Converts the editing enums to and from the object model's whole-number codes and handle names.
 * statusCode lets a gesture win over the tool. Handles are named through one table that serves
 * both directions, and the moves predicates tell which edges a dragged handle carries.
 */
#include "editing/EditTypes.h"

#include "platform/gdi/MousePointer.h"

namespace editing {

qint32 statusCode(Tool tool, Gesture gesture)
{
    switch (gesture) {
    case Gesture::Resize:
        return 6;
    case Gesture::Move:
        return 7;
    case Gesture::RubberBand:
        return 8;
    case Gesture::Draw:
    case Gesture::None:
        break;
    }
    // Draw and None report the tool's enumerator value, so Circle while drawing gives 4.
    return qint32(tool);
}

Tool toolFromStatus(qint32 status)
{
    // Anything outside 1 to 5 arms Select, so 7 (a move) gives Select and 3 gives Rectangle.
    return status >= 1 && status <= 5 ? Tool(status) : Tool::Select;
}

namespace {

struct HandleName
{
    Handle handle;
    const char16_t* name;
};

// One table serves both directions, so every name round-trips to its handle.
constexpr HandleName kHandleNames[] = {
    {Handle::N, u"N"},   {Handle::S, u"S"},   {Handle::W, u"W"},   {Handle::E, u"E"},
    {Handle::NW, u"NW"}, {Handle::NE, u"NE"}, {Handle::SW, u"SW"}, {Handle::SE, u"SE"},
};

} // namespace

QString handleName(Handle handle)
{
    for (const HandleName& h : kHandleNames)
        if (h.handle == handle)
            return QString::fromUtf16(h.name);
    // None has no table row, so it yields an empty string.
    return QString();
}

Handle handleFromName(const QString& name)
{
    for (const HandleName& h : kHandleNames)
        if (name == QStringView(h.name))
            return h.handle;
    return Handle::None;
}

bool movesLeft(Handle h)
{
    // A corner moves two edges: NW moves both the left and the top edge.
    return h == Handle::W || h == Handle::NW || h == Handle::SW;
}

bool movesRight(Handle h)
{
    return h == Handle::E || h == Handle::NE || h == Handle::SE;
}

bool movesTop(Handle h)
{
    return h == Handle::N || h == Handle::NW || h == Handle::NE;
}

bool movesBottom(Handle h)
{
    return h == Handle::S || h == Handle::SW || h == Handle::SE;
}

qint32 pointerFor(Handle handle)
{
    // Opposite handles share a pointer because dragging either one resizes along the same axis.
    switch (handle) {
    case Handle::N:
    case Handle::S:
        return gdi::pointer::SizeNS;
    case Handle::W:
    case Handle::E:
        return gdi::pointer::SizeWE;
    case Handle::NW:
    case Handle::SE:
        return gdi::pointer::SizeNWSE;
    case Handle::NE:
    case Handle::SW:
        return gdi::pointer::SizeNESW;
    case Handle::None:
        break;
    }
    // None falls through to the plain arrow.
    return gdi::pointer::Arrow;
}

} // namespace editing
