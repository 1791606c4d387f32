/*
 * Provides the printer surfaces a printer device context draws on. PDF is the one kind with
 * output: a save file and a PDF paint device at 600 dpi, both owned by the surface. A document
 * runs startDoc (open the file, begin painting), newPage between pages, then endDoc (end painting,
 * commit the file) or abortDoc (cancel it). Page geometry is cached until the layout changes, and
 * a per-page record of drawn rectangles answers isBlank. Catalogues list printers, pick a default
 * and open surfaces, which createPrinterDC wraps in a context when valid.
 */
#include "platform/gdi/Printers.h"

#include "platform/pdf/PdfDevice.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"

#include <QDir>
#include <QLocale>
#include <QPainter>
#include <QStandardPaths>

namespace gdi {

namespace {

constexpr int kPdfResolution = 600;

// A printer that cannot be used: no device, no document.
class UnavailablePrinter final : public PrinterSurface
{
public:
    // Keeps the failure it was given; every document start is refused and every device query
    // yields nothing.
    UnavailablePrinter(const PrinterInfo& info, Failure why) : PrinterSurface(info, why) {}
    DocStart startDoc(const QString&, const QString&) override { return DocStart::DocumentRefused; }
    bool endDoc() override { return false; }
    void abortDoc() override {}

protected:
    QPaintDevice* device() const override { return nullptr; }
    QPageLayout devicePageLayout() const override { return {}; }
    bool deviceNewPage() override { return false; }
    int resolution() const override { return 0; }
    bool applyPageLayout(const QPageSize&, QPageLayout::Orientation) override { return false; }
};

} // namespace

QString pdfPrinterName()
{
    return QStringLiteral("PDF file");
}

PrinterInfo pdfPrinter()
{
    return {pdfPrinterName(), QStringLiteral("PDF"), true};
}

QPageSize pdfDefaultPaper()
{
    // The paper of the user's country: no number's or date's text.
    const QLocale user = QLocale(); // process-locale: the measurement system only
    return QPageSize(user.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                           : QPageSize::A4);
}

// The PDF printer writes to the file named in the user's settings.
QString pdfOutputFile()
{
    // An empty setting falls back to a fixed file name in the documents folder, or in the home
    // folder when the system reports none.
    QString path =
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

// PrinterSurface

PrinterSurface::PrinterSurface(PrinterInfo info, Failure failure)
    : m_info(std::move(info)), m_failure(failure)
{}

PrinterSurface::~PrinterSurface() = default;

std::unique_ptr<PrinterSurface> PrinterSurface::unavailable(const PrinterInfo& info, Failure why)
{
    return std::make_unique<UnavailablePrinter>(info, why);
}

QPageLayout PrinterSurface::pageLayout() const
{
    return device() ? devicePageLayout() : QPageLayout();
}

bool PrinterSurface::beginDocument()
{
    auto painter = std::make_unique<QPainter>();
    // The painter is kept only when it begins on the device, and the drawn record restarts with
    // the document.
    if (!painter->begin(device()))
        return false;
    m_painter = std::move(painter);
    m_drawn.clear();
    return true;
}

bool PrinterSurface::endPainting()
{
    if (!m_painter)
        return false;
    // The painter's own end result is returned and the painter is dropped either way; with no
    // painter the result is false.
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}

bool PrinterSurface::checkOutput(const QString&)
{
    return true;
}

bool PrinterSurface::newPage()
{
    // No painter means no open document; the drawn record is cleared only once the device has
    // given a new page.
    if (!m_painter || !deviceNewPage())
        return false;
    m_drawn.clear();
    return true;
}

bool PrinterSurface::isBlank(const QRect& rect) const
{
    // A region counts as blank only while painting and only when nothing recorded on this page
    // meets it.
    return m_painter && !m_drawn.intersects(rect);
}

void PrinterSurface::markDrawn(const QRect& rect)
{
    m_drawn.add(rect);
}

void DrawnArea::clear()
{
    // The bands keep their capacity for the next page.
    for (std::vector<QRect>& band : m_bands)
        band.clear();
    m_large.clear();
    m_bounds = QRect();
}

void DrawnArea::add(const QRect& rect)
{
    // An empty rectangle covers no pixel.
    if (rect.isEmpty())
        return;
    // The union of everything drawn lets intersects reject most queries before any search.
    m_bounds |= rect;
    // Rectangles are filed in horizontal bands by the rows they cover, so a query searches only
    // the bands it touches; one whose top and bottom fall in bands 1 and 4 goes into four lists. A
    // rectangle above row 0, past the last band or crossing too many bands goes to one list that
    // is always searched in full.
    const int first = rect.top() / kBandHeight;
    const int last = rect.bottom() / kBandHeight;
    if (rect.top() < 0 || last >= kMaxBands || last - first >= kMaxBandsCrossed) {
        m_large.push_back(rect);
        return;
    }
    if (std::size_t(last) >= m_bands.size())
        m_bands.resize(std::size_t(last) + 1);
    for (int b = first; b <= last; ++b)
        m_bands[std::size_t(b)].push_back(rect);
}

bool DrawnArea::intersects(const QRect& rect) const
{
    if (rect.isEmpty() || !m_bounds.intersects(rect))
        return false;
    for (const QRect& r : m_large) {
        if (r.intersects(rect))
            return true;
    }
    if (m_bands.empty() || rect.bottom() < 0)
        return false;
    // Only bands the query covers that exist are searched: a query starting above row 0 begins at
    // band 0, and rows past the last filed band hold nothing.
    const int first = std::max(0, rect.top()) / kBandHeight;
    const int last = std::min(rect.bottom() / kBandHeight, int(m_bands.size()) - 1);
    for (int b = first; b <= last; ++b) {
        for (const QRect& r : m_bands[std::size_t(b)]) {
            if (r.intersects(rect))
                return true;
        }
    }
    return false;
}

QPaintDevice* PrinterSurface::paintDevice()
{
    return device();
}

bool PrinterSurface::setPageLayout(const QPageSize& size, QPageLayout::Orientation orientation)
{
    // The cached geometry is dropped whether or not the device takes the layout, so the next query
    // reads the layout the device actually has.
    m_geometry.reset();
    return applyPageLayout(size, orientation);
}

const PrinterSurface::Geometry& PrinterSurface::geometry() const
{
    // Computed once per layout at the device resolution. For a PDF page with no margins, printable
    // and physical sizes match and the offset is the origin; A4 at 600 dpi is about 4961 × 7016
    // pixels.
    if (!m_geometry) {
        Geometry g;
        if (device()) {
            const QPageLayout layout = pageLayout();
            const QRect paint = layout.paintRectPixels(resolution());
            g = {paint.size(), layout.fullRectPixels(resolution()).size(), paint.topLeft()};
        }
        m_geometry = g;
    }
    return *m_geometry;
}

QSize PrinterSurface::printableSize() const
{
    return geometry().printable;
}

QSize PrinterSurface::physicalSize() const
{
    return geometry().physical;
}

QPoint PrinterSurface::physicalOffset() const
{
    return geometry().offset;
}

// PdfPrinterSurface

PdfPrinterSurface::PdfPrinterSurface(const PrinterInfo& info, vb::TemporaryFiles* temporaries)
    : PrinterSurface(info, Failure::None),
      m_file(std::make_unique<vb::SaveFile>(QStringLiteral("GDIPrinter"))),
      m_writer(std::make_unique<pdf::Device>(m_file.get(), kPdfResolution))
{
    // The writer starts on the locale's default paper, portrait, with no margins.
    m_file->setTemporaryFiles(temporaries);
    m_writer->setPageLayout(QPageLayout(pdfDefaultPaper(), QPageLayout::Portrait, QMarginsF(),
                                        QPageLayout::Millimeter));
}

PdfPrinterSurface::~PdfPrinterSurface()
{
    // Any document still open is cancelled, so destruction never commits a file.
    abortDoc();
}

QPaintDevice* PdfPrinterSurface::device() const
{
    return m_writer.get();
}

QPageLayout PdfPrinterSurface::devicePageLayout() const
{
    return m_writer->pageLayout();
}

bool PdfPrinterSurface::deviceNewPage()
{
    return m_writer->newPage();
}

int PdfPrinterSurface::resolution() const
{
    return m_writer->resolution();
}

bool PdfPrinterSurface::applyPageLayout(const QPageSize& size, QPageLayout::Orientation orientation)
{
    return m_writer->setPageLayout(
        QPageLayout(size, orientation, QMarginsF(), QPageLayout::Millimeter));
}

PrinterSurface::DocStart PdfPrinterSurface::startDoc(const QString& name, const QString& outputFile)
{
    // An open document, as docOpen reports it, is kept, and the call succeeds without reopening.
    if (docOpen())
        return DocStart::Started;
    setErrorText(QString());
    m_outputFile = outputFile.isEmpty() ? pdfOutputFile() : outputFile;
    m_file->setFileName(m_outputFile);
    if (!m_file->open(QIODevice::WriteOnly)) {
        setErrorText(fileError());
        return DocStart::DocumentRefused;
    }
    // The name becomes the document's title, as data; no command line is built from it.
    m_writer->setTitle(name);
    // If painting cannot begin, the opened file is cancelled rather than committed.
    if (!beginDocument()) {
        m_file->cancel();
        return DocStart::DocumentRefused;
    }
    return DocStart::Started;
}

bool PdfPrinterSurface::checkOutput(const QString& outputFile)
{
    if (docOpen())
        return true;
    setErrorText(QString());
    m_outputFile = outputFile.isEmpty() ? pdfOutputFile() : outputFile;
    m_file->setFileName(m_outputFile);
    // Checks the target without opening a document and reports the file's error text when the
    // check throws.
    try {
        m_file->check();
    } catch (const vb::Error&) {
        setErrorText(fileError());
        return false;
    }
    return true;
}

QString PdfPrinterSurface::fileError() const
{
    return QStringLiteral("Cannot write the PDF file \"%1\": %2")
        .arg(m_outputFile, m_file->errorString());
}

bool PdfPrinterSurface::endDoc()
{
    if (!docOpen())
        return false;
    setErrorText(QString());
    // Only a painter that ended cleanly leads to a commit; a commit that throws leaves its message
    // in errorText.
    if (endPainting()) {
        try {
            m_file->commit();
            return true;
        } catch (const vb::Error&) {
            // The caller reports it, from errorText().
            setErrorText(fileError());
            return false;
        }
    }
    // After a painting failure the writer's message is used, unless the file itself failed to
    // write or the writer gave none; the file is then cancelled.
    const QString why = m_writer->errorString();
    setErrorText(!m_file->writeFailed() && !why.isEmpty() ? why : fileError());
    m_file->cancel();
    return false;
}

void PdfPrinterSurface::abortDoc()
{
    if (!docOpen())
        return;
    endPainting();
    m_file->cancel();
}

// PrinterCatalogue

PrinterCatalogue::~PrinterCatalogue() = default;

std::optional<PrinterInfo> PrinterCatalogue::defaultPrinter() const
{
    // The choice is the printer named as default, else the first PDF printer, else the first
    // listed; nullopt only for an empty list.
    const QList<PrinterInfo> all = printers();
    if (all.isEmpty())
        return std::nullopt;
    const QString name = defaultPrinterName();
    for (const PrinterInfo& p : all)
        if (!name.isEmpty() && p.deviceName == name)
            return p;
    for (const PrinterInfo& p : all)
        if (p.pdf)
            return p;
    return all.first();
}

std::unique_ptr<DeviceContext> PrinterCatalogue::createPrinterDC(const PrinterInfo& printer) const
{
    std::unique_ptr<PrinterSurface> surface = openPrinter(printer);
    // For an unusable printer the result is null and the surface is destroyed on return; a valid
    // surface is released from the unique pointer to the context, passed with true.
    if (!surface->isValid())
        return nullptr;
    return std::make_unique<DeviceContext>(surface.release(), true);
}

QList<PrinterInfo> PdfPrinterCatalogue::printers() const
{
    return {pdfPrinter()};
}

QString PdfPrinterCatalogue::defaultPrinterName() const
{
    return pdfPrinterName();
}

std::optional<QPageSize> PdfPrinterCatalogue::defaultPaper(const PrinterInfo& printer) const
{
    if (!printer.pdf)
        return std::nullopt;
    return pdfDefaultPaper();
}

std::unique_ptr<PrinterSurface> PdfPrinterCatalogue::openPrinter(const PrinterInfo& printer) const
{
    // A non-PDF printer opens as unavailable with NotFound, so this never returns null.
    if (!printer.pdf)
        return PrinterSurface::unavailable(printer, PrinterSurface::Failure::NotFound);
    return std::make_unique<PdfPrinterSurface>(printer, m_temporaries);
}

std::shared_ptr<const PrinterCatalogue> pdfPrinterCatalogue()
{
    // One catalogue is made on the first call and shared by every caller.
    static const auto catalogue = std::make_shared<const PdfPrinterCatalogue>();
    return catalogue;
}

} // namespace gdi
