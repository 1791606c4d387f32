#include "designer/frmDesigner.h"

#include "common/ErrorReport.h"
#include "common/Helpers.h"
#include "designer/VorGroupSection.h"
#include "designer/frmObjectsList.h"
#include "designer/frmVorlane.h"
#include "designer/sourcecontrol/SourceControlCommands.h"
#include "dialogs/frmAddins.h"
#include "dialogs/frmSS.h"
#include "editing/ReportEditor.h"
#include "objects/ObjectClipboard.h"
#include "objects/VorObjects.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "preview/frmPreview.h"
#include "report/Addins.h"
#include "report/ReportFile.h"
#include "report/ReportParameters.h"
#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <utility>

namespace {

// The path as a report file is kept: absolute, in native form.
QString absolutePath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Two numbers of the status bar, as a pair: whole millimetres, the unit objects are
// placed in, joined by a separator no locale reads as part of a number (a comma is a
// decimal point on many desktops: "101,1" would read as one number).
QString pairText(qint32 a, qint32 b)
{
    return QString::number(a) + QStringLiteral("; ") + QString::number(b);
}

qint32 wholeMillimetres(float v)
{
    return qint32(qBound(-2147483648.0, vb::roundHalfEven(v), 2147483647.0));
}

constexpr int ErrFileNotFound = 53;

// What Preview and Establish Connection say when the report cannot connect.
QString noConnectionText()
{
    return QStringLiteral("First you need to set a valid connection string for the report!");
}

// Runs of commands stand in the order of the codes they pass on.
static_assert(int(DesignerCommand::SelectAllRtfs) - int(DesignerCommand::SelectAllObjects) == 6);
static_assert(int(DesignerCommand::AlignBottom) - int(DesignerCommand::AlignLeft) == 5);
static_assert(int(DesignerCommand::VerticalDecrease) - int(DesignerCommand::HorizontalEqual) == 7);
} // namespace

