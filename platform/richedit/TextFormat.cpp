#include "platform/richedit/TextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextDocument>
#include <QTextOption>

// The resolution Qt counts tab positions in (the primary screen's logical DPI).
Q_GUI_EXPORT int qt_defaultDpiY();

namespace richedit {

QPaintDevice* twipsDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 1440 dots per inch; QImage rounds dots per metre * 0.0254 back to 1440.
        const int dotsPerMetre = int(TwipsPerInch / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

double tabUnitsFromTwips(double twips)
{
    return twips * qt_defaultDpiY() / TwipsPerInch;
}

double twipsFromTabUnits(double units)
{
    return units * TwipsPerInch / qt_defaultDpiY();
}

void prepareDocument(QTextDocument* doc, const QFont& defaultFont)
{
    doc->documentLayout()->setPaintDevice(twipsDevice());
    doc->setDocumentMargin(0);
    doc->setUseDesignMetrics(true);
    doc->setDefaultFont(defaultFont);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabUnitsFromTwips(720));
    doc->setDefaultTextOption(option);
}

} // namespace richedit
