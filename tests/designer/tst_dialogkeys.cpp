// Enter and Escape in the designer's dialogs, each sent to the control that has the
// focus, as a keyboard sends it: Enter on a focused Cancel and Escape close the dialog
// and leave the report (and the options) as they were, byte for byte; Enter in a
// one-line box presses the dialog's default button, so the edit typed there applies.
// The dialogs are the program's own, opened by the designer's commands on a report
// read from a file.
#include "designer/DataTypeDefaults.h"
#include "objects/VorObjects.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/dialog-keys.vor");
// A report whose group, field and parameter fill every box of several lines.
const QString TabFixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/tab-through.vor");

enum class Keys
{
    EnterOnCancel,
    Escape,
    EnterInBox
};

// A dialog met on the way to the one under test, and the button pressed in it each
// time it comes to the top (its first time, its second...).
struct Through
{
    QByteArray dialog; // class name
    QList<QByteArray> buttons;
};

struct Case
{
    const char* name;
    // How the dialog is opened: a command of the designer window, or of the main window.
    QString command;
    // The object selected first, as the corners of a rubber band in the body (mm).
    QRect select;
    QByteArray dialog; // class name of the dialog under test
    // Set up the dialog before the keys (a tab chosen, say); may be empty.
    std::function<void(QDialog*)> prepare;
    // Boxes and what is typed into each, in order; the last one keeps the focus.
    QList<std::pair<QByteArray, QString>> typed;
    QByteArray cancel;
    // Whether Enter in the last box applies the edit (a dialog without a default
    // button applies nothing).
    bool enterApplies = true;
    QList<Through> through;
};

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"field properties",
         QStringLiteral("mnuObjectProperties"),
         QRect(QPoint(18, 4), QPoint(62, 14)),
         "frmFieldProperties",
         {},
         {{"txtLeft", QStringLiteral("33")}},
         "cmdClose",
         true,
         {}},
        {"shape properties",
         QStringLiteral("mnuObjectProperties"),
         QRect(QPoint(78, 2), QPoint(122, 22)),
         "frmShapeProperties",
         {},
         {{"txtX1", QStringLiteral("33")}},
         "cmdClose",
         true,
         {}},
        {"rich-text properties",
         QStringLiteral("mnuObjectProperties"),
         QRect(QPoint(18, 28), QPoint(102, 52)),
         "frmRTFProperties",
         {},
         {{"txtLeft", QStringLiteral("33")}},
         "cmdClose",
         true,
         {}},
        {"group properties",
         QStringLiteral("mnuGroupProperties"),
         {},
         "frmGroupProperties",
         {},
         {{"txtName", QStringLiteral("Totals")}},
         "cmdCancel",
         true,
         {}},
        {"section properties",
         QStringLiteral("mnuSectionProperties"),
         {},
         "frmSectionProperties",
         {},
         {{"txtSectionHeight", QStringLiteral("45")}},
         "cmdCancel",
         true,
         {}},
        {"report properties",
         QStringLiteral("mnuReportProperties"),
         {},
         "frmReportProperties",
         {},
         {{"txtCommandTimeout", QStringLiteral("45")}},
         "cmdCancel",
         true,
         {}},
        {"new report properties",
         QStringLiteral("new"),
         {},
         "frmReportProperties",
         {},
         {{"txtConnection", QStringLiteral("Provider=SQLite;Data Source=new.db")},
          {"txtName", QStringLiteral("Fresh")}},
         "cmdCancel",
         true,
         {}},
        {"field defaults",
         QStringLiteral("mnuFieldDefaults"),
         {},
         "frmFieldDefaults",
         {},
         {{"txtAngle", QStringLiteral("90")}},
         "cmdCancel",
         true,
         {}},
        {"shape defaults",
         QStringLiteral("mnuShapeDefaults"),
         {},
         "frmShapeDefaults",
         {},
         {{"txtDrawWidth", QStringLiteral("3")}},
         "cmdClose",
         true,
         {}},
        {"connection",
         QStringLiteral("mnuReportProperties"),
         {},
         "frmConnection",
         [](QDialog* d) {
             d->findChild<QTabWidget*>(QStringLiteral("tabProviders"))->setCurrentIndex(1);
         },
         {{"txtDatabase2", QStringLiteral("/srv/sales.mdb")}},
         "cmdClose",
         true,
         {{"frmReportProperties", {"cmdConnection", "cmdUpdate"}}}},
        {"section menu",
         QStringLiteral("mnuSectionProperties"),
         {},
         "frmSectionMenu",
         {},
         {{"cbValue", QStringLiteral("1")},
          {"txtMenuType", QStringLiteral("Popup")},
          {"txtName", QStringLiteral("Go")},
          {"txtMenuCaption", QStringLiteral("Go there")}},
         "cmdClose",
         true,
         {{"frmSectionProperties", {"cmdMenus", "cmdCancel"}},
          {"frmSectionMenus", {"cmdAdd", "cmdClose"}}}},
        // No default button in these two: Enter in a box presses nothing.
        {"report parameter",
         QStringLiteral("mnuReportParameters"),
         {},
         "frmReportParameter",
         {},
         {{"txtParameterName", QStringLiteral("Start")}},
         "cmdClose",
         false,
         {{"frmReportParameters", {"cmdAdd", "cmdClose"}}}},
        {"options",
         QStringLiteral("options"),
         {},
         "frmOptions",
         {},
         {{"txtWidth0", QStringLiteral("40")}},
         "cmdClose",
         false,
         {}},
    };
    return all;
}

