#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace pdf {
class Device;
}

namespace vb {
class SaveFile;
class TemporaryFiles;
} // namespace vb

namespace gdi {

// One installed printer as the printer list gives it.
struct PrinterInfo
{
    QString deviceName;
    QString driverName;
    bool pdf = false; // the PDF-file printer
};

// The name under which the PDF-file printer is listed.
QString pdfPrinterName();
PrinterInfo pdfPrinter();
// The paper the PDF-file printer starts with: Letter where the locale measures in
// inches, else A4.
QPageSize pdfDefaultPaper();

// The file the PDF-file printer writes. Kept in the user's settings (application
// "VorlaneDesigner", section "Printing", key "PdfOutputFile"); empty means the
// default "Vorlane output.pdf" in the user's documents folder.
QString pdfOutputFile();
void setPdfOutputFile(const QString& path);

// A printer's pages as a drawing surface: the printer's paged device with its page
// layout, and the document, open or not. Drawing is possible only while a document is
// open. A printer that cannot be used still gives a surface, one that says why.
// What has been drawn on a page, as the rectangles given, to tell whether a rectangle
// of it is still blank paper. Every object drawn adds one and most boxes ask, so both
// are kept cheap: rectangles are filed by the horizontal bands of the page they cross,
// and a question looks only at the bands its rectangle crosses.
class DrawnArea
{
public:
    void clear();
    void add(const QRect& rect);
    // Whether the rectangle shares a pixel with anything added.
    bool intersects(const QRect& rect) const;

private:
    static constexpr int kBandHeight = 64; // device pixels
    static constexpr int kMaxBands = 4096;
    static constexpr int kMaxBandsCrossed = 64;
    std::vector<std::vector<QRect>> m_bands; // from the page's top down
    std::vector<QRect> m_large; // rectangles crossing many bands, or above or below them
    QRect m_bounds;             // of everything added
};

class PrinterSurface : public Surface
{
public:
    enum class Failure
    {
        None,
        NotFound,       // the printer cannot be reached
        NoDeviceContext // it is there, but nothing can be drawn on it
    };
    enum class DocStart
    {
        Started,
        DocumentRefused,
        FirstPageRefused
    };

    // A surface for a printer that cannot be used: it opens no document.
    static std::unique_ptr<PrinterSurface> unavailable(const PrinterInfo& info, Failure why);

    ~PrinterSurface() override;
    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

    bool isValid() const { return m_failure == Failure::None && device(); }
    Failure failure() const { return m_failure; }
    const PrinterInfo& info() const { return m_info; }

    QPageLayout pageLayout() const;
    // Takes effect on the next page while a document is open.
    bool setPageLayout(const QPageSize& size, QPageLayout::Orientation orientation);

    // Opens the document with its first page; a refused first page closes it again.
    // The PDF-file printer writes to outputFile, or without one to pdfOutputFile().
    virtual DocStart startDoc(const QString& name, const QString& outputFile = QString()) = 0;
    // Whether a document could start, asked before a report runs: the PDF-file printer
    // checks that its output file can be written (the folder is there and takes the
    // name and a new file), and errorText() says why not. True for any other printer.
    virtual bool checkOutput(const QString& outputFile = QString());
    bool newPage();
    // Ends the document; false when it could not be finished whole, and errorText()
    // then says why where the device can tell.
    virtual bool endDoc() = 0;
    virtual void abortDoc() = 0;
    QString errorText() const { return m_errorText; }
    bool docOpen() const { return m_painter != nullptr; }

    QPaintDevice* paintDevice() override;
    QPainter* beginPaint() override { return m_painter.get(); }
    void endPaint(QPainter*) override {}
    bool isPrinter() const override { return true; }
    int dpiX() const override { return resolution(); }
    int dpiY() const override { return resolution(); }
    QSize printableSize() const override;
    QSize physicalSize() const override;
    QPoint physicalOffset() const override;
    bool isBlank(const QRect& rect) const override;
    void markDrawn(const QRect& rect) override;

protected:
    PrinterSurface(PrinterInfo info, Failure failure);
    // The device the pages are drawn on; null for a printer that cannot be used.
    virtual QPaintDevice* device() const = 0;
    // The device's page layout, and its next page; only called with a device.
    virtual QPageLayout devicePageLayout() const = 0;
    virtual bool deviceNewPage() = 0;
    // Dots per inch of the device, 0 without one.
    virtual int resolution() const = 0;
    // Gives the device the paper and orientation; false when it refuses them.
    virtual bool applyPageLayout(const QPageSize& size, QPageLayout::Orientation orientation) = 0;
    // Begins painting on the device; false when the device refuses the document.
    bool beginDocument();
    // Ends painting; what QPainter::end says.
    bool endPainting();
    void setErrorText(const QString& text) { m_errorText = text; }

private:
    // The page's sizes in device pixels. Drawing asks for them for every object, and
    // working them out from the page layout is not cheap, so they are kept until the
    // layout changes.
    struct Geometry
    {
        QSize printable;
        QSize physical;
        QPoint offset;
    };
    const Geometry& geometry() const;