frmDesigner::frmDesigner(frmVorlane* main, DesignerServices services, DataTypeDefaults* defaults,
                         QWidget* parent)
    : QWidget(parent), m_main(main), m_services(std::move(services)), m_defaults(defaults)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Vorlane"));
    setMinimumSize(200, 120);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
    setPalette(pal);
    setAutoFillBackground(true);

    m_sbHorz = new QScrollBar(Qt::Horizontal, this);
    m_sbHorz->setRange(0, 320);
    m_sbHorz->setSingleStep(10);
    m_sbVert = new QScrollBar(Qt::Vertical, this);
    m_sbHorz->hide();
    m_sbVert->hide();
    connect(m_sbHorz, &QScrollBar::valueChanged, this, [this] {
        LayoutBands(false);
        RedrawAllBands();
    });
    connect(m_sbVert, &QScrollBar::valueChanged, this, [this] { LayoutBands(false); });

    // The status bar: the selection count, the position or object under the mouse, the
    // version. The window places the bar itself, below its bands and scroll bars; moving
    // the mouse over it (or any of its panels) empties the second panel.
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("sbStatus"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setPalette(QApplication::palette());
    m_statusBar->setMouseTracking(true);
    m_statusBar->installEventFilter(this);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = dialogkit::label(QString(), m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("sbStatusPanel%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setIndent(3);
        m_panels[i]->setMouseTracking(true);
        m_panels[i]->installEventFilter(this);
    }
    m_panels[0]->setFixedWidth(150);
    m_panels[2]->setFixedWidth(90);
    m_panels[1]->setMinimumWidth(1);
    m_statusBar->addWidget(m_panels[0]);
    m_statusBar->addWidget(m_panels[1], 1);
    m_statusBar->addPermanentWidget(m_panels[2]);
    m_panels[2]->setText(QStringLiteral(" v") + QCoreApplication::applicationVersion() +
                         QStringLiteral(" "));
    m_ss = std::make_unique<SourceControlCommands>(sourceControlWindow());
    m_ss->menusChanged = [this] { refreshActions(); };
    // The commands' shortcuts work while the focus is in this window: a dialog's text
    // box keeps its Ctrl+C, Delete or F5, and of several designer windows only the
    // active one answers.
    if (m_main)
        addActions(m_main->actions().shortcutActions());

    // Band 0 is there from the start and takes the first section shown.
    m_bands << nullptr;
    AddSectionBand(nullptr);
    m_lastBand = -1;
    m_bands[0]->hide();
    UpdateReportUI();
}

frmDesigner::~frmDesigner()
{
    ClearBands();
}

int frmDesigner::statusHeight() const
{
    return m_statusBar->sizeHint().height();
}

double frmDesigner::twipsPerPixel() const
{
    return 1440.0 / double(qMax(1, logicalDpiX()));
}

int frmDesigner::pixels(double twips) const
{
    return int(vb::roundHalfEven(twips / twipsPerPixel()));
}

QWidget* frmDesigner::owner() const
{
    return m_main ? static_cast<QWidget*>(m_main) : const_cast<frmDesigner*>(this);
}

VorGroupSection* frmDesigner::band(int index) const
{
    return index >= 0 && index < m_bands.size() ? m_bands[index] : nullptr;
}

QString frmDesigner::panelText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

void frmDesigner::setPanel(int panel, const QString& text)
{
    m_panels[panel - 1]->setText(text);
}

QAction* frmDesigner::action(const QString& name) const
{
    return m_main ? m_main->actions().action(name) : nullptr;
}

QList<QMenu*> frmDesigner::menus() const
{
    return m_main ? m_main->actions().designerMenus() : QList<QMenu*>();
}

QMenu* frmDesigner::editMenu() const
{
    return m_main ? m_main->actions().editMenu() : nullptr;
}

void frmDesigner::reportError(const vb::Error& e, const QString& message, const QString& title)
{
    ReportError(message, title, true, e, errorPresenter());
}

MessagePresenter frmDesigner::errorPresenter() const
{
    return m_services.errorMessages ? m_services.errorMessages
                                    : MessageBoxPresenter(m_services.messageBox);
}

SourceControlWindow frmDesigner::sourceControlWindow()
{
    SourceControlWindow w;
    w.report = [this] { return m_report.get(); };
    w.saveReport = [this] {
        SaveReport(QString());
        return m_report && !m_report->IsDirty();
    };
    w.reloadReport = [this] {
        // The commands asked already: the changes in memory go without a question.
        if (!m_report)
            return;
        QString file = m_report->FileName();
        QString xml;
        m_report->setIsDirty(false);
        OpenReport(file, xml, false);
    };
    w.showMessage = [box = m_services.messageBox](const QString& text, int style,
                                                  const QString& caption) {
        return ShowMessage(*box, text, style, caption);
    };
    w.reportError = [box = m_services.messageBox](const QString& title, const vb::Error& e) {
        ReportError(QString(), title, true, e, MessageBoxPresenter(box));
    };
    // The copies the store writes are the program's saves too.
    w.openStore = [temporaries = m_services.reports ? m_services.reports->temporaries : nullptr] {
        return std::make_unique<vss::Database>(temporaries);
    };
    w.configure = [this, store = w.openStore](SourceControlSettings& settings, bool& changed) {
        frmSS dlg(MessageBoxPresenter(m_services.messageBox), store, owner());
        dlg.sSSIniFile = settings.iniFile;
        dlg.sSSProject = settings.project;
        dlg.sSSUserName = settings.userName;
        dlg.sSSPassword = settings.password;
        bool ok = false;
        dlg.Init(true, ok);
        if (!ok)
            return false;
        dlg.exec();
        changed = dlg.Changed();
        if (changed)
            settings = {dlg.sSSIniFile, dlg.sSSProject, dlg.sSSUserName, dlg.sSSPassword};
        return true;
    };
    return w;
}

// --- report lifecycle -----------------------------------------------------------

std::unique_ptr<Vorbook> frmDesigner::makeReport() const
{
    auto report = std::make_unique<Vorbook>();
    if (m_services.reports)
        report->setServices(m_services.reports);
    if (m_services.printers)
        report->setPrinterCatalogue(m_services.printers);
    if (m_services.clipboard)
        report->setObjectClipboard(m_services.clipboard);
    return report;
}

void frmDesigner::takeReport(std::unique_ptr<Vorbook> report)
{
    ClearBands();
    m_report = std::move(report);
    connect(m_report.get(), &Vorbook::DirtyChanged, this, &frmDesigner::RefreshCaption);
    // The journal tells of every edit, undo and redo: the actions follow it; the version store is
    // not asked again (that waits for the next open, save or close). An edit moves, adds or removes
    // objects, so the guide line may no longer stand at an object's edge.
    m_editor = std::make_unique<editing::ReportEditor>(*m_report);
    connect(&m_editor->journal(), &editing::EditJournal::changed, this, [this] {
        UpdateUndoRedoUI();
        RemoveGuides();
    });
    connect(m_report.get(), &Vorbook::ConnectionEstablished, this, [this](bool onDemand) {
        m_connected = true;
        refreshActions();
        if (!onDemand)
            ShowMessage(*m_services.messageBox,
                        QStringLiteral("Connection established succesfully"), MsgStyle::Information,
                        QStringLiteral("Vorlane"));
    });
}

bool frmDesigner::IsReportDirty() const
{
    return m_report && m_report->IsDirty();
}

void frmDesigner::SetReportDirty(bool dirty)
{
    if (m_report) {
        m_report->setIsDirty(dirty);
        RefreshCaption();
        return;
    }
    setWindowTitle(QString());
    refreshActions();
}

void frmDesigner::RefreshCaption()
{
    if (!m_report)
        return;
    const QString title =
        m_report->FileName().isEmpty() ? QStringLiteral("New Report") : m_report->FileTitle();
    setWindowTitle(m_report->Name + QStringLiteral(" (") + title +
                   (m_report->IsDirty() ? QStringLiteral("*") : QString()) + QStringLiteral(")"));
    refreshActions();
}

bool frmDesigner::ConfirmSaveChanges()
{
    if (!IsReportDirty())
        return true;
    const int answer = ShowMessage(*m_services.messageBox,
                                   QStringLiteral("Report '") + m_report->Name +
                                       QStringLiteral("' was changed, want to save?"),
                                   MsgStyle::Question | MsgStyle::YesNoCancel, QString());
    if (answer == MsgResult::Cancel)
        return false;
    if (answer == MsgResult::Yes) {
        SaveReport(QString());
        // A cancelled Save As or a failed write leaves the report changed: the window
        // must not go as though it had been saved.
        return !IsReportDirty();
    }
    return true;
}

bool frmDesigner::OpenReport(QString& spFileName, QString& spXML, bool fpXMLEdit)
{
    try {
        if (!ConfirmSaveChanges())
            return false;
        if (spFileName.isEmpty() && spXML.isEmpty()) {
            if (m_services.openFileName)
                spFileName = m_services.openFileName(owner(), QStringLiteral("*.vor"));
            if (spFileName.isEmpty())
                return false;
        }
        dialogkit::WaitCursor wait;
        auto report = makeReport();
        bool loaded = false;
        QString why;
        if (spXML.isEmpty()) {
            spFileName = absolutePath(spFileName);
            const QFileInfo info(spFileName);
            if (!info.isFile() || !info.isReadable())
                throw vb::Error(ErrFileNotFound, QStringLiteral("frmDesigner.OpenReport"),
                                QStringLiteral("File not found: ") + spFileName);
            // A file that cannot be read (not a regular file, too large) is an error
            // report; one that reads but holds no report is the message below.
            loaded = LoadReportBytes(*report, ReadReportFile(spFileName), &why);
        } else {
            loaded = report->LoadNew(spXML, nullptr, false, &why);
        }
        if (!loaded) {
            wait.restore();
            // Why the text holds no report (broken XML with its line and column, another
            // root) follows the message.
            errorPresenter()(
                messageWithReason(QStringLiteral("This file is not a valid report definition !"),
                                  why),
                MsgStyle::Exclamation, QStringLiteral("Vorbook.LoadNew"));
            return false;
        }
        // Where saves go follows the report taken: a report that was not opened leaves
        // the one kept saving as before.
        takeReport(std::move(report));
        m_xmlEdit = fpXMLEdit;
        m_report->setFileName(spXML.isEmpty() ? spFileName : QString());
        VorGroup* g = m_report->FirstGroup();
        while (g && g->SubGroup())
            g = g->SubGroup();
        for (; g; g = g->ParentGroup())
            AddGroupBands(g);
        // Band 0 shows when it took a section: a report without groups has no band.
        m_sbHorz->show();
        m_sbVert->hide();
        SetReportDirty(false);
        if (!m_report->FileName().isEmpty())
            AddRecentFile(m_report->FileName());
        Resized();
        UpdateReportUI();
        return true;
    } catch (const vb::Error& e) {
        reportError(e, QStringLiteral("OpenReport()"), QStringLiteral("OpenReport"));
        return false;
    }
}

bool frmDesigner::NewReport(const QString& spName, const QString& spConnection, bool fpXMLEdit)
{
    try {
        // The report kept is asked about, and saved, as it was opened.
        if (!ConfirmSaveChanges())
            return false;
        auto report = makeReport();
        QString name = spName.trimmed();
        if (!ValidateName(name).isEmpty())
            name.clear();
        report->Name = name;
        report->setConnectionString(spConnection);
        if (m_services.dialogs.reportProperties)
            m_services.dialogs.reportProperties(owner(), *report);
        else if (report->Name.isEmpty())
            report->Name = QStringLiteral("Report1");
        if (report->Name.isEmpty())
            return false;
        dialogkit::WaitCursor wait;
        takeReport(std::move(report));
        m_xmlEdit = fpXMLEdit;
        // The report's one group, with its body.
        AddGroupBands(m_report->InsertNewGroup(QStringLiteral("MAIN"), nullptr));
        m_sbHorz->show();
        m_sbVert->hide();
        SetReportDirty(false);
        Resized();
        UpdateReportUI();
        return true;
    } catch (const vb::Error& e) {
        reportError(e, QStringLiteral("NewReport()"), QStringLiteral("NewReport"));
        return false;
    }
}

void frmDesigner::SaveReport(const QString& spFileName)
{
    if (!m_report)
        return;
    try {
        dialogkit::WaitCursor wait;
        if (spFileName.isEmpty() && m_xmlEdit) {
            QString xml = m_report->SaveNew();
            bool saved = false;
            Q_EMIT SaveReportRequested(xml, saved);
            if (saved) {
                SetReportDirty(false);
                UpdateReportUI();
                return;
            }
        }
        const QString name = spFileName.isEmpty() ? m_report->FileName() : spFileName;
        if (name.isEmpty()) {
            wait.restore();
            SaveReportAs();
            return;
        }
        // Atomic: a write that fails leaves the old file, the old name and a changed
        // report.
        SaveReportFile(*m_report, name);
        m_report->setFileName(name);
        SetReportDirty(false);
        UpdateReportUI();
    } catch (const vb::Error& e) {
        reportError(e, QStringLiteral("Error"), QStringLiteral("SaveReport"));
        RefreshCaption();
    }
}

void frmDesigner::SaveReportAs()
{
    if (!m_report || !m_services.saveFileName)
        return;
    // The dialog starts at the report's file; a new report has only its title.
    const QString start =
        m_report->FileName().isEmpty() ? m_report->FileTitle() : m_report->FileName();
    const QString chosen = absolutePath(m_services.saveFileName(owner(), start));
    if (chosen.isEmpty())
        return;
    if (!SamePath(chosen, m_report->FileName())) {
        // A copy under a new name is no longer under source control; the settings go
        // only when the copy was written.
        const QStringList ss = {m_report->sSSIniFile, m_report->sSSProject, m_report->sSSUserName,
                                m_report->sSSPassword};
        m_report->sSSIniFile.clear();
        m_report->sSSProject.clear();
        m_report->sSSUserName.clear();
        m_report->sSSPassword.clear();
        m_report->setIsDirty(true);
        SaveReport(chosen);
        if (IsReportDirty()) {
            m_report->sSSIniFile = ss[0];
            m_report->sSSProject = ss[1];
            m_report->sSSUserName = ss[2];
            m_report->sSSPassword = ss[3];
            return;
        }
        AddRecentFile(chosen);
    } else if (IsReportDirty()) {
        SaveReport(QString());
    }
}

void frmDesigner::Revert()
{
    if (!m_report || m_report->FileName().isEmpty() || !m_report->IsDirty())
        return;
    if (ShowMessage(*m_services.messageBox,
                    QStringLiteral("Last saved version of the report will be loaded\r\n"
                                   "and all latest changes will be lost, continue ?"),
                    MsgStyle::Question | MsgStyle::YesNo, windowTitle()) != MsgResult::Yes)
        return;
    QString file = m_report->FileName();
    QString xml;
    OpenReport(file, xml, false);
}

void frmDesigner::closeEvent(QCloseEvent* event)
{
    // Every way of closing the report comes here (Ctrl+W and the close box of its own
    // window, File › Close, Close All, Exit, the main window's close box and the
    // automation's release): a held button's gesture ends first, as its release at the
    // last point would, so what it changed is asked about.
    EndGesture();
    if (!ConfirmSaveChanges()) {
        event->ignore();
        return;
    }
    if (m_main) {
        // The actions are the active window's: a window closing in the background
        // leaves them as they are. From here on the window no longer sets them.
        if (m_main->activeDesigner() == this)
            m_main->DisableToolbar();
        m_main->RemoveChild(this);
    }
    m_closed = true;
    ClearBands();
    m_ss->UpdateSourceSafeState();
    event->accept();
    Q_EMIT Closed();
}

// --- recent reports -------------------------------------------------------------

void frmDesigner::AddRecentFile(const QString& path)
{
    if (m_main)
        m_main->AddToRecentList(path, false);
}

void frmDesigner::RemoveRecentFile(int index)
{
    if (m_main)
        m_main->RemoveFromRecentlist(index);
}

void frmDesigner::OpenRecent(int index)
{
    if (!m_main)
        return;
    const QString path = m_main->recentList().tags().value(index);
    if (path.isEmpty())
        return;
    if (m_main->OpenReport(path))
        AddRecentFile(path);
    else
        RemoveRecentFile(index);
}

// --- activation and the menus' states ------------------------------------------

void frmDesigner::Activated()
{
    UpdateReportUI();
    if (m_editor)
        m_editor->resetTool();
}

void frmDesigner::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_keepingFocus)
        return;
    // The window's focus goes to a band: the active one, else band 0.
    if (!m_report)
        return;
    if (m_active && m_active->isVisible())
        m_active->setFocus(event->reason());
    else if (m_bands[0] && m_bands[0]->isVisible())
        m_bands[0]->setFocus(event->reason());
}

