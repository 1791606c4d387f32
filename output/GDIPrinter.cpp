/*
 * Drives one printer as a printer object: a device context over a surface opened from a printer
 * catalogue, with one pen, brush and font kept selected, a current position, and a scale mode in
 * which callers give coordinates. CreatePrnDC opens a surface, reads its page layout into a
 * DevMode and resets every drawing property; paper size, orientation and user sizes change that
 * DevMode, and applyChange puts it into effect through ResetPrnDC, starting a new page when a
 * document is open. Drawing calls start the document on demand and convert coordinates to device
 * pixels through twips; the document ends with EndDoc or KillDoc.
 */
#include "output/GDIPrinter.h"

#include "output/Logging.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureBox.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

[[noreturn]] void raise(const QString& source, const QString& description)
{
    throw vb::Error(vb::err::AutomationBase, source, description);
}

const QString kNotInitialized = QStringLiteral("Printer device not initialized");
// Errors raised without a source of their own carry the program's.
const QString kDefaultSource = QStringLiteral("Vorlane");

// Converts through a Variant with vb::toLong rather than a plain int cast.
int roundToInt(double v)
{
    return vb::toLong(vb::Variant(v));
}

// The display's resolution: pictures measure their pixels in display pixels.
int displayDpi(bool horizontal)
{
    // Without a GUI application or a screen, or when the screen reports no resolution, 96 dpi is
    // used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
            if (dpi > 0)
                return int(dpi);
        }
    }
    return 96;
}

// Converts twips to a scale mode: 1 twips, 2 points (20 twips each), 3 pixels at dpi, 4 cells of
// 120 twips across and 240 down, 5 inches, 6 millimetres, 7 centimetres, 8 hundredths of a
// millimetre; any other mode gives 0. 1440 twips is 25.40002 in mode 6 and 300 in mode 3 at 300
// dpi.
double fromTwipAt(double v, qint32 toScale, bool horizontal, int dpi)
{
    switch (toScale) {
    case 1:
        return v;
    case 2:
        return v * 72.0 / 1440.0;
    case 3:
        return v * dpi / 1440.0;
    case 4:
        return horizontal ? v / 120.0 : v / 240.0;
    case 5:
        return v / 1440.0;
    case 6:
        return v * 25.40002 / 1440.0;
    case 7:
        return v * 2.540002 / 1440.0;
    case 8:
        return v * 2540.002 / 1440.0;
    default:
        return 0;
    }
}

// The inverse of fromTwipAt; mode 3 with no resolution and any unknown mode give 0 twips.
double toTwipAt(double v, qint32 fromScale, bool horizontal, int dpi)
{
    switch (fromScale) {
    case 1:
        return v;
    case 2:
        return v * 1440.0 / 72.0;
    case 3:
        return dpi > 0 ? v * 1440.0 / dpi : 0;
    case 4:
        return horizontal ? v * 120.0 : v * 240.0;
    case 5:
        return v * 1440.0;
    case 6:
        return v * 1440.0 / 25.40002;
    case 7:
        return v * 1440.0 / 2.540002;
    case 8:
        return v * 1440.0 / 2540.002;
    default:
        return 0;
    }
}

std::optional<double> optionalNumber(const vb::Variant& v)
{
    // A missing argument gives no value, a non-numeric one raises a type mismatch.
    if (gdi::isMissing(v))
        return std::nullopt;
    if (!vb::isNumeric(v))
        throw vb::Error::runtime(vb::err::TypeMismatch);
    return vb::toDouble(v);
}

} // namespace

GDIPrinter::GDIPrinter(std::shared_ptr<const gdi::PrinterCatalogue> printers)
    : m_catalogue(printers ? std::move(printers) : gdi::pdfPrinterCatalogue())
{
    // The default printer is tried first; if it raises, every other printer is tried in turn and
    // the first that opens is kept, and if none opens the default's error is raised again. A
    // missing default raises in CreatePrnDC too, so then every printer is tried.
    const std::optional<gdi::PrinterInfo> def = m_catalogue->defaultPrinter();
    try {
        CreatePrnDC(def);
    } catch (const vb::Error& e) {
        // A default printer that has gone away must not stop every other printer.
        qCWarning(lcOutput) << "the default printer cannot be used:" << e.what();
        for (const gdi::PrinterInfo& p : m_catalogue->printers()) {
            if (def && p.deviceName == def->deviceName)
                continue;
            try {
                CreatePrnDC(p);
                return;
            } catch (const vb::Error& other) {
                // The next one may do; when none does, the default's error is raised.
                qCDebug(lcOutput) << "printer" << p.deviceName << "cannot be used:" << other.what();
            }
        }
        throw;
    }
}

