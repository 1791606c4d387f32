/*
 * A report preview window that runs a report's print through a PreviewEngine and draws one page at
 * a time onto a PictureBox image, shown by PreviewCanvas. The constructor builds the toolbar from
 * commandRows and fills the printer list. Init picks a printer, runs the report into its page
 * store and shows the first page. After that, runCommand turns keys and buttons into page turns,
 * zoom steps, scrolling, printing and text export, and ShowPage with Form_Resize redraw and place
 * the page, all measured in twips. The report's ScaleFactor is the shared zoom, and Form_Unload
 * resets it and clears the pages when the window closes or a run fails.
 */
#include "preview/frmPreview.h"

#include "common/ErrorReport.h"
#include "objects/VorField.h"
#include "objects/VorShape.h"
#include "output/GDIPrinter.h"
#include "output/VorPages.h"
#include "platform/gdi/Printers.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "platform/vb/Units.h"
#include "preview/Logging.h"
#include "preview/frmPrint.h"
#include "report/ReportServices.h"
#include "report/ReportToText.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/FileDialogs.h"
#include "widgets/Icons.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

// Rounds through vb::roundHalfEven and truncates to qint32; every twips and pixel figure here goes
// through it.
qint32 whole(double d)
{
    return qint32(vb::roundHalfEven(d));
}

using P = PreviewCommand;

// One row per command: its toolbar button (key, tool tip and the freedesktop name of its
// icon), left to right, and its key (none: 0). A key marked keypad counts only on the
// numeric pad.
struct CommandRow
{
    PreviewCommand command;
    const char* key;
    const char* tip;
    const char* icon;
    bool separatorBefore;
    Qt::Key shortcut;
    bool keypad;
};

// The order here is the toolbar's order. Rows with a null key get no button and act only through
// their shortcut, which is how the four scroll commands work.
const CommandRow commandRows[] = {
    {P::FirstPage, "firstpg", "First Page", "go-first", false, Qt::Key_Home, false},
    {P::PreviousPage, "prevpg", "Previous Page", "go-previous", false, Qt::Key_PageUp, false},
    {P::NextPage, "nextpg", "Next Page", "go-next", false, Qt::Key_PageDown, false},
    {P::LastPage, "lastpg", "Last Page", "go-last", false, Qt::Key_End, false},
    {P::ZoomIn, "zoomp", "Zoom In", "zoom-in", true, Qt::Key_Plus, true},
    {P::ActualSize, "zoom", "Actual Size", "zoom-original", false, Qt::Key_Asterisk, true},
    {P::ZoomOut, "zoomm", "Zoom Out", "zoom-out", false, Qt::Key_Minus, true},
    {P::Print, "print", "Send to Printer", "document-print", true, Qt::Key_F5, false},
    {P::ExportText, "textpage", "View as a text file.", "text-x-generic", false, Qt::Key(0), false},
    {P::ScrollUp, nullptr, nullptr, nullptr, false, Qt::Key_Up, false},
    {P::ScrollDown, nullptr, nullptr, nullptr, false, Qt::Key_Down, false},
    {P::ScrollLeft, nullptr, nullptr, nullptr, false, Qt::Key_Left, false},
    {P::ScrollRight, nullptr, nullptr, nullptr, false, Qt::Key_Right, false},
};

// The area under the toolbar that the page lies on: darker than the paper, with a frame
// and a shadow around the page so that its edges show.
class PageArea : public QWidget
{
public:
    PageArea(QWidget* parent) : QWidget(parent) {}
    QWidget* page = nullptr;

protected:
    // Fills the whole area with the palette's dark colour, then draws the shadow and frame only
    // while a visible page widget is set.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!page || !page->isVisible())
            return;
        const QRect r = page->geometry();
        // Four translucent copies, shifted 1 to 4 pixels, overlap most near the page's edge, so
        // the shadow fades outward.
        for (int i = 1; i <= 4; ++i)
            p.fillRect(r.translated(i, i), QColor(0, 0, 0, 24));
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
};

} // namespace

// ---------------------------------------------------------------------------------

PreviewCanvas::PreviewCanvas(gdi::PictureBox& box, QWidget* parent) : QWidget(parent), m_box(box)
{
    // Mouse tracking reports moves without a pressed button, which the coordinate readout needs.
    // Strong focus lets the canvas take keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The image covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The canvas is sized to the image in placeCanvas, so the image fills it from the corner.
    p.drawImage(0, 0, m_box.image());
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT mouseMoved(event->position());
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT mouseReleased(event->position());
}

// ---------------------------------------------------------------------------------

