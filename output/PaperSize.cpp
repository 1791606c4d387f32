#include "output/PaperSize.h"

#include "output/Logging.h"
#include "platform/gdi/Printers.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/Units.h"

#include <iterator>

namespace {

struct Paper
{
    double width;
    double height;
    bool inches;
};

// Indexed by paper code - 1; zero rows are codes the table does not size.
constexpr Paper kPapers[41] = {
    {8.5, 11, true},      // 1 Letter
    {8.5, 11, true},      // 2 Letter small
    {11, 17, true},       // 3 Tabloid
    {17, 11, true},       // 4 Ledger
    {8.5, 14, true},      // 5 Legal
    {5.5, 8.5, true},     // 6 Statement
    {7.5, 10.5, true},    // 7 Executive
    {297, 420, false},    // 8 A3
    {210, 297, false},    // 9 A4
    {210, 297, false},    // 10 A4 small
    {148, 210, false},    // 11 A5
    {250, 354, false},    // 12 B4
    {182, 257, false},    // 13 B5
    {8.5, 13, true},      // 14 Folio
    {215, 275, false},    // 15 Quarto
    {10, 14, true},       // 16 10 x 14
    {11, 17, true},       // 17 11 x 17
    {8.5, 11, true},      // 18 Note
    {3.875, 8.875, true}, // 19 Envelope #9
    {4.125, 9.5, true},   // 20 Envelope #10
    {4.5, 10.375, true},  // 21 Envelope #11
    {4.5, 11, true},      // 22 Envelope #12
    {5, 11.5, true},      // 23 Envelope #14
    {0, 0, false},        // 24 C sheet
    {0, 0, false},        // 25 D sheet
    {0, 0, false},        // 26 E sheet
    {110, 220, false},    // 27 Envelope DL
    {162, 229, false},    // 28 Envelope C5
    {324, 458, false},    // 29 Envelope C3
    {229, 324, false},    // 30 Envelope C4
    {114, 162, false},    // 31 Envelope C6
    {114, 229, false},    // 32 Envelope C65
    {250, 353, false},    // 33 Envelope B4
    {176, 250, false},    // 34 Envelope B5
    {176, 125, false},    // 35 Envelope B6
    {110, 230, false},    // 36 Envelope Italy
    {3.875, 7.5, true},   // 37 Envelope Monarch
    {3.625, 6.5, true},   // 38 Envelope personal
    {14.875, 11, true},   // 39 US standard fanfold
    {8.5, 12, true},      // 40 German standard fanfold
    {8.5, 13, true},      // 41 German legal fanfold
};

qint32 wholeMillimetres(double mm)
{
    return qint32(vb::roundHalfEven(mm));
}

} // namespace

qint32 DefaultPaperCode(const gdi::PrinterCatalogue& printers)
{
    std::optional<QPageSize> paper;
    try {
        if (const std::optional<gdi::PrinterInfo> printer = printers.defaultPrinter())
            paper = printers.defaultPaper(*printer);
    } catch (...) {
        // A printer that cannot be asked names no paper: the locale's stands in.
        qCDebug(lcOutput) << "the default printer's paper is unknown:"
                          << vb::currentExceptionText();
    }
    if (!paper)
        paper = gdi::pdfDefaultPaper();
    const QSizeF points = paper->size(QPageSize::Point);
    const qint32 width =
        wholeMillimetres(points.width() * vb::TwipsPerPoint / vb::TwipsPerMillimetre);
    const qint32 height =
        wholeMillimetres(points.height() * vb::TwipsPerPoint / vb::TwipsPerMillimetre);
    for (qint32 code = 1; code <= qint32(std::size(kPapers)); ++code) {
        qint32 w = 0, h = 0;
        GetPaperSize(code, w, h, printers);
        if (w == width && h == height)
            return code;
    }
    return 999;
}

void GetPaperSize(qint32 code, qint32& width, qint32& height, const gdi::PrinterCatalogue& printers)
{
    if (code == 999) {
        try {
            const std::optional<gdi::PrinterInfo> printer = printers.defaultPrinter();
            if (!printer) {
                width = 216;
                height = 279;
                return;
            }
            const std::optional<QPageSize> paper = printers.defaultPaper(*printer);
            if (!paper)
                return;
            const QSizeF points = paper->size(QPageSize::Point);
            width = wholeMillimetres(points.width() * vb::TwipsPerPoint / vb::TwipsPerMillimetre);
            height = wholeMillimetres(points.height() * vb::TwipsPerPoint / vb::TwipsPerMillimetre);
        } catch (...) {
            // The values stay as they stand.
            qCDebug(lcOutput) << "the default paper size is unknown:" << vb::currentExceptionText();
        }
        return;
    }
    if (code < 1 || code > 41)
        return;
    const Paper& p = kPapers[code - 1];
    if (p.width == 0)
        return;
    if (p.inches) {
        width = wholeMillimetres(p.width * vb::MillimetresPerInch);
        height = wholeMillimetres(p.height * vb::MillimetresPerInch);
    } else {
        width = qint32(p.width);
        height = qint32(p.height);
    }
}
