// The rules of every box, over every box of every dialog the programs have: one table
// of the dialogs, each made as its command makes it, and every box found in it (a box
// of one line, an editable list, a box of several lines, of rich text or of script).
// Each box is the dialog kit's; a value of 40,000 characters put into it comes back
// whole; a paste of text holding control characters and NUL brings the rest of the
// text and says what was left out; a box of a limit, holding more than its limit,
// refuses a paste over a selection whole, keeping the selection, and says its limit.
// The table's dialogs are checked against the dialog classes the program's sources
// declare, so a new dialog cannot be missed.
//
// With VOR_BOX_TABLE=<file> the test writes the list of every box, its limit and what
// becomes of a longer stored value and of a pasted control character, as a table.
#include "common/ReportText.h"
#include "designer/DataTypeDefaults.h"
#include "designer/frmObjectsList.h"
#include "designer/frmOptions.h"
#include "designer/frmSplash.h"
#include "dialogs/frmAddins.h"
#include "dialogs/frmConnection.h"
#include "dialogs/frmFieldDefaults.h"
#include "dialogs/frmFieldProperties.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmParameters.h"
#include "dialogs/frmQueryBuilder.h"
#include "dialogs/frmQueryFields.h"
#include "dialogs/frmRTFProperties.h"
#include "dialogs/frmReportParameters.h"
#include "dialogs/frmReportProperties.h"
#include "dialogs/frmSS.h"
#include "dialogs/frmScriptEditor.h"
#include "dialogs/frmSectionMenus.h"
#include "dialogs/frmSectionProperties.h"
#include "dialogs/frmShapeDefaults.h"
#include "dialogs/frmShapeProperties.h"
#include "dialogs/frmValueBuilder.h"
#include "objects/VorObjects.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Locale.h"
#include "preview/frmPreview.h"
#include "preview/frmPrint.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "widgets/DialogKit.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ScriptEditor.h"
#include "widgets/frmAddVariable.h"
#include "widgets/frmFindText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString Root = QStringLiteral(VOR_TEST_DATA_DIR "/../..");
const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/long-values.vor");
// The folders whose sources declare the programs' dialogs.
const QStringList DialogFolders = {QStringLiteral("dialogs"), QStringLiteral("designer"),
                                   QStringLiteral("widgets"), QStringLiteral("preview"),
                                   QStringLiteral("viewer")};
// Classes that only other dialogs derive from.
const QStringList BaseClasses = {QStringLiteral("PropertyDialogBase"),
                                 QStringLiteral("ObjectPropertyDialog")};

// A text a report file cannot hold all of (a control character, escape, bell and NUL
// around two letters), and what a paste keeps of it: short enough for the shortest
// limit, so that the limit does not refuse it.
const QString Controls =
    QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1B) + QChar(0x07) + QChar(0);
const QString ControlsKept = QStringLiteral("ab");

QString longValue()
{
    QString value;
    for (int i = 0; value.size() < 40000; ++i)
        value += QStringLiteral("value%1;").arg(i);
    value.truncate(40000);
    return value;
}

// The report the dialogs are opened on, with a text parameter the prompt asks in a box.
struct Report
{
    Vorbook report;
    VorGroup* group = nullptr;
    VorSection* body = nullptr;
    RecordedServices rec;
    DataTypeDefaults defaults;

    bool load()
    {
        QFile file(Fixture);
        if (!file.open(QIODevice::ReadOnly) || !report.LoadNew(decodeReportFile(file.readAll())))
            return false;
        group = report.FirstGroup();
        body = group ? group->Body() : nullptr;
        report.Parameters().Add(QStringLiteral("Note"), QStringLiteral("x"), QStringLiteral("T"),
                                QStringLiteral("Note"), QString(), false, true);
        defaults.Reset();
        return body != nullptr;
    }