GDIPrinter::~GDIPrinter()
{
    try {
        DestroyPrnDC();
    } catch (...) {
        // A destructor cannot raise; the printer is let go all the same.
        qCDebug(lcOutput) << "releasing the printer failed:" << vb::currentExceptionText();
    }
}

void GDIPrinter::CreatePrnDC(const std::optional<gdi::PrinterInfo>& printer)
{
    if (!printer)
        raise(QStringLiteral("GDIPrinter.CreatePrnDC"),
              QStringLiteral("Parameter 'opPrinter' cannot be nothing !"));
    // The new surface is opened and checked before the current context is destroyed, so a printer
    // that fails to open leaves the previous one in use.
    std::unique_ptr<gdi::PrinterSurface> surface = m_catalogue->openPrinter(*printer);
    if (surface->failure() == gdi::PrinterSurface::Failure::NoDeviceContext)
        raise(kDefaultSource, QStringLiteral("Can't create printer DC !"));
    if (!surface->isValid())
        raise(QStringLiteral("GDIPrinter.CreatePrnDC"),
              QStringLiteral("Can't connect to the printer ") + printer->deviceName +
                  QStringLiteral(" !"));
    // The printer's own settings.
    const QPageLayout layout = surface->pageLayout();
    DevMode dm;
    dm.paperSize = qint16(layout.pageSize().windowsId());
    // A page size with no Windows paper id becomes the user size 256 with its sides in tenths of a
    // millimetre: 100 by 150 mm gives 1000 and 1500.
    if (dm.paperSize <= 0) {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        dm.paperSize = 256;
        dm.paperWidth = qint16(roundToInt(mm.width() * 10));
        dm.paperLength = qint16(roundToInt(mm.height() * 10));
    }
    dm.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;

    // Destroying the old context also aborts any open document.
    DestroyPrnDC();
    m_surface = surface.get();
    m_dc = std::make_unique<gdi::DeviceContext>(surface.release(), true);
    m_devMode = dm;
    m_printer = *printer;
    m_driverName = printer->driverName;
    m_deviceName = printer->deviceName;
    m_dosCodePage = DrawingDevice::printsDosCodePage();

    // Every drawing property, the page count and the position return to their starting values for
    // the new printer; scale mode 1 means coordinates in twips.
    m_orientation = dm.orientation;
    m_paperSize = dm.paperSize;
    m_scaleMode = 1;
    m_drawMode = 13;
    m_drawStyle = 0;
    m_drawWidth = 1;
    m_foreColor = 0;
    m_fillColor = 0;
    m_fillStyle = 1;
    m_font = PrinterFont();

    m_fontAngle = 0;
    m_documentName = QStringLiteral("GDIPrinter Output");
    m_page = 0;
    m_currentX = 0;
    m_currentY = 0;

    // Pen, brush and font are made and selected before the margins are read.
    selectObjects();
    GetMargins();
}

void GDIPrinter::selectObjects()
{
    rebuildBrush();
    rebuildFont();
    rebuildPen();
    gdi::SetROP2(m_dc.get(), m_drawMode);
    gdi::SetTextColor(m_dc.get(), gdi::COLORREF(m_foreColor));
}

void GDIPrinter::DestroyPrnDC()
{
    // Without a context only the document flag is cleared.
    if (!m_dc) {
        m_docOpen = false;
        return;
    }
    KillDoc();
    // Stock objects are selected first so the own pen, brush and font are no longer in the context
    // when deleted; the handles are then cleared so a later rebuild does not delete them again.
    gdi::SelectObject(m_dc.get(), gdi::GetStockObject(gdi::WHITE_BRUSH));
    gdi::SelectObject(m_dc.get(), gdi::GetStockObject(gdi::SYSTEM_FONT));
    gdi::SelectObject(m_dc.get(), gdi::GetStockObject(gdi::BLACK_PEN));
    gdi::DeleteObject(m_brush);
    gdi::DeleteObject(m_hfont);
    gdi::DeleteObject(m_pen);
    m_brush = nullptr;
    m_hfont = nullptr;
    m_pen = nullptr;
    m_dc.reset();
    m_surface = nullptr;
    m_docOpen = false;
}

