#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;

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

// The file the PDF-file printer writes. Kept in the user's settings (application
// "VorlaneDesigner", section "Printing", key "PdfOutputFile"); empty means the
// default "Vorlane output.pdf" in the user's documents folder.
QString pdfOutputFile();
void setPdfOutputFile(const QString& path);

// The installed printers in the platform's order, then the PDF-file printer.
QList<PrinterInfo> installedPrinters();
// The platform's default printer; the PDF-file printer when the platform names none.
std::optional<PrinterInfo> defaultPrinter();
// The paper of a printer's default settings, or nothing when the printer cannot say.
std::optional<QPageSize> defaultPaper(const PrinterInfo& printer);

// A device context for a printer, to measure and list fonts against it; null when the
// printer cannot be used. Nothing can be drawn on it.
std::unique_ptr<DeviceContext> createPrinterDC(const PrinterInfo& printer);

// Replaces the platform's printer list (tests simulate no printer or a broken one).
// A null list restores the platform's.
struct PrinterSource
{
    std::function<QList<PrinterInfo>()> list;
    std::function<QString()> defaultName;
    // Printers whose binding fails, as a printer that has gone away does.
    QStringList broken;
    // Printers that are found but give no device context, as a failing driver does.
    QStringList noDeviceContext = {};
    // Printers that open a document but refuse to start its first page.
    QStringList refuseFirstPage = {};
};
void setPrinterSource(std::optional<PrinterSource> source);
bool isBrokenPrinter(const QString& deviceName);

// A printer's pages as a drawing surface: a QPrinter with its page layout, and the
// document, open or not. Drawing is possible only while a document is open.
class PrinterSurface : public Surface
{
public:
    // Fails (isValid false) when the printer cannot be used; failure() says how.
    explicit PrinterSurface(const PrinterInfo& info);
    ~PrinterSurface() override;

    enum class Failure
    {
        None,
        NotFound,       // the printer cannot be reached
        NoDeviceContext // it is there, but nothing can be drawn on it
    };
    bool isValid() const;
    Failure failure() const { return m_failure; }
    const PrinterInfo& info() const { return m_info; }
    QPrinter& printer() { return *m_printer; }

    QPageLayout pageLayout() const;
    // Takes effect on the next page while a document is open.
    bool setPageLayout(const QPageSize& size, QPageLayout::Orientation orientation);

    enum class DocStart
    {
        Started,
        DocumentRefused,
        FirstPageRefused
    };
    // Opens the document with its first page; a refused first page closes it again.
    // The PDF-file printer writes to outputFile, or without one to pdfOutputFile().
    DocStart startDoc(const QString& name, const QString& outputFile = QString());
    bool newPage();
    bool endDoc();
    void abortDoc();
    bool docOpen() const { return m_painter != nullptr; }

    QPaintDevice* paintDevice() override;
    QPainter* beginPaint() override;
    void endPaint(QPainter* painter) override;
    bool isPrinter() const override { return true; }
    int dpiX() const override;
    int dpiY() const override;
    QSize printableSize() const override;
    QSize physicalSize() const override;
    QPoint physicalOffset() const override;

private:
    PrinterInfo m_info;
    std::unique_ptr<QPrinter> m_printer;
    QPainter* m_painter = nullptr;
    Failure m_failure = Failure::NotFound;
    QString m_outputFile;
};

} // namespace gdi