    // The only object of the body with this name, made the selection's primary one.
    void select(const QString& name)
    {
        VorObjects& objs = body->VorObjs();
        for (int i = 1; i <= objs.Count(); ++i)
            objs.Item(i)->setSelected(objs.Item(i)->Name() == name ? 2 : 0);
    }
};

struct Dialog
{
    QString caption;   // as the user knows it
    QString className; // the class that is the dialog
    // Makes the dialog; or, for a dialog only its own call shows (modally), null after
    // that call, the dialog having been checked while it was shown.
    std::function<std::unique_ptr<QWidget>(Report&)> make;
};

// The dialog kit's input box: Qt's own dialog, not one of the programs' classes.
const QString InputBox = QStringLiteral("QInputDialog");

template <typename D> std::unique_ptr<QWidget> made(D* d)
{
    return std::unique_ptr<QWidget>(d);
}

// Every dialog of the programs, made as its command makes it.
const QList<Dialog>& dialogs()
{
    static const QList<Dialog> all = {
        {QStringLiteral("Report Properties"), QStringLiteral("frmReportProperties"),
         [](Report& r) {
             auto* d = new frmReportProperties(r.rec.services());
             d->Init(&r.report);
             return made(d);
         }},
        {QStringLiteral("Group Properties"), QStringLiteral("frmGroupProperties"),
         [](Report& r) {
             auto* d = new frmGroupProperties(r.rec.services());
             d->Init(&r.report, r.group);
             return made(d);
         }},
        {QStringLiteral("Section Properties"), QStringLiteral("frmSectionProperties"),
         [](Report& r) {
             auto* d = new frmSectionProperties(r.rec.services());
             d->Init(&r.report, r.body);
             return made(d);
         }},
        {QStringLiteral("Section Menu List"), QStringLiteral("frmSectionMenus"),
         [](Report& r) {
             auto* d = new frmSectionMenus(r.rec.services());
             d->Init(r.body);
             return made(d);
         }},
        {QStringLiteral("Section Menu Definition"), QStringLiteral("frmSectionMenu"),
         [](Report& r) {
             auto* d = new frmSectionMenu(r.rec.services());
             d->Init(r.body, r.body->Menus().Item(vb::Variant::fromLong(1)));
             return made(d);
         }},
        {QStringLiteral("Report Parameters List"), QStringLiteral("frmReportParameters"),
         [](Report& r) {
             auto* d = new frmReportParameters(nullptr, {});
             d->Init(r.report);
             return made(d);
         }},
        {QStringLiteral("Report Parameter Definition"), QStringLiteral("frmReportParameter"),
         [](Report& r) {
             auto* d = new frmReportParameter(nullptr, {});
             d->Init(r.report, r.report.Parameters().FirstParam());
             return made(d);
         }},
        {QStringLiteral("Report Parameters (the run's prompt)"), QStringLiteral("frmParameters"),
         [](Report& r) {
             auto* d = new frmParameters;
             d->Init(r.report);
             return made(d);
         }},
        {QStringLiteral("Field Properties"), QStringLiteral("frmFieldProperties"),
         [](Report& r) {
             r.select(QStringLiteral("CustomerTotalAmount"));
             auto* d = new frmFieldProperties(nullptr, r.rec.services());
             d->load(r.report, r.body->VorObjs());
             return made(d);
         }},
        {QStringLiteral("Rich Text Properties"), QStringLiteral("frmRTFProperties"),
         [](Report& r) {
             r.select(QStringLiteral("LongRichTextName123"));
             auto* d = new frmRTFProperties(nullptr, r.rec.services());
             d->load(r.report, r.body->VorObjs());
             return made(d);
         }},
        {QStringLiteral("Shape Properties"), QStringLiteral("frmShapeProperties"),
         [](Report& r) {
             r.select(QStringLiteral("LongShapeNameNumber1"));
             auto* d = new frmShapeProperties(nullptr, r.rec.services());
             d->load(r.report, r.body->VorObjs());
             return made(d);
         }},
        {QStringLiteral("Shape Defaults"), QStringLiteral("frmShapeDefaults"),
         [](Report& r) {
             auto* d = new frmShapeDefaults(nullptr, r.rec.services());
             d->Init(&r.report);
             return made(d);
         }},
        {QStringLiteral("Field Defaults"), QStringLiteral("frmFieldDefaults"),
         [](Report& r) {
             auto* d = new frmFieldDefaults(r.rec.services());
             d->Init(&r.report);
             return made(d);
         }},
        {QStringLiteral("Connection"), QStringLiteral("frmConnection"),
         [](Report& r) {
             auto* d = new frmConnection(r.rec.services());
             d->SetConnectionString(r.report.ConnectionString());
             return made(d);
         }},
        {QStringLiteral("Query Builder"), QStringLiteral("frmQueryBuilder"),
         [](Report&) { return made(new frmQueryBuilder); }},
        {QStringLiteral("Insert Query Fields"), QStringLiteral("frmQueryFields"),
         [](Report&) { return made(new frmQueryFields); }},
        {QStringLiteral("Value Builder"), QStringLiteral("frmValueBuilder"),
         [](Report&) { return made(new frmValueBuilder); }},
        {QStringLiteral("Add-Ins"), QStringLiteral("frmAddins"),
         [](Report&) { return made(new frmAddins); }},
        {QStringLiteral("Source Safe Settings"), QStringLiteral("frmSS"),
         [](Report&) { return made(new frmSS({}, {})); }},
        {QStringLiteral("Select/Add VSS Project"), QStringLiteral("frmSSProjects"),
         [](Report&) {
             return made(
                 new frmSSProjects({}, {}, QStringLiteral("srcsafe.ini"), QString(), QString()));
         }},
        {QStringLiteral("Script window"), QStringLiteral("frmScriptEditor"),
         [](Report&) {
             auto* d = new frmScriptEditor;
             d->Init(QStringLiteral("Report ShowScript"), QString(), true);
             return made(d);
         }},
        {QStringLiteral("Find / Replace"), QStringLiteral("frmFindText"),
         [](Report&) { return made(new frmFindText); }},
        {QStringLiteral("Add Variable"), QStringLiteral("frmAddVariable"),
         [](Report&) { return made(new frmAddVariable); }},
        {QStringLiteral("Font"), QStringLiteral("FontChooserDialog"),
         [](Report&) { return made(new FontChooserDialog); }},
        {QStringLiteral("Message box"), QStringLiteral("frmMesajBox"),
         [](Report&) { return made(new frmMesajBox); }},
        {QStringLiteral("Options"), QStringLiteral("frmOptions"),
         [](Report& r) { return made(new frmOptions(r.defaults)); }},
        {QStringLiteral("Objects List"), QStringLiteral("frmObjectsList"),
         [](Report&) { return made(new frmObjectsList); }},
        {QStringLiteral("Splash"), QStringLiteral("frmSplash"),
         [](Report&) { return made(new frmSplash); }},
        {QStringLiteral("Print"), QStringLiteral("frmPrint"),
         [](Report&) {
             qint32 from = 1, to = 0;
             qint16 copies = 1;
             bool collate = false, ok = false;
             frmPrint::GetSettings(nullptr, 3, 1, from, to, copies, collate, ok);
             return std::unique_ptr<QWidget>();
         }},
        {QStringLiteral("Input box"), InputBox,
         [](Report&) {
             dialogkit::inputText(nullptr, QStringLiteral("Insert Group"),
                                  QStringLiteral("Enter new group name"));
             return std::unique_ptr<QWidget>();
         }},
        {QStringLiteral("Preview"), QStringLiteral("frmPreview"),
         [](Report&) { return made(new frmPreview); }},
    };
    return all;
}