void frmDesigner::UpdateReportUI()
{
    // Only asks whether a connection is open: refreshing the menus never connects,
    // not even to a report's XML data source.
    m_connected = m_report && m_report->HasConnection();
    m_addinsRegistered = GetAddins().count() >= 1;
    RefreshCaption();
    m_ss->UpdateSourceSafeState();
    SectionCanvas::resetToolCursor();
    UpdateSelectionUI();
}

void frmDesigner::UpdateUndoRedoUI()
{
    refreshActions();
    // An edit made without the pointer (a dialog, a key) leaves no old position behind.
    if (m_report && m_active)
        ShowObjectInfo(m_active->SelectedObject().get());
}

void frmDesigner::UpdateSelectionUI()
{
    setPanel(2, QString());
    if (m_report && m_active) {
        VorObjects* objs = m_active->Canvas()->VorObjs();
        const int n = objs ? objs->SelCount() : 0;
        setPanel(1, QString::number(n) + QStringLiteral(" Objects Selected"));
    } else {
        setPanel(1, QString());
    }
    refreshActions();
}

DesignerState frmDesigner::designerState() const
{
    DesignerState s;
    s.designer = true;
    s.report = m_report != nullptr;
    // A band commands work on: one that shows a section.
    s.activeBand = m_report && m_active && m_active->VorSect();
    if (s.activeBand)
        if (VorObjects* objs = m_active->Canvas()->VorObjs())
            s.selected = objs->SelCount();
    if (m_report) {
        for (VorGroupSection* band : m_bands)
            if (band && band->Canvas()->VorObjs())
                s.selectedInAllBands += band->Canvas()->VorObjs()->SelCount();
        s.clipboard = m_report->objectClipboard().Count();
        const editing::EditJournal& journal = m_editor->journal();
        s.undo = journal.index();
        s.redo = journal.count() - journal.index();
        s.hasFile = !m_report->FileName().isEmpty();
        s.dirty = m_report->IsDirty();
        s.objectsLocked = m_report->fObjectsLocked;
    }
    s.connected = m_connected;
    s.addinsRegistered = m_addinsRegistered;
    s.allSectionsPressed = m_main && m_main->actions().allSectionsPressed();
    const DesignerDialogs& d = m_services.dialogs;
    s.dialogs = {bool(d.reportProperties), bool(d.groupProperties),  bool(d.sectionProperties),
                 bool(d.objectProperties), bool(d.fieldDefaults),    bool(d.shapeDefaults),
                 bool(d.parameters),       bool(d.insertQueryFields)};
    s.sourceControl = m_ss->state();
    return s;
}

