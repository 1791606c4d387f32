#include "designer/frmDesigner.h"

#include "common/ErrorReport.h"
#include "common/Helpers.h"
#include "designer/VorGroupSection.h"
#include "designer/frmObjectsList.h"
#include "designer/frmVorlane.h"
#include "designer/sourcecontrol/SourceControlCommands.h"
#include "dialogs/frmAddins.h"
#include "dialogs/frmSS.h"
#include "objects/ObjectClipboard.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"
#include "preview/frmPreview.h"
#include "report/Addins.h"
#include "report/ReportFile.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>

namespace {
// Shows the wait cursor until the end of the scope, whichever way it is left.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// The path as a report file is kept: absolute, in native form.
QString absolutePath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QString singleText(double v)
{
    QString t = QString::number(float(v), 'g', 7);
    if (!DecimalSep().isEmpty() && DecimalSep() != QStringLiteral("."))
        t.replace(QLatin1Char('.'), DecimalSep());
    return t;
}

constexpr int ErrFileNotFound = 53;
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

    m_statusBar = new QWidget(this);
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setPalette(QApplication::palette());
    m_statusBar->setMouseTracking(true);
    m_statusBar->installEventFilter(this);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setIndent(3);
    }
    m_panels[2]->setText(QStringLiteral(" v") + QCoreApplication::applicationVersion() +
                         QStringLiteral(" "));
    m_ss = std::make_unique<SourceControlCommands>(sourceControlWindow());
    m_ss->menusChanged = [this] { UpdateSourceSafeButtons(); };
    buildMenus();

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
    return m_panels[0]->sizeHint().height() + 4;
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
    return findChild<QAction*>(name);
}

void frmDesigner::reportError(const vb::Error& e, const QString& message, const QString& title)
{
    ReportError(message, title, true, e, errorPresenter());
}

MessagePresenter frmDesigner::errorPresenter() const
{
    return m_services.errorMessages ? m_services.errorMessages : MessageBoxPresenter();
}

// --- menus ----------------------------------------------------------------------