bool GDIPrinter::applyDevMode(gdi::PrinterSurface& surface) const
{
    // The user size 256 with both sides above 0 becomes an exact size in millimetres (tenths
    // divided by 10), a known paper code its standard size, anything else keeps the surface's
    // size; orientation 2 is landscape. Returns whether the surface accepted the layout.
    QPageSize size = surface.pageLayout().pageSize();
    if (m_devMode.paperSize == 256) {
        if (m_devMode.paperWidth > 0 && m_devMode.paperLength > 0)
            size = QPageSize(QSizeF(m_devMode.paperWidth / 10.0, m_devMode.paperLength / 10.0),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    } else {
        const QPageSize::PageSizeId id = QPageSize::id(int(m_devMode.paperSize));
        if (id != QPageSize::Custom)
            size = QPageSize(id);
    }
    return surface.setPageLayout(size, m_devMode.orientation == 2 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
}

void GDIPrinter::ResetPrnDC()
{
    if (!m_dc)
        return;
    // When the current surface refuses the layout, a fresh surface for the same printer must
    // accept it; only then is the old context replaced, keeping the page count and making the
    // drawing objects again. Replacing it aborts an open document and clears m_docOpen.
    if (!applyDevMode(*m_surface)) {
        std::unique_ptr<gdi::PrinterSurface> surface = m_catalogue->openPrinter(m_printer);
        if (!surface->isValid() || !applyDevMode(*surface))
            raise(QStringLiteral("GDIPrinter.ResetPrnDC"),
                  QStringLiteral("Can't reset the printer DC !"));
        const qint32 page = m_page;
        DestroyPrnDC();
        m_surface = surface.get();
        m_dc = std::make_unique<gdi::DeviceContext>(surface.release(), true);
        m_page = page;
        selectObjects();
    }
    GetMargins();
}

void GDIPrinter::GetMargins()
{
    if (!m_dc)
        raise(QStringLiteral("GDIPrinter.GetMargins"),
              QStringLiteral("No valid printer DC found !"));
    gdi::HDC dc = m_dc.get();
    // Margins are kept in device pixels: left and top are the physical offsets, right and bottom
    // what remains of the physical size beyond the printable size and the offset. A sheet 5100
    // pixels wide with offset 100 and printable width 4900 has a right margin of 100.
    m_margins[0] = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX);
    m_margins[1] = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY);
    m_margins[2] = gdi::GetDeviceCaps(dc, gdi::PHYSICALWIDTH) -
                   gdi::GetDeviceCaps(dc, gdi::HORZRES) - m_margins[0];
    m_margins[3] = gdi::GetDeviceCaps(dc, gdi::PHYSICALHEIGHT) -
                   gdi::GetDeviceCaps(dc, gdi::VERTRES) - m_margins[1];
}

// Device-mode changes take effect at a page boundary.
void GDIPrinter::applyChange()
{
    // With an open document the page count goes up and, if the document is still open after the
    // reset, a new page starts; without one only the reset happens.
    if (m_docOpen) {
        ++m_page;
        ResetPrnDC();
        if (m_docOpen)
            m_surface->newPage();
    } else {
        ResetPrnDC();
    }
}

void GDIPrinter::rebuildPen()
{
    if (!m_dc)
        return;
    // The new object is made and selected before the old one is deleted, so the context never
    // holds a deleted handle. Without a context the kept values wait for the next selectObjects.
    gdi::HPEN pen = gdi::CreatePen(m_drawStyle, m_drawWidth, gdi::COLORREF(m_foreColor));
    gdi::SelectObject(m_dc.get(), pen);
    gdi::DeleteObject(m_pen);
    m_pen = pen;
}

void GDIPrinter::rebuildBrush()
{
    if (!m_dc)
        return;
    gdi::HBRUSH brush =
        gdi::createFillBrush(m_fillStyle <= 0 ? 0 : m_fillStyle, gdi::COLORREF(m_fillColor));
    gdi::SelectObject(m_dc.get(), brush);
    gdi::DeleteObject(m_brush);
    m_brush = brush;
}