void frmDesigner::refreshActions()
{
    if (m_main && !m_closed && m_main->activeDesigner() == this)
        m_main->actions().updateActions(designerState());
}

void frmDesigner::runIfEnabled(DesignerCommand command)
{
    if (DesignerActions::enabled(command, designerState()))
        runCommand(command);
}

// --- bands ----------------------------------------------------------------------

void frmDesigner::AddSectionBand(VorSection* section)
{
    ++m_lastBand;
    VorGroupSection* b = nullptr;
    if (m_lastBand > 0 || !m_bands[0]) {
        b = new VorGroupSection(this);
        b->installEventFilter(this);
        connect(b, &VorGroupSection::FocusGained, this, [this, b] { bandFocus(b); });
        connect(b, &VorGroupSection::FocusLost, this, [] { SectionCanvas::resetToolCursor(); });
        connect(b, &VorGroupSection::SelChanged, this, [this] {
            RemoveGuides();
            ShowSelection();
        });
        connect(b, &VorGroupSection::ShowMenu, this, [this, b] { bandMenu(b); });
        connect(b, &VorGroupSection::DblClick, this, [this, b] { bandDoubleClick(b); });
        connect(b, &VorGroupSection::SectionSize, this, [this](bool final) {
            LayoutBands(final);
            if (final)
                SetReportDirty(true);
        });
        connect(b, &VorGroupSection::MouseMove, this,
                [this, b](int button, int shift, float x, float y) {
                    bandMouseMove(b, button, shift, x, y);
                });
        if (m_lastBand < m_bands.size())
            m_bands[m_lastBand] = b;
        else
            m_bands << b;
    } else {
        b = m_bands[0];
    }
    if (!section)
        return;
    b->Canvas()->setDataTypeDefaults(m_defaults);
    b->Init(m_report.get(), m_editor.get());
    b->lower();
    b->setVorSect(section);
    section->InterfaceID = m_lastBand;
    b->show();
}

void frmDesigner::AddGroupBands(VorGroup* group)
{
    if (!group->Body()) {
        AddSectionBand(group->Header());
        AddSectionBand(group->Footer());
    } else {
        AddSectionBand(group->Body());
    }
}

void frmDesigner::LayoutGroupBands(VorGroup* group, double& top)
{
    if (!group)
        return;
    const double left = -100.0 * m_sbHorz->value();
    const double width = clientWidthTwips() + 100.0 * m_sbHorz->value();
    auto place = [&](VorSection* s) {
        VorGroupSection* b = s ? band(s->InterfaceID) : nullptr;
        if (!b)
            return;
        b->Move(left, top, width, -1);
        top += b->Height();
    };
    if (!group->Body()) {
        place(group->Header());
        LayoutGroupBands(group->SubGroup(), top);
        place(group->Footer());
    } else {
        place(group->Body());
    }
}

double frmDesigner::clientWidthTwips() const
{
    return width() * twipsPerPixel();
}

double frmDesigner::availableHeightTwips() const
{
    return (height() - m_statusBar->height() - m_sbHorz->sizeHint().height()) * twipsPerPixel();
}

void frmDesigner::LayoutBands(bool fpUpdateScroll)
{
    if (!m_report || !m_report->FirstGroup())
        return;
    double top = m_sbVert->isVisible() ? -100.0 * m_sbVert->value() : 0;
    LayoutGroupBands(m_report->FirstGroup(), top);
    if (fpUpdateScroll)
        UpdateVerticalScroll();
}

void frmDesigner::UpdateVerticalScroll()
{
    double total = 0;
    for (VorGroupSection* b : m_bands)
        if (b && b->VorSect())
            total += b->Height();
    const double available = availableHeightTwips();
    const int barWidth = m_sbVert->sizeHint().width();
    const int barHeight = m_sbHorz->sizeHint().height();
    const int statusTop = height() - m_statusBar->height();
    if (total <= available) {
        m_sbVert->setValue(0);
        m_sbVert->hide();
        m_sbHorz->setGeometry(0, statusTop - barHeight, width(), barHeight);
        return;
    }
    if (!m_sbVert->isVisible()) {
        m_sbVert->setGeometry(width() - barWidth, 0, barWidth, statusTop - barHeight);
        m_sbVert->show();
        m_sbVert->raise();
        m_sbHorz->setGeometry(0, statusTop - barHeight, width() - barWidth, barHeight);
        m_sbVert->setValue(0);
    }
    // A range wider than the scroll bar's own would need: 100 twips a unit.
    m_sbVert->setRange(0, int(vb::roundHalfEven((total - available) / 100 + 1)));
    m_sbVert->setSingleStep(1);
    m_sbVert->setPageStep(10);
}