frmPreview::frmPreview(QWidget* parent, std::shared_ptr<const gdi::PrinterCatalogue> printers,
                       PreviewServices services)
    : QDialog(parent), m_catalogue(printers ? std::move(printers) : gdi::pdfPrinterCatalogue()),
      m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Report Preview"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 dpi without a screen; qMax keeps the value at least 1.
    const int dpi = screen ? qMax(1, int(screen->logicalDotsPerInchX())) : 96;
    m_box = std::make_unique<gdi::PictureBox>(1, 1, dpi);
    // The first size is given in twips: at 15 twips per pixel, 9870 by 6450 twips is 658 by 430
    // pixels.
    resize(int(9870 / twipsPerPixel()), int(6450 / twipsPerPixel()));

    tbPreview = new QToolBar(this);
    tbPreview->setFocusPolicy(Qt::NoFocus);
    // Builds one toolbar action per keyed row and stores it under its command, which is what
    // action() and button() look up.
    for (const CommandRow& r : commandRows) {
        if (!r.key)
            continue;
        if (r.separatorBefore)
            tbPreview->addSeparator();
        QAction* a = tbPreview->addAction(commandIcon(QString::fromLatin1(r.icon)),
                                          QString::fromLatin1(r.tip));
        a->setToolTip(QString::fromLatin1(r.tip));
        a->setObjectName(QString::fromLatin1(r.key));
        // The command is captured by value, so each action runs its own row's command.
        connect(a, &QAction::triggered, this, [this, command = r.command] { runCommand(command); });
        // Off until a page is shown (ShowPage).
        a->setEnabled(false);
        m_actions.insert(r.command, a);
    }
    cbPrinters = dialogkit::dropDownList(tbPreview, "cbPrinters", {});
    cbPrinters->setMinimumContentsLength(16);
    cbPrinters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tbPreview->addWidget(cbPrinters);
    lblZoom = dialogkit::label(QString(), tbPreview);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setToolTip(QStringLiteral("Zoom"));
    lblZoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized for the widest reading, "200 %", plus a margin, so the toolbar does not shift as the
    // zoom changes.
    lblZoom->setMinimumWidth(lblZoom->fontMetrics().horizontalAdvance(QStringLiteral("200 %")) +
                             12);
    tbPreview->addWidget(lblZoom);
    // The zoom and the pointer's position are two readings: a separator keeps them apart.
    tbPreview->addSeparator();
    lblCoords = dialogkit::label(QString(), tbPreview);
    lblCoords->setObjectName(QStringLiteral("lblCoords"));
    lblCoords->setMinimumWidth(80);
    tbPreview->addWidget(lblCoords);

    auto* area = new PageArea(this);
    pageArea = area;
    // The canvas is a child of the page area, so its geometry is relative to the area; placeCanvas
    // subtracts the area's offset for this reason.
    pbCanvas = new PreviewCanvas(*m_box, pageArea);
    area->page = pbCanvas;
    sbVert = new QScrollBar(Qt::Vertical, this);
    sbHorz = new QScrollBar(Qt::Horizontal, this);
    // The square where the two scroll bars meet; Form_Resize shows it only when both bars are
    // visible.
    picKose = new QWidget(this);
    picKose->setAutoFillBackground(true);
    picKose->hide();

    // Drawing on the box repaints the canvas through this hook.
    m_box->onRefresh = [this] { pbCanvas->update(); };
    m_box->onFocus = [this] { pbCanvas->setFocus(); };
    // Pointer positions arrive in pixels and are converted with the box's ScaleX and ScaleY into
    // its current scale mode before the handlers see them.
    connect(pbCanvas, &PreviewCanvas::mouseMoved, this, [this](QPointF p) {
        pbCanvas_MouseMove(m_box->ScaleX(float(p.x()), 3, m_box->ScaleMode()),
                           m_box->ScaleY(float(p.y()), 3, m_box->ScaleMode()));
    });
    connect(pbCanvas, &PreviewCanvas::mouseReleased, this, [this](QPointF p) {
        pbCanvas_MouseUp(m_box->ScaleX(float(p.x()), 3, m_box->ScaleMode()),
                         m_box->ScaleY(float(p.y()), 3, m_box->ScaleMode()));
    });
    connect(sbHorz, &QScrollBar::valueChanged, this, [this] { sbHorz_Change(); });
    connect(sbVert, &QScrollBar::valueChanged, this, [this] { sbVert_Change(); });
    connect(cbPrinters, &QComboBox::currentIndexChanged, this, [this] { cbPrinters_Click(); });
    // The window sees key presses before its controls.
    cbPrinters->installEventFilter(this);
    sbVert->installEventFilter(this);
    sbHorz->installEventFilter(this);
    pbCanvas->installEventFilter(this);
    pageArea->installEventFilter(this);

    // Form_Load
    m_screen.setSurface(m_box.get());
    m_screen.setVisible(false);
    pbCanvas->hide();
    sbVert->hide();
    sbHorz->hide();
    m_report = nullptr;
    m_printer.reset();
    // The default printer is selected if the catalogue names one; otherwise the list keeps its
    // first entry. Index changes here reach cbPrinters_Click, which returns early because no run
    // has been shown yet.
    const std::optional<gdi::PrinterInfo> def = m_catalogue->defaultPrinter();
    for (const gdi::PrinterInfo& p : m_catalogue->printers()) {
        cbPrinters->addItem(p.deviceName);
        if (def && def->deviceName == p.deviceName)
            cbPrinters->setCurrentIndex(cbPrinters->count() - 1);
    }
    // Lays out the toolbar and page area once; resizeEvent repeats this on every later resize.
    tbPreview->setGeometry(0, 0, width(), tbPreview->sizeHint().height());
    pageArea->setGeometry(0, tbPreview->height(), width(), height() - tbPreview->height());
}

frmPreview::~frmPreview()
{
    // Form_Unload clears the run's pages and resets the zoom; then the screen is detached from the
    // box.
    Form_Unload();
    m_screen.setSurface(nullptr);
}

float frmPreview::twipsPerPixel() const
{
    // 15 twips per pixel is the fallback while no box exists.
    return m_box ? m_box->twipsPerPixel() : 15.0f;
}