void GDIPrinter::rebuildFont()
{
    if (!m_dc)
        return;
    gdi::LOGFONT lf;
    const float tppy = TwipsPerPixelY();
    // A negative height asks for the character height: Size times 20 gives twips, divided by twips
    // per pixel. 10 points at 600 dpi (2.4 twips per pixel) is -83; a device without resolution
    // gives 0.
    lf.lfHeight = tppy > 0 ? -roundToInt(m_font.Size * 20.0 / tppy) : 0;
    lf.lfWidth = 0;
    lf.lfEscapement = m_fontAngle;
    lf.lfOrientation = m_fontAngle;
    lf.lfWeight = m_font.Weight;
    lf.lfItalic = m_font.Italic ? 1 : 0;
    lf.lfUnderline = m_font.Underline ? 1 : 0;
    lf.lfStrikeOut = m_font.Strikethrough ? 1 : 0;
    lf.lfCharSet = quint8(m_font.Charset);
    // Face names are cut to 31 characters.
    lf.lfFaceName = m_font.Name.left(31);
    gdi::HFONT font = gdi::CreateFontIndirect(lf);
    gdi::SelectObject(m_dc.get(), font);
    gdi::DeleteObject(m_hfont);
    m_hfont = font;
    gdi::TEXTMETRIC tm;
    // The line height Print_ advances by comes from the text metrics and keeps its old value if
    // they cannot be read.
    if (gdi::GetTextMetrics(m_dc.get(), &tm))
        m_lineHeight = tm.tmHeight;
}

void GDIPrinter::setDrawWidth(qint32 v)
{
    // Each setter ignores an unchanged value and otherwise rebuilds only the object that depends
    // on it.
    if (v == m_drawWidth)
        return;
    m_drawWidth = v;
    rebuildPen();
}

void GDIPrinter::setCurrentX(float v)
{
    if (v == m_currentX)
        return;
    m_currentX = v;
    // The device's drawing position follows, converted to pixels.
    if (m_dc)
        gdi::MoveToEx(m_dc.get(), pixelX(m_currentX), pixelY(m_currentY));
}

void GDIPrinter::setCurrentY(float v)
{
    if (v == m_currentY)
        return;
    m_currentY = v;
    if (m_dc)
        gdi::MoveToEx(m_dc.get(), pixelX(m_currentX), pixelY(m_currentY));
}

void GDIPrinter::setForeColor(qint32 v)
{
    if (v == m_foreColor)
        return;
    m_foreColor = v;
    rebuildPen();
    if (m_dc)
        gdi::SetTextColor(m_dc.get(), gdi::COLORREF(v));
}

void GDIPrinter::setDrawStyle(qint32 v)
{
    if (v == m_drawStyle)
        return;
    m_drawStyle = v;
    rebuildPen();
}

void GDIPrinter::setFillStyle(qint32 v)
{
    if (v == m_fillStyle)
        return;
    m_fillStyle = v;
    rebuildBrush();
}

void GDIPrinter::setFillColor(qint32 v)
{
    if (v == m_fillColor)
        return;
    m_fillColor = v;
    rebuildBrush();
}

void GDIPrinter::setDrawMode(qint32 v)
{
    if (v == m_drawMode)
        return;
    m_drawMode = v;
    if (m_dc)
        gdi::SetROP2(m_dc.get(), v);
}

void GDIPrinter::setFont(const PrinterFont* f)
{
    if (!f)
        raise(QStringLiteral("Property Set GDIPrinter.Font"),
              QStringLiteral("Font cannot be set to nothing !"));
    // The font is copied, so later changes to f do not reach the printer.
    m_font = *f;
    rebuildFont();
}

void GDIPrinter::changeFont(const std::function<void(PrinterFont&)>& edit)
{
    const PrinterFont old = m_font;
    // If Bold changed, Weight becomes 700 or 400; otherwise, if Weight changed, Bold follows it
    // from 600 up, so Weight 600 turns Bold on.
    edit(m_font);
    // Bold and Weight are two views of one setting.
    if (m_font.Bold != old.Bold)
        m_font.Weight = m_font.Bold ? 700 : 400;
    else if (m_font.Weight != old.Weight)
        m_font.Bold = m_font.Weight >= 600;
    rebuildFont();
}

void GDIPrinter::setFontAngle(qint32 v)
{
    if (v == m_fontAngle)
        return;
    m_fontAngle = v;
    rebuildFont();
}

void GDIPrinter::setDeviceName(const QString& name)
{
    // The current name does nothing; a name found in the catalogue opens that printer with fresh
    // properties, and an unknown name raises a type mismatch.
    if (name == m_deviceName)
        return;
    for (const gdi::PrinterInfo& p : m_catalogue->printers()) {
        if (p.deviceName == name) {
            CreatePrnDC(p);
            return;
        }
    }
    throw vb::Error::runtime(vb::err::TypeMismatch,
                             QStringLiteral("Property Let GDIPrinter.DeviceName"));
}