// The dialog classes the programs' sources declare.
QStringList declaredDialogs()
{
    static const QRegularExpression declared(
        QStringLiteral(
            "^class (\\w+) : public (QDialog|PropertyDialogBase|ObjectPropertyDialog)\\b"),
        QRegularExpression::MultilineOption);
    QStringList names;
    for (const QString& folder : DialogFolders) {
        QDirIterator it(QDir(Root).filePath(folder), {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile header(it.next());
            if (!header.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(header.readAll());
            for (auto m = declared.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                if (!BaseClasses.contains(name))
                    names << name;
            }
        }
    }
    names.sort();
    return names;
}

// A box of a dialog, as the test reaches it.
struct Box
{
    QString name;
    QString kind;
    QWidget* box = nullptr;  // the box as the dialog holds it
    QWidget* keys = nullptr; // what takes its keys
    int limit = 0;
    std::function<QString()> text;
    std::function<void(const QString&)> setText;
    // What has the focus while the user types into the box, and so gets the keys first:
    // an editable list, which hands its keys to its box (`keys`) itself.
    QWidget* focus = nullptr;
};

bool inside(const QWidget* w, const QWidget* dialog, const std::function<bool(const QWidget*)>& is)
{
    for (const QWidget* p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (is(p))
            return true;
    return false;
}

// Every box of `dialog`, in the order of its widgets.
QList<Box> boxesOf(QWidget* dialog)
{
    QList<Box> boxes;
    int unnamed = 0;
    const auto nameOf = [&](const QWidget* w) {
        return w->objectName().isEmpty() ? QStringLiteral("(box %1)").arg(++unnamed)
                                         : w->objectName();
    };
    const auto isScript = [](const QWidget* p) { return qobject_cast<const ScriptEditor*>(p); };
    const auto isSpin = [](const QWidget* p) { return qobject_cast<const QAbstractSpinBox*>(p); };
    const auto isList = [](const QWidget* p) { return qobject_cast<const QComboBox*>(p); };
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (auto* script = qobject_cast<ScriptEditor*>(w)) {
            boxes.append({nameOf(w), QStringLiteral("script"), script->textBox(), script->textBox(),
                          0, [script] { return script->script(); },
                          [script](const QString& t) { script->setScript(t); }});
        } else if (auto* list = qobject_cast<QComboBox*>(w); list && list->isEditable()) {
            QLineEdit* line = list->lineEdit();
            boxes.append({nameOf(w), QStringLiteral("editable list"), list, line,
                          dialogkit::typingLimit(line), [list] { return list->currentText(); },
                          [list](const QString& t) { list->setEditText(t); }, list});
        } else if (auto* line = qobject_cast<QLineEdit*>(w);
                   line && !inside(w, dialog, isSpin) && !inside(w, dialog, isList)) {
            boxes.append({nameOf(w), QStringLiteral("one line"), line, line,
                          dialogkit::typingLimit(line), [line] { return line->text(); },
                          [line](const QString& t) { line->setText(t); }});
        } else if (auto* lines = qobject_cast<QPlainTextEdit*>(w);
                   lines && !inside(w, dialog, isScript)) {
            auto* kit = qobject_cast<dialogkit::TextBox*>(lines);
            boxes.append({nameOf(w), QStringLiteral("several lines"), lines, lines, 0,
                          [lines, kit] { return kit ? kit->text() : lines->toPlainText(); },
                          [lines, kit](const QString& t) {
                              kit ? kit->setText(t) : lines->setPlainText(t);
                          }});
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            boxes.append({nameOf(w), QStringLiteral("rich text"), rich, rich, 0,
                          [rich] { return rich->toPlainText(); },
                          [rich](const QString& t) { rich->setPlainText(t); }});
        }
    }
    return boxes;
}

QString toolTipShown()
{
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A box made able to take keys: enabled, with every parent up to its dialog.
void enable(QWidget* box, QWidget* dialog)
{
    for (QWidget* w = box; w && w != dialog; w = w->parentWidget())
        w->setEnabled(true);
}

// An editable list gives back what is typed into it, as typed, when the box is left:
// not completed from an entry it begins, not recased to an entry it spells in another
// case, and no entry taken (`activated`) for a text that spells one. The keys go to the
// list, as a user's do. The entries the test adds go again.
QStringList typedStaysTyped(const QString& dialogName, const QString& name, QComboBox* list)
{
    QStringList faults;
    const int first = list->count();
    list->addItems({QStringLiteral("CustomerTotal"), QStringLiteral("dd/mm/yy")});
    for (const QString& typed : {QStringLiteral("dd/mm"), QStringLiteral("customertotal"),
                                 QStringLiteral("Customer"), QStringLiteral("CustomerTotal")}) {
        list->setCurrentIndex(-1);
        list->setEditText(QString());
        list->setFocus();
        QSignalSpy taken(list, &QComboBox::activated);
        QTest::keyClicks(list, typed);
        list->clearFocus();
        if (list->currentText() != typed)
            faults << QStringLiteral("%1, %2: \"%3\" typed gave \"%4\"")
                          .arg(dialogName, name, typed, list->currentText());
        if (!taken.isEmpty() || list->currentIndex() != -1)
            faults << QStringLiteral("%1, %2: \"%3\" typed took the entry %4")
                          .arg(dialogName, name, typed)
                          .arg(list->currentIndex());
    }
    list->setCurrentIndex(-1);
    while (list->count() > first)
        list->removeItem(first);
    return faults;
}

// The rules of one box; the failures, and the row of the box list.
struct Outcome
{
    QStringList faults;
    QString row;
};

Outcome checkBox(const QString& dialogName, QWidget* dialog, const Box& b)
{
    Outcome out;
    const auto fail = [&](const QString& what) {
        out.faults << QStringLiteral("%1, %2 (%3): %4").arg(dialogName, b.name, b.kind, what);
    };
    if (!dialogkit::followsBoxRules(b.box))
        fail(QStringLiteral("not a box of the dialog kit"));
    enable(b.keys, dialog);
    const bool readOnly =
        (qobject_cast<QLineEdit*>(b.keys) && qobject_cast<QLineEdit*>(b.keys)->isReadOnly()) ||
        (qobject_cast<QPlainTextEdit*>(b.keys) &&
         qobject_cast<QPlainTextEdit*>(b.keys)->isReadOnly()) ||
        (qobject_cast<QTextEdit*>(b.keys) && qobject_cast<QTextEdit*>(b.keys)->isReadOnly());

    // A stored value longer than any limit, and than Qt's own.
    const QString value = longValue();
    b.setText(value);
    const QString back = b.text();
    if (back != value)
        fail(QStringLiteral("a value of %1 characters came back as %2")
                 .arg(value.size())
                 .arg(back.size()));
    const QString longOutcome =
        back == value ? QStringLiteral("kept whole") : QStringLiteral("cut to %1").arg(back.size());

    // A paste of control characters into the emptied box.
    QString pasteOutcome = QStringLiteral("read-only: no paste");
    if (!readOnly) {
        b.setText(QString());
        QWidget* focus = b.focus ? b.focus : b.keys;
        focus->setFocus();
        QApplication::clipboard()->setText(Controls);
        QToolTip::hideText();
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        const QString pasted = b.text();
        const QString told = toolTipShown();
        if (pasted != ControlsKept)
            fail(QStringLiteral("a paste gave \"%1\"").arg(pasted.toHtmlEscaped()));
        if (!told.startsWith(QStringLiteral("Left out")))
            fail(QStringLiteral("the user was not told what the paste left out"));
        pasteOutcome = pasted == ControlsKept ? QStringLiteral("left out, and said so")
                                              : QStringLiteral("pasted as \"%1\"").arg(pasted);
    }

    // A stored value over the limit keeps a selection a paste would pass it with.
    QString limitOutcome = QStringLiteral("none");
    if (b.limit > 0) {
        limitOutcome = QString::number(b.limit);
        auto* line = qobject_cast<QLineEdit*>(b.keys);
        const QString over = value.left(b.limit + 10);
        b.setText(over);
        line->setFocus();
        line->end(false);
        line->cursorBackward(true, 3);
        QApplication::clipboard()->setText(QStringLiteral("North"));
        QToolTip::hideText();
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        if (line->text() != over || line->selectedText() != over.right(3))
            fail(QStringLiteral("a paste past the limit was not refused whole"));
        if (toolTipShown() != dialogkit::limitText(b.limit))
            fail(QStringLiteral("the refusal did not say the limit"));
    }
    if (auto* list = qobject_cast<QComboBox*>(b.box); list && list->isEditable())
        out.faults << typedStaysTyped(dialogName, b.name, list);
    out.row = QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                  .arg(dialogName, b.name, b.kind, limitOutcome, longOutcome, pasteOutcome);
    return out;
}

// Every box of `dialog` checked; the dialog is shown, so that its boxes take the focus.
Outcome checkDialog(const QString& name, QWidget* dialog)
{
    Outcome all;
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog)) {
        all.faults << name + QStringLiteral(": not shown");
        return all;
    }
    const QList<Box> boxes = boxesOf(dialog);
    QStringList rows;
    for (const Box& b : boxes) {
        const Outcome one = checkBox(name, dialog, b);
        all.faults << one.faults;
        rows << one.row;
    }
    if (boxes.isEmpty())
        rows << QStringLiteral("| %1 | (no box) | | | | |").arg(name);
    all.row = rows.join(u'\n');
    dialog->hide();
    return all;
}

// The box list, written when asked for.
void writeRows(const QString& rows)
{
    const QString path = qEnvironmentVariable("VOR_BOX_TABLE");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(rows.toUtf8() + '\n');
}

} // namespace

