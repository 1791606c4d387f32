#pragma once

#include <memory>

class QPainter;
class QTextDocument;

namespace richedit {

// A rectangle in twips, edges as a Windows RECT holds them.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct FormatRangeResult
{
    int nextChar = 0; // the first character that did not fit (the range's end when all did)
    int bottom = 0;   // bottom of the placed text in twips, on the rectangle's scale
};

// Lays the characters [first, last) of the document into the rectangle line by line and
// stops before the first line whose bottom falls below it. With a painter the placed
// lines are drawn; the painter's coordinates are device pixels at dpiX x dpiY, and the
// rectangle is measured from its origin. Without a painter nothing is drawn. Layout is
// done in twips, so measuring and drawing agree on every device, and only on a copy of
// the part being placed: the document itself is never laid out, and text of any length
// costs what is placed. Text more than some 139 m (8,000,000 twips) below the top does not
// fit. Nothing but the text is drawn: no background. last < 0 means the end of the text.
FormatRangeResult formatRange(QTextDocument* doc, QPainter* painter, double dpiX, double dpiY,
                              const TwipsRect& rect, int first = 0, int last = -1);

// A new document holding the characters [first, last) with their formats, made for
// layout at the given width (none when width <= 0).
std::unique_ptr<QTextDocument> copyRange(const QTextDocument* doc, int first, int last,
                                         double width = 0);

} // namespace richedit
