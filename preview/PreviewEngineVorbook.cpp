/*
 * Builds the PreviewEngine whose members pass each call straight on to the Vorbook's own print-run
 * methods. This lets the preview window drive a report only through the engine.
 */
#include "preview/PreviewEngine.h"

#include "output/GDIPrinter.h"
#include "output/GDIScreen.h"
#include "report/Vorbook.h"

PreviewEngine vorbookPreviewEngine()
{
    PreviewEngine e;
    e.PrintToPages = [](Vorbook& r, GDIPrinter* printer, GDIScreen* screen, bool keepState) {
        return r.PrintToPages(printer, screen, keepState, nullptr);
    };
    e.PrintPages = [](Vorbook& r, gdi::DrawingDevice& destination, GDIPrinter* runPrinter,
                      qint32 from, qint32 to, qint16 copies, bool collate) {
        // The collate flag goes on to the report as 1 or 0.
        r.PrintPages(&destination, runPrinter, from, to, copies, collate ? 1 : 0);
    };
    e.Pages = [](Vorbook& r) { return r.Pages(); };
    e.ClearPages = [](Vorbook& r) { r.ClearPages(); };
    e.Geometry = [](Vorbook& r) {
        // The four page measures are read in one call, in the struct's field order.
        return PreviewPageGeometry{r.PhysicalPageWidth(), r.PhysicalPageHeight(),
                                   r.PrinterHorzSize(), r.PrinterVertSize()};
    };
    e.ReportTime = [](Vorbook& r) { return r.ReportTime(); };
    return e;
}
