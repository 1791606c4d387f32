#include "platform/richedit/FormatRange.h"

#include "platform/richedit/TextFormat.h"
#include "platform/vb/Error.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace richedit {

namespace {

// Qt lays a document out in fixed point: beyond 2^23 layout units (twips here, some
// 145 m) a document without pages never places its next line. Every layout of ours is a
// copy with pages of this height, which no rectangle of ours reaches, and only text
// within it is placed.
constexpr double PageTwips = 8000000;

} // namespace

std::unique_ptr<QTextDocument> copyRange(const QTextDocument* doc, int first, int last,
                                         double width)
{
    // Filled before it gets a layout, and without a page size until then (the layout
    // made then would lay out at once), so it is laid out once, when first asked.
    auto copy = std::make_unique<QTextDocument>();
    copy->setPageSize(QSizeF(0, 0));
    configureDocument(copy.get(), doc->defaultFont());
    copy->setDefaultTextOption(doc->defaultTextOption());
    copy->setUndoRedoEnabled(false);
    QTextCursor cursor(copy.get());
    QTextBlock block = doc->findBlock(first);
    auto layOut = [&] {
        copy->documentLayout()->setPaintDevice(twipsDevice());
        copy->setPageSize(QSizeF(width > 0 ? width : -1, PageTwips));
        return std::move(copy);
    };
    if (!block.isValid())
        return layOut();
    cursor.setBlockFormat(block.blockFormat());
    cursor.setBlockCharFormat(block.charFormat());
    for (;;) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = frag.position();
            const int s = std::max(fs, first);
            const int e = std::min(fs + frag.length(), last);
            if (s < e)
                cursor.insertText(frag.text().mid(s - fs, e - s), frag.charFormat());
        }
        if (block.position() + block.length() - 1 >= last)
            break;
        block = block.next();
        if (!block.isValid())
            break;
        cursor.insertBlock(block.blockFormat(), block.charFormat());
    }
    addParagraphSpacing(copy.get());
    return layOut();
}

namespace {

// The first copy laid out holds this many characters, then twice as many, until it
// holds the first line that does not fit: the layout costs what is placed, not what
// the whole text would.
constexpr int FirstWindow = 1024;

struct Placed
{
    int next = 0;      // offset of the first line that did not fit; the window's length
                       // when all did
    double bottom = 0; // bottom of the last line that fit
    bool certain = false;
};

// Places the lines of a copy laid out for the range [0, length) of the window. When the
// window stops before the range does, its last line may break differently in the whole
// text: the placement is certain only when a line before that one did not fit.
Placed placeLines(QTextDocument* copy, double height, bool windowCut)
{
    // A line fits when its bottom lies within the rectangle; a tiny tolerance keeps a
    // height measured earlier (and rounded up to whole twips) from losing a line.
    constexpr double tolerance = 1e-3;
    QAbstractTextDocumentLayout* layout = copy->documentLayout();
    Placed placed;
    placed.next = std::max(0, copy->characterCount() - 1);
    const QTextBlock lastBlock = copy->lastBlock();
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the document out as far as this block
        const QTextLayout* tl = block.layout();
        const double top = tl->position().y();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const double lineBottom = top + line.y() + line.height();
            if (lineBottom > height + tolerance) {
                placed.next = block.position() + line.textStart();
                placed.certain = !windowCut || block != lastBlock || i + 1 < tl->lineCount();
                return placed;
            }
            placed.bottom = lineBottom;
        }
    }
    placed.certain = !windowCut;
    return placed;
}

} // namespace

FormatRangeResult formatRange(QTextDocument* doc, QPainter* painter, double dpiX, double dpiY,
                              const TwipsRect& rect, int first, int last)
{
    const int length = std::max(0, doc->characterCount() - 1);
    if (last < 0 || last > length)
        last = length;
    first = std::clamp(first, 0, last);
    FormatRangeResult result{first, rect.top};
    if (first >= last)
        return result;
    if (painter && (!(dpiX > 0) || !(dpiY > 0)))
        throw vb::Error::runtime(vb::err::DivisionByZero, QStringLiteral("formatRange"));

    const double width = std::max(1, rect.right - rect.left);
    const double height = std::min(double(rect.bottom) - rect.top, PageTwips);

    // The document itself is never laid out (a rich-text box's may be as long as it
    // likes); a copy of a window of it is, from the range's start.
    std::unique_ptr<QTextDocument> part;
    Placed placed;
    for (qint64 window = FirstWindow;; window *= 2) {
        int end = last;
        if (last - first > window) {
            end = int(first + window);
            if (doc->characterAt(end).isLowSurrogate())
                ++end; // not between the halves of a pair
        }
        part = copyRange(doc, first, end, width);
        placed = placeLines(part.get(), height, end < last);
        if (placed.certain)
            break;
    }
    result.nextChar = first + placed.next;
    result.bottom = rect.top + int(std::ceil(placed.bottom - 1e-3));

    if (painter && placed.bottom > 0) {
        // Only the lines that fit are drawn: a copy of the part that fits is drawn
        // (clipping would cut accents reaching above a line's ascent).
        if (result.nextChar < first + std::max(0, part->characterCount() - 1))
            part = copyRange(doc, first, result.nextChar, width);
        const double sx = dpiX / TwipsPerInch;
        const double sy = dpiY / TwipsPerInch;
        painter->save();
        painter->translate(rect.left * sx, rect.top * sy);
        painter->scale(sx, sy);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        part->documentLayout()->draw(painter, context);
        painter->restore();
    }
    return result;
}

} // namespace richedit