void frmDesigner::Resized()
{
    if (!m_report)
        return;
    const int sh = statusHeight();
    m_statusBar->setGeometry(0, height() - sh, width(), sh);
    LayoutBands(true);
    int w = width();
    const int barWidth = m_sbVert->sizeHint().width();
    const int barHeight = m_sbHorz->sizeHint().height();
    const int statusTop = height() - sh;
    if (m_sbVert->isVisible()) {
        m_sbVert->setGeometry(width() - barWidth, 0, barWidth, statusTop - barHeight);
        w -= barWidth;
    }
    m_sbHorz->setGeometry(0, statusTop - barHeight, w, barHeight);
    m_sbHorz->setPageStep(qMax(1, int(vb::roundHalfEven(w * twipsPerPixel() / 200.0))));
    m_sbHorz->raise();
    m_sbVert->raise();
    m_statusBar->raise();
    RedrawAllBands();
    if (m_sbVert->isVisible())
        for (VorGroupSection* b : m_bands)
            if (b && b->VorSect())
                b->resize(b->width() - barWidth, b->height());
}

void frmDesigner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int sh = statusHeight();
    m_statusBar->setGeometry(0, height() - sh, width(), sh);
    Resized();
}

void frmDesigner::RemoveGuides()
{
    // The next move of the pointer draws the line again where it belongs.
    for (VorGroupSection* b : m_bands)
        if (b && b->VorSect()) {
            b->DrawRuler(0, 2);
            b->Canvas()->Refresh();
        }
}

void frmDesigner::RedrawAllBands()
{
    for (VorGroupSection* b : m_bands)
        if (b && b->VorSect())
            b->Canvas()->DrawAll();
}

void frmDesigner::RemoveSectionBand(int index)
{
    VorGroupSection* b = band(index);
    if (!b)
        return;
    if (b == m_active)
        m_active = nullptr;
    b->Destroy();
    b->hide();
    if (index == 0) {
        // Band 0 stays for the next report, empty.
        b->setCaption(QString());
        b->lower();
        return;
    }
    m_bands[index] = nullptr;
    // The band may be the one whose key or menu runs this command.
    b->deleteLater();
}

void frmDesigner::ClearBands()
{
    if (m_report) {
        for (int i = 0; i < m_bands.size(); ++i)
            RemoveSectionBand(i);
        m_bands.resize(1);
        m_report->disconnect(this);
        m_editor.reset();
        m_report->ClearReport();
        m_report.reset();
    }
    m_active = nullptr;
    m_lastBand = -1;
    m_sbHorz->hide();
    m_sbVert->hide();
    if (m_bands.value(0)) {
        m_bands[0]->lower();
        m_bands[0]->hide();
    }
    setPanel(1, QString());
    setPanel(2, QString());
}

VorGroup* frmDesigner::activeGroup() const
{
    return m_active && m_active->VorSect() ? m_active->VorSect()->ParentGroup : nullptr;
}

void frmDesigner::bandFocus(VorGroupSection* b)
{
    // Only a band with a section becomes the active one: the band commands work on it.
    if (b == m_active || !b->VorSect())
        return;
    m_active = b;
    ShowSelection();
}

QString frmDesigner::ObjectInfo(const IVorObject* obj)
{
    if (!obj)
        return QString();
    const VorObject& o = obj->VorObj();
    switch (obj->kind()) {
    case IVorObject::Kind::Field:
    case IVorObject::Kind::RTF:
        return (obj->kind() == IVorObject::Kind::Field ? QStringLiteral("Field (")
                                                       : QStringLiteral("RTF (")) +
               o.Name + QStringLiteral(") = L,T:(") + pairText(o.Left(), o.Top()) +
               QStringLiteral(") - W,H:(") + pairText(o.Width(), o.Height()) + QStringLiteral(")");
    default:
        return QStringLiteral("Line (") + o.Name + QStringLiteral(") = x1,y1:(") +
               pairText(o.X1, o.Y1) + QStringLiteral(") - x2,y2:(") + pairText(o.X2, o.Y2) +
               QStringLiteral(")");
    }
}

void frmDesigner::ShowObjectInfo(const IVorObject* obj)
{
    setPanel(2, ObjectInfo(obj));
}

void frmDesigner::ShowSelection()
{
    UpdateSelectionUI();
    if (m_report && m_active)
        ShowObjectInfo(m_active->SelectedObject().get());
}

void frmDesigner::bandMouseMove(VorGroupSection* b, int, int, float x, float y)
{
    if (!m_report)
        return;
    IVorObjectPtr obj;
    VorObjects* objs = b->Canvas()->VorObjs();
    using editing::Gesture;
    const Gesture gesture = m_editor->gesture();
    if (objs && (gesture == Gesture::Resize || gesture == Gesture::Move))
        obj = objs->SelectedObject();
    else if (objs && gesture == Gesture::None && m_editor->tool() == editing::Tool::Select &&
             !b->fResizing)
        obj = objs->HitTest(qint32(vb::roundHalfEven(x)), qint32(vb::roundHalfEven(y)));
    // The guide line at the left edge of the object under the mouse, across every
    // band; none over an empty place.
    if (!obj)
        setPanel(2, pairText(wholeMillimetres(x), wholeMillimetres(y)));
    else
        ShowObjectInfo(obj.get());
    for (VorGroupSection* other : m_bands) {
        if (!other || !other->VorSect())
            continue;
        other->DrawRuler(obj ? float(obj->Left()) : 0, obj ? 0 : 2);
        other->Canvas()->Refresh();
    }
}

void frmDesigner::EndGesture()
{
    if (!m_report || !m_editor)
        return;
    // A band's height grip: the band keeps the height it shows, the section takes it
    // and the report is marked changed.
    for (VorGroupSection* b : m_bands)
        if (b)
            b->EndResize();
    if (VorObjects* objs = m_editor->gestureSection()) {
        for (VorGroupSection* b : m_bands)
            if (b && b->Canvas()->VorObjs() == objs) {
                b->Canvas()->endGesture();
                break;
            }
    }
    RemoveGuides();
}