float GDIPrinter::MarginLeft() const
{
    // Margins are converted from pixels to the current scale mode on each read.
    return ScaleX(float(m_margins[0]), 3, m_scaleMode);
}
float GDIPrinter::MarginTop() const
{
    return ScaleY(float(m_margins[1]), 3, m_scaleMode);
}
float GDIPrinter::MarginRight() const
{
    return ScaleX(float(m_margins[2]), 3, m_scaleMode);
}
float GDIPrinter::MarginBottom() const
{
    return ScaleY(float(m_margins[3]), 3, m_scaleMode);
}

qint32 GDIPrinter::Width() const
{
    if (!m_dc)
        raise(QStringLiteral("Property Get GDIPrinter.Width"), kNotInitialized);
    // The physical page size in the current scale mode, rounded to whole units.
    return roundToInt(
        ScaleX(float(gdi::GetDeviceCaps(m_dc.get(), gdi::PHYSICALWIDTH)), 3, m_scaleMode));
}

qint32 GDIPrinter::Height() const
{
    if (!m_dc)
        raise(QStringLiteral("Property Get GDIPrinter.Height"), kNotInitialized);
    return roundToInt(
        ScaleY(float(gdi::GetDeviceCaps(m_dc.get(), gdi::PHYSICALHEIGHT)), 3, m_scaleMode));
}

// Width and height of a user paper size: the given side in the scale mode, the other
// side kept from the device, both stored in tenths of a millimetre.
void GDIPrinter::setUserSide(bool width, qint32 value)
{
    const QString source = width ? QStringLiteral("Property Let GDIPrinter.Width")
                                 : QStringLiteral("Property Let GDIPrinter.Height");
    if (!m_dc)
        raise(source, kNotInitialized);
    // Only a user paper size can be resized, and an unchanged value does nothing.
    if (m_paperSize != 256)
        raise(source, QStringLiteral("Papersize is not vbPRPSUser !"));
    if (value == (width ? Width() : Height()))
        return;
    const auto tenths = [](float mm) { return vb::toInteger(vb::Variant(double(mm) * 10)); };
    DevMode dm = m_devMode;
    dm.paperSize = 256;
    if (width) {
        // The side is converted from the scale mode to millimetres and stored in tenths: 8640
        // twips is 152.4 mm, stored as 1524.
        dm.paperWidth = tenths(ScaleX(float(value), m_scaleMode, 6));
        dm.paperLength =
            tenths(ScaleY(float(gdi::GetDeviceCaps(m_dc.get(), gdi::PHYSICALHEIGHT)), 3, 6));
    } else {
        dm.paperLength = tenths(ScaleY(float(value), m_scaleMode, 6));
        dm.paperWidth =
            tenths(ScaleX(float(gdi::GetDeviceCaps(m_dc.get(), gdi::PHYSICALWIDTH)), 3, 6));
    }
    m_devMode = dm;
    applyChange();
}

void GDIPrinter::setWidth(qint32 w)
{
    setUserSide(true, w);
}

void GDIPrinter::setHeight(qint32 h)
{
    setUserSide(false, h);
}

void GDIPrinter::SetUserPaperSize(qint32 w, qint32 h)
{
    if (!m_dc)
        raise(QStringLiteral("GDIPrinter.SetUserPaperSize"), kNotInitialized);
    // Nothing happens when both sides already match and the paper is a user size.
    if (w == Width() && h == Height() && m_paperSize == 256)
        return;
    DevMode dm = m_devMode;
    dm.paperSize = 256;
    dm.paperLength = vb::toInteger(vb::Variant(double(ScaleY(float(h), m_scaleMode, 6)) * 10));
    dm.paperWidth = vb::toInteger(vb::Variant(double(ScaleX(float(w), m_scaleMode, 6)) * 10));
    m_devMode = dm;
    m_paperSize = 256;
    applyChange();
}

void GDIPrinter::setPaperSize(qint16 code)
{
    if (code == m_paperSize)
        return;
    m_paperSize = code;
    m_devMode.paperSize = code;
    // A standard paper code drops the user width and length so applyDevMode takes the code's
    // standard size.
    if (code != 256) {
        m_devMode.paperLength = 0;
        m_devMode.paperWidth = 0;
    }
    applyChange();
}

void GDIPrinter::setOrientation(qint32 o)
{
    if (o == m_orientation)
        return;
    m_orientation = o;
    // Orientation takes effect like a paper change, on a new page when a document is open.
    m_devMode.orientation = qint16(o);
    applyChange();
}