qint32 frmPreview::toolbarHeight() const
{
    // The toolbar's pixel height in twips, for example 30 pixels at 15 twips per pixel gives 450.
    return whole(tbPreview->height() * twipsPerPixel());
}

VorPages* frmPreview::pages() const
{
    const PreviewEngine& e = m_services.engine;
    // Null when no report is set or the engine has no Pages member.
    return m_report && e.Pages ? e.Pages(*m_report) : nullptr;
}

bool frmPreview::hasRun() const
{
    const VorPages* p = pages();
    return p && p->Count() > 0;
}

// On return, fileName holds the written file's path; ExportText treats an empty result as a
// failure to write.
void frmPreview::ReportToText(VorPages* pageStore, QString& fileName)
{
    ::ReportToText(pageStore, fileName, m_report ? m_report->services().temporaries : nullptr);
}

// Called with a report for the first run, or with null by cbPrinters_Click to run the same report
// again with the newly chosen printer. ok becomes true only when a page has been shown.
void frmPreview::Init(Vorbook* opVorlane, bool fpKeepState, bool& ok)
{
    // A caller-set error handler takes precedence over the standard error box.
    const auto failed = [this](const vb::Error& err) {
        if (m_errorHandler)
            m_errorHandler(err);
        else
            ReportError(QStringLiteral("Error while generating report"), windowTitle(), true, err,
                        MessageBoxPresenter(m_services.messageBox));
    };
    ok = false;
    m_keepState = fpKeepState;
    for (qint32& c : m_outline)
        c = -1;
    try {
        if (opVorlane) {
            m_report = nullptr;
            // Matching ignores case. An exact name beats a name that only contains the wanted
            // text: with "Office LASER" and "laser" listed, wanted "Laser" picks "laser".
            const QString wanted = vb::foldCase(opVorlane->PreferredPrinter);
            if (!wanted.isEmpty()) {
                // The printer of that very name first, else the first whose name holds it.
                int chosen = -1;
                for (int i = 0; i < cbPrinters->count() && chosen < 0; ++i)
                    if (vb::foldCase(cbPrinters->itemText(i)) == wanted)
                        chosen = i;
                for (int i = 0; i < cbPrinters->count() && chosen < 0; ++i)
                    if (vb::foldCase(cbPrinters->itemText(i)).contains(wanted))
                        chosen = i;
                if (chosen >= 0)
                    cbPrinters->setCurrentIndex(chosen);
            }
            m_report = opVorlane;
        }
        // Thrown when the first call passes no report, as there is nothing to run again.
        if (!m_report)
            throw vb::Error(vb::err::AutomationBase, QStringLiteral("frmPreview.Init"),
                            QStringLiteral("Parameter opVorlane cannot be nothing !"));

        dialogkit::WaitCursor wait;
        pbCanvas->setFocus();
        if (cbPrinters->currentIndex() >= 0) {
            const QString name = cbPrinters->currentText();
            try {
                // A printer that can't be set up leaves m_printer empty. The run still goes ahead
                // without it, and PrintReport later reports that no printer was found.
                auto printer = std::make_unique<GDIPrinter>(m_catalogue);
                printer->setDeviceName(name);
                m_printer = std::move(printer);
            } catch (const std::exception&) {
                m_printer.reset();
                ShowMessage(*m_services.messageBox, QStringLiteral("Can't connect to ") + name,
                            MsgStyle::Exclamation, QStringLiteral("Preview"));
            }
        }
        // Each bar unit stands for 100 twips (Form_Resize), so a single step of 10 scrolls 1000
        // twips.
        for (QScrollBar* bar : {sbVert, sbHorz}) {
            bar->setMinimum(0);
            bar->setSingleStep(10);
            bar->setValue(0);
        }
        // The page starts at the left edge, just below the toolbar.
        m_box->Left = 0;
        m_box->Top = float(toolbarHeight());

        const PreviewEngine& e = m_services.engine;
        if (!e.PrintToPages)
            throw vb::Error(vb::err::AutomationBase, QStringLiteral("frmPreview.Init"),
                            QStringLiteral("Printing is not available."));
        // Every run starts at 100 % zoom.
        m_report->ScaleFactor = 1.0;
        // A run that returns false closes the preview quietly: the pages are cleared, the window
        // is marked unloaded and hidden, and ok stays false with no message.
        if (!e.PrintToPages(*m_report, m_printer.get(), &m_screen, m_keepState)) {
            wait.restore();
            Form_Unload();
            m_unloaded = true;
            hide();
            return;
        }
        if (VorPages* p = pages())
            p->FirstPage();
        // m_running lets resizeEvent lay out the page; m_runShown, set once the canvas is visible,
        // lets the printer list and scroll bars act.
        m_running = true;
        ShowPage();
        sbVert->raise();
        sbHorz->raise();
        picKose->raise();
        m_screen.setVisible(true);
        pbCanvas->show();
        m_runShown = true;
        wait.restore();
        UpdateCaption();
        Form_Resize();
        ok = true;
    } catch (const vb::Error& err) {
        failed(err);
    } catch (const std::exception& ex) {
        failed(vb::Error(vb::err::AutomationBase, QStringLiteral("frmPreview.Init"),
                         QString::fromLocal8Bit(ex.what())));
    }
}

