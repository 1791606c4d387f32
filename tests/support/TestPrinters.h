#pragma once

#include "platform/gdi/Printers.h"

#include <QStringList>

namespace vortest {

// A printer catalogue with the printers a test names, failing in the ways real ones do.
// A PDF printer (of any name) writes PDF files as the engine's PDF-file printer does;
// any other printer cannot be reached, as the test machine has no print system. The
// lists may change while devices use the catalogue: a printer fails from then on.
class TestPrinters : public gdi::PrinterCatalogue
{
public:
    QList<gdi::PrinterInfo> list;
    QString defaultName;
    // Printers that have gone away: binding fails and they name no paper.
    QStringList broken;
    // Printers that are found but give no device context, as a failing driver does.
    QStringList noDeviceContext;
    // Printers that open a document but refuse to start its first page.
    QStringList refuseFirstPage;

    QList<gdi::PrinterInfo> printers() const override { return list; }
    QString defaultPrinterName() const override { return defaultName; }
    std::optional<QPageSize> defaultPaper(const gdi::PrinterInfo& printer) const override
    {
        if (broken.contains(printer.deviceName) || !printer.pdf)
            return std::nullopt;
        return gdi::pdfDefaultPaper();
    }
    std::unique_ptr<gdi::PrinterSurface> openPrinter(const gdi::PrinterInfo& printer) const override
    {
        using Failure = gdi::PrinterSurface::Failure;
        if (broken.contains(printer.deviceName))
            return gdi::PrinterSurface::unavailable(printer, Failure::NotFound);
        if (noDeviceContext.contains(printer.deviceName))
            return gdi::PrinterSurface::unavailable(printer, Failure::NoDeviceContext);
        if (!printer.pdf)
            return gdi::PrinterSurface::unavailable(printer, Failure::NotFound);
        return std::make_unique<Surface>(printer, *this);
    }

private:
    // The PDF surface, refusing the first page when the catalogue says so by then.
    class Surface : public gdi::PdfPrinterSurface
    {
    public:
        Surface(const gdi::PrinterInfo& info, const TestPrinters& catalogue)
            : PdfPrinterSurface(info), m_catalogue(catalogue)
        {}
        DocStart startDoc(const QString& name, const QString& outputFile) override
        {
            const DocStart started = PdfPrinterSurface::startDoc(name, outputFile);
            if (started == DocStart::Started &&
                m_catalogue.refuseFirstPage.contains(info().deviceName)) {
                abortDoc();
                return DocStart::FirstPageRefused;
            }
            return started;
        }

    private:
        const TestPrinters& m_catalogue;
    };
};

// A printer writing PDF files under a name of the test's choosing.
inline gdi::PrinterInfo pdfPrinterNamed(const QString& name)
{
    return {name, QStringLiteral("PDF"), true};
}

} // namespace vortest