void GDIPrinter::setScaleMode(qint32 mode)
{
    // Modes outside 0 to 8 are ignored and the old mode stays.
    if (mode >= 0 && mode <= 8)
        m_scaleMode = mode;
}

float GDIPrinter::TwipsPerPixelX() const
{
    const int dpi = m_dc ? gdi::GetDeviceCaps(m_dc.get(), gdi::LOGPIXELSX) : 0;
    // Twips per device pixel: 1440 / 600 dpi is 2.4; 0 without a context or resolution.
    return dpi > 0 ? 1440.0f / dpi : 0.0f;
}

float GDIPrinter::TwipsPerPixelY() const
{
    const int dpi = m_dc ? gdi::GetDeviceCaps(m_dc.get(), gdi::LOGPIXELSY) : 0;
    return dpi > 0 ? 1440.0f / dpi : 0.0f;
}

void GDIPrinter::StartDocument(const QString& spDocName)
{
    // An open document is kept and the name ignored; an empty name keeps the last one, and a
    // missing surface counts as a refused document.
    if (m_docOpen)
        return;
    if (!spDocName.isEmpty())
        m_documentName = spDocName;
    switch (m_surface ? m_surface->startDoc(m_documentName, m_outputFile)
                      : gdi::PrinterSurface::DocStart::DocumentRefused) {
    case gdi::PrinterSurface::DocStart::Started:
        break;
    case gdi::PrinterSurface::DocStart::DocumentRefused: {
        // The PDF-file printer says why its file cannot be written.
        const QString why = m_surface ? m_surface->errorText() : QString();
        raise(QStringLiteral("GDIPrinter.StartDocument"),
              why.isEmpty() ? QStringLiteral("StartDoc returns error !") : why);
    }
    case gdi::PrinterSurface::DocStart::FirstPageRefused:
        raise(QStringLiteral("GDIPrinter.StartDocument"),
              QStringLiteral("StartPage returns error !"));
    }
    // A started document is on its first page.
    m_page = 1;
    m_docOpen = true;
}

void GDIPrinter::CheckOutputFile()
{
    // The check runs only while no document is open, raising with the surface's reason when it
    // fails.
    if (m_docOpen || !m_surface || m_surface->checkOutput(m_outputFile))
        return;
    raise(QStringLiteral("GDIPrinter.StartDocument"), m_surface->errorText());
}

void GDIPrinter::NewPage()
{
    if (m_docOpen) {
        m_surface->newPage();
        ++m_page;
    } else {
        // Without an open document this starts one, whose first page is the new page.
        StartDocument(QString());
    }
}

void GDIPrinter::EndDoc()
{
    const bool open = m_docOpen && m_surface;
    // The flag is cleared before the surface ends the document, so a failure still leaves no
    // document open.
    m_docOpen = false;
    // A document that could not be finished is an error, not a print that went well.
    if (open && !m_surface->endDoc()) {
        const QString why = m_surface->errorText();
        raise(QStringLiteral("GDIPrinter.EndDoc"),
              why.isEmpty() ? QStringLiteral("EndDoc returns error !") : why);
    }
}

void GDIPrinter::KillDoc()
{
    // Aborts an open document without raising, and always leaves none open.
    if (m_docOpen && m_surface)
        m_surface->abortDoc();
    m_docOpen = false;
}

// ScaleX(v, ScaleMode, pixels) and ScaleY rounded, with the same float steps, asking the
// device its resolution once: every field's frame comes through here four times.
int GDIPrinter::pixelAt(float v, bool horizontal) const
{
    // Goes from the scale mode to twips and on to pixels at one resolution, rounded half to even:
    // in twips at 600 dpi, 1000 is 416.67 and becomes 417.
    const int dpi = gdi::GetDeviceCaps(m_dc.get(), horizontal ? gdi::LOGPIXELSX : gdi::LOGPIXELSY);
    const auto twips = float(toTwipAt(v, m_scaleMode, horizontal, dpi));
    return int(vb::roundHalfEven(float(fromTwipAt(twips, 3, horizontal, dpi))));
}

int GDIPrinter::pixelX(float v) const
{
    return pixelAt(v, true);
}

int GDIPrinter::pixelY(float v) const
{
    return pixelAt(v, false);
}