void frmPreview::cbPrinters_Click()
{
    pbCanvas->setFocus();
    // Changes made before the first run, for example while the list fills, do nothing.
    if (!m_runShown)
        return;
    // Choosing the printer that is already connected does not start a new run.
    if (m_printer && m_printer->DeviceName() == cbPrinters->currentText())
        return;
    m_printer.reset();
    m_running = false;
    bool ok = false;
    // The whole report runs again, so its pages are laid out for the new printer; the previous
    // keep-state choice is kept.
    Init(nullptr, m_keepState, ok);
}

void frmPreview::UpdateCaption()
{
    if (!m_report)
        return;
    VorPages* p = pages();
    qint32 n = 0, count = 0;
    if (p && p->Count() > 0) {
        count = p->Count();
        if (VorPage* page = p->CurrentPage())
            n = page->PageNumber;
    }
    const PreviewEngine& e = m_services.engine;
    const qint32 t = e.ReportTime ? e.ReportTime(*m_report) : 0;
    // For example, "Sales -  Page 3/10"; the page number is 0 when there is no current page.
    QString caption = m_report->Name + QStringLiteral(" -  Page ") + QString::number(n) +
                      QLatin1Char('/') + QString::number(count);
    // The run time splits into minutes and seconds only from 60 on: 125 reads "2 minutes 5
    // seconds", while 59 stays "59 seconds".
    if (t > 59) {
        const qint32 minutes = t / 60;
        caption += QStringLiteral("   (") + QString::number(minutes) + QStringLiteral(" minutes ") +
                   QString::number(t - 60 * minutes) + QStringLiteral(" seconds)");
    } else {
        caption += QStringLiteral("   (") + QString::number(t) + QStringLiteral(" seconds)");
    }
    setWindowTitle(caption);
}

// Requires m_report. It sizes the box to the physical page in millimetres, times the zoom,
// converted to twips; without a Geometry member the size is zero.
void frmPreview::sizeCanvas()
{
    const PreviewEngine& e = m_services.engine;
    const PreviewPageGeometry g = e.Geometry ? e.Geometry(*m_report) : PreviewPageGeometry{};
    const float w = float(g.PhysicalPageWidth * m_report->ScaleFactor);
    const float h = float(g.PhysicalPageHeight * m_report->ScaleFactor);
    m_box->setWidth(float(w * vb::TwipsPerMillimetre));
    m_box->setHeight(float(h * vb::TwipsPerMillimetre));
    placeCanvas();
}

// Left and Top are in the window's twips; the canvas lives in the page area below the
// toolbar.
void frmPreview::placeCanvas()
{
    const float tpp = twipsPerPixel();
    // Left and Top are converted to pixels and the page area's offset is removed: Top 450 twips at
    // 15 twips per pixel is 30 pixels, which puts the canvas at y 0 when the area starts 30 pixels
    // down.
    pbCanvas->setGeometry(int(std::lround(m_box->Left / tpp)) - pageArea->x(),
                          int(std::lround(m_box->Top / tpp)) - pageArea->y(),
                          m_box->image().width(), m_box->image().height());
    // The area repaints so the shadow and frame follow the page.
    pageArea->update();
}

// Redraws the current page at the report's zoom: first the canvas size, then a blank page with the
// white printable area, then the page's content, then the buttons and the zoom reading.
void frmPreview::ShowPage()
{
    if (!m_report)
        return;
    const PreviewEngine& e = m_services.engine;
    const double z = m_report->ScaleFactor;
    sizeCanvas();
    m_screen.Cls();
    m_screen.setDrawWidth(1);
    m_screen.setDrawStyle(6);
    m_screen.setFillColor(0xFFFFFF);
    m_screen.setFillStyle(0);
    m_screen.setScaleMode(6);
    const PreviewPageGeometry g = e.Geometry ? e.Geometry(*m_report) : PreviewPageGeometry{};
    const RectClass& m = m_report->Margins;
    // Draws a white box from the margins' top-left corner, as large as the printer's printable
    // size; each coordinate is scaled by the zoom.
    m_screen.Line_(float(m.Left * z), float(m.Top * z), float((m.Left + g.PrinterHorzSize) * z),
                   float((m.Top + g.PrinterVertSize) * z), vb::Variant(qint32(0xFFFFFF)), true,
                   true);

    VorPages* p = pages();
    const qint32 count = p ? p->Count() : 0;
    qint32 n = 0;
    if (count > 0) {
        if (VorPage* page = p->CurrentPage())
            n = page->PageNumber;
    }
    // Only the current page is drawn, once and uncollated, onto the screen; with no current page
    // it stays blank.
    if (n > 0 && e.PrintPages)
        e.PrintPages(*m_report, m_screen, m_printer.get(), n, n, 1, false);
    updateActions(n, count, z);
    // For example, a zoom of 1.2 reads "120 %".
    lblZoom->setText(QString::number(qRound(z * 100)) + QStringLiteral(" %"));
    m_screen.Refresh();
}

// These limits match runCommand's. From 100 %, steps of 0.2 reach 200 % upward and 20 % downward,
// and at those ends the matching button turns off.
void frmPreview::updateActions(qint32 n, qint32 count, double z)
{
    action(P::FirstPage)->setEnabled(n > 1);
    action(P::PreviousPage)->setEnabled(n > 1);
    action(P::LastPage)->setEnabled(n < count);
    action(P::NextPage)->setEnabled(n < count);
    action(P::ZoomIn)->setEnabled(z < 1.9);
    action(P::ActualSize)->setEnabled(z != 1.0);
    action(P::ZoomOut)->setEnabled(z > 0.3);
    // A run without pages has nothing to print or export.
    action(P::Print)->setEnabled(count > 0);
    action(P::ExportText)->setEnabled(count > 0);
}

