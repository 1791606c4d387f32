#include "platform/gdi/Printers.h"

#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace gdi {

namespace {
std::optional<PrinterSource>& source()
{
    static std::optional<PrinterSource> s;
    return s;
}

constexpr int kPdfResolution = 600;
} // namespace

QString pdfPrinterName()
{
    return QStringLiteral("PDF file");
}

// The PDF printer writes to the file named in the user's settings.
QString pdfOutputFile()
{
    const QString path =
        settings::GetSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("Printing"),
                             QStringLiteral("PdfOutputFile"));
    if (!path.isEmpty())
        return path;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("Vorlane output.pdf"));
}

void setPdfOutputFile(const QString& path)
{
    settings::SaveSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("Printing"),
                          QStringLiteral("PdfOutputFile"), path);
}

void setPrinterSource(std::optional<PrinterSource> s)
{
    source() = std::move(s);
}

bool isBrokenPrinter(const QString& deviceName)
{
    return source() && source()->broken.contains(deviceName);
}

namespace {
bool listedIn(QStringList PrinterSource::*list, const QString& deviceName)
{
    return source() && (*source().*list).contains(deviceName);
}
} // namespace

QList<PrinterInfo> installedPrinters()
{
    if (source() && source()->list)
        return source()->list();
    QList<PrinterInfo> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        out.append({p.printerName(), p.makeAndModel(), false});
    out.append({pdfPrinterName(), QStringLiteral("PDF"), true});
    return out;
}

std::optional<PrinterInfo> defaultPrinter()
{
    const QList<PrinterInfo> all = installedPrinters();
    if (all.isEmpty())
        return std::nullopt;
    const QString name = source() && source()->defaultName ? source()->defaultName()
                                                           : QPrinterInfo::defaultPrinterName();
    for (const PrinterInfo& p : all)
        if (!name.isEmpty() && p.deviceName == name)
            return p;
    for (const PrinterInfo& p : all)
        if (p.pdf)
            return p;
    return all.first();
}

std::optional<QPageSize> defaultPaper(const PrinterInfo& printer)
{
    if (isBrokenPrinter(printer.deviceName))
        return std::nullopt;
    if (printer.pdf) {
        return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem
                             ? QPageSize::Letter
                             : QPageSize::A4);
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.deviceName);
    if (info.isNull())
        return std::nullopt;
    const QPageSize size = info.defaultPageSize();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

std::unique_ptr<DeviceContext> createPrinterDC(const PrinterInfo& printer)
{
    auto surface = std::make_unique<PrinterSurface>(printer);
    if (!surface->isValid())
        return nullptr;
    return std::make_unique<DeviceContext>(surface.release(), true);
}

PrinterSurface::PrinterSurface(const PrinterInfo& info) : m_info(info)
{
    if (isBrokenPrinter(info.deviceName))
        return;
    if (listedIn(&PrinterSource::noDeviceContext, info.deviceName)) {
        m_failure = Failure::NoDeviceContext;
        return;
    }
    if (info.pdf) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(kPdfResolution);
        m_printer->setFullPage(true);
        if (const auto paper = defaultPaper(info))
            m_printer->setPageSize(*paper);
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        m_failure = Failure::None;
        return;
    }
    const QPrinterInfo pinfo = QPrinterInfo::printerInfo(info.deviceName);
    if (pinfo.isNull())
        return;
    m_printer = std::make_unique<QPrinter>(pinfo, QPrinter::HighResolution);
    if (!m_printer->isValid()) {
        m_failure = Failure::NoDeviceContext;
        return;
    }
    m_printer->setFullPage(false);
    // The unprintable border of the printer's paper.
    QPageLayout layout = m_printer->pageLayout();
    m_printer->setPageMargins(layout.minimumMargins(), layout.units());
    m_failure = Failure::None;
}

PrinterSurface::~PrinterSurface()
{
    abortDoc();
}

bool PrinterSurface::isValid() const
{
    return m_failure == Failure::None && m_printer;
}

QPageLayout PrinterSurface::pageLayout() const
{
    return m_printer ? m_printer->pageLayout() : QPageLayout();
}

bool PrinterSurface::setPageLayout(const QPageSize& size, QPageLayout::Orientation orientation)
{
    if (!m_printer)
        return false;
    QPageLayout layout = m_printer->pageLayout();
    layout.setPageSize(size, m_info.pdf ? QMarginsF() : layout.minimumMargins());
    layout.setOrientation(orientation);
    if (m_info.pdf)
        layout.setMargins(QMarginsF());
    else
        layout.setMargins(layout.minimumMargins());
    return m_printer->setPageLayout(layout);
}

PrinterSurface::DocStart PrinterSurface::startDoc(const QString& name, const QString& outputFile)
{
    if (!isValid())
        return DocStart::DocumentRefused;
    if (m_painter)
        return DocStart::Started;
    // The name is handed to the print system as data; no command line is built from it.
    m_printer->setDocName(name);
    if (m_info.pdf) {
        m_outputFile = outputFile.isEmpty() ? pdfOutputFile() : outputFile;
        m_printer->setOutputFileName(m_outputFile);
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(m_printer.get()))
        return DocStart::DocumentRefused;
    m_painter = painter.release();
    // The first page comes with the document; a printer that is in error at once has
    // not started it.
    if (m_printer->printerState() == QPrinter::Error ||
        listedIn(&PrinterSource::refuseFirstPage, m_info.deviceName)) {
        abortDoc();
        return DocStart::FirstPageRefused;
    }
    return DocStart::Started;
}

bool PrinterSurface::newPage()
{
    return m_painter && m_printer->newPage();
}

bool PrinterSurface::endDoc()
{
    if (!m_painter)
        return false;
    const bool ok = m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    return ok;
}

void PrinterSurface::abortDoc()
{
    if (!m_painter)
        return;
    const bool aborted = m_printer->abort();
    m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    // The PDF engine cannot abort: take back the file it wrote.
    if (!aborted && m_info.pdf && !m_outputFile.isEmpty())
        QFile::remove(m_outputFile);
}

QPaintDevice* PrinterSurface::paintDevice()
{
    return m_printer.get();
}

QPainter* PrinterSurface::beginPaint()
{
    return m_painter;
}

void PrinterSurface::endPaint(QPainter*) {}

int PrinterSurface::dpiX() const
{
    return m_printer ? m_printer->resolution() : 0;
}

int PrinterSurface::dpiY() const
{
    return m_printer ? m_printer->resolution() : 0;
}

QSize PrinterSurface::printableSize() const
{
    if (!m_printer)
        return {};
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).size();
}

QSize PrinterSurface::physicalSize() const
{
    if (!m_printer)
        return {};
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).size();
}

QPoint PrinterSurface::physicalOffset() const
{
    if (!m_printer)
        return {};
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).topLeft();
}

} // namespace gdi
