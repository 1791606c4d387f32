/*
 * Gives documents a twips-based layout: a shared 1440-DPI image serves as the layout device,
 * conversions run between twips and the screen-resolution units Qt uses for tab stops and
 * paragraph spacing, documents get the standard settings, and paragraph margins are rewritten for
 * layout copies.
 */
#include "platform/richedit/TextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <cmath>
#include <vector>

// The resolution Qt counts tab positions in (the primary screen's logical DPI).
Q_GUI_EXPORT int qt_defaultDpiY();

namespace richedit {

QPaintDevice* twipsDevice()
{
    // Made once on first call and shared; 1440 / 0.0254 rounds to 56693 dots per metre.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 1440 dots per inch; QImage rounds dots per metre * 0.0254 back to 1440.
        const int dotsPerMetre = int(std::lround(TwipsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

double screenUnitsFromTwips(double twips)
{
    // At 96 DPI, 720 twips give 48 units; twipsFromScreenUnits is the inverse.
    return twips * qt_defaultDpiY() / TwipsPerInch;
}

double twipsFromScreenUnits(double units)
{
    return units * TwipsPerInch / qt_defaultDpiY();
}

void prepareDocument(QTextDocument* doc, const QFont& defaultFont)
{
    configureDocument(doc, defaultFont);
    doc->documentLayout()->setPaintDevice(twipsDevice());
}

void configureDocument(QTextDocument* doc, const QFont& defaultFont)
{
    doc->setDocumentMargin(0);
    doc->setUseDesignMetrics(true);
    doc->setDefaultFont(defaultFont);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(screenUnitsFromTwips(720));
    doc->setDefaultTextOption(option);
}

// Example with (before, after) of (100, 200), (50, 0) and (30, 80): the root frame gets top 100,
// the block tops become 0, 250 and 30, and the bottoms 0, 0 and 80, so each gap carries both
// spacings.
void addParagraphSpacing(QTextDocument* doc)
{
    std::vector<std::pair<double, double>> spacing; // before, after
    // All margins are recorded before any is rewritten, since each new top margin needs the
    // previous block's original bottom.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        spacing.emplace_back(block.blockFormat().topMargin(), block.blockFormat().bottomMargin());
    if (spacing.empty())
        return;
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setTopMargin(spacing.front().first);
    doc->rootFrame()->setFrameFormat(frame);
    QTextCursor cursor(doc);
    std::size_t i = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++i) {
        QTextBlockFormat f = block.blockFormat();
        f.setTopMargin(i == 0 ? 0 : spacing[i].first + spacing[i - 1].second);
        f.setBottomMargin(i + 1 == spacing.size() ? spacing[i].second : 0);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(f);
    }
}

} // namespace richedit