    PrinterInfo m_info;
    Failure m_failure;
    std::unique_ptr<QPainter> m_painter; // while a document is open
    mutable std::optional<Geometry> m_geometry;
    DrawnArea m_drawn; // on the current page
    QString m_errorText;
};

// The PDF-file printer's pages: our PDF writer (platform/pdf) at 600 dots per inch on
// the whole sheet, no margins, writing the file named when the document starts. It
// needs only QtGui, so headless runs write PDF without the print system.
class PdfPrinterSurface : public PrinterSurface
{
public:
    // A named new file (on a file system without unnamed files) is noted in
    // `temporaries`, when given, while it exists.
    explicit PdfPrinterSurface(const PrinterInfo& info, vb::TemporaryFiles* temporaries = nullptr);
    ~PdfPrinterSurface() override;

    // The document is written to a new file beside the output file, which takes its
    // place only when the document is complete (vb::SaveFile): until then a file there
    // is left exactly as it was. An output file that is there and is not a regular file
    // (a FIFO, a device, a folder, a link to one) refuses the document, and
    // errorText() says why.
    DocStart startDoc(const QString& name, const QString& outputFile = QString()) override;
    bool checkOutput(const QString& outputFile = QString()) override;
    // A document that could not be written whole (a full disk, a font whose text cannot
    // be written) is given up, so that nothing passes for it and the output file stays
    // as it was.
    bool endDoc() override;
    // A PDF cannot be taken back page by page: what was written is given up and the
    // output file stays as it was.
    void abortDoc() override;

protected:
    QPaintDevice* device() const override;
    QPageLayout devicePageLayout() const override;
    bool deviceNewPage() override;
    int resolution() const override;
    bool applyPageLayout(const QPageSize& size, QPageLayout::Orientation orientation) override;

private:
    // Why the output file cannot be written, with its name.
    QString fileError() const;

    std::unique_ptr<vb::SaveFile> m_file;
    std::unique_ptr<pdf::Device> m_writer; // writes into m_file
    QString m_outputFile;
};

// Which printers there are, which one is the default, and how to reach one. Reports,
// printer devices and the preview ask the catalogue they were given; nothing asks
// the print system behind their back. The engine's own catalogue knows only the
// PDF-file printer; a program that prints on paper hands in the system's catalogue
// (platform/print).
class PrinterCatalogue
{
public:
    virtual ~PrinterCatalogue();
    // The printers in the catalogue's order.
    virtual QList<PrinterInfo> printers() const = 0;
    // The name of the default printer; empty when there is none.
    virtual QString defaultPrinterName() const = 0;
    // The paper of a printer's default settings, or nothing when the printer cannot say.
    virtual std::optional<QPageSize> defaultPaper(const PrinterInfo& printer) const = 0;
    // A surface for the printer; one that cannot be used says why (failure()).
    virtual std::unique_ptr<PrinterSurface> openPrinter(const PrinterInfo& printer) const = 0;

    // The default printer; the PDF-file printer when the catalogue names none (or one it
    // does not list), else the first printer; nothing when there are no printers.
    std::optional<PrinterInfo> defaultPrinter() const;
    // A device context for a printer, to measure and list fonts against it; null when
    // the printer cannot be used. Nothing can be drawn on it.
    std::unique_ptr<DeviceContext> createPrinterDC(const PrinterInfo& printer) const;
};

// The engine's catalogue: the PDF-file printer alone.
class PdfPrinterCatalogue : public PrinterCatalogue
{
public:
    // Its surfaces note their named new files in `temporaries` (which must outlive them),
    // for a program to remove when it is stopped.
    explicit PdfPrinterCatalogue(vb::TemporaryFiles* temporaries = nullptr)
        : m_temporaries(temporaries)
    {}
    QList<PrinterInfo> printers() const override;
    QString defaultPrinterName() const override;
    std::optional<QPageSize> defaultPaper(const PrinterInfo& printer) const override;
    std::unique_ptr<PrinterSurface> openPrinter(const PrinterInfo& printer) const override;

private:
    vb::TemporaryFiles* m_temporaries;
};

// One shared engine catalogue, for reports and devices that are given no other. It
// holds no state, so sharing it shares nothing.
std::shared_ptr<const PrinterCatalogue> pdfPrinterCatalogue();

} // namespace gdi