void frmDesigner::buildMenus()
{
    auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot,
                      const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setParent(menu);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto* file = new QMenu(QStringLiteral("&File"), this);
    add(file, "mnuNew", QStringLiteral("&New..."), [this] {
        if (m_main)
            m_main->NewReport();
    });
    add(file, "mnuOpen", QStringLiteral("&Open..."), [this] {
        if (m_main)
            m_main->OpenReport(QString());
    });
    add(file, "mnuRevert", QStringLiteral("R&evert..."), [this] { Revert(); });
    add(file, "mnuClose", QStringLiteral("&Close"), [this] {
        if (auto* w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });
    add(file, "mnuCloseAll", QStringLiteral("C&lose All"), [this] {
        if (m_main)
            m_main->CloseAll();
    });
    file->addSeparator();
    add(file, "mnuSave", QStringLiteral("&Save"), [this] { SaveReport(QString()); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    add(file, "mnuSaveAs", QStringLiteral("Save &As..."), [this] { SaveReportAs(); });
    add(file, "mnuSaveAll", QStringLiteral("Sa&ve All"), [this] {
        if (m_main)
            m_main->SaveAll();
    });
    file->addSeparator();
    add(file, "mnuOptions", QStringLiteral("O&ptions..."), [this] {
        if (m_main)
            m_main->ShowOptions();
    });
    file->addSeparator();
    m_mnuRecent = file->addMenu(QStringLiteral("&Recent Reports"));
    m_mnuRecent->setObjectName(QStringLiteral("mnuRecentFiles"));
    file->addSeparator();
    add(file, "mnuExit", QStringLiteral("E&xit"), [this] {
        if (m_main)
            m_main->close();
    });

    auto* edit = new QMenu(QStringLiteral("&Edit"), this);
    m_mnuEdit = edit;
    add(edit, "mnuUndo", QStringLiteral("&Undo"), [this] { Undo(); },
        QKeySequence(Qt::CTRL | Qt::Key_Z));
    add(edit, "mnuRedo", QStringLiteral("&Redo"), [this] { Redo(); },
        QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    add(edit, "mnuGroupProperties", QStringLiteral("&Group Properties..."), [this] {
        if (m_popupMenuOpen) {
            m_popupMenuChoice = QStringLiteral("GroupProperties");
            return;
        }
        VorGroup* g = activeGroup();
        if (g && m_services.dialogs.groupProperties) {
            m_services.dialogs.groupProperties(owner(), *m_report, *g);
            for (VorSection* s : {g->Header(), g->Body(), g->Footer()})
                if (s && band(s->InterfaceID))
                    band(s->InterfaceID)->setCaption(s->Name());
        }
    }, QKeySequence(Qt::Key_F2));
    add(edit, "mnuSectionProperties", QStringLiteral("&Section Properties..."), [this] {
        if (m_popupMenuOpen) {
            m_popupMenuChoice = QStringLiteral("SectionProperties");
            return;
        }
        if (m_active && m_report && m_services.dialogs.sectionProperties)
            m_services.dialogs.sectionProperties(owner(), *m_report, *m_active);
    }, QKeySequence(Qt::Key_F3));
    add(edit, "mnuObjectProperties", QStringLiteral("&Object Properties..."), [this] {
        if (m_active && m_report && m_services.dialogs.objectProperties)
            m_services.dialogs.objectProperties(owner(), *m_report, *m_active);
    }, QKeySequence(Qt::Key_F4));
    edit->addSeparator();
    add(edit, "mnuInsertQueryFields", QStringLiteral("&Insert Query Fields..."), [this] {
        if (m_active && m_report && m_services.dialogs.insertQueryFields) {
            m_services.dialogs.insertQueryFields(owner(), *m_report, *m_active);
            UpdateSelectionUI();
        }
    });
    edit->addSeparator();
    add(edit, "mnuCut", QStringLiteral("Cu&t"), [this] { CutCommand(); },
        QKeySequence(Qt::CTRL | Qt::Key_X));
    add(edit, "mnuCopy", QStringLiteral("&Copy"), [this] { CopyCommand(); },
        QKeySequence(Qt::CTRL | Qt::Key_C));
    add(edit, "mnuPaste", QStringLiteral("&Paste"), [this] { PasteCommand(); },
        QKeySequence(Qt::CTRL | Qt::Key_V));
    add(edit, "mnuDelete", QStringLiteral("&Delete"), [this] { DeleteCommand(); },
        QKeySequence(Qt::Key_Delete));
    add(edit, "mnuObjectsList", QStringLiteral("Object List..."), [this] { ObjectList(); },
        QKeySequence(Qt::CTRL | Qt::Key_O));
    QMenu* all = edit->addMenu(QStringLiteral("Select &All"));
    all->setObjectName(QStringLiteral("mnuSelectAllParent"));
    const QStringList kinds = {QStringLiteral("&Objects"), QStringLiteral("&Fields"),
                               QStringLiteral("&Shapes"),  QStringLiteral("&Lines"),
                               QStringLiteral("&Rectangles"), QStringLiteral("&Circles"),
                               QStringLiteral("RT&Fs")};
    for (int i = 0; i < kinds.size(); ++i) {
        QAction* a = all->addAction(kinds[i]);
        a->setObjectName(QStringLiteral("mnuSelectAll") + QString::number(i));
        if (i == 0)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        connect(a, &QAction::triggered, this, [this, i] { SelectAllCommand(i); });
    }
    edit->addSeparator();
    add(edit, "mnuSendToBack", QStringLiteral("Send To &Back"), [this] {
        if (m_active)
            m_active->Canvas()->RepositionObject(false);
    });
    add(edit, "mnuBringToFront", QStringLiteral("Bring To &Front"), [this] {
        if (m_active)
            m_active->Canvas()->RepositionObject(true);
    });

    auto* report = new QMenu(QStringLiteral("&Report"), this);
    auto dialog = [this](std::function<void(QWidget*, Vorbook&)> DesignerDialogs::*member) {
        return [this, member] {
            if (m_report && m_services.dialogs.*member)
                (m_services.dialogs.*member)(owner(), *m_report);
        };
    };
    add(report, "mnuReportProperties", QStringLiteral("&Properties..."),
        [this] { ReportProperties(); }, QKeySequence(Qt::Key_F6));
    add(report, "mnuFieldDefaults", QStringLiteral("&Field Defaults..."),
        dialog(&DesignerDialogs::fieldDefaults));
    add(report, "mnuShapeDefaults", QStringLiteral("&Shape Defaults..."),
        dialog(&DesignerDialogs::shapeDefaults));
    add(report, "mnuReportParameters", QStringLiteral("P&arameters..."),
        dialog(&DesignerDialogs::parameters), QKeySequence(Qt::CTRL | Qt::Key_P));
    report->addSeparator()->setObjectName(QStringLiteral("mnuReportSepAddin"));
    add(report, "mnuReportAddins", QStringLiteral("&Add-Ins..."), [this] { Addins(); });
    report->addSeparator();
    add(report, "mnuEstablishConnection", QStringLiteral("Establish &Connection"),
        [this] { EstablishConnection(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
    report->addSeparator();
    add(report, "mnuInsertGroup", QStringLiteral("&Insert Group..."), [this] { InsertGroup(); });
    add(report, "mnuDeleteGroup", QStringLiteral("&Delete Group..."), [this] { DeleteGroup(); });
    report->addSeparator();
    add(report, "mnuPreview", QStringLiteral("Pre&view"), [this] { Preview(); },
        QKeySequence(Qt::Key_F5));

    auto* windows = new QMenu(QStringLiteral("&Windows"), this);
    add(windows, "mnuWinTileHorz", QStringLiteral("Tile &Horizontally"), [this] {
        if (m_main)
            m_main->tile(true);
    });
    add(windows, "mnuWinTileVert", QStringLiteral("Tile &Vertically"), [this] {
        if (m_main)
            m_main->tile(false);
    });
    add(windows, "mnuWinCascade", QStringLiteral("&Cascade"), [this] {
        if (m_main)
            m_main->cascade();
    });
    add(windows, "mnuWinArrangeIcons", QStringLiteral("&ArrangeIcons"), [this] {
        if (m_main)
            m_main->arrangeIcons();
    });
    // Below the commands, one item per open report window, the active one checked.
    connect(windows, &QMenu::aboutToShow, this, [this, windows] {
        for (QAction* old : windows->actions())
            if (old->property("window").isValid() || old->objectName() == u"mnuWinListSep")
                delete old;
        if (!m_main)
            return;
        const QList<QMdiSubWindow*> subs = m_main->workspace()->subWindowList();
        if (!subs.isEmpty())
            windows->addSeparator()->setObjectName(QStringLiteral("mnuWinListSep"));
        for (int i = 0; i < subs.size(); ++i) {
            QMdiSubWindow* sub = subs[i];
            QAction* a = windows->addAction(QStringLiteral("&%1 ").arg(i + 1) + sub->windowTitle());
            a->setProperty("window", i);
            a->setCheckable(true);
            a->setChecked(sub == m_main->workspace()->activeSubWindow());
            connect(a, &QAction::triggered, m_main,
                    [area = m_main->workspace(), sub] { area->setActiveSubWindow(sub); });
        }
    });

    auto* help = new QMenu(QStringLiteral("&Help"), this);
    add(help, "mnuHelpContents", QStringLiteral("Contents..."), [this] {
        if (m_main)
            m_main->mnuHelpContents_Click();
    }, QKeySequence(Qt::Key_F1));
    add(help, "mnuAbout", QStringLiteral("&About..."), [this] {
        if (m_main)
            m_main->mnuAbout_Click();
    });
    m_menus = {file, edit, report, buildSourceSafeMenu(), windows, help};

    // The shortcuts work while the focus is in this window: a dialog's text box keeps
    // its Ctrl+C, Delete or F5, and of several designer windows only the active one
    // answers.
    for (QMenu* menu : m_menus)
        for (QAction* a : menu->findChildren<QAction*>())
            if (!a->shortcut().isEmpty()) {
                a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                addAction(a);
            }
}

QMenu* frmDesigner::buildSourceSafeMenu()
{
    auto* menu = new QMenu(QStringLiteral("&Source Safe"), this);
    menu->setObjectName(QStringLiteral("mnuSourceSafe"));
    const std::pair<const char*, const char*> items[] = {
        {"mnuSSConfig", "&Configuration..."}, {"mnuSSCheckIn", "Check&in"},
        {"mnuSSCheckOut", "Check&out"},       {"mnuSSUndo", "&Undo Checkout"},
        {"mnuSSLatest", "&Get Latest Version"}, {"mnuSSCompare", "Com&pare..."}};
    void (SourceControlCommands::*commands[])() = {
        &SourceControlCommands::Configure,    &SourceControlCommands::CheckIn,
        &SourceControlCommands::CheckOut,     &SourceControlCommands::UndoCheckout,
        &SourceControlCommands::GetLatest,    &SourceControlCommands::Compare};
    for (int i = 0; i < 6; ++i) {
        QAction* a = menu->addAction(QString::fromLatin1(items[i].second));
        a->setObjectName(QString::fromLatin1(items[i].first));
        connect(a, &QAction::triggered, this, [this, command = commands[i]] {
            ((*m_ss).*command)();
            UpdateSourceSafeButtons();
        });
    }
    return menu;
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
    w.showMessage = [](const QString& text, int style, const QString& caption) {
        return ShowMessage(text, style, caption);
    };
    w.reportError = [](const QString& title, const vb::Error& e) {
        ReportError(QString(), title, true, e, MessageBoxPresenter());
    };
    w.openStore = [] { return std::make_unique<vss::Database>(); };
    w.configure = [this, store = w.openStore](SourceControlSettings& settings, bool& changed) {
        frmSS dlg(MessageBoxPresenter(), store, owner());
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

void frmDesigner::UpdateSourceSafeButtons()
{
    const SourceControlMenus& m = m_ss->state();
    const std::pair<const char*, bool> menus[] = {
        {"mnuSSConfig", m.config},        {"mnuSSCheckIn", m.checkIn},
        {"mnuSSCheckOut", m.checkOut},    {"mnuSSUndo", m.undoCheckout},
        {"mnuSSLatest", m.getLatest},     {"mnuSSCompare", m.compare}};
    for (const auto& [name, on] : menus)
        action(QString::fromLatin1(name))->setEnabled(on);
    if (!m_main || m_main->activeDesigner() != this)
        return;
    m_main->setButtonEnabled(QStringLiteral("ssget"), m.getLatest);
    m_main->setButtonEnabled(QStringLiteral("sscin"), m.checkIn);
    m_main->setButtonEnabled(QStringLiteral("sscout"), m.checkOut);
    m_main->setButtonEnabled(QStringLiteral("ssundo"), m.undoCheckout);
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
    // Every edit raises it: only Undo and Redo follow, the rest (the version store's
    // query above all) waits for the next open, save or close.
    connect(m_report.get(), &Vorbook::UndoRedo, this, &frmDesigner::UpdateUndoRedoUI);
    connect(m_report.get(), &Vorbook::ConnectionEstablished, this, [this](bool onDemand) {
        action(QStringLiteral("mnuEstablishConnection"))
            ->setText(QStringLiteral("Refresh &Connection"));
        if (!onDemand)
            ShowMessage(QStringLiteral("Connection established succesfully"),
                        MsgStyle::Information, QStringLiteral("Vorlane"));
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
    if (QAction* a = action(QStringLiteral("mnuRevert")))
        a->setEnabled(false);
}

void frmDesigner::RefreshCaption()
{
    if (!m_report)
        return;
    const QString title = m_report->FileName().isEmpty() ? QStringLiteral("New Report")
                                                         : m_report->FileTitle();
    setWindowTitle(m_report->Name + QStringLiteral(" (") + title +
                   (m_report->IsDirty() ? QStringLiteral("*") : QString()) + QStringLiteral(")"));
    action(QStringLiteral("mnuRevert"))
        ->setEnabled(!m_report->FileName().isEmpty() && m_report->IsDirty());
}

bool frmDesigner::ConfirmSaveChanges()
{
    if (!IsReportDirty())
        return true;
    const int answer = ShowMessage(QStringLiteral("Report '") + m_report->Name +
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
        m_xmlEdit = fpXMLEdit;
        if (spFileName.isEmpty() && spXML.isEmpty()) {
            if (m_services.openFileName)
                spFileName = m_services.openFileName(owner(), QStringLiteral("*.vor"));
            if (spFileName.isEmpty())
                return false;
        }
        WaitCursor wait;
        auto report = makeReport();
        bool loaded = false;
        if (spXML.isEmpty()) {
            spFileName = absolutePath(spFileName);
            const QFileInfo info(spFileName);
            if (!info.isFile() || !info.isReadable())
                throw vb::Error(ErrFileNotFound, QStringLiteral("frmDesigner.OpenReport"),
                                QStringLiteral("File not found: ") + spFileName);
            loaded = LoadReportFile(*report, spFileName);
        } else {
            loaded = report->LoadNew(spXML);
        }
        if (!loaded) {
            wait.restore();
            errorPresenter()(QStringLiteral("This file is not a valid report definition !"),
                             MsgStyle::Exclamation, QStringLiteral("Vorbook.LoadNew"));
            return false;
        }
        takeReport(std::move(report));
        m_report->setFileName(spXML.isEmpty() ? spFileName : QString());
        VorGroup* g = m_report->FirstGroup();
        while (g && g->SubGroup())
            g = g->SubGroup();
        for (; g; g = g->ParentGroup())
            AddGroupBands(g);
        m_bands[0]->show();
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
        m_xmlEdit = fpXMLEdit;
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
        WaitCursor wait;
        takeReport(std::move(report));
        VorGroup* g = m_report->InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        AddGroupBands(g);
        m_bands[0]->show();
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
        WaitCursor wait;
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
    const QString chosen = absolutePath(m_services.saveFileName(owner(), m_report->FileTitle()));
    if (chosen.isEmpty())
        return;
    if (!SamePath(chosen, m_report->FileName())) {
        // A copy under a new name is no longer under source control; the settings go
        // only when the copy was written.
        const QStringList ss = {m_report->sSSIniFile, m_report->sSSProject,
                                m_report->sSSUserName, m_report->sSSPassword};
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
    if (ShowMessage(QStringLiteral("Last saved version of the report will be loaded\r\n"
                                   "and all latest changes will be lost, continue ?"),
                    MsgStyle::Question | MsgStyle::YesNo, windowTitle()) != MsgResult::Yes)
        return;
    QString file = m_report->FileName();
    QString xml;
    OpenReport(file, xml, false);
}

void frmDesigner::closeEvent(QCloseEvent* event)
{
    if (!ConfirmSaveChanges()) {
        event->ignore();
        return;
    }
    if (m_main) {
        m_main->DisableToolbar();
        m_main->RemoveChild(this);
    }
    ClearBands();
    m_ss->UpdateSourceSafeState();
    UpdateSourceSafeButtons();
    event->accept();
    Q_EMIT Closed();
}

// --- recent reports -------------------------------------------------------------

void frmDesigner::SyncRecentMenu()
{
    if (m_main)
        m_recent.CopyFrom(m_main->recentList());
    m_mnuRecent->clear();
    const QStringList captions = m_recent.captions();
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = m_mnuRecent->addAction(captions[i]);
        a->setObjectName(QStringLiteral("mnuRecentFile") + QString::number(i));
        // Queued: opening rebuilds this menu, which deletes the action being triggered.
        connect(a, &QAction::triggered, this, [this, i] { OpenRecent(i); }, Qt::QueuedConnection);
    }
    m_mnuRecent->setEnabled(m_recent.enabled());
}

void frmDesigner::AddRecentFile(const QString& path)
{
    if (m_main)
        m_main->AddToRecentList(path, false);
    else
        m_recent.Add(path, false);
    SyncRecentMenu();
}

void frmDesigner::RemoveRecentFile(int index)
{
    if (m_main)
        m_main->RemoveFromRecentlist(index);
    else
        m_recent.Remove(index);
    SyncRecentMenu();
}

void frmDesigner::OpenRecent(int index)
{
    const QString path = m_recent.tags().value(index);
    if (path.isEmpty() || !m_main)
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
    SyncRecentMenu();
    if (m_report)
        m_report->Status = 0;
}

void frmDesigner::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The window's focus goes to a band: the active one, else band 0.
    if (m_report && !m_active && m_bands[0] && m_bands[0]->isVisible())
        m_bands[0]->setFocus();
}

void frmDesigner::UpdateReportUI()
{
    const bool has = m_report != nullptr;
    for (const char* name :
         {"mnuSave", "mnuSaveAs", "mnuReportProperties", "mnuFieldDefaults", "mnuShapeDefaults",
          "mnuReportParameters", "mnuEstablishConnection", "mnuInsertGroup", "mnuDeleteGroup",
          "mnuPreview", "mnuObjectsList", "mnuSelectAllParent"}) {
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(has);
        else if (auto* m = findChild<QMenu*>(QString::fromLatin1(name)))
            m->setEnabled(has);
    }
    auto needs = [this, has](const char* name, bool seam) {
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(has && seam);
    };
    needs("mnuReportProperties", bool(m_services.dialogs.reportProperties));
    needs("mnuFieldDefaults", bool(m_services.dialogs.fieldDefaults));
    needs("mnuShapeDefaults", bool(m_services.dialogs.shapeDefaults));
    needs("mnuReportParameters", bool(m_services.dialogs.parameters));
    RefreshCaption();
    if (!has)
        action(QStringLiteral("mnuRevert"))->setEnabled(false);
    // Only asks whether a connection is open: refreshing the menus never connects,
    // not even to a report's XML data source.
    action(QStringLiteral("mnuEstablishConnection"))
        ->setText(has && m_report->HasConnection() ? QStringLiteral("Refresh &Connection")
                                                   : QStringLiteral("Establish &Connection"));
    UpdateUndoRedoUI();
    if (m_main && m_main->activeDesigner() == this) {
        for (const char* key : {"save", "saveall", "preview", "insgrp", "delgrp", "lock"})
            m_main->setButtonEnabled(QString::fromLatin1(key), has);
        m_main->button(QStringLiteral("lock"))->setChecked(has && m_report->fObjectsLocked);
    }
    const bool addins = GetAddins().count() >= 1;
    action(QStringLiteral("mnuReportAddins"))->setVisible(addins);
    action(QStringLiteral("mnuReportSepAddin"))->setVisible(addins);
    action(QStringLiteral("mnuReportAddins"))->setEnabled(has);
    m_ss->UpdateSourceSafeState();
    UpdateSourceSafeButtons();
    SectionCanvas::resetToolCursor();
    UpdateSelectionUI();
}

void frmDesigner::UpdateUndoRedoUI()
{
    const bool undo = m_report && m_report->stackUndo && m_report->stackUndo->Count() > 0;
    const bool redo = m_report && m_report->stackRedo && m_report->stackRedo->Count() > 0;
    action(QStringLiteral("mnuUndo"))->setEnabled(undo);
    action(QStringLiteral("mnuRedo"))->setEnabled(redo);
    if (m_main && m_main->activeDesigner() == this) {
        m_main->setButtonEnabled(QStringLiteral("undo"), undo);
        m_main->setButtonEnabled(QStringLiteral("redo"), redo);
    }
}

void frmDesigner::UpdateSelectionUI()
{
    const bool b = m_report && m_active;
    for (const char* name : {"mnuSectionProperties", "mnuGroupProperties", "mnuInsertQueryFields"})
        action(QString::fromLatin1(name))->setEnabled(b);
    action(QStringLiteral("mnuSectionProperties"))
        ->setEnabled(b && bool(m_services.dialogs.sectionProperties));
    action(QStringLiteral("mnuGroupProperties"))
        ->setEnabled(b && bool(m_services.dialogs.groupProperties));
    action(QStringLiteral("mnuInsertQueryFields"))
        ->setEnabled(b && bool(m_services.dialogs.insertQueryFields));
    const bool mine = m_main && m_main->activeDesigner() == this;
    if (mine)
        for (const char* key : {"newfld", "newrtf", "newline", "newrect", "newcir"})
            m_main->setButtonEnabled(QString::fromLatin1(key), b);
    setPanel(2, QString());
    const QStringList arrange = {QStringLiteral("allsections"), QStringLiteral("hacombo"),
                                 QStringLiteral("vacombo"), QStringLiteral("sscombo"),
                                 QStringLiteral("hdcombo"), QStringLiteral("vdcombo")};
    if (!b) {
        for (const char* name : {"mnuObjectProperties", "mnuDelete", "mnuCut", "mnuCopy",
                                 "mnuPaste", "mnuSendToBack", "mnuBringToFront"})
            action(QString::fromLatin1(name))->setEnabled(false);
        if (mine)
            for (const QString& key : arrange)
                m_main->setButtonEnabled(key, false);
        setPanel(1, QString());
        return;
    }
    VorObjects* objs = m_active->Canvas()->VorObjs();
    const int n = objs ? objs->SelCount() : 0;
    action(QStringLiteral("mnuObjectProperties"))
        ->setEnabled(n >= 1 && bool(m_services.dialogs.objectProperties));
    action(QStringLiteral("mnuDelete"))->setEnabled(n >= 1);
    action(QStringLiteral("mnuCut"))->setEnabled(n >= 1);
    action(QStringLiteral("mnuCopy"))->setEnabled(n >= 1);
    action(QStringLiteral("mnuPaste"))->setEnabled(m_report->objectClipboard().Count() >= 1);
    action(QStringLiteral("mnuSendToBack"))->setEnabled(n == 1);
    action(QStringLiteral("mnuBringToFront"))->setEnabled(n == 1);
    bool multi = n >= 2;
    if (n == 1) {
        int sum = 0;
        for (VorGroupSection* band : m_bands) {
            if (!band || !band->Canvas()->VorObjs())
                continue;
            sum += band->Canvas()->VorObjs()->SelCount();
            if (sum >= 2)
                break;
        }
        multi = sum >= 2;
    }
    if (mine)
        m_main->setButtonEnabled(QStringLiteral("allsections"), multi);
    UpdateAlignButtons();
    setPanel(1, QString::number(n) + QStringLiteral(" Objects Selected"));
}

void frmDesigner::UpdateAlignButtons()
{
    if (!m_main || m_main->activeDesigner() != this)
        return;
    QAction* all = m_main->button(QStringLiteral("allsections"));
    bool enabled = all->isEnabled();
    if (!all->isChecked() && enabled) {
        VorObjects* objs = m_active ? m_active->Canvas()->VorObjs() : nullptr;
        enabled = objs && objs->SelCount() >= 2;
    }
    for (const char* key : {"hacombo", "vacombo", "sscombo", "hdcombo", "vdcombo"})
        m_main->setButtonEnabled(QString::fromLatin1(key), enabled);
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
            UpdateSelectionUI();
            if (m_active)
                ShowObjectInfo(m_active->SelectedObject().get());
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
    b->Init(m_report.get());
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
    m_sbHorz->setPageStep(
        qMax(1, int(vb::roundHalfEven(w * twipsPerPixel() / 200.0))));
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
    // Panels: the selection count, the position or object, the version.
    const int sh = statusHeight();
    m_statusBar->setGeometry(0, height() - sh, width(), sh);
    const int first = 150, last = 90;
    m_panels[0]->setGeometry(0, 0, first, sh);
    m_panels[1]->setGeometry(first, 0, qMax(1, width() - first - last), sh);
    m_panels[2]->setGeometry(width() - last, 0, last, sh);
    Resized();
}

void frmDesigner::RedrawAllBands()
{
    for (VorGroupSection* b : m_bands)
        if (b && b->VorSect())
            b->Canvas()->DrawAll();
}

void frmDesigner::ClearBands()
{
    if (m_report) {
        for (int i = 0; i < m_bands.size(); ++i) {
            VorGroupSection* b = m_bands[i];
            if (!b)
                continue;
            b->Destroy();
            if (i >= 1) {
                delete b;
                m_bands[i] = nullptr;
            }
        }
        m_bands.resize(1);
        m_report->disconnect(this);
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
    if (b == m_active)
        return;
    m_active = b;
    UpdateSelectionUI();
    ShowObjectInfo(b->SelectedObject().get());
}

QString frmDesigner::ObjectInfo(const IVorObject* obj)
{
    if (!obj)
        return QString();
    const VorObject& o = obj->VorObj();
    const auto n = [](qint32 v) { return QString::number(v); };
    switch (obj->kind()) {
    case IVorObject::Kind::Field:
    case IVorObject::Kind::RTF:
        return (obj->kind() == IVorObject::Kind::Field ? QStringLiteral("Field (")
                                                        : QStringLiteral("RTF (")) +
               o.Name + QStringLiteral(") = L,T:(") + n(o.Left()) + QStringLiteral(",") +
               n(o.Top()) + QStringLiteral(") - W,H:(") + n(o.Width()) + QStringLiteral(",") +
               n(o.Height()) + QStringLiteral(")");
    default:
        return QStringLiteral("Line (") + o.Name + QStringLiteral(") = x1,y1:(") + n(o.X1) +
               QStringLiteral(",") + n(o.Y1) + QStringLiteral(") - x2,y2:(") + n(o.X2) +
               QStringLiteral(",") + n(o.Y2) + QStringLiteral(")");
    }
}

void frmDesigner::ShowObjectInfo(const IVorObject* obj)
{
    setPanel(2, ObjectInfo(obj));
}

void frmDesigner::bandMouseMove(VorGroupSection* b, int, int, float x, float y)
{
    if (!m_report)
        return;
    IVorObjectPtr obj;
    VorObjects* objs = b->Canvas()->VorObjs();
    if (objs && (m_report->Status == 6 || m_report->Status == 7))
        obj = objs->SelectedObject();
    else if (objs && m_report->Status == 0 && !b->fResizing)
        obj = objs->HitTest(qint32(vb::roundHalfEven(x)), qint32(vb::roundHalfEven(y)));
    // The guide line at the left edge of the object under the mouse, across every
    // band; none over an empty place.
    if (!obj)
        setPanel(2, singleText(x) + QStringLiteral(",") + singleText(y));
    else
        ShowObjectInfo(obj.get());
    for (VorGroupSection* other : m_bands) {
        if (!other || !other->VorSect())
            continue;
        other->DrawRuler(obj ? float(obj->Left()) : 0, obj ? 0 : 2);
        other->Canvas()->Refresh();
    }
}

void frmDesigner::bandMenu(VorGroupSection*)
{
    m_popupMenuOpen = true;
    m_popupMenuChoice.clear();
    m_mnuEdit->exec(QCursor::pos());
    m_popupMenuOpen = false;
    const QString choice = m_popupMenuChoice;
    m_popupMenuChoice.clear();
    if (choice == QStringLiteral("GroupProperties"))
        action(QStringLiteral("mnuGroupProperties"))->trigger();
    else if (choice == QStringLiteral("SectionProperties"))
        action(QStringLiteral("mnuSectionProperties"))->trigger();
}

void frmDesigner::bandDoubleClick(VorGroupSection* b)
{
    if (!b->SelectedObject())
        action(QStringLiteral("mnuSectionProperties"))->trigger();
    else
        action(QStringLiteral("mnuObjectProperties"))->trigger();
}

void frmDesigner::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setPanel(2, QString());
}

bool frmDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_statusBar && event->type() == QEvent::MouseMove) {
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
            if (action(QStringLiteral("mnuObjectProperties"))->isEnabled())
                action(QStringLiteral("mnuObjectProperties"))->trigger();
            break;
        case Qt::Key_Insert:
            if (m_active)
                action(QStringLiteral("mnuInsertQueryFields"))->trigger();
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
    if (!m_report || m_report->Status < 1 || m_report->Status > 5)
        return;
    SectionCanvas::resetToolCursor();
    m_report->Status = 0;
    // A shape being dragged out keeps its mode in its canvas: that goes too, so that
    // releasing the mouse creates nothing.
    for (VorGroupSection* b : m_bands)
        if (b && b->VorSect())
            b->Canvas()->setStatus(0);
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
    try {
        m_report->OpenConnection(false);
    } catch (const vb::Error&) {
        // A connection that does not open leaves the report without one; the menu's
        // caption says so.
    }
}

void frmDesigner::ArmTool(qint32 mode)
{
    if (!m_report)
        return;
    const qint32 s = m_report->Status;
    if (s == mode || s > 5)
        return;
    m_report->Status = mode;
    SectionCanvas::resetToolCursor();
    QApplication::setOverrideCursor(mode == 5 ? Qt::UpArrowCursor : Qt::CrossCursor);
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
    if (!m_report)
        return;
    VorList& stack = undo ? *m_report->stackUndo : *m_report->stackRedo;
    if (!stack.LastItem())
        return;
    VorGroupSection* b = band(int(vb::toLong(stack.LastItem()->Value)));
    if (!b || !b->VorSect()) {
        // The entry belongs to a band whose group was deleted: nothing is left to
        // revert, and leaving it on top would block every entry below it. (The pop
        // brings Undo and Redo up to date.)
        stack.PopItem();
        return;
    }
    if (undo)
        b->Canvas()->Undo();
    else
        b->Canvas()->Redo();
    UpdateSelectionUI();
    SetReportDirty(true);
}

void frmDesigner::CutCommand()
{
    if (!m_active)
        return;
    if (m_active->Canvas()->Cut())
        SetReportDirty(true);
    action(QStringLiteral("mnuPaste"))->setEnabled(m_report->objectClipboard().Count() >= 1);
}

void frmDesigner::CopyCommand()
{
    if (!m_active)
        return;
    m_active->Canvas()->Copy();
    action(QStringLiteral("mnuPaste"))->setEnabled(m_report->objectClipboard().Count() >= 1);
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
    static const Kinds table[] = {{true, true, true, true, true},     {true, false, false, false, false},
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
    const QString name = m_services.inputBox(owner(), QStringLiteral("Enter new group name"),
                                             QStringLiteral("Insert Group"))
                             .trimmed();
    if (!ValidateName(name).isEmpty())
        return;
    VorGroup* g = m_report->InsertNewGroup(name, activeGroup());
    g->setHeader(std::make_unique<VorSection>());
    g->setFooter(std::make_unique<VorSection>());
    AddGroupBands(g);
    RefreshCaption();
    Resized();
}

void frmDesigner::DeleteGroup()
{
    VorGroup* target = nullptr;
    if (m_report)
        target = m_active ? activeGroup() : m_report->FirstGroup();
    if (!target) {
        ShowMessage(QStringLiteral("There is no group to delete !"), MsgStyle::Exclamation,
                    windowTitle());
        return;
    }
    if (target->Body()) {
        ShowMessage(QStringLiteral("Body group cannot be deleted !"), MsgStyle::Exclamation,
                    windowTitle());
        return;
    }
    if (ShowMessage(QStringLiteral("Group '") + target->Name() +
                        QStringLiteral("' will be deleted, continue ?"),
                    MsgStyle::Question | MsgStyle::YesNo, QString()) == MsgResult::No)
        return;
    for (VorSection* s : {target->Header(), target->Footer()}) {
        const int i = s ? s->InterfaceID : -1;
        VorGroupSection* b = band(i);
        if (!b || i < 1)
            continue;
        if (b == m_active)
            m_active = nullptr;
        b->Destroy();
        m_bands[i] = nullptr;
        b->deleteLater();
        b->hide();
    }
    m_report->DeleteGroup(target);
    RefreshCaption();
    Resized();
    LayoutBands(true);
    UpdateSelectionUI();
}

void frmDesigner::Preview()
{
    if (!m_report)
        return;
    // Looking at the report changes nothing the user made: connecting on demand may note
    // the database's type, the run reloads what its scripts changed.
    const bool wasDirty = m_report->IsDirty();
    const auto keepDirty = qScopeGuard([this, wasDirty] {
        if (m_report && m_report->IsDirty() != wasDirty)
            m_report->setIsDirty(wasDirty);
    });
    try {
        if (!m_report->dbData(true)) {
            // The reason the connection failed, when one was tried, follows the message.
            QString text =
                QStringLiteral("First you need to set a valid connection string for the report!");
            if (const std::optional<vb::Error>& failure = m_report->connectFailure())
                text += QStringLiteral("\n\n") + failure->description();
            ShowMessage(text, MsgStyle::Exclamation, QStringLiteral("Preview"));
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

void frmDesigner::ToolbarMenuClick(const QString& buttonKey, const QString& itemKey)
{
    Q_UNUSED(buttonKey);
    ToolbarButtonClick(itemKey);
}

void frmDesigner::ToolbarButtonClick(const QString& tag)
{
    int align = 0, distribute = 0;
    bool sameWidth = false, sameHeight = false;
    static const QStringList aligns = {QStringLiteral("haleft"),  QStringLiteral("hacenter"),
                                       QStringLiteral("haright"), QStringLiteral("vatop"),
                                       QStringLiteral("vamiddle"), QStringLiteral("vabottom")};
    static const QStringList distributes = {
        QStringLiteral("hdequal"),    QStringLiteral("hdremove"), QStringLiteral("hdincrease"),
        QStringLiteral("hddecrease"), QStringLiteral("vdequal"),  QStringLiteral("vdremove"),
        QStringLiteral("vdincrease"), QStringLiteral("vddecrease")};
    if (tag == QStringLiteral("save"))
        SaveReport(QString());
    else if (tag == QStringLiteral("preview"))
        Preview();
    else if (tag == QStringLiteral("insgrp"))
        InsertGroup();
    else if (tag == QStringLiteral("delgrp"))
        DeleteGroup();
    else if (tag == QStringLiteral("newfld"))
        ArmTool(1);
    else if (tag == QStringLiteral("newrtf"))
        ArmTool(2);
    else if (tag == QStringLiteral("newline"))
        ArmTool(5);
    else if (tag == QStringLiteral("newrect"))
        ArmTool(3);
    else if (tag == QStringLiteral("newcir"))
        ArmTool(4);
    else if (tag == QStringLiteral("lock"))
        SetLock(m_main && m_main->button(tag)->isChecked());
    else if (tag == QStringLiteral("undo"))
        Undo();
    else if (tag == QStringLiteral("redo"))
        Redo();
    else if (tag == QStringLiteral("allsections"))
        UpdateAlignButtons();
    else if (aligns.contains(tag))
        align = int(aligns.indexOf(tag)) + 1;
    else if (tag == QStringLiteral("sswidth"))
        sameWidth = true;
    else if (tag == QStringLiteral("ssheight"))
        sameHeight = true;
    else if (tag == QStringLiteral("ssboth"))
        sameWidth = sameHeight = true;
    else if (distributes.contains(tag))
        distribute = int(distributes.indexOf(tag)) + 1;
    else if (tag == QStringLiteral("sscin"))
        action(QStringLiteral("mnuSSCheckIn"))->trigger();
    else if (tag == QStringLiteral("sscout"))
        action(QStringLiteral("mnuSSCheckOut"))->trigger();
    else if (tag == QStringLiteral("ssget"))
        action(QStringLiteral("mnuSSLatest"))->trigger();
    else if (tag == QStringLiteral("ssundo"))
        action(QStringLiteral("mnuSSUndo"))->trigger();
    arrange(align, sameWidth, sameHeight, distribute);
}

void frmDesigner::arrange(int align, bool sameWidth, bool sameHeight, int distribute)
{
    if (!m_active || (!align && !sameWidth && !sameHeight && !distribute))
        return;
    SectionCanvas* canvas = m_active->Canvas();
    if (!canvas->VorObjs())
        return;
    if (!align && !sameWidth && !sameHeight) {
        canvas->VorObjs()->Distribute(distribute);
    } else {
        const bool all = m_main && m_main->button(QStringLiteral("allsections"))->isChecked();
        auto apply = [&](SectionCanvas* c, IVorObjectPtr ref) {
            if (!c->VorObjs())
                return;
            if (sameWidth || sameHeight)
                c->VorObjs()->MakeSameSize(sameWidth, sameHeight, ref);
            else
                c->VorObjs()->MakeAligned(align, ref);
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