void GDIPrinter::Print_(const QString& text)
{
    StartDocument(QString());
    const int x = pixelX(m_currentX);
    const int y = pixelY(m_currentY);
    gdi::MoveToEx(m_dc.get(), x, y);
    gdi::TextOut(m_dc.get(), x, y, text);
    m_currentX = 0;
    // The next line starts at x 0, with y the printed pixel row plus the font's line height
    // converted back to the scale mode.
    m_currentY = ScaleY(float(y + m_lineHeight), 3, m_scaleMode);
    gdi::MoveToEx(m_dc.get(), 0, y + m_lineHeight);
}

void GDIPrinter::Line_(float x1, float y1, float x2, float y2, const vb::Variant& color, bool fpBox,
                       bool fpFill)
{
    StartDocument(QString());
    const bool withColor = !gdi::isMissing(color);
    // A given colour must be a Long; without one the kept pen draws.
    if (withColor && color.type() != vb::VarType::Long)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    gdi::HDC dc = m_dc.get();
    // A box drawn without a pen shows its brush alone, so the colour given for the pen
    // changes nothing: no pen is made for it, and without a brush nothing is drawn at
    // all. Most fields' frames are such boxes. The device's pen is selected again
    // afterwards as when a pen is made.
    if (fpBox && withColor && m_drawStyle == gdi::PS_NULL) {
        gdi::SelectObject(dc, m_pen);
        if (!fpFill)
            return;
        gdi::Rectangle(dc, pixelX(x1), pixelY(y1), pixelX(x2), pixelY(y2));
        return;
    }
    // For a given colour the kept pen is set aside and a pen in that colour made; afterwards it is
    // deleted and the kept pen and colour return, so the colour lasts for this call only.
    qint32 oldColor = m_foreColor;
    gdi::HPEN devicePen = nullptr;
    if (withColor) {
        m_foreColor = std::get<qint32>(color.storage());
        devicePen = m_pen;
        m_pen = nullptr;
        rebuildPen(); // a pen in the given colour; the device's own stays aside
    }
    // Only a line moves the current position, to its end point in scale units.
    if (!fpBox) {
        m_currentX = x2;
        m_currentY = y2;
    }
    const int px1 = pixelX(x1), px2 = pixelX(x2), py1 = pixelY(y1), py2 = pixelY(y2);
    if (fpBox) {
        gdi::HGDIOBJ kept = nullptr;
        // An unfilled box draws its outline with the null brush, then the previous brush is
        // selected again.
        if (!fpFill)
            kept = gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
        gdi::Rectangle(dc, px1, py1, px2, py2);
        if (kept)
            gdi::SelectObject(dc, kept);
    } else {
        gdi::MoveToEx(dc, px1, py1);
        gdi::LineTo(dc, px2, py2);
    }
    if (withColor) {
        m_foreColor = oldColor;
        gdi::SelectObject(dc, devicePen);
        gdi::DeleteObject(m_pen);
        m_pen = devicePen;
    }
}

void GDIPrinter::Circle_(float x1, float y1, float x2, float y2, const vb::Variant& color)
{
    // The ellipse fills the box from (x1, y1) to (x2, y2) with the same one-call colour handling
    // as Line_.
    StartDocument(QString());
    const bool withColor = !gdi::isMissing(color);
    qint32 oldColor = m_foreColor;
    gdi::HPEN devicePen = nullptr;
    if (withColor) {
        if (color.type() != vb::VarType::Long)
            throw vb::Error::runtime(vb::err::TypeMismatch);
        m_foreColor = std::get<qint32>(color.storage());
        devicePen = m_pen;
        m_pen = nullptr;
        rebuildPen();
    }
    gdi::Ellipse(m_dc.get(), pixelX(x1), pixelY(y1), pixelX(x2), pixelY(y2));
    if (withColor) {
        m_foreColor = oldColor;
        gdi::SelectObject(m_dc.get(), devicePen);
        gdi::DeleteObject(m_pen);
        m_pen = devicePen;
    }
}