// Finds the action by its toolbar key, for example "nextpg". Keys that are unknown, and rows with
// no button, give null.
QAction* frmPreview::button(const QString& key) const
{
    for (const CommandRow& r : commandRows)
        if (r.key && key == QLatin1String(r.key))
            return action(r.command);
    return nullptr;
}

void frmPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    tbPreview->setGeometry(0, 0, width(), tbPreview->sizeHint().height());
    pageArea->setGeometry(0, tbPreview->height(), width(), height() - tbPreview->height());
    // The page itself is laid out only while a run is live; before that there is nothing to place.
    if (m_running)
        Form_Resize();
}

// Decides which scroll bars show, sets their ranges and places the page. All sizes are in twips,
// and the window's pixels are converted with twipsPerPixel.
void frmPreview::Form_Resize()
{
    if (!m_report)
        return;
    const float tpp = twipsPerPixel();
    auto px = [tpp](double twips) { return int(std::lround(twips / tpp)); };
    // Setting the bars' ranges here must not scroll the page.
    const QSignalBlocker vertBlocked(sbVert), horzBlocked(sbHorz);
    sizeCanvas();
    const PreviewEngine& e = m_services.engine;
    const PreviewPageGeometry g = e.Geometry ? e.Geometry(*m_report) : PreviewPageGeometry{};
    const double SW = width() * tpp, SH = height() * tpp, tbH = toolbarHeight();
    const double cw = m_box->Width(), ch = m_box->Height();
    const double vbw = sbVert->sizeHint().width() * tpp;
    const double hbh = sbHorz->sizeHint().height() * tpp;

    // A bar is needed when the page is larger than the room for it; the room is smaller by the
    // other bar whenever the page also overflows the other way. For example, a page 100 twips
    // wider than the window takes the horizontal bar's height from the height available.
    const bool vert = SW >= cw ? SH - tbH < ch : SH - tbH - hbh < ch;
    const bool horz = SH >= ch ? SW < cw : SW - vbw < cw;
    const double vw = vert ? vbw : 0, hh = horz ? hbh : 0;
    sbVert->setVisible(vert);
    sbHorz->setVisible(horz);
    if (vert) {
        sbVert->setGeometry(px(SW - vbw), px(tbH), px(vbw), qMax(0, px(SH - tbH - hh)));
        // The range is in units of 100 twips. A page 16000 twips high in a 9000-twip window with a
        // 450-twip toolbar and a 255-twip bar height gives (16000 − 9000 + 255 + 0 + 450) / 100 =
        // 77 units.
        sbVert->setMaximum(
            qMax(0, whole((g.PhysicalPageHeight * m_report->ScaleFactor * vb::TwipsPerMillimetre -
                           SH + hbh + hh + tbH) /
                          100)));
        // One page step is the visible height in units of 200 twips, that is, half a screen.
        sbVert->setPageStep(qMax(1, whole((SH - tbH - hh) / 200)));
    }
    if (horz) {
        sbHorz->setGeometry(0, px(SH - hbh), qMax(0, px(SW - vw)), px(hbh));
        sbHorz->setMaximum(
            qMax(0, whole((g.PhysicalPageWidth * m_report->ScaleFactor * vb::TwipsPerMillimetre -
                           SW + vbw + vw) /
                          100)));
        sbHorz->setPageStep(qMax(1, whole((SW - vw) / 200)));
    }
    // A page that fits the area across (down) is centred in it; one that needs the bar
    // lies where the bar has scrolled it.
    m_box->Left = horz ? float(-100.0 * sbHorz->value()) : float((SW - vw - cw) / 2);
    m_box->Top =
        vert ? float(tbH - 100.0 * sbVert->value()) : float(tbH + (SH - tbH - hh - ch) / 2);
    placeCanvas();
    // The corner square fills the gap between the ends of the two bars.
    picKose->setGeometry(sbVert->x(), sbHorz->y(), sbVert->width(), sbHorz->height());
    picKose->setVisible(vert && horz);
}

void frmPreview::sbHorz_Change()
{
    if (!m_runShown)
        return;
    // Each unit moves the page 100 twips, so a value of 5 gives Left = −500.
    m_box->Left = float(-100.0 * sbHorz->value());
    placeCanvas();
}

void frmPreview::sbVert_Change()
{
    if (!m_runShown)
        return;
    // Scrolling measures from the toolbar's lower edge, so a value of 0 puts the page's top right
    // under the toolbar.
    m_box->Top = float(toolbarHeight() - 100.0 * sbVert->value());
    placeCanvas();
}

void frmPreview::pbCanvas_MouseMove(float X, float Y)
{
    // Shows the pointer's position in the box's scale units, rounded, for example "1250,480".
    lblCoords->setText(QString::number(whole(X)) + QLatin1Char(',') + QString::number(whole(Y)));
}