bool frmDesigner::gestureHeld() const
{
    if (m_editor && m_editor->gesture() != editing::Gesture::None)
        return true;
    return std::any_of(m_bands.cbegin(), m_bands.cend(),
                       [](const VorGroupSection* b) { return b && b->fResizing; });
}

void frmDesigner::bandMenu(VorGroupSection*)
{
    QMenu* menu = editMenu();
    if (!menu)
        return;
    EndGesture();
    m_popupMenuOpen = true;
    m_popupMenuChoice.reset();
    menu->exec(QCursor::pos());
    m_popupMenuOpen = false;
    const std::optional<DesignerCommand> choice = std::exchange(m_popupMenuChoice, std::nullopt);
    if (choice)
        runIfEnabled(*choice);
}

void frmDesigner::bandDoubleClick(VorGroupSection* b)
{
    runIfEnabled(b->SelectedObject() ? DesignerCommand::ObjectProperties
                                     : DesignerCommand::SectionProperties);
}

void frmDesigner::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setPanel(2, QString());
}

bool frmDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && qobject_cast<VorGroupSection*>(watched)) {
        // A menu or another window (a dialog, a box, another program) takes the keys;
        // the mouse goes with them.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason)
            EndGesture();
    } else if (event->type() == QEvent::MouseMove &&
               (watched == m_statusBar || watched->parent() == m_statusBar)) {
        setPanel(2, QString());
    } else if (event->type() == QEvent::KeyPress && m_report) {
        // The window sees the keys before its bands and passes every one on.
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            EscapeTool();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runIfEnabled(DesignerCommand::ObjectProperties);
            break;
        case Qt::Key_Insert:
            if (m_active)
                runIfEnabled(DesignerCommand::InsertQueryFields);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- commands -------------------------------------------------------------------

void frmDesigner::EscapeTool()
{
    if (!m_editor || m_editor->tool() == editing::Tool::Select)
        return;
    SectionCanvas::resetToolCursor();
    // A shape being dragged out goes too, so that releasing the mouse creates nothing.
    m_editor->escapeTool();
    RedrawAllBands();
}

void frmDesigner::ReportProperties()
{
    if (!m_report || !m_services.dialogs.reportProperties)
        return;
    const qint32 width = m_report->PageWidth();
    const qint32 orientation = m_report->Orientation;
    if (!m_services.dialogs.reportProperties(owner(), *m_report))
        return;
    // A new page width moves the page-edge line: the bands are drawn anew. Anything
    // else only needs them repainted.
    const bool page = m_report->PageWidth() != width || m_report->Orientation != orientation;
    for (VorGroupSection* b : m_bands)
        if (b && b->VorSect()) {
            if (page)
                b->Canvas()->DrawAll();
            else
                b->Canvas()->Refresh();
        }
    SetReportDirty(true);
}

void frmDesigner::ObjectList()
{
    if (!m_report)
        return;
    frmObjectsList dlg(owner());
    dlg.Init(this);
    if (dlg.exec() == QDialog::Accepted)
        UpdateSelectionUI();
}

void frmDesigner::Addins()
{
    if (!m_report)
        return;
    frmAddins dlg;
    if (dlg.Init(m_report.get()))
        dlg.exec();
}

void frmDesigner::EstablishConnection()
{
    if (!m_report)
        return;
    QString reason;
    try {
        m_report->OpenConnection(false);
    } catch (const vb::Error& e) {
        reason = e.description();
    }
    // A connection that does not open leaves the report without one, the old one closed:
    // the item offers to establish one again, and the user hears why.
    m_connected = m_report->HasConnection();
    refreshActions();
    if (!m_connected)
        ShowMessage(*m_services.messageBox, messageWithReason(noConnectionText(), reason),
                    MsgStyle::Exclamation, QStringLiteral("Vorlane"));
}

void frmDesigner::ArmTool(editing::Tool tool)
{
    if (!m_editor || !m_editor->armTool(tool))
        return;
    SectionCanvas::resetToolCursor();
    QApplication::setOverrideCursor(tool == editing::Tool::Line ? Qt::UpArrowCursor
                                                                : Qt::CrossCursor);
}

void frmDesigner::SetLock(bool pressed)
{
    if (m_report && m_report->fObjectsLocked != pressed) {
        m_report->fObjectsLocked = pressed;
        SetReportDirty(true);
    }
}

void frmDesigner::Undo()
{
    UndoRedo(true);
}

void frmDesigner::Redo()
{
    UndoRedo(false);
}

void frmDesigner::UndoRedo(bool undo)
{
    if (!m_editor)
        return;
    editing::EditJournal& journal = m_editor->journal();
    if (undo ? !journal.canUndo() : !journal.canRedo())
        return;
    // The entry names its section, wherever its band stands now. One whose section was
    // deleted with its group has nothing left to revert: the journal drops it, so that
    // it does not block every entry below it, and the report is not changed.
    const editing::EditCommand* next = journal.command(journal.index() - (undo ? 1 : 0));
    const bool alive = next->sectionAlive();
    if (undo)
        m_editor->undo();
    else
        m_editor->redo();
    if (!alive)
        return;
    ShowSelection();
    SetReportDirty(true);
}

void frmDesigner::CutCommand()
{
    if (!m_active)
        return;
    if (m_active->Canvas()->Cut())
        SetReportDirty(true);
    refreshActions(); // Paste follows the clipboard
}

void frmDesigner::CopyCommand()
{
    if (!m_active)
        return;
    m_active->Canvas()->Copy();
    refreshActions(); // Paste follows the clipboard
}

void frmDesigner::PasteCommand()
{
    if (m_active && m_active->Canvas()->Paste())
        SetReportDirty(true);
}

void frmDesigner::DeleteCommand()
{
    if (m_active && m_active->Canvas()->DeleteSelectedObjects())
        SetReportDirty(true);
}

void frmDesigner::SelectAllCommand(int item)
{
    if (!m_active)
        return;
    struct Kinds
    {
        bool fields, lines, rects, circles, rtfs;
    };
    static const Kinds table[] = {
        {true, true, true, true, true},     {true, false, false, false, false},
        {false, true, true, true, false},   {false, true, false, false, false},
        {false, false, true, false, false}, {false, false, false, true, false},
        {false, false, false, false, true}};
    if (item < 0 || item > 6)
        return;
    const Kinds& k = table[item];
    m_active->Canvas()->SelectAll(true, k.fields, k.lines, k.rects, k.circles, k.rtfs);
}

void frmDesigner::InsertGroup()
{
    if (!m_report || !m_services.inputBox)
        return;
    const QString title = QStringLiteral("Insert Group");
    // A name the rule of group names refuses is refused in the box, saying why, so the
    // user can mend it there.
    auto accepts = [this, &title](QWidget* box, const QString& answer) {
        const QString problem = GroupNameProblem(*m_report, answer.trimmed());
        if (problem.isEmpty())
            return true;
        MessageBoxServices overBox = *m_services.messageBox;
        overBox.owner = box;
        ShowMessage(overBox, problem, MsgStyle::Exclamation, title);
        return false;
    };
    const QString name =
        m_services.inputBox(owner(), QStringLiteral("Enter new group name"), title, accepts)
            .trimmed();
    // Cancelled, or an answer the box did not check.
    if (!GroupNameProblem(*m_report, name).isEmpty())
        return;
    // A header and a footer around the active group, or the body of a report that had
    // no group.
    AddGroupBands(m_report->InsertNewGroup(name, activeGroup()));
    RefreshCaption();
    Resized();
}

void frmDesigner::DeleteGroup()
{
    VorGroup* target = nullptr;
    if (m_report)
        target = m_active ? activeGroup() : m_report->FirstGroup();
    if (!target) {
        ShowMessage(*m_services.messageBox, QStringLiteral("There is no group to delete !"),
                    MsgStyle::Exclamation, windowTitle());
        return;
    }
    if (target->Body()) {
        ShowMessage(*m_services.messageBox, QStringLiteral("Body group cannot be deleted !"),
                    MsgStyle::Exclamation, windowTitle());
        return;
    }
    if (ShowMessage(*m_services.messageBox,
                    QStringLiteral("Group '") + target->Name() +
                        QStringLiteral("' will be deleted, continue ?"),
                    MsgStyle::Question | MsgStyle::YesNo, QString()) == MsgResult::No)
        return;
    withFocusKept([&] {
        for (VorSection* s : {target->Header(), target->Footer()})
            if (s)
                RemoveSectionBand(s->InterfaceID);
        m_report->DeleteGroup(target);
        RefreshCaption();
        Resized();
        LayoutBands(true);
    });
    UpdateSelectionUI();
}

void frmDesigner::withFocusKept(const std::function<void()>& removeBands)
{
    // The main window's focus widget, also while a message box has the focus (as after
    // a question): the window gives it the focus back when it is active again.
    QWidget* focus = window()->focusWidget();
    const bool hadFocus = focus && (focus == this || isAncestorOf(focus));
    if (hadFocus) {
        m_keepingFocus = true;
        setFocus(Qt::OtherFocusReason);
    }
    removeBands();
    if (hadFocus) {
        m_keepingFocus = false;
        // Back to a band, as when the window gains the focus.
        if (m_active && m_active->isVisible())
            m_active->setFocus(Qt::OtherFocusReason);
        else if (m_report && m_bands.value(0) && m_bands[0]->isVisible())
            m_bands[0]->setFocus(Qt::OtherFocusReason);
    }
}

void frmDesigner::Preview()
{
    if (!m_report)
        return;
    // Looking at the report changes nothing the user made: connecting on demand may note
    // the database's type, the run reloads what its scripts changed. The values typed
    // into the parameter prompt are the user's: they stay, and the report is changed.
    const bool wasDirty = m_report->IsDirty();
    const QString parameters = m_report->Parameters().SaveNew();
    const auto keepDirty = qScopeGuard([this, wasDirty, parameters] {
        if (!m_report)
            return;
        const bool dirty = wasDirty || m_report->Parameters().SaveNew() != parameters;
        if (m_report->IsDirty() != dirty)
            m_report->setIsDirty(dirty);
    });
    try {
        // Nothing prints without a group; no need to connect to tell.
        if (!m_report->FirstGroup()) {
            ShowMessage(*m_services.messageBox,
                        QStringLiteral("The report has no group, so there is nothing to print."),
                        MsgStyle::Exclamation, QStringLiteral("Preview"));
            return;
        }
        if (!m_report->dbData(true)) {
            // The reason the connection failed, when one was tried, follows the message.
            const std::optional<vb::Error>& failure = m_report->connectFailure();
            ShowMessage(
                *m_services.messageBox,
                messageWithReason(noConnectionText(), failure ? failure->description() : QString()),
                MsgStyle::Exclamation, QStringLiteral("Preview"));
            return;
        }
        frmPreview preview(owner(), m_services.printers, m_services.preview);
        preview.setWindowFlag(Qt::Window);
        bool ok = false;
        preview.Init(m_report.get(), true, ok);
        if (ok) {
            preview.resize(owner()->size());
            preview.exec();
        }
    } catch (const vb::Error& e) {
        reportError(e, QStringLiteral("frmDesigner.mnuPreview_Click()"), QStringLiteral("Error"));
    }
}

void frmDesigner::runCommand(DesignerCommand command)
{
    using C = DesignerCommand;
    // The main window's own commands, when they reach a designer window.
    auto main = [this](DesignerCommand c) {
        if (m_main)
            m_main->runCommand(c);
    };
    auto dialog = [this](std::function<void(QWidget*, Vorbook&)> DesignerDialogs::*member) {
        if (m_report && m_services.dialogs.*member)
            (m_services.dialogs.*member)(owner(), *m_report);
    };
    auto sourceControl = [this](void (SourceControlCommands::*run)()) {
        ((*m_ss).*run)();
        refreshActions();
    };
    // A held button's gesture ends before any command: the dialog or box it may open
    // takes the release, and an edit goes on the journal after the drag's. Delete and
    // Cut instead take the dragged objects from where the press found them, so that
    // their undo gives the place back (editing::ReportEditor::deleteSelected).
    if (command != C::Delete && command != C::Cut)
        EndGesture();
    switch (command) {
    case C::New:
    case C::Open:
    case C::CloseAll:
    case C::SaveAll:
    case C::Options:
    case C::Exit:
    case C::TileHorizontally:
    case C::TileVertically:
    case C::Cascade:
    case C::ArrangeIcons:
    case C::HelpContents:
    case C::About:
        main(command);
        break;
    case C::Revert:
        Revert();
        break;
    case C::Close:
        if (auto* w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
        break;
    case C::Save:
        SaveReport(QString());
        break;
    case C::SaveAs:
        SaveReportAs();
        break;
    case C::Undo:
        Undo();
        break;
    case C::Redo:
        Redo();
        break;
    case C::GroupProperties:
        if (m_popupMenuOpen) {
            m_popupMenuChoice = command;
            break;
        }
        if (VorGroup* g = activeGroup(); g && m_services.dialogs.groupProperties) {
            m_services.dialogs.groupProperties(owner(), *m_report, *g);
            for (VorSection* s : {g->Header(), g->Body(), g->Footer()})
                if (s && band(s->InterfaceID))
                    band(s->InterfaceID)->setCaption(s->Name());
        }
        break;
    case C::SectionProperties:
        if (m_popupMenuOpen) {
            m_popupMenuChoice = command;
            break;
        }
        if (m_active && m_active->VorSect() && m_report && m_services.dialogs.sectionProperties)
            m_services.dialogs.sectionProperties(owner(), *m_report, *m_active);
        break;
    case C::ObjectProperties:
        if (m_active && m_report && m_services.dialogs.objectProperties)
            m_services.dialogs.objectProperties(owner(), *m_report, *m_active);
        break;
    case C::InsertQueryFields:
        if (m_active && m_report && m_services.dialogs.insertQueryFields) {
            // The status bar counts the fields each Add selected while the dialog stays.
            m_services.dialogs.insertQueryFields(owner(), *m_report, *m_active,
                                                 [this] { ShowSelection(); });
            ShowSelection();
        }
        break;
    case C::Cut:
        CutCommand();
        break;
    case C::Copy:
        CopyCommand();
        break;
    case C::Paste:
        PasteCommand();
        break;
    case C::Delete:
        DeleteCommand();
        break;
    case C::ObjectList:
        ObjectList();
        break;
    case C::SelectAllObjects:
    case C::SelectAllFields:
    case C::SelectAllShapes:
    case C::SelectAllLines:
    case C::SelectAllRectangles:
    case C::SelectAllCircles:
    case C::SelectAllRtfs:
        SelectAllCommand(int(command) - int(C::SelectAllObjects));
        break;
    case C::SendToBack:
    case C::BringToFront:
        if (m_active)
            m_active->Canvas()->RepositionObject(command == C::BringToFront);
        break;
    case C::ReportProperties:
        ReportProperties();
        break;
    case C::FieldDefaults:
        dialog(&DesignerDialogs::fieldDefaults);
        break;
    case C::ShapeDefaults:
        dialog(&DesignerDialogs::shapeDefaults);
        break;
    case C::ReportParameters:
        dialog(&DesignerDialogs::parameters);
        break;
    case C::Addins:
        Addins();
        break;
    case C::EstablishConnection:
        EstablishConnection();
        break;
    case C::InsertGroup:
        InsertGroup();
        break;
    case C::DeleteGroup:
        DeleteGroup();
        break;
    case C::Preview:
        Preview();
        break;
    case C::SourceSafeConfig:
        sourceControl(&SourceControlCommands::Configure);
        break;
    case C::CheckIn:
        sourceControl(&SourceControlCommands::CheckIn);
        break;
    case C::CheckOut:
        sourceControl(&SourceControlCommands::CheckOut);
        break;
    case C::UndoCheckout:
        sourceControl(&SourceControlCommands::UndoCheckout);
        break;
    case C::GetLatestVersion:
        sourceControl(&SourceControlCommands::GetLatest);
        break;
    case C::Compare:
        sourceControl(&SourceControlCommands::Compare);
        break;
    case C::NewField:
        ArmTool(editing::Tool::Field);
        break;
    case C::NewRtf:
        ArmTool(editing::Tool::RichText);
        break;
    case C::NewRectangle:
        ArmTool(editing::Tool::Rectangle);
        break;
    case C::NewCircle:
        ArmTool(editing::Tool::Circle);
        break;
    case C::NewLine:
        ArmTool(editing::Tool::Line);
        break;
    case C::LockObjects:
        SetLock(m_main && m_main->actions().objectsLockPressed());
        break;
    case C::AllSections:
        // The arrange buttons follow the toggle.
        refreshActions();
        break;
    case C::AlignLeft:
    case C::AlignCenter:
    case C::AlignRight:
    case C::AlignTop:
    case C::AlignMiddle:
    case C::AlignBottom:
        arrange(int(command) - int(C::AlignLeft) + 1, false, false, 0);
        break;
    case C::SameWidth:
        arrange(0, true, false, 0);
        break;
    case C::SameHeight:
        arrange(0, false, true, 0);
        break;
    case C::SameSize:
        arrange(0, true, true, 0);
        break;
    case C::HorizontalEqual:
    case C::HorizontalRemove:
    case C::HorizontalIncrease:
    case C::HorizontalDecrease:
    case C::VerticalEqual:
    case C::VerticalRemove:
    case C::VerticalIncrease:
    case C::VerticalDecrease:
        arrange(0, false, false, int(command) - int(C::HorizontalEqual) + 1);
        break;
    }
}

void frmDesigner::arrange(int align, bool sameWidth, bool sameHeight, int distribute)
{
    if (!m_active || (!align && !sameWidth && !sameHeight && !distribute))
        return;
    SectionCanvas* canvas = m_active->Canvas();
    if (!canvas->VorObjs())
        return;
    if (!align && !sameWidth && !sameHeight) {
        using Spacing = editing::ReportEditor::Spacing;
        m_editor->distribute(*canvas->VorObjs(), distribute >= 5,
                             Spacing((distribute - 1) % 4 + 1));
    } else {
        const bool all = m_main && m_main->actions().allSectionsPressed();
        auto apply = [&](SectionCanvas* c, IVorObjectPtr ref) {
            if (!c->VorObjs())
                return;
            if (sameWidth || sameHeight)
                m_editor->makeSameSize(*c->VorObjs(), sameWidth, sameHeight, ref);
            else
                m_editor->align(*c->VorObjs(), editing::ReportEditor::Align(align), ref);
        };
        if (all) {
            const IVorObjectPtr ref = m_active->SelectedObject();
            if (!ref)
                return;
            for (VorGroupSection* b : m_bands)
                if (b && b->VorSect())
                    apply(b->Canvas(), ref);
        } else {
            apply(canvas, nullptr);
        }
    }
    // Each band that changed pushed its entry, which marked the report changed and
    // brought Undo and Redo up to date.
}