class TestEveryBox : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        vb::setLocale(vb::Locale::english());
        const QString path = qEnvironmentVariable("VOR_BOX_TABLE");
        if (!path.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Text))
                file.write("| dialog | box | kind | limit | stored value of 40,000 characters "
                           "| pasted control characters |\n|---|---|---|---|---|---|\n");
        }
    }

    // The table holds every dialog the sources declare.
    void tableHoldsEveryDialog()
    {
        QStringList tabled;
        for (const Dialog& d : dialogs())
            if (d.className != InputBox)
                tabled << d.className;
        tabled.sort();
        const QStringList declared = declaredDialogs();
        QVERIFY2(declared.size() > 20, qPrintable(declared.join(u' ')));
        QCOMPARE(tabled, declared);
    }

    void everyBoxFollowsTheRules_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < dialogs().size(); ++i)
            QTest::newRow(qPrintable(dialogs().at(i).caption)) << i;
    }

    void everyBoxFollowsTheRules()
    {
        QFETCH(int, index);
        const Dialog& d = dialogs().at(index);
        Report r;
        QVERIFY(r.load());
        // A dialog that shows itself is checked while it is shown, then closed.
        std::optional<Outcome> shown;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (shown || !modal || !modal->isVisible() ||
                QString::fromLatin1(modal->metaObject()->className()) != d.className)
                return;
            shown = checkDialog(d.caption, modal);
            modal->reject();
        });
        answer.start(5);
        const std::unique_ptr<QWidget> dialog = d.make(r);
        answer.stop();
        const Outcome outcome =
            dialog ? checkDialog(d.caption, dialog.get())
                   : shown.value_or(Outcome{{d.caption + QStringLiteral(": never shown")}, {}});
        writeRows(outcome.row);
        QVERIFY2(outcome.faults.isEmpty(), qPrintable(outcome.faults.join(u'\n')));
    }
};

QTEST_MAIN(TestEveryBox)
#include "tst_everybox.moc"