void GDIPrinter::PaintPicture(const gdi::Picture& picture, float x1, float y1,
                              const vb::Variant& width1, const vb::Variant& height1,
                              const vb::Variant& x2, const vb::Variant& y2,
                              const vb::Variant& width2, const vb::Variant& height2,
                              const vb::Variant& opcode)
{
    StartDocument(QString());
    if (picture.isNull())
        return;
    // Missing arguments take the whole picture: the source from 0, 0 at its size in display
    // pixels, the destination at its himetric size converted to device pixels.
    const auto sx = optionalNumber(x2), sy = optionalNumber(y2);
    const auto sw = optionalNumber(width2), sh = optionalNumber(height2);
    const auto dw = optionalNumber(width1), dh = optionalNumber(height1);
    const auto op = optionalNumber(opcode);

    // Source coordinates are display pixels.
    const int dpiX = displayDpi(true), dpiY = displayDpi(false);
    auto srcPx = [&](double v, bool h) {
        // Source values in the scale mode become display pixels: 1440 twips at 96 dpi is 96.
        return roundToInt(
            fromTwipAt(toTwipAt(v, m_scaleMode, h, h ? dpiX : dpiY), 3, h, h ? dpiX : dpiY));
    };
    const int srcX = sx ? srcPx(*sx, true) : 0;
    const int srcY = sy ? srcPx(*sy, false) : 0;
    const int srcW = sw ? srcPx(*sw, true) : roundToInt(picture.himetricWidth() * dpiX / 2540.0);
    const int srcH = sh ? srcPx(*sh, false) : roundToInt(picture.himetricHeight() * dpiY / 2540.0);

    const int destX = pixelX(x1), destY = pixelY(y1);
    const int destW = dw ? roundToInt(ScaleX(float(*dw), m_scaleMode, 3))
                         : roundToInt(ScaleX(float(picture.himetricWidth()), 8, 3));
    const int destH = dh ? roundToInt(ScaleY(float(*dh), m_scaleMode, 3))
                         : roundToInt(ScaleY(float(picture.himetricHeight()), 8, 3));
    // The raster operation is the given opcode or a plain copy.
    const quint32 rop = op ? quint32(vb::toLong(opcode)) : gdi::SRCCOPY;
    // An empty source or destination draws nothing.
    if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0)
        return;
    // Display pixels to the picture's own pixels.
    const QImage& img = picture.image();
    const double ownW = picture.himetricWidth() * dpiX / 2540.0;
    const double ownH = picture.himetricHeight() * dpiY / 2540.0;
    // Display pixels are mapped to the image's pixels: a picture 2540 himetric wide is 96 display
    // pixels at 96 dpi, so with an image 300 pixels wide fx is 3.125 and a source x of 32 becomes
    // 100.
    const double fx = ownW > 0 ? img.width() / ownW : 1.0;
    const double fy = ownH > 0 ? img.height() / ownH : 1.0;
    const QRect src(roundToInt(srcX * fx), roundToInt(srcY * fy),
                    std::max(1, roundToInt(srcW * fx)), std::max(1, roundToInt(srcH * fy)));
    m_dc->stretchFrom(QRect(destX, destY, destW, destH), img, src, rop);
}

float GDIPrinter::FromTwip(float v, qint32 toScale, bool horizontal, gdi::HDC forDC) const
{
    // Without a device given, the printer's own context supplies the resolution.
    gdi::HDC dc = forDC ? forDC : m_dc.get();
    const int dpi = gdi::GetDeviceCaps(dc, horizontal ? gdi::LOGPIXELSX : gdi::LOGPIXELSY);
    return float(fromTwipAt(v, toScale, horizontal, dpi));
}

float GDIPrinter::ToTwip(float v, qint32 fromScale, bool horizontal, gdi::HDC forDC) const
{
    gdi::HDC dc = forDC ? forDC : m_dc.get();
    const int dpi = gdi::GetDeviceCaps(dc, horizontal ? gdi::LOGPIXELSX : gdi::LOGPIXELSY);
    return float(toTwipAt(v, fromScale, horizontal, dpi));
}

float GDIPrinter::ScaleX(float value, qint32 fromScale, qint32 toScale) const
{
    // Converts between two scale modes through twips, both steps at the printer's horizontal
    // resolution.
    return FromTwip(ToTwip(value, fromScale, true), toScale, true);
}

float GDIPrinter::ScaleY(float value, qint32 fromScale, qint32 toScale) const
{
    return FromTwip(ToTwip(value, fromScale, false), toScale, false);
}

float GDIPrinter::ScaleWidth() const
{
    // The device's HORZSIZE in millimetres, converted to the current scale mode.
    const int mm = gdi::GetDeviceCaps(m_dc.get(), gdi::HORZSIZE);
    return FromTwip(ToTwip(float(mm), 6, true), m_scaleMode, true);
}

float GDIPrinter::ScaleHeight() const
{
    const int mm = gdi::GetDeviceCaps(m_dc.get(), gdi::VERTSIZE);
    return FromTwip(ToTwip(float(mm), 6, false), m_scaleMode, false);
}
