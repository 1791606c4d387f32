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

std::unique_ptr<QTextDocument> copyRange(const QTextDocument* doc, int first, int last,
                                         double width)
{
    // Filled before it gets a layout, so it is laid out once, when first asked.
    auto copy = std::make_unique<QTextDocument>();
    configureDocument(copy.get(), doc->defaultFont());
    copy->setDefaultTextOption(doc->defaultTextOption());
    copy->setUndoRedoEnabled(false);
    QTextCursor cursor(copy.get());
    QTextBlock block = doc->findBlock(first);
    if (!block.isValid()) {
        copy->documentLayout()->setPaintDevice(twipsDevice());
        return copy;
    }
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
    copy->documentLayout()->setPaintDevice(twipsDevice());
    if (width > 0)
        copy->setTextWidth(width);
    return copy;
}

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
    const double height = double(rect.bottom) - rect.top;
    std::unique_ptr<QTextDocument> part;
    QTextDocument* layoutDoc = doc;
    if (first > 0 || last < length || hasParagraphSpacing(doc)) {
        part = copyRange(doc, first, last, width);
        layoutDoc = part.get();
    } else {
        doc->setTextWidth(width);
    }
    QAbstractTextDocumentLayout* layout = layoutDoc->documentLayout();

    // A line fits when its bottom lies within the rectangle; a tiny tolerance keeps a
    // height measured earlier (and rounded up to whole twips) from losing a line.
    constexpr double tolerance = 1e-3;
    double placed = 0;
    int next = last - first;
    bool stopped = false;
    for (QTextBlock block = layoutDoc->begin(); block.isValid() && !stopped; block = block.next()) {
        layout->blockBoundingRect(block); // lays the document out as far as this block
        const QTextLayout* tl = block.layout();
        const double top = tl->position().y();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const double lineBottom = top + line.y() + line.height();
            if (lineBottom > height + tolerance) {
                next = std::min(next, block.position() + line.textStart());
                stopped = true;
                break;
            }
            placed = lineBottom;
        }
    }
    result.nextChar = first + next;
    result.bottom = rect.top + int(std::ceil(placed - tolerance));

    if (painter && placed > 0) {
        // Only the lines that fit are drawn: when the range was cut, a copy of the part
        // that fits is drawn (clipping would cut accents reaching above a line's ascent).
        if (result.nextChar < last) {
            part = copyRange(doc, first, result.nextChar, width);
            layout = part->documentLayout();
        }
        const double sx = dpiX / TwipsPerInch;
        const double sy = dpiY / TwipsPerInch;
        painter->save();
        painter->translate(rect.left * sx, rect.top * sy);
        painter->scale(sx, sy);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(painter, context);
        painter->restore();
    }
    return result;
}

} // namespace richedit
