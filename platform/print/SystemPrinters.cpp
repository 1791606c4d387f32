/*
 * Exposes the print system's printers through the engine's catalogue interface and opens a
 * QPrinter-backed surface for each paper printer; the PDF-file entry goes to gdi's PDF surface
 * instead. Before wrapping a printer, openPrinter checks that it still exists and yields a valid
 * QPrinter; otherwise it returns an unavailable surface carrying the reason. The surface takes its
 * page layout, resolution and new pages straight from the QPrinter. It handles document start, end
 * and abort around the base class's painting state.
 */
#include "platform/print/SystemPrinters.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace print {

QList<gdi::PrinterInfo> SystemPrinterCatalogue::printers() const
{
    QList<gdi::PrinterInfo> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        out.append({p.printerName(), p.makeAndModel(), false});
    // The PDF-file printer is appended last, after the system printers in the print system's
    // order.
    out.append(gdi::pdfPrinter());
    return out;
}

QString SystemPrinterCatalogue::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

std::optional<QPageSize> SystemPrinterCatalogue::defaultPaper(const gdi::PrinterInfo& printer) const
{
    if (printer.pdf)
        return gdi::pdfDefaultPaper();
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.deviceName);
    // A printer that has vanished, or that reports no valid default size, gives no paper rather
    // than a guessed one.
    if (info.isNull())
        return std::nullopt;
    QPageSize size = info.defaultPageSize();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

std::unique_ptr<gdi::PrinterSurface>
SystemPrinterCatalogue::openPrinter(const gdi::PrinterInfo& printer) const
{
    using Failure = gdi::PrinterSurface::Failure;
    if (printer.pdf)
        return std::make_unique<gdi::PdfPrinterSurface>(printer, m_temporaries);
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.deviceName);
    if (info.isNull())
        return gdi::PrinterSurface::unavailable(printer, Failure::NotFound);
    auto qprinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!qprinter->isValid())
        return gdi::PrinterSurface::unavailable(printer, Failure::NoDeviceContext);
    return std::make_unique<PaperPrinterSurface>(printer, std::move(qprinter));
}

PaperPrinterSurface::PaperPrinterSurface(const gdi::PrinterInfo& info,
                                         std::unique_ptr<QPrinter> printer)
    : PrinterSurface(info, Failure::None), m_printer(std::move(printer))
{
    // With fullPage off, the paint area lies inside the margins. Those margins are set to the
    // printer's minimum, so nothing drawn falls in the unprintable border.
    m_printer->setFullPage(false);
    // The unprintable border of the printer's paper.
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setPageMargins(layout.minimumMargins(), layout.units());
}

PaperPrinterSurface::~PaperPrinterSurface()
{
    // Destroying a surface in the middle of a document abandons the job instead of leaving it
    // open.
    abortDoc();
}

QPaintDevice* PaperPrinterSurface::device() const
{
    return m_printer.get();
}

QPageLayout PaperPrinterSurface::devicePageLayout() const
{
    return m_printer->pageLayout();
}

bool PaperPrinterSurface::deviceNewPage()
{
    return m_printer->newPage();
}

int PaperPrinterSurface::resolution() const
{
    return m_printer->resolution();
}

bool PaperPrinterSurface::applyPageLayout(const QPageSize& size,
                                          QPageLayout::Orientation orientation)
{
    QPageLayout layout = m_printer->pageLayout();
    layout.setPageSize(size, layout.minimumMargins());
    layout.setOrientation(orientation);
    // Margins are set again after the orientation change, from the minimum margins as the layout
    // reports them now.
    layout.setMargins(layout.minimumMargins());
    return m_printer->setPageLayout(layout);
}

gdi::PrinterSurface::DocStart PaperPrinterSurface::startDoc(const QString& name, const QString&)
{
    // A second start while a document is open is not treated as an error.
    if (docOpen())
        return DocStart::Started;
    // The name is handed to the print system as data; no command line is built from it.
    m_printer->setDocName(name);
    if (!beginDocument())
        return DocStart::DocumentRefused;
    // The first page comes with the document; a printer that is in error at once has
    // not started it.
    if (m_printer->printerState() == QPrinter::Error) {
        abortDoc();
        return DocStart::FirstPageRefused;
    }
    return DocStart::Started;
}

bool PaperPrinterSurface::endDoc()
{
    // Ending with no open document reports failure.
    return docOpen() && endPainting();
}

void PaperPrinterSurface::abortDoc()
{
    if (!docOpen())
        return;
    m_printer->abort();
    endPainting();
}

} // namespace print
