#pragma once

#include "platform/gdi/Printers.h"

class QPrinter;

namespace print {

// The print system's printers (CUPS) in its order, then the PDF-file printer. The
// programs that print on paper hand this catalogue to their reports and previews;
// the engine itself knows only the PDF-file printer (gdi::PdfPrinterCatalogue).
class SystemPrinterCatalogue : public gdi::PrinterCatalogue
{
public:
    // The PDF-file printer's surfaces note their named new files in `temporaries`
    // (which must outlive them), for the program to remove when a signal ends it.
    explicit SystemPrinterCatalogue(vb::TemporaryFiles* temporaries = nullptr)
        : m_temporaries(temporaries)
    {}
    QList<gdi::PrinterInfo> printers() const override;
    QString defaultPrinterName() const override;
    std::optional<QPageSize> defaultPaper(const gdi::PrinterInfo& printer) const override;
    std::unique_ptr<gdi::PrinterSurface>
    openPrinter(const gdi::PrinterInfo& printer) const override;

private:
    vb::TemporaryFiles* m_temporaries;
};

// A paper printer's pages: a QPrinter bound to the printer, its paint area inside the
// printer's unprintable border.
class PaperPrinterSurface : public gdi::PrinterSurface
{
public:
    // Takes a printer that is valid (QPrinter::isValid).
    PaperPrinterSurface(const gdi::PrinterInfo& info, std::unique_ptr<QPrinter> printer);
    ~PaperPrinterSurface() override;

    DocStart startDoc(const QString& name, const QString& outputFile = QString()) override;
    bool endDoc() override;
    void abortDoc() override;

protected:
    QPaintDevice* device() const override;
    QPageLayout devicePageLayout() const override;
    bool deviceNewPage() override;
    int resolution() const override;
    bool applyPageLayout(const QPageSize& size, QPageLayout::Orientation orientation) override;

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace print
