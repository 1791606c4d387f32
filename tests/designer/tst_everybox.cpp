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
#include "tests/designer/EveryDialog.h"

#include "platform/settings/Settings.h"
#include "platform/vb/Locale.h"
#include "widgets/DialogKit.h"
#include "widgets/ScriptEditor.h"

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

using namespace everydialog;

namespace {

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