bool frmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over the page is consumed here and handed to a scroll bar.
    if (event->type() == QEvent::Wheel && (watched == pbCanvas || watched == pageArea)) {
        wheelScroll(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // keyPressEvent accepts only the keys it acts on; every other key goes on to the control
        // that has focus.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        if (event->isAccepted())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPreview::keyPressEvent(QKeyEvent* event)
{
    // The event starts out ignored, so eventFilter sees it as accepted only when a command or
    // Escape matched.
    event->ignore();
    // The window has no Cancel button: Escape neither closes it nor hides it where it
    // is embedded.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Keys held with Shift, Ctrl or Alt are left to the focused control.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    // The numeric pad's +, * and - are commands, the other + * - keys are not.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    for (const CommandRow& r : commandRows) {
        // Rows with no shortcut are skipped. A keypad row needs the keypad modifier; other rows
        // match with or without it.
        if (r.shortcut == Qt::Key(0) || r.shortcut != event->key() || (r.keypad && !keypad))
            continue;
        event->accept();
        // Focus returns to the canvas, so the keys that follow act on the page again.
        pbCanvas->setFocus();
        runCommand(r.command);
        return;
    }
}

// The wheel over the page turns the scroll bars, as it does over the bars themselves:
// sideways (or a tilted wheel) the horizontal one, else the vertical one while it shows.
void frmPreview::wheelScroll(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool sideways = qAbs(delta.x()) > qAbs(delta.y());
    // When the vertical bar is hidden, a vertical turn of the wheel scrolls across.
    QScrollBar* bar = sideways || !sbVert->isVisible() ? sbHorz : sbVert;
    // The wheel event is passed on to the bar unchanged; before a run, or when the chosen bar is
    // hidden, it is dropped.
    if (m_running && bar->isVisible())
        QApplication::sendEvent(bar, event);
}

void frmPreview::runCommand(PreviewCommand command)
{
    // Export is checked before the running test because ExportText does its own check through
    // hasRun.
    if (command == P::ExportText) {
        ExportText();
        return;
    }
    if (!m_report || !m_running)
        return;
    try {
        VorPages* p = pages();
        const bool havePages = p && p->Count() > 0;
        bool redraw = false, relayout = false;
        // Moves a visible bar one single step, clamped to 0 and to the bar's maximum; the bar's
        // signal then moves the page.
        auto step = [&](QScrollBar* bar, bool down) {
            if (!bar->isVisible())
                return;
            const int v = bar->value(), s = bar->singleStep();
            if (!down && v > 0)
                bar->setValue(v <= s ? 0 : v - s);
            else if (down && v < bar->maximum())
                bar->setValue(v >= bar->maximum() - s ? bar->maximum() : v + s);
        };
        switch (command) {
        case P::FirstPage:
            redraw = havePages && p->FirstPage();
            break;
        case P::PreviousPage:
            if (!havePages)
                break;
            // When the store reports EOP, one PrevPage is taken first, and only the second one
            // counts as the step back.
            if (p->EOP())
                p->PrevPage();
            redraw = p->PrevPage();
            if (!redraw && p->BOP())
                p->NextPage(); // the first page stays current
            break;
        case P::NextPage:
            if (!havePages)
                break;
            // The mirror of PreviousPage: at BOP one NextPage is taken first.
            if (p->BOP())
                p->NextPage();
            redraw = p->NextPage();
            if (!redraw && p->EOP())
                p->PrevPage(); // the last page stays current
            break;
        case P::LastPage:
            redraw = havePages && p->LastPage();
            break;
        case P::ZoomIn:
            if (m_report->ScaleFactor < 1.9) {
                m_report->ScaleFactor += 0.2;
                redraw = relayout = true;
            }
            break;
        case P::ActualSize:
            if (m_report->ScaleFactor != 1.0) {
                m_report->ScaleFactor = 1.0;
                redraw = relayout = true;
            }
            break;
        case P::ZoomOut:
            if (m_report->ScaleFactor > 0.3) {
                m_report->ScaleFactor -= 0.2;
                redraw = relayout = true;
            }
            break;
        case P::ScrollUp:
            step(sbVert, false);
            break;
        case P::ScrollDown:
            step(sbVert, true);
            break;
        case P::ScrollLeft:
            step(sbHorz, false);
            break;
        case P::ScrollRight:
            step(sbHorz, true);
            break;
        case P::Print:
            if (havePages)
                PrintReport();
            break;
        case P::ExportText:
            break;
        }
        // A redraw paints over the XOR outline, so the remembered outline is dropped rather than
        // erased a second time.
        if (redraw) {
            clearOutline();
            if (relayout) {
                // After a zoom change both bars go back to 0, so the resized page starts at its
                // top-left corner before Form_Resize sets the new ranges.
                for (QScrollBar* bar : {sbVert, sbHorz})
                    if (bar->isVisible() && bar->value() > 0)
                        bar->setValue(0);
                Form_Resize();
            }
            ShowPage();
            UpdateCaption();
        }
    } catch (const std::exception& e) {
        // A failed redraw leaves the window as it is; the next key or resize draws again.
        qCWarning(lcPreview) << "the page was not redrawn:" << e.what();
    }
}

// Asks for the range, copies and collation, and a PDF file when the printer writes to files; then
// it prints through the engine. Cancelling either dialog prints nothing.
void frmPreview::PrintReport()
{
    // The report's own copy count is the dialog's starting value.
    qint16 copies = m_report->NumberOfCopies;
    if (!m_printer) {
        ShowMessage(*m_services.messageBox, QStringLiteral("No printer found!"),
                    MsgStyle::Exclamation, windowTitle());
        return;
    }
    VorPages* p = pages();
    qint32 from = 0, to = 0;
    bool collate = false, ok = false;
    const qint32 current = p && p->CurrentPage() ? p->CurrentPage()->PageNumber : 0;
    frmPrint::GetSettings(this, p ? p->Count() : 0, current, from, to, copies, collate, ok);
    if (!ok)
        return;
    QString file;
    if (m_printer->printsToFile()) {
        file = askPdfFile();
        if (file.isEmpty())
            return;
    }
    // For a printer that does not write to files, this sets an empty name.
    m_printer->setOutputFile(file);
    dialogkit::WaitCursor wait;
    try {
        const PreviewEngine& e = m_services.engine;
        if (!e.PrintPages)
            throw vb::Error(vb::err::AutomationBase, QStringLiteral("frmPreview.Print"),
                            QStringLiteral("Printing is not available."));
        // Prints to the chosen printer; there is no separate run printer.
        e.PrintPages(*m_report, *m_printer, nullptr, from, to, copies, collate);
        wait.restore();
        if (!file.isEmpty())
            ShowMessage(*m_services.messageBox, QStringLiteral("The report was written to ") + file,
                        MsgStyle::Information, windowTitle());
    } catch (const vb::Error& err) {
        wait.restore();
        showPrintFailure(err.number(), err.description());
    } catch (const std::exception& ex) {
        wait.restore();
        showPrintFailure(vb::err::AutomationBase, QString::fromLocal8Bit(ex.what()));
    }
}

// With printErrorNumber set, number 7 and "Out of paper" show as "7-Out of paper"; without it,
// only "Out of paper" is shown.
void frmPreview::showPrintFailure(int number, const QString& description)
{
    ShowMessage(*m_services.messageBox,
                m_services.printErrorNumber
                    ? QString::number(number) + QLatin1Char('-') + description
                    : description,
                MsgStyle::Exclamation, windowTitle());
}

// Where the PDF-file printer writes: the user chooses and confirms replacing a file that
// exists. A report with a file starts in its folder, under its own name; one without
// (a new report) at the file named in the settings, the last one written. The choice
// becomes the setting.
QString frmPreview::askPdfFile()
{
    dialogkit::FileDialog dlg(this, dialogkit::FileDialog::Save,
                              QStringLiteral("Print to PDF File"),
                              QStringLiteral("PDF Files (*.pdf)"));
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    // With no report file, the dialog starts at the last PDF file written.
    QFileInfo start(gdi::pdfOutputFile());
    if (m_report && !m_report->FileName().isEmpty()) {
        const QFileInfo report(m_report->FileName());
        // The report's own name is kept through completeBaseName: "Sales.v2.rpt" starts as
        // "Sales.v2.pdf" in the same folder.
        start = QFileInfo(
            report.absoluteDir().filePath(report.completeBaseName() + QStringLiteral(".pdf")));
    }
    // A folder that has gone (or was never made) would leave the dialog in whatever folder
    // the program happens to run in.
    dlg.startIn(start.absoluteDir().exists() ? start.absolutePath() : QDir::homePath(),
                start.fileName());
    const QString file = dlg.run();
    if (file.isEmpty())
        return {};
    // The chosen file is saved as the setting and becomes the start for the next report that has
    // no file.
    gdi::setPdfOutputFile(file);
    return file;
}

void frmPreview::ExportText()
{
    // Does nothing until a run has produced pages.
    if (!hasRun())
        return;
    dialogkit::WaitCursor wait;
    QString path;
    ReportToText(pages(), path);
    // An empty path means the text file could not be written.
    if (path.isEmpty()) {
        wait.restore();
        ShowMessage(*m_services.messageBox,
                    QStringLiteral("Can't write the text file \"reporttext.txt\" in ") +
                        TextExportFolder(),
                    MsgStyle::Exclamation, windowTitle());
        return;
    }
    // An unset viewer function counts as a failed start.
    if (!m_services.openTextViewer || !m_services.openTextViewer(path)) {
        wait.restore();
        ShowMessage(*m_services.messageBox,
                    QStringLiteral("Can't start the text viewer for ") + path,
                    MsgStyle::Exclamation, windowTitle());
    }
}

// Tests the point against the object's box in report units. The report's margins are added when it
// uses printer margins, the box is scaled by the zoom and rounded, and the edges count as inside.
// For example, Left 100 and Right 300 with margin 50 at 1.2 give 180 to 420.
bool frmPreview::IsPointInObject(IVorObject& object, qint32 X, qint32 Y) const
{
    qint32 mL = 0, mT = 0;
    if (const Vorbook* r = object.VorObj().report(); r && r->UsePrinterMargins == 1) {
        mL = r->Margins.Left;
        mT = r->Margins.Top;
    }
    const double z = m_report ? m_report->ScaleFactor : 1.0;
    const qint32 L = whole((object.Left() + mL) * z), R = whole((object.Right() + mL) * z);
    const qint32 T = whole((object.Top() + mT) * z), B = whole((object.Bottom() + mT) * z);
    return L <= X && X <= R && T <= Y && Y <= B;
}

// b holds left, top, right and bottom. The XOR pen means drawing the same box again erases it,
// which is how pbCanvas_MouseUp removes the old outline. The caller restores the drawing state
// afterward.
void frmPreview::drawOutline(const qint32 b[4])
{
    m_screen.setFillColor(0xFFFFFF);
    m_screen.setDrawStyle(0);
    m_screen.setFillStyle(1);
    m_screen.setDrawWidth(1);
    m_screen.setForeColor(0x0000FF);
    m_screen.setDrawMode(gdi::R2_XORPEN);
    m_screen.Line_(float(b[0]), float(b[1]), float(b[2]), float(b[1]));
    m_screen.Line_(float(b[2]), float(b[1]), float(b[2]), float(b[3]));
    m_screen.Line_(float(b[2]), float(b[3]), float(b[0]), float(b[3]));
    m_screen.Line_(float(b[0]), float(b[3]), float(b[0]), float(b[1]));
}

void frmPreview::clearOutline()
{
    // −1 in all four places marks that no outline is drawn.
    for (qint32& c : m_outline)
        c = -1;
    m_selectedSection = -1;
}

// A click erases any earlier section outline, finds the first object under the pointer and
// outlines every object of its run-time section. A click on empty paper leaves no outline.
void frmPreview::pbCanvas_MouseUp(float X, float Y)
{
    if (!m_running || !m_screen.Surface())
        return;
    // The screen's pen and brush are saved here so the outline's settings can be undone afterward.
    const qint32 fill = m_screen.FillColor(), style = m_screen.DrawStyle(),
                 fillStyle = m_screen.FillStyle(), width = m_screen.DrawWidth(),
                 fore = m_screen.ForeColor(), mode = m_screen.DrawMode();
    try {
        // Drawing the remembered box once more with XOR erases it.
        if (!(m_outline[0] == -1 && m_outline[1] == -1 && m_outline[2] == -1 && m_outline[3] == -1))
            drawOutline(m_outline);
        clearOutline();
        VorPages* p = pages();
        VorPage* page = p && p->Count() > 0 ? p->CurrentPage() : nullptr;
        if (page) {
            const qint32 x = whole(X), y = whole(Y);
            qint32 mL = 0, mT = 0;
            for (const auto& item : page->VorObjects()) {
                auto* o = dynamic_cast<IVorObject*>(item.get());
                if (!o || !IsPointInObject(*o, x, y))
                    continue;
                m_selectedSection = o->VorObj().RunTimeSectionID;
                if (const Vorbook* r = o->VorObj().report(); r && r->UsePrinterMargins == 1) {
                    mL = r->Margins.Left;
                    mT = r->Margins.Top;
                }
                break;
            }
            if (m_selectedSection >= 0) {
                qint32 minL = -1, minT = -1, maxR = -1, maxB = -1;
                bool first = true;
                for (const auto& item : page->VorObjects()) {
                    auto* o = dynamic_cast<IVorObject*>(item.get());
                    if (!o || o->VorObj().RunTimeSectionID != m_selectedSection)
                        continue;
                    // Shapes with an ExtendTo value do not count toward the section's box.
                    if (auto* s = dynamic_cast<VorShape*>(o); s && s->ExtendTo > 0)
                        continue;
                    // A field's bottom is taken as its top plus its own height, instead of its
                    // Bottom.
                    const qint32 bottom = o->kind() == IVorObject::Kind::Field
                                              ? o->Top() + o->VorObj().Height()
                                              : o->Bottom();
                    if (first || o->Left() < minL)
                        minL = o->Left();
                    if (first || o->Top() < minT)
                        minT = o->Top();
                    if (first || o->Right() > maxR)
                        maxR = o->Right();
                    if (first || bottom > maxB)
                        maxB = bottom;
                    first = false;
                }
                const double z = m_report->ScaleFactor;
                // The same margin and zoom mapping as IsPointInObject, with the margins taken from
                // the clicked object's report.
                const qint32 box[4] = {whole((minL + mL) * z), whole((minT + mT) * z),
                                       whole((maxR + mL) * z), whole((maxB + mT) * z)};
                drawOutline(box);
                // The box is remembered so the next click or redraw can remove it.
                std::copy(box, box + 4, m_outline);
            }
        }
    } catch (const std::exception& e) {
        // A click never fails: the outline is only a hint, the page stays as drawn.
        qCWarning(lcPreview) << "the section outline was not drawn:" << e.what();
    }
    try {
        m_screen.setFillColor(fill);
        m_screen.setDrawStyle(style);
        m_screen.setFillStyle(fillStyle);
        m_screen.setDrawWidth(width);
        m_screen.setForeColor(fore);
        m_screen.setDrawMode(mode);
        // Refresh is called once, after all drawing, so the canvas shows the change.
        m_screen.Refresh();
    } catch (const std::exception& e) {
        // Nothing is drawn wrongly: at worst the pen and brush stay as the outline set them.
        qCDebug(lcPreview) << "restoring the screen's drawing state failed:" << e.what();
    }
}

void frmPreview::Form_Unload()
{
    if (!m_report)
        return;
    // The zoom goes back to 100 % before the pages are cleared, so the report's next run starts
    // unzoomed.
    m_report->ScaleFactor = 1.0;
    const PreviewEngine& e = m_services.engine;
    if (e.ClearPages) {
        try {
            e.ClearPages(*m_report);
        } catch (const std::exception& ex) {
            // The window closes either way; the report's next run clears its pages again.
            qCDebug(lcPreview) << "clearing the pages on close failed:" << ex.what();
        }
    }
    // With m_running false, resizes no longer lay out the page and commands stop.
    m_running = false;
}
