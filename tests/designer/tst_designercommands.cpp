// The designer window's commands: which menu items and toolbar keys are enabled in
// which state (one rule table, which drives the shared actions directly and through the
// window), one action per command routed to the active window, the shortcuts, arranging
// across sections, the report commands, the Object List dialog and the source-control
// menu against a real version store.
#include "designer/DesignerActions.h"
#include "designer/frmObjectsList.h"
#include "dialogs/frmSS.h"
#include "dialogs/frmScriptEditor.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorShape.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "preview/frmPreview.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/dialogs/DialogLayout.h"
#include "viewer/frmViewer.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
const QString examples = QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tells whether a file in a folder was opened since the last look, as the system saw
// it. (The system folds repeated opens of one file into one event: no count.)
class FolderOpens
{
public:
    explicit FolderOpens(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 &&
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    bool watching() const { return m_fd >= 0; }
    bool opened()
    {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        while (::read(m_fd, buffer, sizeof buffer) > 0)
            any = true;
        return any;
    }

private:
    int m_fd;
};

// The items of `items` (and of their submenus, each on its own) whose access keys clash
// within their menu, named by `where`.
QStringList keyClashes(const QString& where, const QList<QAction*>& items)
{
    QStringList out;
    QHash<int, QString> taken;
    for (const QAction* a : items) {
        if (a->isSeparator())
            continue;
        // Hidden items count: they show in another state (Add-Ins with add-ins).
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (!key.isEmpty()) {
            const int k = key[0].key();
            if (taken.contains(k))
                out << QStringLiteral("%1: \"%2\" and \"%3\"")
                           .arg(where, taken.value(k), a->text());
            else
                taken.insert(k, a->text());
        }
        if (a->menu())
            out << keyClashes(where + QStringLiteral(" > ") + a->text(), a->menu()->actions());
    }
    return out;
}

// The items the rule table covers, in the order of its expected flags; "btn:" names a
// key of the main window's toolbar.
const QStringList ruleItems = {
    // a report
    "btn:save", "mnuSaveAs", "mnuReportProperties", "mnuEstablishConnection", "mnuInsertGroup",
    "mnuPreview", "btn:preview", "btn:lock",
    // a changed report with a file; undo entries
    "mnuRevert", "mnuUndo", "btn:undo",
    // an active band
    "mnuSectionProperties", "mnuGroupProperties", "mnuInsertQueryFields", "btn:newfld",
    // one object or more selected; the clipboard; exactly one
    "mnuObjectProperties", "mnuDelete", "mnuCut", "mnuCopy", "mnuPaste", "mnuSendToBack",
    "mnuBringToFront",
    // several selected, here or across the bands
    "btn:allsections", "btn:hacombo", "btn:vdcombo",
    // source control without settings
    "mnuSSConfig", "mnuSSCheckIn", "btn:sscin"};

// What is wrong with the window's bands: each shows a section of its report's chain or
// none, its canvas that section's objects; a band without one is hidden and never the
// active band. Sections are compared by address only, so that a band left on a
// destroyed section is found without reading it.
QString bandFaults(const frmDesigner* d)
{
    QSet<VorSection*> live;
    if (d->Vorlane())
        for (const VorGroup* g = d->Vorlane()->FirstGroup(); g; g = g->SubGroup())
            for (VorSection* s : {g->Header(), g->Body(), g->Footer()})
                if (s)
                    live.insert(s);
    QStringList faults;
    for (int i = 0; i < d->bands().size(); ++i) {
        const VorGroupSection* b = d->bands()[i];
        if (!b)
            continue;
        VorSection* s = b->VorSect();
        if (s && !live.contains(s))
            faults << QStringLiteral("band %1 shows a section the report no longer has").arg(i);
        else if (b->Canvas()->VorObjs() != (s ? &s->VorObjs() : nullptr))
            faults << QStringLiteral("band %1's canvas shows other objects").arg(i);
        else if (!s && !b->isHidden())
            faults << QStringLiteral("band %1 is shown without a section").arg(i);
    }
    if (d->ActiveSection() && !d->ActiveSection()->VorSect())
        faults << QStringLiteral("the active band has no section");
    return faults.join(QStringLiteral("; "));
}

// Commands that need a band with a section.
const QList<DesignerCommand> bandCommands = {DesignerCommand::GroupProperties,
                                             DesignerCommand::SectionProperties,
                                             DesignerCommand::ObjectProperties,
                                             DesignerCommand::InsertQueryFields,
                                             DesignerCommand::NewField,
                                             DesignerCommand::NewRectangle,
                                             DesignerCommand::Paste};

QString flagsOf(const std::function<QAction*(const QString& item)>& find)
{
    QString s;
    for (const QString& item : ruleItems)
        s += find(item)->isEnabled() ? u'1' : u'0';
    return s;
}

// The facts of the fixture's active window with its new report, changed by a group
// inserted: every dialog offered, no add-ins, a report without source-control settings
// (Configuration only).
DesignerState reportFacts(const std::function<void(DesignerState&)>& change)
{
    DesignerState s;
    s.designer = true;
    s.report = true;
    s.dirty = true;
    s.sourceControl.config = true;
    change(s);
    return s;
}
} // namespace

Q_DECLARE_METATYPE(DesignerState)

char* toString(const DesignerState& s)
{
    const auto b = [](bool v) { return v ? "1" : "0"; };
    const DesignerState::Dialogs& d = s.dialogs;
    const SourceControlMenus& c = s.sourceControl;
    return qstrdup(
        QStringLiteral("designer %1 report %2 band %3 selected %4/%5 clipboard %6 undo %7 redo %8 "
                       "file %9 dirty %10 locked %11 connected %12 addins %13 all sections %14 "
                       "dialogs %15 source control %16")
            .arg(b(s.designer), b(s.report), b(s.activeBand))
            .arg(s.selected)
            .arg(s.selectedInAllBands)
            .arg(s.clipboard)
            .arg(s.undo)
            .arg(s.redo)
            .arg(b(s.hasFile), b(s.dirty), b(s.objectsLocked), b(s.connected),
                 b(s.addinsRegistered), b(s.allSectionsPressed),
                 QString::fromLatin1(b(d.reportProperties)) + b(d.groupProperties) +
                     b(d.sectionProperties) + b(d.objectProperties) + b(d.fieldDefaults) +
                     b(d.shapeDefaults) + b(d.parameters) + b(d.insertQueryFields),
                 QString::fromLatin1(b(c.config)) + b(c.checkIn) + b(c.checkOut) +
                     b(c.undoCheckout) + b(c.getLatest) + b(c.compare))
            .toUtf8()
            .constData());
}

class TestDesignerCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_calls;
    // Closes every modal window that is not a message box, while set.
    bool m_rejectModals = false;
    int m_pageWidth = 0;  // what Report Properties sets, when not 0
    QString m_connection; // the connection string Report Properties sets, when not null
    // Answers the next modal window that is not a message box; null: none expected.
    std::function<void(QWidget*)> m_modal;
    QStringList m_modals;
    QTimer m_modalTimer;

    QString copyExample()
    {
        const QString target = m_dir.filePath(QStringLiteral("invoices.vor"));
        QFile::remove(target);
        QFile::copy(examples + QStringLiteral("invoices.vor"), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(m_dir.filePath(QStringLiteral("example.sqlite")));
        QFile::copy(examples + QStringLiteral("example.sqlite"),
                    m_dir.filePath(QStringLiteral("example.sqlite")));
        return target;
    }

    // The fixture's main window with every dialog of the designer window answered by a
    // line in m_calls.
    std::unique_ptr<DesignerFixture> fixture()
    {
        auto f = std::make_unique<DesignerFixture>();
        DesignerServices s = f->services();
        DesignerDialogs& d = s.dialogs;
        d.reportProperties = [this](QWidget*, Vorbook& r) {
            m_calls << "report";
            if (r.Name.isEmpty())
                r.Name = QStringLiteral("Report1");
            if (m_pageWidth)
                r.setPageWidth(m_pageWidth);
            // As the dialog does: a string that does not open is kept all the same.
            if (!m_connection.isNull()) {
                try {
                    r.setConnectionString(m_connection);
                } catch (const vb::Error&) {
                }
            }
            return true;
        };
        d.groupProperties = [this](QWidget*, Vorbook&, VorGroup&) { m_calls << "group"; };
        d.sectionProperties = [this](QWidget*, Vorbook&, VorGroupSection&) {
            m_calls << "section";
        };
        d.objectProperties = [this](QWidget*, Vorbook&, VorGroupSection&) { m_calls << "object"; };
        d.fieldDefaults = [this](QWidget*, Vorbook&) { m_calls << "field defaults"; };
        d.shapeDefaults = [this](QWidget*, Vorbook&) { m_calls << "shape defaults"; };
        d.parameters = [this](QWidget*, Vorbook&) { m_calls << "parameters"; };
        d.insertQueryFields = [this](QWidget*, Vorbook&, VorGroupSection&,
                                     const std::function<void()>&) { m_calls << "query fields"; };
        f->main = std::make_unique<frmVorlane>(s);
        f->main->resize(900, 700);
        f->main->show();
        f->main->activateWindow();
        (void)QTest::qWaitForWindowActive(f->main.get()); // a wait, not a check
        // Report properties is also asked by New: answered after the first.
        f->main->NewReport();
        m_calls.clear();
        return f;
    }

    // A report file without groups, as another program may write one, with `extra`
    // elements of the report.
    QString noGroupReport(const QByteArray& extra = QByteArray())
    {
        const QString file = m_dir.filePath(QStringLiteral("nogroup.vor"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        out.write("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\n"
                  "<REPORT><Name>NoGroup</Name>" +
                  extra + "</REPORT>");
        return file;
    }

    // The report without groups in the fixture's window, then brought to `state`: as
    // opened, "clicked" (the place of a band clicked), "inserted" (group X inserted, its
    // body active), "refused" (Delete Group refused on X, the group of the body) or
    // "twice" (then Y inserted above X, its header active).
    static void noGroupState(DesignerFixture& f, frmDesigner* d, const QString& file,
                             const QString& state)
    {
        if (d->Vorlane())
            d->Vorlane()->setIsDirty(false);
        QString name = file;
        QString xml;
        QVERIFY(d->OpenReport(name, xml, false));
        QVERIFY(!d->Vorlane()->FirstGroup());
        if (state == QLatin1String("clicked")) {
            f.focus(d->band(0));
            QTest::mouseClick(d->band(0)->Canvas(), Qt::LeftButton, {}, QPoint(20, 10));
            return;
        }
        if (state == QLatin1String("opened"))
            return;
        f.inputAnswer = QStringLiteral("X");
        d->action(QStringLiteral("mnuInsertGroup"))->trigger();
        // The report's one group ends the chain: it has a body, as a new report's has.
        QCOMPARE(d->band(0)->Caption(), QStringLiteral("X Body"));
        QVERIFY(!d->band(1));
        f.focus(d->band(0));
        QCOMPARE(d->ActiveSection(), d->band(0));
        if (state == QLatin1String("inserted"))
            return;
        f.messages.clear();
        d->action(QStringLiteral("mnuDeleteGroup"))->trigger();
        QCOMPARE(f.messages, QStringList{QStringLiteral("NoGroup (nogroup.vor*)|Body group "
                                                        "cannot be deleted !")});
        QCOMPARE(d->Vorlane()->FirstGroup()->Name(), QStringLiteral("X"));
        f.focus(d->band(0));
        QCOMPARE(d->ActiveSection(), d->band(0));
        if (state == QLatin1String("refused"))
            return;
        f.inputAnswer = QStringLiteral("Y");
        d->action(QStringLiteral("mnuInsertGroup"))->trigger();
        QVERIFY(d->band(2));
        QCOMPARE(d->band(1)->Caption(), QStringLiteral("Y Header"));
        f.focus(d->band(1));
        QCOMPARE(d->ActiveSection(), d->band(1));
    }

    // The captions of the bands shown, top to bottom.
    static QStringList bandCaptions(const frmDesigner* d)
    {
        QList<const VorGroupSection*> shown;
        for (const VorGroupSection* b : d->bands())
            if (b && !b->isHidden())
                shown << b;
        std::sort(
            shown.begin(), shown.end(),
            [](const VorGroupSection* a, const VorGroupSection* b) { return a->y() < b->y(); });
        QStringList captions;
        for (const VorGroupSection* b : shown)
            captions << b->Caption();
        return captions;
    }

    static void pointOverEveryBand(frmDesigner* d)
    {
        for (VorGroupSection* b : d->bands()) {
            if (!b || b->isHidden())
                continue;
            QTest::mouseMove(b->Canvas(), QPoint(15, 8));
            QTest::mouseMove(b->Canvas(), QPoint(25, 12));
            QTest::mouseClick(b->Canvas(), Qt::LeftButton, {}, QPoint(25, 12));
            QTest::mouseDClick(b->Canvas(), Qt::LeftButton, {}, QPoint(25, 12));
        }
    }

    void writeAddins(bool present)
    {
        QFile ini(m_dir.filePath(QStringLiteral("machine/registry.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (present)
            ini.write("[SOFTWARE/Vorlane/Addins]\nVorlane.TestAddin=Test add-in\n");
        ini.write("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=" +
                  m_dir.filePath(QStringLiteral("store")).toUtf8() + "\n");
    }

    // Fills the source-control settings dialog with the test store, its project
    // "/Reports" and a user, and confirms.
    std::function<void(QWidget*)> settingsAnswer(const QString& user, const QString& password)
    {
        const QString ini = m_dir.filePath(QStringLiteral("store/srcsafe.ini"));
        return [ini, user, password](QWidget* w) {
            auto* dlg = qobject_cast<frmSS*>(w);
            dlg->txtIniFile->setEditText(ini);
            dlg->txtProject->setEditText(QStringLiteral("/Reports"));
            dlg->txtUserName->setText(user);
            dlg->txtPassword->setText(password);
            dlg->cmdOK->click();
        };
    }

    static QString flags(DesignerFixture& f, frmDesigner* d)
    {
        return flagsOf([&](const QString& item) {
            return item.startsWith(QLatin1String("btn:")) ? f.main->button(item.mid(4))
                                                          : d->action(item);
        });
    }

    // Saves the window's new report as `file` and completes its source-control settings
    // (the test store, project "/Reports", user Admin) through the Configuration dialog,
    // which adds the file to the store checked out.
    void configureSourceControl(DesignerFixture& f, frmDesigner* d, const QString& file)
    {
        f.saveAnswer = m_dir.filePath(file);
        d->SaveReportAs();
        m_modal = settingsAnswer(QStringLiteral("Admin"), QStringLiteral("pw-1"));
        d->action(QStringLiteral("mnuSSConfig"))->trigger();
    }

    static IVorObjectPtr addRect(VorGroupSection* band, int x, int y, int width = 10)
    {
        VorObjects* objs = band->Canvas()->VorObjs();
        objs->AddNewShape(1, x, y, x + width, y + 5, false);
        return objs->Item(objs->Count());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("machine"))));
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        vss::Database::create(m_dir.filePath(QStringLiteral("store")), QStringLiteral("Admin"),
                              QStringLiteral("pw-1"));
        vss::Database admin;
        admin.Open(m_dir.filePath(QStringLiteral("store/srcsafe.ini")), QStringLiteral("Admin"),
                   QStringLiteral("pw-1"));
        admin.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Reports"));
        connect(&m_modalTimer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || qobject_cast<frmMesajBox*>(w))
                return;
            if (m_rejectModals && !m_modal) {
                m_modals << w->windowTitle();
                if (auto* dlg = qobject_cast<QDialog*>(w))
                    dlg->reject();
                else
                    w->close();
                return;
            }
            if (!m_modal)
                return;
            m_modals << w->windowTitle();
            auto answer = std::move(m_modal);
            m_modal = nullptr;
            answer(w);
        });
        m_modalTimer.start(5);
    }
    void cleanupTestCase() { settings::setRoots(QString(), QString()); }
    void init()
    {
        m_rejectModals = false;
        m_calls.clear();
        m_pageWidth = 0;
        m_connection = QString();
        m_modals.clear();
        m_modal = nullptr;
        writeAddins(false);
    }

    // The rule table: a state reached in a designer window, the facts the window then
    // reports, and the enabled states and lock toggle those facts give.
    void ruleTable_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<DesignerState>("facts");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("panel1");
        // A window made with the fixture's bare services: no dialogs.
        DesignerState bare;
        bare.designer = true;
        bare.dialogs = {false, false, false, false, false, false, false, false};
        auto band = [](int selected, int all) {
            return [selected, all](DesignerState& s) {
                s.activeBand = true;
                s.selected = selected;
                s.selectedInAllBands = all;
            };
        };
        // Groups of the flags as in ruleItems: report, revert/undo, band, selection,
        // arrange, source control.
        QTest::newRow("no report")
            << "no report" << bare << "00000000 000 0000 0000000 000 000" << false << "";
        QTest::newRow("active group deleted") << "deleted" << reportFacts([](DesignerState&) {})
                                              << "11111111 000 0000 0000000 000 100" << false << "";
        QTest::newRow("band, nothing selected")
            << "band" << reportFacts(band(0, 0)) << "11111111 000 1111 0000000 000 100" << false
            << "0 Objects Selected";
        QTest::newRow("one selected")
            << "one" << reportFacts(band(1, 1)) << "11111111 000 1111 1111011 000 100" << false
            << "1 Objects Selected";
        QTest::newRow("two selected")
            << "two" << reportFacts(band(2, 2)) << "11111111 000 1111 1111000 111 100" << false
            << "2 Objects Selected";
        QTest::newRow("one here, one elsewhere")
            << "spread" << reportFacts(band(1, 2)) << "11111111 000 1111 1111011 100 100" << false
            << "1 Objects Selected";
        QTest::newRow("one here, one elsewhere, all sections")
            << "spread all" << reportFacts([&](DesignerState& s) {
                   band(1, 2)(s);
                   s.allSectionsPressed = true;
               })
            << "11111111 000 1111 1111011 111 100" << false << "1 Objects Selected";
        QTest::newRow("copied, nothing selected")
            << "clipboard" << reportFacts([&](DesignerState& s) {
                   band(0, 0)(s);
                   s.clipboard = 1;
               })
            << "11111111 000 1111 0000100 000 100" << false << "0 Objects Selected";
        QTest::newRow("locked") << "locked" << reportFacts([&](DesignerState& s) {
            band(0, 0)(s);
            s.objectsLocked = true;
        }) << "11111111 000 1111 0000000 000 100"
                                << true << "0 Objects Selected";
        QTest::newRow("changed file with undo") << "undo" << reportFacts([&](DesignerState& s) {
            band(0, 0)(s);
            s.hasFile = true;
            s.dirty = true;
            s.undo = 1;
        }) << "11111111 111 1111 0000000 000 100"
                                                << false << "0 Objects Selected";
    }
    void ruleTable()
    {
        QFETCH(QString, state);
        QFETCH(DesignerState, facts);
        QFETCH(QString, expected);
        QFETCH(bool, locked);
        QFETCH(QString, panel1);
        auto f = fixture();
        frmDesigner* d = f->active();
        VorGroupSection* body = d->band(0);
        std::unique_ptr<frmDesigner> bare;
        if (state == QLatin1String("no report")) {
            // A window without a report, as it is between its creation and its first
            // report; the toolbar is the main window's, all off without a designer.
            QMdiSubWindow* sub = f->main->findChild<QMdiArea*>()->activeSubWindow();
            d->Vorlane()->setIsDirty(false);
            sub->close();
            bare =
                std::make_unique<frmDesigner>(f->main.get(), f->services(), &f->main->defaults());
            d = bare.get();
            d->UpdateReportUI();
        } else if (state == QLatin1String("deleted")) {
            // The active band goes with its group: no band is active until one is
            // focused again.
            f->inputAnswer = QStringLiteral("G1");
            d->InsertGroup();
            f->focus(d->band(1));
            f->answers << QStringLiteral("Yes");
            d->DeleteGroup();
            d->UpdateReportUI();
        } else {
            f->inputAnswer = QStringLiteral("G1");
            d->InsertGroup();
            VorGroupSection* header = d->band(1);
            f->focus(body);
            if (state == QLatin1String("one") || state == QLatin1String("two") ||
                state.startsWith(QLatin1String("spread"))) {
                addRect(body, 10, 2)->setSelected(2);
                if (state == QLatin1String("two"))
                    addRect(body, 30, 2)->setSelected(1);
                if (state.startsWith(QLatin1String("spread")))
                    addRect(header, 30, 2)->setSelected(2);
                d->UpdateSelectionUI();
                if (state == QLatin1String("spread all"))
                    f->main->clickButton(QStringLiteral("allsections"));
            } else if (state == QLatin1String("clipboard")) {
                addRect(body, 10, 2)->setSelected(2);
                d->CopyCommand();
                body->Canvas()->SelectAll(false, true, true, true, true, true);
            } else if (state == QLatin1String("locked")) {
                f->main->clickButton(QStringLiteral("lock"));
            } else if (state == QLatin1String("undo")) {
                f->saveAnswer = m_dir.filePath(QStringLiteral("rules.vor"));
                d->SaveReportAs();
                f->main->clickButton(QStringLiteral("newrect"));
                body->Canvas()->mousePress(1, 0, 10, 5);
                body->Canvas()->mouseRelease(1, 0, 30, 15);
                body->Canvas()->SelectAll(false, true, true, true, true, true);
            }
            d->UpdateReportUI();
        }
        QCOMPARE(d->designerState(), facts);
        QCOMPARE(flags(*f, d), QString(expected).remove(u' '));
        QCOMPARE(f->main->button(QStringLiteral("lock"))->isChecked(), locked);
        QCOMPARE(d->panelText(1), panel1);
        QCOMPARE(d->action(QStringLiteral("mnuEstablishConnection"))->text(),
                 QStringLiteral("Establish &Connection"));
        QVERIFY(!d->action(QStringLiteral("mnuReportAddins"))->isVisible());
    }

    // The same table drives the actions directly: its facts, handed to updateActions,
    // give its enabled states.
    void rulesDriveUpdateActions_data() { ruleTable_data(); }
    void rulesDriveUpdateActions()
    {
        QFETCH(DesignerState, facts);
        QFETCH(QString, expected);
        QFETCH(bool, locked);
        QWidget owner;
        DesignerActions actions(&owner);
        actions.updateActions(facts);
        QCOMPARE(flagsOf([&](const QString& item) {
                     return item.startsWith(QLatin1String("btn:"))
                                ? actions.toolbarButton(item.mid(4))
                                : actions.action(item);
                 }),
                 QString(expected).remove(u' '));
        QCOMPARE(actions.toolbarButton(QStringLiteral("lock"))->isChecked(), locked);
        // Each action is what the rule says for its command (a hidden one is disabled).
        for (int c = 0; c <= int(DesignerCommand::VerticalDecrease); ++c) {
            const QAction* a = actions.action(DesignerCommand(c));
            const bool rule = DesignerActions::enabled(DesignerCommand(c), facts);
            QCOMPARE(a->isEnabled(), rule && a->isVisible());
        }
        // Without a designer window only New and Open are on the toolbar.
        actions.updateActions(DesignerState{});
        QStringList on;
        for (const QString& key : actions.toolbarKeys())
            if (actions.toolbarButton(key)->isEnabled())
                on << key;
        QCOMPARE(on, (QStringList{"new", "open"}));
    }

    // A command is one action, whichever menu or toolbar shows it, with the menu's caption
    // and the toolbar's words; it runs in the active designer window.
    void oneActionPerCommandRoutedToTheActiveWindow()
    {
        auto f = fixture();
        frmDesigner* first = f->active();
        // A toolbar key and its menu item.
        const char* const shared[][2] = {{"new", "mnuNew"},
                                         {"open", "mnuOpen"},
                                         {"save", "mnuSave"},
                                         {"saveall", "mnuSaveAll"},
                                         {"preview", "mnuPreview"},
                                         {"insgrp", "mnuInsertGroup"},
                                         {"delgrp", "mnuDeleteGroup"},
                                         {"undo", "mnuUndo"},
                                         {"redo", "mnuRedo"},
                                         {"ssget", "mnuSSLatest"},
                                         {"sscin", "mnuSSCheckIn"},
                                         {"sscout", "mnuSSCheckOut"},
                                         {"ssundo", "mnuSSUndo"}};
        for (const auto& [key, name] : shared) {
            QAction* button = f->main->button(QString::fromLatin1(key));
            QVERIFY2(button && button == first->action(QString::fromLatin1(name)), key);
        }
        QAction* insert = first->action(QStringLiteral("mnuInsertGroup"));
        QCOMPARE(insert->text(), QStringLiteral("&Insert Group..."));
        QCOMPARE(insert->iconText(), QStringLiteral("Insert Group"));
        QCOMPARE(insert->toolTip(), QStringLiteral("Insert Group"));
        QCOMPARE(first->action(QStringLiteral("mnuSSCheckIn"))->toolTip(),
                 QStringLiteral("Check In"));
        QVERIFY(first->menus()[1]->actions().contains(first->action(QStringLiteral("mnuCut"))));
        QCOMPARE(first->editMenu(), first->menus()[1]);

        f->main->NewReport();
        frmDesigner* second = f->active();
        QVERIFY(second != first);
        QCOMPARE(second->action(QStringLiteral("mnuInsertGroup")), insert);
        f->inputAnswer = QStringLiteral("G2");
        insert->trigger();
        QVERIFY(second->Vorlane()->FirstGroup()->Name() == QStringLiteral("G2"));
        QCOMPARE(first->Vorlane()->FirstGroup()->Name(), QStringLiteral("MAIN"));

        f->main->workspace()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(first->parentWidget()));
        QCOMPARE(f->active(), first);
        f->inputAnswer = QStringLiteral("G1");
        f->main->clickButton(QStringLiteral("insgrp"));
        QCOMPARE(first->Vorlane()->FirstGroup()->Name(), QStringLiteral("G1"));
        QCOMPARE(second->Vorlane()->FirstGroup()->Name(), QStringLiteral("G2"));
    }

    // Add-ins registered on the machine show the item and its separator.
    void addinsItemFollowsTheMachineList()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        QAction* item = d->action(QStringLiteral("mnuReportAddins"));
        QCOMPARE(item->text(), QStringLiteral("&Add-Ins..."));
        QVERIFY(!item->isVisible());
        QVERIFY(!d->action(QStringLiteral("mnuReportSepAddin"))->isVisible());
        writeAddins(true);
        d->UpdateReportUI();
        QVERIFY(item->isVisible() && item->isEnabled());
        QVERIFY(d->action(QStringLiteral("mnuReportSepAddin"))->isVisible());
        m_modal = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
        item->trigger();
        QCOMPARE(m_modals, QStringList{"Add-Ins"});
    }

    // Refreshing the menus asks whether a connection is open and never opens one, not
    // even for a report with an XML data source.
    void refreshingNeverConnects()
    {
        auto f = fixture();
        QVERIFY(f->main->OpenReport(copyExample()));
        frmDesigner* d = f->active();
        d->Vorlane()->sXmlDataSource = QStringLiteral("http://127.0.0.1:1/none");
        d->UpdateReportUI();
        QVERIFY(!d->Vorlane()->HasConnection());
        QCOMPARE(d->action(QStringLiteral("mnuEstablishConnection"))->text(),
                 QStringLiteral("Establish &Connection"));
        QVERIFY(f->messages.isEmpty());
        // Once one is open the item offers to refresh it.
        QTest::keyClick(d->band(0), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f->messages, QStringList{"Vorlane|Connection established succesfully"});
        d->UpdateReportUI();
        QCOMPARE(d->action(QStringLiteral("mnuEstablishConnection"))->text(),
                 QStringLiteral("Refresh &Connection"));
    }

    // Establish Connection that fails says why, as Preview does, and leaves the item
    // offering to establish one: without a connection string, and as Refresh Connection
    // after one had opened and the string was changed to a file that is not there.
    void failedConnectionSaysWhy_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no connection string") << false << QString();
        QTest::newRow("refresh to a missing file")
            << true
            << QStringLiteral("\n\nSQLite: the database file \"missing.sqlite\" does not exist "
                              "(looked in \"") +
                   m_dir.path() + QStringLiteral("\" and in the current folder).");
    }
    void failedConnectionSaysWhy()
    {
        QFETCH(bool, openedBefore);
        QFETCH(QString, reason);
        auto f = fixture();
        if (openedBefore)
            QVERIFY(f->main->OpenReport(copyExample()));
        frmDesigner* d = f->active();
        QAction* item = d->action(QStringLiteral("mnuEstablishConnection"));
        f->focus(d->band(0));
        if (openedBefore) {
            QTest::keyClick(d->band(0), Qt::Key_D, Qt::ControlModifier);
            QCOMPARE(f->messages, QStringList{"Vorlane|Connection established succesfully"});
            QCOMPARE(item->text(), QStringLiteral("Refresh &Connection"));
            f->messages.clear();
            m_connection = QStringLiteral("Provider=SQLite;Data Source=missing.sqlite");
            f->focus(d->band(0));
            QTest::keyClick(d->band(0), Qt::Key_F6);
            QCOMPARE(m_calls, QStringList{"report"});
            f->focus(d->band(0));
        }
        QTest::keyClick(d->band(0), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f->messages, QStringList{QStringLiteral("Vorlane|First you need to set a valid "
                                                         "connection string for the report!") +
                                          reason});
        QCOMPARE(item->text(), QStringLiteral("Establish &Connection"));
        QVERIFY(!d->Vorlane()->HasConnection());
    }

    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("call");
        QTest::newRow("F6 report") << int(Qt::Key_F6) << 0 << "report";
        QTest::newRow("F2 group") << int(Qt::Key_F2) << 0 << "group";
        QTest::newRow("F3 section") << int(Qt::Key_F3) << 0 << "section";
        QTest::newRow("F4 object") << int(Qt::Key_F4) << 0 << "object";
        QTest::newRow("Ctrl+P parameters")
            << int(Qt::Key_P) << int(Qt::ControlModifier) << "parameters";
        QTest::newRow("Insert query fields") << int(Qt::Key_Insert) << 0 << "query fields";
        QTest::newRow("Enter object") << int(Qt::Key_Return) << 0 << "object";
    }
    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, call);
        auto f = fixture();
        frmDesigner* d = f->active();
        f->focus(d->band(0));
        addRect(d->band(0), 10, 2)->setSelected(2);
        d->UpdateSelectionUI();
        QTest::keyClick(d->band(0), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_calls, QStringList{call});

        // A text box of a dialog keeps its keys.
        m_calls.clear();
        QDialog dlg(f->main.get());
        auto* edit = new QLineEdit(&dlg);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(m_calls.isEmpty());
    }

    // F6, F5 and Ctrl+O open their windows; in a dialog they do nothing.
    void shortcutsOpeningWindows()
    {
        auto f = fixture();
        QVERIFY(f->main->OpenReport(copyExample()));
        frmDesigner* d = f->active();
        f->focus(d->band(0));
        m_modal = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
        QTest::keyClick(d->band(0), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_modals, QStringList{"Object List"});
        m_modals.clear();

        // Preview of the example report, closed by the user.
        bool preview = false;
        int pages = 0;
        m_modal = [&preview, &pages, d](QWidget* w) {
            preview = qobject_cast<frmPreview*>(w) != nullptr;
            pages = d->Vorlane()->TotalPageCount();
            static_cast<QDialog*>(w)->reject();
        };
        f->focus(d->band(0));
        QTest::keyClick(d->band(0), Qt::Key_F5);
        QCOMPARE(m_modals.size(), 1);
        QVERIFY(preview);
        QVERIFY(pages >= 1);
        QVERIFY(f->messages.isEmpty());

        m_modals.clear();
        QDialog dlg(f->main.get());
        auto* edit = new QLineEdit(&dlg);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        edit->setFocus();
        for (auto k : {Qt::Key_F5, Qt::Key_O})
            QTest::keyClick(edit, k, k == Qt::Key_O ? Qt::ControlModifier : Qt::NoModifier);
        QVERIFY(m_modals.isEmpty());
    }

    // A confirmed Report Properties marks the report changed; with a new page width
    // the page-edge line moves with the redrawn bands.
    void reportPropertiesRedraws()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        SectionCanvas* c = d->band(0)->Canvas();
        d->band(0)->resize(1400, d->band(0)->height());
        const double ppm = 56.6928538993904 / c->canvas().box().twipsPerPixel();
        // The page-edge line's place, in millimetres.
        auto edge = [&] {
            const QImage& image = c->canvas().image();
            for (int x = image.width() - 1; x >= 0; --x)
                if (image.pixelColor(x, 5) == QColor(255, 0, 0))
                    return int(std::lround(x / ppm));
            return -1;
        };
        QCOMPARE(edge(), 216);
        QVERIFY(!d->Vorlane()->IsDirty());
        m_pageWidth = 250; // millimetres
        d->action(QStringLiteral("mnuReportProperties"))->trigger();
        QCOMPARE(m_calls, QStringList{"report"});
        QVERIFY(d->Vorlane()->IsDirty());
        QVERIFY(d->caption().endsWith(QStringLiteral("*)")));
        QCOMPARE(edge(), 250);
    }

    // The Windows menu lists the open report windows and activates the one chosen.
    void windowsMenuListsTheWindows()
    {
        auto f = fixture();
        frmDesigner* first = f->active();
        f->main->NewReport();
        frmDesigner* second = f->active();
        QVERIFY(first != second);
        QMenu* windows = nullptr;
        for (QMenu* m : second->menus())
            if (m->title() == QStringLiteral("&Windows"))
                windows = m;
        QVERIFY(windows);
        Q_EMIT windows->aboutToShow();
        QStringList items;
        QAction* toFirst = nullptr;
        for (QAction* a : windows->actions())
            if (a->property("window").isValid()) {
                items << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
                if (a->text().endsWith(first->caption()) && !toFirst)
                    toFirst = a;
            }
        QCOMPARE(items.size(), 2);
        QVERIFY(items[1].endsWith(QStringLiteral(" *")));
        QVERIFY(toFirst);
        toFirst->trigger();
        QCOMPARE(f->active(), first);
        // Shown again, the list is built anew rather than added to.
        Q_EMIT windows->aboutToShow();
        int listed = 0;
        for (QAction* a : windows->actions())
            listed += a->property("window").isValid();
        QCOMPARE(listed, 2);
    }

    // A minimised report window chosen from the Windows menu is restored, becomes the
    // active one and has the keys in its band, whether it was the active window (the
    // icon last minimised) or not.
    void windowsMenuRestoresAMinimisedWindow_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::newRow("the active one") << 0;
        QTest::newRow("the other one") << 1;
    }

    void windowsMenuRestoresAMinimisedWindow()
    {
        QFETCH(int, chosen);
        auto f = fixture();
        f->main->NewReport();
        const QList<QMdiSubWindow*> subs = f->main->workspace()->subWindowList();
        QCOMPARE(subs.size(), 2);
        // The second first, as the user meets them; the first stays the active icon.
        subs[1]->showMinimized();
        subs[0]->showMinimized();
        QCOMPARE(f->main->workspace()->activeSubWindow(), subs[0]);
        auto* target = qobject_cast<frmDesigner*>(subs[chosen]->widget());
        QMenu* windows = nullptr;
        for (QMenu* m : target->menus())
            if (m->title() == QStringLiteral("&Windows"))
                windows = m;
        QVERIFY(windows);
        Q_EMIT windows->aboutToShow();
        QAction* item = nullptr;
        for (QAction* a : windows->actions())
            if (a->property("window").isValid() && a->property("window").toInt() == chosen)
                item = a;
        QVERIFY(item);
        item->trigger();
        QVERIFY(!subs[chosen]->isMinimized());
        QCOMPARE(f->active(), target);
        QVERIFY(QTest::qWaitForWindowActive(f->main.get()));
        QCOMPARE(QApplication::focusWidget(), target->band(0));
    }

    void previewWithoutAConnectionSaysSo()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        d->action(QStringLiteral("mnuPreview"))->trigger();
        QCOMPARE(
            f->messages,
            QStringList{"Preview|First you need to set a valid connection string for the report!"});
        QVERIFY(m_modals.isEmpty());
    }

    // A connection that cannot be opened: the message says why under its own words.
    void previewSaysWhyTheConnectionFailed()
    {
        const QString folder = m_dir.filePath(QStringLiteral("nodatabase"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/invoices.vor");
        QFile::remove(file);
        QVERIFY(QFile::copy(examples + QStringLiteral("invoices.vor"), file));
        auto f = fixture();
        QVERIFY(f->main->OpenReport(file));
        f->active()->action(QStringLiteral("mnuPreview"))->trigger();
        QCOMPARE(f->messages,
                 QStringList{QStringLiteral("Preview|First you need to set a valid connection "
                                            "string for the report!\n\nSQLite: the database file "
                                            "\"example.sqlite\" does not exist (looked in \"") +
                             folder + QStringLiteral("\" and in the current folder).")});
        QVERIFY(m_modals.isEmpty());
    }

    // A syntax error in the report's Script tab stops the preview with a message that
    // names the script, the line and the column.
    void previewStopsAtASyntaxError()
    {
        auto f = fixture();
        QVERIFY(f->main->OpenReport(copyExample()));
        frmDesigner* d = f->active();
        d->Vorlane()->Script = QStringLiteral("If Then");
        m_modal = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
        d->action(QStringLiteral("mnuPreview"))->trigger();
        QVERIFY(m_modals.isEmpty());
        QCOMPARE(f->messages.size(), 1);
        const QString& text = f->messages.first();
        QVERIFY2(text.contains(QStringLiteral("Report(InvoiceList).RunScript(ShowScript)")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Line: 1")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Column: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Text: If Then")), qPrintable(text));
    }

    // Previewing a report and closing the preview leaves its changed flag as it was:
    // the example, which names no database type, does not turn changed on connecting.
    void previewLeavesTheChangedFlag_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed") << true;
    }
    void previewLeavesTheChangedFlag()
    {
        QFETCH(bool, changed);
        auto f = fixture();
        QVERIFY(f->main->OpenReport(copyExample()));
        frmDesigner* d = f->active();
        QVERIFY(!d->Vorlane()->IsDirty());
        if (changed)
            d->Vorlane()->setIsDirty(true);
        bool shown = false;
        m_modal = [&shown](QWidget* w) {
            shown = qobject_cast<frmPreview*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        };
        f->focus(d->band(0));
        QTest::keyClick(d->band(0), Qt::Key_F5);
        QVERIFY(shown);
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(d->Vorlane()->IsDirty(), changed);
        QCOMPARE(d->caption().endsWith(QStringLiteral("*)")), changed);
        // Closing it asks to save only what was changed before.
        f->answers = QStringList{QStringLiteral("Cancel")};
        QCOMPARE(d->ConfirmSaveChanges(), !changed);
        QCOMPARE(f->messages.size(), changed ? 1 : 0);
    }

    // A report file without groups opens with no band on screen: nothing for the band
    // commands to work on, so neither F3 nor a double click opens the section dialog.
    void reportWithoutGroupsShowsNoBand()
    {
        const QString file = noGroupReport();
        auto f = fixture();
        QVERIFY(f->main->OpenReport(file));
        frmDesigner* d = f->active();
        QVERIFY(!d->Vorlane()->FirstGroup());
        QCOMPARE(bandFaults(d), QString());
        VorGroupSection* band0 = d->band(0);
        f->focus(band0);
        QTest::mouseDClick(band0->Canvas(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::keyClick(band0, Qt::Key_F3);
        QCOMPARE(m_calls, QStringList());
        QVERIFY(!d->designerState().activeBand);
        QVERIFY(!d->action(QStringLiteral("mnuSectionProperties"))->isEnabled());
        // Nor is the real dialog, asked for a band without a section.
        m_rejectModals = true;
        designerDialogs({}, nullptr).sectionProperties(d, *d->Vorlane(), *band0);
        QVERIFY(m_modals.isEmpty());
        QCOMPARE(bandFaults(d), QString());
    }

    // The group inserted into such a report is the group of its body, which Delete
    // Group refuses as it refuses any: the band stays with its section, and the pointer
    // over it finds what is there.
    void theOnlyGroupKeepsItsBody()
    {
        const QString file = noGroupReport();
        auto f = fixture();
        frmDesigner* d = f->active();
        noGroupState(*f, d, file, QStringLiteral("refused"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(bandFaults(d), QString());
        QVERIFY(!d->band(1));
        QCOMPARE(d->ActiveSection(), d->band(0));
        QVERIFY(!d->band(0)->isHidden());
        QCOMPARE(d->band(0)->VorSect(), d->Vorlane()->FirstGroup()->Body());
        pointOverEveryBand(d);
        QCOMPARE(bandFaults(d), QString());
    }

    // Preview of a report without groups says why nothing prints, its connection fine.
    void previewOfAReportWithoutGroupsSaysWhy()
    {
        copyExample(); // the database beside it
        const QString file =
            noGroupReport("<ConnectionString>Provider=SQLite;Data Source=example.sqlite"
                          "</ConnectionString>");
        auto f = fixture();
        QVERIFY(f->main->OpenReport(file));
        frmDesigner* d = f->active();
        QVERIFY(d->Vorlane()->dbData(true));
        m_rejectModals = true;
        f->focus(d);
        QTest::keyClick(d, Qt::Key_F5);
        QCOMPARE(f->messages,
                 QStringList{QStringLiteral(
                     "Preview|The report has no group, so there is nothing to print.")});
        QVERIFY(m_modals.isEmpty());
    }

    // Every command of the table run on a report without groups, in each state it can
    // reach through the group commands, directly (whatever its enabled state): the bands
    // show live sections or none, the band commands are enabled only on a band with a
    // section, and the pointer over the bands finds what is there. New, Close, Close
    // All and Exit are left out: they replace or close the window under test.
    void everyCommandOnAReportWithoutGroups_data()
    {
        QTest::addColumn<QString>("state");
        for (const char* state : {"opened", "clicked", "inserted", "refused", "twice"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }
    void everyCommandOnAReportWithoutGroups()
    {
        QFETCH(QString, state);
        auto f = fixture();
        frmDesigner* d = f->active();
        const bool withBand = state != QLatin1String("opened") && state != QLatin1String("clicked");
        m_rejectModals = true;
        for (int c = 0; c <= int(DesignerCommand::VerticalDecrease); ++c) {
            const auto command = DesignerCommand(c);
            if (command == DesignerCommand::New || command == DesignerCommand::Close ||
                command == DesignerCommand::CloseAll || command == DesignerCommand::Exit)
                continue;
            const QString name = f->main->actions().action(command)->objectName();
            noGroupState(*f, d, noGroupReport(), state);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(f->active(), d);
            QCOMPARE(d->designerState().activeBand, withBand);
            for (DesignerCommand needsBand : bandCommands) {
                const QAction* a = f->main->actions().action(needsBand);
                if (!withBand)
                    QVERIFY2(!a->isEnabled(),
                             qPrintable(name + QStringLiteral(": ") + a->objectName() +
                                        QStringLiteral(" enabled")));
            }
            QCOMPARE(d->action(QStringLiteral("mnuSectionProperties"))->isEnabled(), withBand);
            d->runCommand(command);
            QVERIFY2(bandFaults(d).isEmpty(),
                     qPrintable(name + QStringLiteral(": ") + bandFaults(d)));
            pointOverEveryBand(d);
            QVERIFY2(bandFaults(d).isEmpty(),
                     qPrintable(name + QStringLiteral(": ") + bandFaults(d)));
            if (!withBand)
                QVERIFY2(!m_calls.contains(QStringLiteral("section")), qPrintable(name));
            m_calls.clear();
            d->EscapeTool();
        }
    }

    void arrangeAcrossSections()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        f->inputAnswer = QStringLiteral("G1");
        d->InsertGroup();
        VorGroupSection* body = d->band(0);
        VorGroupSection* header = d->band(1);
        IVorObjectPtr ref = addRect(body, 40, 2);
        IVorObjectPtr a = addRect(header, 10, 2, 3);
        IVorObjectPtr b = addRect(header, 70, 8);
        f->focus(body);
        ref->setSelected(2);
        a->setSelected(2);
        b->setSelected(1);
        d->UpdateSelectionUI();
        // Without "allsections" one selected object in the active band aligns nothing.
        QVERIFY(f->main->button(QStringLiteral("allsections"))->isEnabled());
        QVERIFY(!f->main->button(QStringLiteral("hacombo"))->isEnabled());
        d->runCommand(DesignerCommand::AlignLeft);
        QCOMPARE(a->Left(), 10);

        f->main->clickButton(QStringLiteral("allsections"));
        QVERIFY(f->main->button(QStringLiteral("hacombo"))->isEnabled());
        f->main->clickButtonMenu(QStringLiteral("hacombo"), QStringLiteral("haright"));
        QCOMPARE(a->Right(), ref->Right());
        QCOMPARE(b->Right(), ref->Right());
        QCOMPARE(f->main->button(QStringLiteral("hacombo"))->toolTip(),
                 QStringLiteral("Align Right"));
        // Distribution stays in the active band.
        const int left = b->Left();
        f->main->clickButtonMenu(QStringLiteral("hdcombo"), QStringLiteral("hdremove"));
        QCOMPARE(b->Left(), left);
        // Equal sizes from the reference across the bands.
        QVERIFY(a->Width() != ref->Width());
        f->main->clickButtonMenu(QStringLiteral("sscombo"), QStringLiteral("sswidth"));
        QCOMPARE(a->Width(), ref->Width());
    }

    // An entry whose band went with its group is dropped, so that the entries below
    // it can still be undone.
    void undoPastADeletedGroup()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        VorGroupSection* body = d->band(0);
        f->focus(body);
        f->main->clickButton(QStringLiteral("newrect"));
        body->Canvas()->mousePress(1, 0, 10, 5);
        body->Canvas()->mouseRelease(1, 0, 30, 15);
        f->inputAnswer = QStringLiteral("G1");
        d->InsertGroup();
        VorGroupSection* header = d->band(1);
        f->focus(header);
        f->main->clickButton(QStringLiteral("newrect"));
        header->Canvas()->mousePress(1, 0, 10, 5);
        header->Canvas()->mouseRelease(1, 0, 30, 15);
        QCOMPARE(d->Vorlane()->stackUndo->Count(), 2);
        f->answers << QStringLiteral("Yes");
        d->DeleteGroup();
        QVERIFY(!d->band(1));
        d->Undo();
        QCOMPARE(d->Vorlane()->stackUndo->Count(), 1);
        d->Undo();
        QCOMPARE(body->Canvas()->VorObjs()->Count(), 0);
        QCOMPARE(d->Vorlane()->stackUndo->Count(), 0);
    }

    // Escape while a rectangle is being dragged out: the release creates nothing.
    void escapeDuringAShapeDrag()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        VorGroupSection* body = d->band(0);
        f->focus(body);
        f->main->clickButton(QStringLiteral("newrect"));
        body->Canvas()->mousePress(1, 0, 10, 5);
        QCOMPARE(body->Canvas()->Status(), 3);
        QTest::keyClick(body, Qt::Key_Escape);
        QCOMPARE(body->Canvas()->Status(), 0);
        body->Canvas()->mouseRelease(1, 0, 30, 15);
        QCOMPARE(body->Canvas()->VorObjs()->Count(), 0);
    }

    void objectList()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        f->inputAnswer = QStringLiteral("G1");
        d->InsertGroup();
        VorGroupSection* body = d->band(0);
        VorObjects* objs = body->Canvas()->VorObjs();
        objs->AddNewShape(2, 1, 1, 5, 5, false);
        objs->AddNewField(10, 1, 20, 5, false);
        objs->AddNewShape(0, 1, 1, 5, 5, false);
        objs->AddNewRTF(30, 1, 40, 5, false);
        f->focus(body);
        objs->Item(1)->setSelected(2);

        frmObjectsList dlg;
        dlg.Init(d);
        QStringList sections;
        for (int i = 0; i < dlg.lvwSections->topLevelItemCount(); ++i)
            sections << dlg.lvwSections->topLevelItem(i)->text(0);
        QCOMPARE(sections, (QStringList{"G1 Header", "MAIN Body", "G1 Footer"}));
        QCOMPARE(dlg.lvwSections->currentItem()->text(0), QStringLiteral("MAIN Body"));
        QStringList rows;
        for (int i = 0; i < dlg.lvwObjects->topLevelItemCount(); ++i)
            rows << dlg.lvwObjects->topLevelItem(i)->text(2);
        QCOMPARE(rows, (QStringList{"Field", "RTF", "Line", "Circle"}));
        QVERIFY(dlg.lvwObjects->topLevelItem(3)->isSelected());
        QVERIFY(dlg.cmdSelect->isEnabled());
        VOR_VERIFY_LAYOUT(dlg, QStringLiteral("objectslist"));

        // Another section refills the list; going back lists the body anew.
        dlg.lvwSections->setCurrentItem(dlg.lvwSections->topLevelItem(0));
        QCOMPARE(dlg.lvwObjects->topLevelItemCount(), 0);
        QVERIFY(!dlg.cmdSelect->isEnabled());
        dlg.lvwSections->setCurrentItem(dlg.lvwSections->topLevelItem(1));
        dlg.lvwObjects->clearSelection();
        for (int i : {0, 1, 2})
            dlg.lvwObjects->topLevelItem(i)->setSelected(true);
        QVERIFY(dlg.cmdSelect->isEnabled());

        // Through the window's command: Select updates the menus and the status panel.
        m_modal = [](QWidget* w) {
            auto* list = qobject_cast<frmObjectsList*>(w);
            list->lvwObjects->clearSelection();
            for (int i : {0, 1, 2})
                list->lvwObjects->topLevelItem(i)->setSelected(true);
            list->cmdSelect->click();
        };
        d->action(QStringLiteral("mnuObjectsList"))->trigger();
        QCOMPARE(m_modals, QStringList{"Object List"});
        QCOMPARE(objs->Item(2)->Selected(), 2); // the field, first in the list
        QCOMPARE(objs->Item(4)->Selected(), 1);
        QCOMPARE(objs->Item(3)->Selected(), 1);
        QCOMPARE(objs->Item(1)->Selected(), 0);
        QCOMPARE(d->panelText(1), QStringLiteral("3 Objects Selected"));
        QVERIFY(!d->action(QStringLiteral("mnuSendToBack"))->isEnabled());
        QVERIFY(f->main->button(QStringLiteral("hacombo"))->isEnabled());
    }

    // The Object List of a report without groups after two groups were inserted: the
    // sections on screen in chain order, the active band's selected.
    void objectListAfterTwoInsertedGroups()
    {
        const QString file = noGroupReport();
        auto f = fixture();
        frmDesigner* d = f->active();
        noGroupState(*f, d, file, QStringLiteral("twice"));
        if (QTest::currentTestFailed())
            return;
        frmObjectsList dlg;
        dlg.Init(d);
        QStringList sections;
        for (int i = 0; i < dlg.lvwSections->topLevelItemCount(); ++i)
            sections << dlg.lvwSections->topLevelItem(i)->text(0);
        QCOMPARE(sections, (QStringList{"Y Header", "X Body", "Y Footer"}));
        QCOMPARE(dlg.lvwSections->currentItem()->text(0), QStringLiteral("Y Header"));
    }

    // The chains Insert Group and Delete Group make, from a new report or from a report
    // without groups, a field put in every band: saved, opened again and saved again,
    // the window shows the same bands with their fields, and the two files are the same.
    void chainsSurviveSaveAndOpen_data()
    {
        QTest::addColumn<bool>("fromNew");
        // "N>A": insert N with a band of group A active ("N>": no band active);
        // "-N": delete N with its header active.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("bands");
        QTest::newRow("new report") << true << QStringList{} << QStringList{"MAIN Body"};
        QTest::newRow("insert on a report without groups")
            << false << QStringList{"X>"} << QStringList{"X Body"};
        QTest::newRow("insert twice on a report without groups")
            << false << QStringList{"X>", "Y>X"} << QStringList{"Y Header", "X Body", "Y Footer"};
        QTest::newRow("insert above the innermost of a report without groups")
            << false << QStringList{"X>", "Y>X", "Z>X"}
            << QStringList{"Y Header", "Z Header", "X Body", "Z Footer", "Y Footer"};
        QTest::newRow("insert above the innermost")
            << true << QStringList{"X>MAIN"} << QStringList{"X Header", "MAIN Body", "X Footer"};
        QTest::newRow("insert outermost")
            << true << QStringList{"A>MAIN", "B>A"}
            << QStringList{"B Header", "A Header", "MAIN Body", "A Footer", "B Footer"};
        QTest::newRow("insert between")
            << true << QStringList{"A>MAIN", "B>MAIN"}
            << QStringList{"A Header", "B Header", "MAIN Body", "B Footer", "A Footer"};
        QTest::newRow("delete, then insert") << true << QStringList{"A>MAIN", "-A", "B>"}
                                             << QStringList{"B Header", "MAIN Body", "B Footer"};
        QTest::newRow("delete the outermost") << true << QStringList{"A>MAIN", "B>MAIN", "-A"}
                                              << QStringList{"B Header", "MAIN Body", "B Footer"};
        QTest::newRow("delete the middle") << true << QStringList{"A>MAIN", "B>MAIN", "-B"}
                                           << QStringList{"A Header", "MAIN Body", "A Footer"};
        QTest::newRow("delete, then insert, on a report without groups")
            << false << QStringList{"X>", "Y>X", "-Y", "Z>"}
            << QStringList{"Z Header", "X Body", "Z Footer"};
    }
    void chainsSurviveSaveAndOpen()
    {
        QFETCH(bool, fromNew);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, bands);
        auto f = fixture();
        frmDesigner* d = f->active();
        if (!fromNew) {
            noGroupState(*f, d, noGroupReport(), QStringLiteral("opened"));
            if (QTest::currentTestFailed())
                return;
        }
        // The band of a group: its header, or its body.
        auto bandOf = [&](const QString& group) -> VorGroupSection* {
            VorGroupSection* found = nullptr;
            for (VorGroupSection* b : d->bands())
                if (b && b->VorSect() && b->VorSect()->ParentGroup->Name() == group &&
                    (!found || b->VorSect()->SectionType == 0))
                    found = b;
            return found;
        };
        for (const QString& edit : edits) {
            if (edit.startsWith(u'-')) {
                VorGroupSection* header = bandOf(edit.mid(1));
                QVERIFY2(header, qPrintable(edit));
                f->focus(header);
                f->answers << QStringLiteral("Yes");
                d->DeleteGroup();
                QVERIFY2(!d->Vorlane()->Groups(edit.mid(1)), qPrintable(edit));
                continue;
            }
            const qsizetype at = edit.indexOf(u'>');
            if (at + 1 < edit.size()) {
                VorGroupSection* above = bandOf(edit.mid(at + 1));
                QVERIFY2(above, qPrintable(edit));
                f->focus(above);
            }
            QCOMPARE(d->ActiveSection() != nullptr, at + 1 < edit.size());
            f->inputAnswer = edit.left(at);
            d->InsertGroup();
        }
        QCOMPARE(bandCaptions(d), bands);
        QCOMPARE(bandFaults(d), QString());
        // A field in every band, named after it.
        QStringList fields;
        for (VorGroupSection* b : d->bands())
            if (b && b->VorSect()) {
                b->Canvas()
                    ->VorObjs()
                    ->AddNewField(5, 2, 40, 8, false)
                    ->setName(b->Caption().remove(u' '));
                fields << b->Caption();
            }
        fields.sort();
        auto fieldsShown = [&] {
            QStringList shown;
            for (VorGroupSection* b : d->bands())
                if (b && b->VorSect() && !b->isHidden()) {
                    VorObjects* objs = b->Canvas()->VorObjs();
                    if (objs->Count() == 1 && objs->Item(1)->Name() == b->Caption().remove(u' '))
                        shown << b->Caption();
                }
            shown.sort();
            return shown;
        };
        QCOMPARE(fieldsShown(), fields);

        const QString first = m_dir.filePath(QStringLiteral("chain.vor"));
        const QString second = m_dir.filePath(QStringLiteral("chain-again.vor"));
        QFile::remove(first);
        QFile::remove(second);
        d->SaveReport(first);
        QVERIFY(!d->Vorlane()->IsDirty());
        QString name = first;
        QString xml;
        QVERIFY(d->OpenReport(name, xml, false));
        QCOMPARE(bandCaptions(d), bands);
        QCOMPARE(bandFaults(d), QString());
        QCOMPARE(fieldsShown(), fields);
        d->SaveReport(second);
        const QByteArray saved = readFile(first);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(readFile(second), saved);
    }

    // The menu against a real store: configuring adds the file checked out; check in,
    // compare and check out through the toolbar keys and the menu.
    void sourceSafeMenu()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        QStringList captions;
        for (QAction* a : f->main->findChild<QMenu*>(QStringLiteral("mnuSourceSafe"))->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"&Configuration...", "Check&in", "Check&out",
                                        "&Undo Checkout", "&Get Latest Version", "Com&pare..."}));
        // A new report: only Configuration.
        QVERIFY(d->action(QStringLiteral("mnuSSConfig"))->isEnabled());
        QVERIFY(!d->action(QStringLiteral("mnuSSCompare"))->isEnabled());
        QVERIFY(!f->main->button(QStringLiteral("sscout"))->isEnabled());

        configureSourceControl(*f, d, QStringLiteral("sales.vor"));
        QCOMPARE(m_modals, QStringList{"Source Safe Settings"});
        QCOMPARE(d->Vorlane()->sSSProject, QStringLiteral("/Reports"));
        // Added checked out.
        QVERIFY(d->action(QStringLiteral("mnuSSCheckIn"))->isEnabled());
        QVERIFY(f->main->button(QStringLiteral("sscin"))->isEnabled());
        QVERIFY(f->main->button(QStringLiteral("ssundo"))->isEnabled());
        QVERIFY(!f->main->button(QStringLiteral("sscout"))->isEnabled());

        f->main->clickButton(QStringLiteral("sscin"));
        QVERIFY(f->messages.isEmpty());
        QVERIFY(!f->main->button(QStringLiteral("sscin"))->isEnabled());
        QVERIFY(f->main->button(QStringLiteral("sscout"))->isEnabled());
        d->action(QStringLiteral("mnuSSCompare"))->trigger();
        QCOMPARE(f->messages, QStringList{"Compare|The files are identical"});
        f->messages.clear();
        f->main->clickButton(QStringLiteral("sscout"));
        QVERIFY(f->messages.isEmpty());
        QVERIFY(d->action(QStringLiteral("mnuSSCheckIn"))->isEnabled());
    }

    // Editing a report kept in the store never signs in to it (a deliberately slow
    // password check): an edit's undo event brings Undo and Redo up to date and nothing
    // else. The store is asked again when the report is saved.
    void editingNeverOpensTheStore()
    {
        auto f = fixture();
        frmDesigner* d = f->active();
        configureSourceControl(*f, d, QStringLiteral("edits.vor"));
        QVERIFY(d->action(QStringLiteral("mnuSSCheckIn"))->isEnabled()); // added, checked out
        VorGroupSection* body = d->band(0);
        IVorObjectPtr a = addRect(body, 10, 2);
        IVorObjectPtr b = addRect(body, 40, 8);
        f->focus(body);
        a->setSelected(2);
        b->setSelected(1);
        d->UpdateSelectionUI();

        FolderOpens opens(m_dir.filePath(QStringLiteral("store")));
        QVERIFY(opens.watching());
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(body, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(a->Left(), 20);
        f->main->clickButtonMenu(QStringLiteral("vacombo"), QStringLiteral("vatop"));
        QCOMPARE(b->Top(), 2);
        d->Undo();
        d->Redo();
        d->CopyCommand();
        d->PasteCommand();
        d->DeleteCommand();
        QCOMPARE(d->Vorlane()->stackUndo->Count(), 13);
        QVERIFY(d->Vorlane()->IsDirty());
        QVERIFY(!opens.opened());

        d->SaveReport(QString());
        QVERIFY(!d->Vorlane()->IsDirty());
        QVERIFY(opens.opened());
        QVERIFY(d->action(QStringLiteral("mnuSSCheckIn"))->isEnabled());
    }

    // A second user configures his copy of a report the store holds already: the
    // settings leave the report changed, closing asks to save them, and the saved file
    // has them. Checked in, the copy is read-only: Save is refused and the report stays
    // changed, the file as it was.
    void sourceSafeSettingsOfAHeldReport()
    {
        const QString ini = m_dir.filePath(QStringLiteral("store/srcsafe.ini"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("cem"))));
        const QString copy = m_dir.filePath(QStringLiteral("cem/invoices.vor"));
        {
            const QString original = copyExample();
            vss::Database admin;
            admin.Open(ini, QStringLiteral("Admin"), QStringLiteral("pw-1"));
            admin.addUser(QStringLiteral("Cem"), QStringLiteral("pw-3"));
            admin.VSSItem(QStringLiteral("$/Reports"))->Add(original, QString(), 0);
            vss::Database cem;
            cem.Open(ini, QStringLiteral("Cem"), QStringLiteral("pw-3"));
            cem.VSSItem(QStringLiteral("$/Reports/invoices.vor"))
                ->Checkout(QString(), copy, vss::flags::GetDatabase);
        }
        auto f = fixture();
        QVERIFY(f->main->OpenReport(copy));
        frmDesigner* d = f->active();
        m_modal = settingsAnswer(QStringLiteral("Cem"), QStringLiteral("pw-3"));
        d->action(QStringLiteral("mnuSSConfig"))->trigger();
        QCOMPARE(m_modals, QStringList{"Source Safe Settings"});
        QVERIFY(d->action(QStringLiteral("mnuSSCheckIn"))->isEnabled());
        QVERIFY(d->Vorlane()->IsDirty());

        f->answers = QStringList{QStringLiteral("Yes")};
        QVERIFY(f->main->workspace()->activeSubWindow()->close());
        QCOMPARE(f->messages.size(), 1);
        QVERIFY2(f->messages[0].endsWith(QLatin1String("' was changed, want to save?")),
                 qPrintable(f->messages[0]));
        f->messages.clear();
        QVERIFY(f->main->OpenReport(copy));
        d = f->active();
        QCOMPARE(d->Vorlane()->sSSUserName, QStringLiteral("Cem"));
        QCOMPARE(d->Vorlane()->sSSProject, QStringLiteral("/Reports"));
        QVERIFY(d->action(QStringLiteral("mnuSSCheckIn"))->isEnabled());

        f->main->clickButton(QStringLiteral("sscin"));
        QVERIFY(f->messages.isEmpty());
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray checkedIn = file.readAll();
        file.close();
        d->Vorlane()->Name = QStringLiteral("Edited");
        d->Vorlane()->setIsDirty(true);
        d->action(QStringLiteral("mnuSave"))->trigger();
        QCOMPARE(f->messages.size(), 1);
        QVERIFY2(f->messages[0].startsWith(
                     QStringLiteral("SaveReport|Error\r\nError # 70 was generated by "
                                    "Report.Save\nCannot write \"") +
                     copy + QStringLiteral("\": Permission denied.")),
                 qPrintable(f->messages[0]));
        QVERIFY(d->Vorlane()->IsDirty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), checkedIn);
    }

    // Every menu of the program's windows gives each of its items an access key of its
    // own, or none: the menu bar's titles, each menu and submenu of the designer's and
    // of the main window's own, the Windows menu listing more than nine windows, the
    // recent reports, the script window's menus and the viewer's. A window's title or a
    // path that holds "&" shows it, and takes no key from it.
    void menusGiveEachItemItsOwnKey()
    {
        DesignerFixture f;
        for (int i = 0; i < 11; ++i)
            QVERIFY(f.main->NewReport());
        frmDesigner* ampersand = f.active();
        ampersand->Vorlane()->Name = QStringLiteral("R&D");
        ampersand->SetReportDirty(false);
        f.main->AddToRecentList(QStringLiteral("/reports/P&L.vor"), false);
        f.main->AddToRecentList(m_dir.filePath(QStringLiteral("sales.vor")), false);
        const DesignerActions& actions = f.main->actions();
        Q_EMIT actions.windowsMenu()->aboutToShow();

        QStringList clashes;
        const auto bar = [&](const QString& where, const QList<QMenu*>& menus) {
            QList<QAction*> titles;
            for (QMenu* m : menus)
                titles << m->menuAction();
            clashes << keyClashes(where, titles);
        };
        bar(QStringLiteral("designer"), actions.designerMenus());
        bar(QStringLiteral("main window"), actions.mainMenus());
        frmScriptEditor script;
        script.Init(QStringLiteral("Body"), QString(), true,
                    QList<QPair<QString, QString>>{{QStringLiteral("[A]"), QStringLiteral("&A")},
                                                   {QStringLiteral("[B]"), QStringLiteral("&B")}});
        frmViewer viewer;
        QList<QMenu*> scriptMenus;
        for (QAction* a : script.findChild<QMenuBar*>()->actions())
            scriptMenus << a->menu();
        bar(QStringLiteral("script window"), scriptMenus);
        QList<QMenu*> viewerMenus;
        for (QAction* a : viewer.menuBar()->actions())
            viewerMenus << a->menu();
        bar(QStringLiteral("viewer"), viewerMenus);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));

        // The Windows menu: the digits 1 to 9 as keys, no key after them; the title's
        // "&" shown.
        QStringList listed;
        for (const QAction* a : actions.windowsMenu()->actions())
            if (a->property("window").isValid())
                listed << a->text();
        QCOMPARE(listed.size(), 11);
        QVERIFY2(listed.at(0).startsWith(QStringLiteral("&1 ")), qPrintable(listed.at(0)));
        QVERIFY2(listed.at(8).startsWith(QStringLiteral("&9 ")), qPrintable(listed.at(8)));
        QVERIFY2(listed.at(9).startsWith(QStringLiteral("10 ")), qPrintable(listed.at(9)));
        QCOMPARE(listed.at(10), QStringLiteral("11 R&&D (New Report)"));
        const QMenu* recent = actions.recentMenu();
        QCOMPARE(recent->actions().value(1)->text(), QStringLiteral("&2 /reports/P&&L.vor"));
    }
};

QTEST_MAIN(TestDesignerCommands)
#include "tst_designercommands.moc"