// Calls `step` with each dialog that comes to the top of the modal ones (a dialog again
// when one it opened has closed), from the event loop that shows it. Message boxes are
// left to the fixture.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(std::function<void(QDialog*, int)> step) : m_step(std::move(step))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!top || top == m_last || !top->isVisible() || qobject_cast<frmMesajBox*>(top))
                return;
            m_last = top;
            const int visit = ++m_visits[top->metaObject()->className()];
            // Out of the timer's own call, so that a dialog the step opens gets its turn.
            QTimer::singleShot(0, this, [this, top, visit] { m_step(top, visit); });
        });
        m_timer.start(5);
    }

private:
    std::function<void(QDialog*, int)> m_step;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    QHash<QByteArray, int> m_visits;
};

// What the designer holds: the save text of each open report and the options.
QString state(DesignerFixture& f)
{
    QString s;
    for (frmDesigner* d : f.main->children())
        if (d->Vorlane())
            s += d->Vorlane()->buildText() + u'\n';
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        const DataTypeDefault row = f.main->defaults().Get(i);
        s += QStringLiteral("%1 %2 %3\n").arg(row.Height).arg(row.Width).arg(row.Format);
    }
    return s;
}

// The first line where two states differ.
QString firstDifference(const QString& a, const QString& b)
{
    const QStringList x = a.split(u'\n');
    const QStringList y = b.split(u'\n');
    for (int i = 0; i < qMax(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QStringLiteral("line %1: \"%2\" became \"%3\"")
                .arg(i + 1)
                .arg(x.value(i), y.value(i));
    return {};
}

QWidget* typingTarget(QDialog* d, const QByteArray& name)
{
    auto* w = d->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* list = qobject_cast<QComboBox*>(w))
        return list->lineEdit();
    return w;
}

void clickButton(QDialog* d, const QByteArray& name)
{
    if (auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name))) {
        b->click();
        return;
    }
    qWarning("no button %s in %s", name.constData(), d->metaObject()->className());
    d->reject(); // not left open for ever
}

} // namespace

class TestDialogKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens a copy of `fixture` in the designer and gives its body band the focus; null
    // when it cannot.
    frmDesigner* openCopy(DesignerFixture& f, const QString& fixture)
    {
        const QString path = m_dir.filePath(QFileInfo(fixture).fileName());
        QFile::remove(path);
        if (!QFile::copy(fixture, path))
            return nullptr;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!f.main->OpenReport(path))
            return nullptr;
        frmDesigner* d = f.active();
        if (!d || !d->band(0))
            return nullptr;
        f.focus(d->band(0));
        return d;
    }

    // Selects the one object inside `mm` (the corners of a rubber band in the body).
    static void selectIn(frmDesigner* d, const QRect& mm)
    {
        VorObjects& objects = d->band(0)->VorSect()->VorObjs();
        objects.SelectObjectsInRange(mm.left(), mm.top(), mm.right(), mm.bottom(), 0);
        QCOMPARE(objects.SelCount(), qint16(1));
        d->UpdateSelectionUI();
    }

    // The name a control is listed by in a tab order.
    static QString nameOf(const QWidget* w)
    {
        if (!w)
            return QStringLiteral("(nothing)");
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    }

    // Tab round the dialog and back with Shift+Tab (see tabThrough); empty when all
    // went as it should, else what did not.
    static QString tabAround(QDialog* d, const QStringList& order, const QByteArray& confirm,
                             bool confirmEnabled)
    {
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d))
            return QStringLiteral("the dialog did not become active");
        QWidget* start = QApplication::focusWidget();
        if (!start || start->window() != d)
            return QStringLiteral("nothing in the dialog has the focus");
        const auto round = [&](Qt::KeyboardModifiers modifiers, QStringList* met) {
            for (int i = 0; i < 100; ++i) {
                QWidget* at = QApplication::focusWidget();
                if (i > 0 && at == start)
                    return true;
                *met << nameOf(at);
                QTest::keyClick(at, Qt::Key_Tab, modifiers);
            }
            return false;
        };
        QStringList forwards;
        if (!round(Qt::NoModifier, &forwards))
            return QStringLiteral("Tab did not come back to %1: %2")
                .arg(nameOf(start), forwards.mid(0, 30).join(u' '));
        QStringList backwards;
        if (!round(Qt::ShiftModifier, &backwards))
            return QStringLiteral("Shift+Tab did not come back: ") + backwards.join(u' ');
        QStringList reversed{forwards.first()};
        for (qsizetype i = forwards.size() - 1; i > 0; --i)
            reversed << forwards[i];
        if (backwards != reversed)
            return QStringLiteral("Shift+Tab went %1, Tab %2")
                .arg(backwards.join(u' '), forwards.join(u' '));
        const auto boxes = d->findChildren<QPlainTextEdit*>();
        for (const QPlainTextEdit* box : boxes)
            if (box->isVisibleTo(d) && box->isEnabled() && !forwards.contains(box->objectName()))
                return QStringLiteral("Tab never reached ") + box->objectName();
        if (!order.isEmpty() && forwards != order)
            return QStringLiteral("Tab went %1").arg(forwards.join(u' '));

        QWidget* button =
            confirm.isEmpty() ? nullptr : d->findChild<QPushButton*>(QString::fromLatin1(confirm));
        if (button) {
            for (int i = 0; i < 100 && QApplication::focusWidget() != button; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() != button)
                return QStringLiteral("Tab never reached ") + QString::fromLatin1(confirm);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (confirmEnabled && d->isVisible())
            return QStringLiteral("Enter did not confirm the dialog");
        if (!confirmEnabled) {
            auto* update = d->findChild<QPushButton*>(QStringLiteral("cmdUpdate"));
            if (!d->isVisible() || update->isEnabled())
                return QStringLiteral("tabbing marked a control: Update is enabled");
        }
        return {};
    }

    // Types into the case's boxes and presses the keys, each to the focused control;
    // true when the keys closed the dialog.
    static bool pressKeys(QDialog* d, const Case& c, Keys keys, QString* problem)
    {
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) {
            *problem = QStringLiteral("the dialog did not become active");
            return false;
        }
        if (c.prepare)
            c.prepare(d);
        for (const auto& [name, text] : c.typed) {
            QWidget* box = typingTarget(d, name);
            if (!box) {
                *problem = QStringLiteral("no box ") + QString::fromLatin1(name);
                return false;
            }
            box->setFocus(Qt::TabFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(box))
                line->selectAll();
            QTest::keyClicks(box, text);
        }
        if (keys == Keys::EnterOnCancel) {
            QWidget* cancel = d->findChild<QPushButton*>(QString::fromLatin1(c.cancel));
            cancel->setFocus(Qt::TabFocusReason);
            if (QApplication::focusWidget() != cancel) {
                *problem = QStringLiteral("Cancel did not take the focus");
                return false;
            }
        }
        QTest::keyClick(QApplication::focusWidget(),
                        keys == Keys::Escape ? Qt::Key_Escape : Qt::Key_Return);
        return !d->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
    }

    void keys_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("keyCase");
        const std::pair<Keys, const char*> all[] = {{Keys::EnterOnCancel, "Enter on Cancel"},
                                                    {Keys::Escape, "Escape"},
                                                    {Keys::EnterInBox, "Enter in a box"}};
        for (int i = 0; i < cases().size(); ++i)
            for (const auto& [keys, what] : all)
                QTest::addRow("%s: %s", cases()[i].name, what) << i << int(keys);
    }

    void keys()
    {
        QFETCH(int, index);
        QFETCH(int, keyCase);
        const auto keys = Keys(keyCase);
        const Case& c = cases()[index];
        const QString path = m_dir.filePath(QStringLiteral("keys.vor"));
        QFile::remove(path);
        QVERIFY(QFile::copy(Fixture, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        DesignerFixture f(
            [](DesignerServices& s) { s.dialogs = designerDialogs({}, s.messageBox); });
        QVERIFY(f.main->OpenReport(path));
        frmDesigner* d = f.active();
        VorGroupSection* body = d->band(0);
        QVERIFY(body);
        f.focus(body);
        if (!c.select.isNull()) {
            body->VorSect()->VorObjs().SelectObjectsInRange(c.select.left(), c.select.top(),
                                                            c.select.right(), c.select.bottom(), 0);
            QCOMPARE(body->VorSect()->VorObjs().SelCount(), qint16(1));
            d->UpdateSelectionUI();
        }
        const QString before = state(f);

        bool reached = false;
        bool closedByKeys = false;
        QString problem;
        QStringList strangers;
        ModalDriver driver([&](QDialog* dialog, int visit) {
            const QByteArray kind = dialog->metaObject()->className();
            if (kind == c.dialog && visit == 1) {
                reached = true;
                closedByKeys = pressKeys(dialog, c, keys, &problem);
                if (dialog->isVisible())
                    clickButton(dialog, c.cancel);
                return;
            }
            for (const Through& t : c.through)
                if (t.dialog == kind && visit <= t.buttons.size()) {
                    clickButton(dialog, t.buttons[visit - 1]);
                    return;
                }
            strangers << QString::fromLatin1(kind);
            dialog->reject();
        });
        if (c.command == u"new")
            f.main->NewReport();
        else if (c.command == u"options")
            f.main->ShowOptions();
        else
            d->action(c.command)->trigger();

        QVERIFY2(reached, "the dialog did not open");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(u',')));
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'\n')));
        const QString after = state(f);
        const bool applies = keys == Keys::EnterInBox && c.enterApplies;
        if (applies) {
            QVERIFY2(after != before, "Enter in the box did not apply the edit");
            return;
        }
        if (keys != Keys::EnterInBox)
            QVERIFY2(closedByKeys, "the keys did not close the dialog");
        else
            QVERIFY2(!closedByKeys, "Enter in the box closed a dialog without a default button");
        QVERIFY2(after == before, qPrintable(firstDifference(before, after)));
    }

    // Tab from the box that has the focus at opening, through every control and back,
    // then Shift+Tab the other way, each key sent to the focused control: the focus
    // meets the controls in the order they are shown, passes through each box of
    // several lines without typing into it, and comes back. Then the dialog is
    // confirmed and the report's saved text is what it was, byte for byte.
    void tabThrough_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QRect>("select");
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<QStringList>("order");
        // The button that confirms (Enter where the focus started when empty) and
        // whether it is enabled after tabbing.
        QTest::addColumn<QByteArray>("confirm");
        QTest::addColumn<bool>("confirmEnabled");
        QTest::newRow("group properties")
            << QStringLiteral("mnuGroupProperties") << QRect() << QByteArray("frmGroupProperties")
            << QStringList{"txtName",        "qt_tabwidget_tabbar", "lvwQueries",
                           "cmdAddQuery",    "cmdDelQuery",         "cmdQueryBuilder",
                           "txtQueryString", "optDataSrcType0",     "txtGroupByFields",
                           "cmdHelp",        "cmdUpdate",           "cmdCancel"}
            << QByteArray() << true;
        QTest::newRow("field properties")
            << QStringLiteral("mnuObjectProperties") << QRect(QPoint(18, 4), QPoint(102, 14))
            << QByteArray("frmFieldProperties")
            << QStringList{"txtName",         "txtLeft",           "txtTop",
                           "txtWidth",        "txtHeight",         "chkVisible",
                           "cbFieldType",     "txtValue",          "cmdValueBuilder",
                           "cmdQueryBuilder", "cbHorzAlign",       "cbVertAlign",
                           "cbCase",          "txtTextFormat",     "txtAngle",
                           "chkMultiLine",    "chkNoClip",         "chkWordBreak",
                           "chkExpandTabs",   "txtDrawWidth",      "cbDrawStyle",
                           "cbFillStyle",     "chkRaisePostEvent", "txtRaisePostEventParameter",
                           "cmdHelp",         "cmdClose"}
            << QByteArray() << false;
        QTest::newRow("parameter definition")
            << QStringLiteral("mnuReportParameters") << QRect() << QByteArray("frmReportParameter")
            << QStringList{"txtParameterName", "txtCaption", "cbDataType", "txtParameterValue",
                           "chkRequired",      "chkVisible", "optList",    "txtParameterValues",
                           "cmdHelp",          "cmdUpdate",  "cmdClose"}
            << QByteArray("cmdUpdate") << true;
    }

    void tabThrough()
    {
        QFETCH(QString, command);
        QFETCH(QRect, select);
        QFETCH(QByteArray, dialog);
        QFETCH(QStringList, order);
        QFETCH(QByteArray, confirm);
        QFETCH(bool, confirmEnabled);
        DesignerFixture f(
            [](DesignerServices& s) { s.dialogs = designerDialogs({}, s.messageBox); });
        frmDesigner* d = openCopy(f, TabFixture);
        QVERIFY(d);
        if (!select.isNull())
            selectIn(d, select);
        const QString before = state(f);

        bool reached = false;
        QString problem;
        QStringList strangers;
        ModalDriver driver([&](QDialog* top, int visit) {
            const QByteArray kind = top->metaObject()->className();
            if (kind == dialog && visit == 1) {
                reached = true;
                problem = tabAround(top, order, confirm, confirmEnabled);
                if (top->isVisible())
                    top->reject();
                return;
            }
            if (kind == "frmReportParameters" && visit == 1) {
                auto* list = top->findChild<QTreeWidget*>(QStringLiteral("lvwParams"));
                list->setCurrentItem(list->topLevelItem(0));
                clickButton(top, "cmdEdit");
                return;
            }
            if (kind == "frmReportParameters") {
                clickButton(top, "cmdClose");
                return;
            }
            strangers << QString::fromLatin1(kind);
            top->reject();
        });
        d->action(command)->trigger();

        QVERIFY2(reached, "the dialog did not open");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(u',')));
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'\n')));
        const QString after = state(f);
        QVERIFY2(after == before, qPrintable(firstDifference(before, after)));
    }

    // The object dialogs open with the focus in their first box, the name: letters typed
    // at once go there, and Enter presses Update.
    void objectDialogOpensInFirstBox_data()
    {
        QTest::addColumn<QRect>("select");
        QTest::addColumn<QByteArray>("dialog");
        QTest::newRow("field properties")
            << QRect(QPoint(18, 4), QPoint(62, 14)) << QByteArray("frmFieldProperties");
        QTest::newRow("shape properties")
            << QRect(QPoint(78, 2), QPoint(122, 22)) << QByteArray("frmShapeProperties");
        QTest::newRow("rich-text properties")
            << QRect(QPoint(18, 28), QPoint(102, 52)) << QByteArray("frmRTFProperties");
    }

    void objectDialogOpensInFirstBox()
    {
        QFETCH(QRect, select);
        QFETCH(QByteArray, dialog);
        DesignerFixture f(
            [](DesignerServices& s) { s.dialogs = designerDialogs({}, s.messageBox); });
        frmDesigner* d = openCopy(f, Fixture);
        QVERIFY(d);
        selectIn(d, select);

        bool reached = false;
        QString focused;
        bool closed = false;
        QStringList strangers;
        ModalDriver driver([&](QDialog* top, int visit) {
            const QByteArray kind = top->metaObject()->className();
            if (kind != dialog || visit != 1) {
                strangers << QString::fromLatin1(kind);
                top->reject();
                return;
            }
            reached = true;
            top->activateWindow();
            if (!QTest::qWaitForWindowActive(top)) {
                focused = QStringLiteral("(the dialog did not become active)");
            } else {
                QWidget* at = QApplication::focusWidget();
                focused = at ? at->objectName() : QStringLiteral("(nothing)");
                // Each key to whatever has the focus, as a keyboard sends it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                for (const QChar c : QStringLiteral("Renamed"))
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            closed = !top->isVisible();
            if (top->isVisible())
                top->reject();
        });
        d->action(QStringLiteral("mnuObjectProperties"))->trigger();

        QVERIFY2(reached, "the dialog did not open");
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(u',')));
        QCOMPARE(focused, QStringLiteral("txtName"));
        QVERIFY2(closed, "Enter after typing the name did not close the dialog");
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'\n')));
        QVERIFY(state(f).contains(QStringLiteral("<Name>Renamed</Name>")));
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
