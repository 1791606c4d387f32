// Every place a person types a number, under the process's locale (the test runs under
// C.UTF-8, tr_TR and de_DE): every number box of every dialog of the programs, found by
// the dialog kit's marks in the dialogs of the shared table (the parameter prompt's and
// the parameter definition's boxes, the font dialog's size and the options among them).
// Each box is given 1.5, 1,5, 1250.5, 1.250,5 and 12,5x by keys (as much of each as the
// box's limit takes) and confirmed as the user confirms it; then the dialog is opened
// again on what it stored. A text that is a number in the desktop's notation keeps its
// value (to the nearest whole number in a box of whole numbers, within the range a box
// holds its values to), or is refused for its range; never read as a number ten times
// larger or smaller. A text that is none is refused with a message that names the box
// and shows the form a number takes here, and nothing is stored.
//
// With VOR_NUMBER_TABLE=<file> the test writes every row, the value stored or the
// message shown, as a table.
#include "tests/designer/EveryDialog.h"

#include "platform/settings/Settings.h"
#include "platform/vb/Locale.h"
#include "tests/support/ProcessLocaleCheck.h"
#include "widgets/DialogNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <optional>

using namespace everydialog;

namespace {

const QStringList Typed = {QStringLiteral("1.5"), QStringLiteral("1,5"), QStringLiteral("1250.5"),
                           QStringLiteral("1.250,5"), QStringLiteral("12,5x")};

// The number a text is in the desktop's notation: digits, the whole part grouped in
// threes or not at all, and a fraction after the decimal separator; nothing for any
// other text. Written from the notation itself, not from the rule the program reads by.
std::optional<double> desktopNumber(const QString& text)
{
    const QString d = QRegularExpression::escape(vb::locale().decimalSeparator);
    const QString g = QRegularExpression::escape(vb::locale().thousandSeparator);
    const QRegularExpression number(QStringLiteral("^\\s*(-?)(\\d{1,3}(?:%1\\d{3})+|\\d*)"
                                                   "(?:%2(\\d*))?\\s*$")
                                        .arg(g, d));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(2);
    whole.remove(vb::locale().thousandSeparator);
    const double v = QString(whole + u'.' + m.captured(3) + u'0').toDouble();
    return m.captured(1).isEmpty() ? v : -v;
}

// 1250.5 as the desktop writes it, grouped: what a refusal shows.
QString desktopExample()
{
    const vb::Locale& l = vb::locale();
    return QStringLiteral("1") +
           (l.thousandSeparator == l.decimalSeparator ? QString() : l.thousandSeparator) +
           QStringLiteral("250") + l.decimalSeparator + QStringLiteral("5");
}

// What a dialog needs beyond its table row for a box to take a number: the box made
// reachable (a type chosen, a box ticked on), the way the user confirms the dialog, and
// what its command does once it is confirmed.
struct Hooks
{
    std::function<void(QWidget* dialog)> prepare;
    // Confirms with `box` holding the typed text; default: Enter in the box.
    std::function<void(QWidget* dialog, QWidget* box, Report& r)> confirm;
    // Boxes whose number the dialog holds to a range without a word (the options'
    // sizes to 1..1000): a larger number is kept as the range's end.
    bool holdsToRange = false;
};

void click(QWidget* dialog, const char* name)
{
    if (auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        b->click();
}

void tick(QWidget* dialog, const char* name)
{
    if (auto* b = dialog->findChild<QCheckBox*>(QString::fromLatin1(name)); b && !b->isChecked())
        b->click();
}

void setBox(QWidget* dialog, const char* name, const QString& text)
{
    if (auto* b = dialog->findChild<QLineEdit*>(QString::fromLatin1(name)))
        b->setText(text);
}

void pressEnter(QWidget*, QWidget* box, Report&)
{
    QTest::keyClick(box, Qt::Key_Return);
}

const QMap<QString, Hooks>& hooks()
{
    static const QMap<QString, Hooks> all = {
        {QStringLiteral("frmReportProperties"),
         {[](QWidget* d) {
              // The user's size boxes take a number while the paper is their own.
              auto* paper = d->findChild<QComboBox*>(QStringLiteral("cbPaperSize"));
              paper->setCurrentIndex(paper->findData(256));
          },
          [](QWidget* d, QWidget* box, Report& r) {
              pressEnter(d, box, r);
              if (auto* dlg = qobject_cast<frmReportProperties*>(d); dlg && dlg->Changed())
                  dlg->SetProperties();
          },
          false}},
        {QStringLiteral("frmSectionProperties"),
         {[](QWidget* d) {
              tick(d, "chkAutoSize");
              tick(d, "chkRepeat");
              setBox(d, "txtAutoSizeGap", QStringLiteral("2"));
              setBox(d, "txtRepeatCount", QStringLiteral("3"));
              setBox(d, "txtRepeatWidth", QStringLiteral("40"));
          },
          {},
          false}},
        {QStringLiteral("frmReportParameter"),
         {[](QWidget* d) {
              d->findChild<QComboBox*>(QStringLiteral("cbDataType"))
                  ->setCurrentText(QStringLiteral("Numeric"));
          },
          {},
          false}},
        {QStringLiteral("frmOptions"),
         {{}, [](QWidget* d, QWidget*, Report&) { click(d, "cmdSet"); }, true}},
    };
    return all;
}

// The messages shown while `run` runs: the dialog services' and every message box.
QStringList messagesOf(Report& r, const std::function<void()>& run)
{
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmMesajBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown << box->messageLabel()->text();
        box->buttons().constFirst()->click();
    });
    closer.start(5);
    const qsizetype before = r.rec.messages.size();
    run();
    closer.stop();
    for (qsizetype i = before; i < r.rec.messages.size(); ++i)
        shown << r.rec.messages.at(i).section(u'|', 2);
    return shown;
}

struct Row
{
    QString dialog;
    QString box;
    QString typed;
    QString held;    // what the box took of it
    QString outcome; // "stored: ..." or "refused: ..."
    QStringList faults;
};

// The font dialog is given a font; what it stores is that font's size.
struct FontUse
{
    KelFont font;
    std::unique_ptr<QWidget> open()
    {
        auto* d = new FontChooserDialog;
        d->setFont(font, 0);
        return std::unique_ptr<QWidget>(d);
    }
};

// Judges what became of one typed text.
void judge(Row& row, const QString& caption, const QStringList& messages,
           const std::optional<QString>& stored, bool holdsToRange)
{
    const std::optional<double> typed = desktopNumber(row.held);
    const QString form = dialognumbers::expectedForm();
    if (!messages.isEmpty()) {
        row.outcome = QStringLiteral("refused: ") + messages.join(QStringLiteral(" / "));
        const QString all = messages.join(u'\n');
        if (!typed) {
            if (!all.contains(caption, Qt::CaseInsensitive))
                row.faults << QStringLiteral("the refusal does not name the box");
            if (!all.contains(desktopExample()))
                row.faults << QStringLiteral("the refusal does not show %1").arg(desktopExample());
        } else if (all.contains(form)) {
            row.faults << QStringLiteral("a number of this desktop was refused as none");
        }
        return;
    }
    row.outcome = QStringLiteral("stored: ") + stored.value_or(QStringLiteral("(nothing)"));
    if (!typed) {
        row.faults << QStringLiteral("no number, and no message");
        return;
    }
    const std::optional<double> kept = stored ? desktopNumber(*stored) : std::nullopt;
    if (!kept)
        row.faults << QStringLiteral("stored no number");
    else if (std::abs(*kept - *typed) > 0.5 && !(holdsToRange && *kept < *typed))
        row.faults << QStringLiteral("stored %1 for %2").arg(*kept).arg(*typed);
}

QString textOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return {};
}

// Types `text` into `box` by keys, over what it held.
void typeInto(QWidget* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

QWidget* numberBoxNamed(QWidget* dialog, const QString& name)
{
    for (QWidget* box : dialognumbers::numberBoxes(dialog))
        if (box->objectName() == name)
            return box;
    return nullptr;
}

void show(QWidget* dialog)
{
    dialog->show();
    (void)QTest::qWaitForWindowExposed(dialog);
}

// One box of one dialog of the table given one text.
Row runBox(const Dialog& d, const QString& boxName, const QString& typed)
{
    Row row{d.caption, boxName, typed, {}, {}, {}};
    Report r;
    if (!r.load()) {
        row.faults << QStringLiteral("the report did not load");
        return row;
    }
    const Hooks h = hooks().value(d.className);
    FontUse font;
    font.font.Name = QStringLiteral("DejaVu Sans");
    font.font.Size = 10;
    const bool isFont = d.className == u"FontChooserDialog";
    const auto open = [&] { return isFont ? font.open() : d.make(r); };

    std::unique_ptr<QWidget> dialog = open();
    show(dialog.get());
    if (h.prepare)
        h.prepare(dialog.get());
    QWidget* box = numberBoxNamed(dialog.get(), boxName);
    if (!box) {
        row.faults << QStringLiteral("the box is gone");
        return row;
    }
    const QString caption = dialognumbers::numberBoxCaption(box);
    row.box = caption;
    typeInto(box, typed);
    row.held = textOf(box);
    const QStringList messages = messagesOf(r, [&] {
        if (h.confirm)
            h.confirm(dialog.get(), box, r);
        else
            pressEnter(dialog.get(), box, r);
    });
    if (isFont && messages.isEmpty() && qobject_cast<QDialog*>(dialog.get())->result())
        static_cast<FontChooserDialog*>(dialog.get())->apply(font.font);
    dialog.reset();

    std::optional<QString> stored;
    if (messages.isEmpty()) {
        // Opened again as its command opens it: it shows what was stored.
        std::unique_ptr<QWidget> again = open();
        show(again.get());
        if (QWidget* shown = numberBoxNamed(again.get(), boxName))
            stored = textOf(shown);
    }
    judge(row, caption, messages, stored, h.holdsToRange);
    return row;
}

// The print dialog's page boxes: it shows itself and gives its pages back.
Row runPrintBox(const QString& boxName, const QString& typed)
{
    Row row{QStringLiteral("Print"), boxName, typed, {}, {}, {}};
    Report r;
    qint32 from = 1, to = 0;
    qint16 copies = 1;
    bool collate = false, ok = false;
    QString caption;
    QStringList messages;
    QTimer answer;
    bool done = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
        if (done || !dlg || !dlg->isVisible())
            return;
        done = true;
        const bool first = boxName == u"txtPageFrom";
        (first ? dlg->chkPageFrom : dlg->chkPageTo)->click();
        QLineEdit* box = first ? dlg->txtPageFrom : dlg->txtPageTo;
        caption = dialognumbers::numberBoxCaption(box);
        typeInto(box, typed);
        row.held = box->text();
        messages = messagesOf(r, [&] { QTest::keyClick(box, Qt::Key_Return); });
        if (dlg->isVisible())
            dlg->cmdCancel->click();
    });
    answer.start(5);
    frmPrint::GetSettings(nullptr, 5000, 0, from, to, copies, collate, ok);
    answer.stop();
    row.box = caption;
    const std::optional<QString> stored =
        ok ? std::optional<QString>(QString::number(boxName == u"txtPageFrom" ? from : to))
           : std::nullopt;
    judge(row, caption, messages, stored, false);
    return row;
}

void writeRows(const QList<Row>& rows)
{
    const QString path = qEnvironmentVariable("VOR_NUMBER_TABLE");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    for (const Row& row : rows) {
        file.write(QStringLiteral("| %1 | %2 | %3 | `%4` | `%5` | %6 |\n")
                       .arg(qEnvironmentVariable("LANG"), row.dialog, row.box, row.typed, row.held,
                            QString(row.outcome).replace(u'\n', QStringLiteral(" ")))
                       .toUtf8());
    }
}

} // namespace

class TestEveryNumber : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every number box of every dialog: the dialog's row and the box's name.
    static QList<std::pair<int, QString>> everyBox()
    {
        QList<std::pair<int, QString>> boxes;
        for (int i = 0; i < dialogs().size(); ++i) {
            const Dialog& d = dialogs().at(i);
            Report r;
            if (!r.load())
                continue;
            // A dialog that shows itself is looked into while it is shown.
            QStringList names;
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!modal || !modal->isVisible())
                    return;
                for (QWidget* box : dialognumbers::numberBoxes(modal))
                    names << box->objectName();
                modal->reject();
            });
            answer.start(5);
            const std::unique_ptr<QWidget> dialog = d.make(r);
            answer.stop();
            if (dialog) {
                if (const Hooks h = hooks().value(d.className); h.prepare)
                    h.prepare(dialog.get());
                for (QWidget* box : dialognumbers::numberBoxes(dialog.get()))
                    names << box->objectName();
            }
            for (const QString& name : names)
                boxes.append({i, name});
        }
        return boxes;
    }

private Q_SLOTS:
    void init() { VOR_CHECK_PROCESS_LOCALE(); }

    void initTestCase()
    {
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        const QString path = qEnvironmentVariable("VOR_NUMBER_TABLE");
        if (!path.isEmpty() && !QFile::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Text))
                file.write("| desktop | dialog | box | typed | the box took | stored, or "
                           "the message shown |\n|---|---|---|---|---|---|\n");
        }
    }

    // The boxes the kit marks are the ones a person types numbers into, in every
    // dialog that has one, each with the name its messages give it.
    void everyNumberBoxIsFound()
    {
        QStringList found;
        for (const auto& [dialog, name] : everyBox())
            found << dialogs().at(dialog).className + u'.' + name;
        for (const char* expected :
             {"frmReportProperties.txtPageWidth", "frmReportProperties.txtCommandTimeout",
              "frmSectionProperties.txtSectionHeight", "frmFieldProperties.txtLeft",
              "frmFieldProperties.txtAngle", "frmFieldProperties.txtDrawWidth",
              "frmRTFProperties.txtHeight", "frmShapeProperties.txtX1",
              "frmShapeDefaults.txtDrawWidth", "frmFieldDefaults.txtAngle", "frmOptions.txtWidth11",
              "frmParameters.input3", "frmReportParameter.txtParameterValue",
              "FontChooserDialog.txtSize", "frmPrint.txtPageTo"})
            QVERIFY2(found.contains(QString::fromLatin1(expected)), expected);
        QVERIFY2(found.size() > 50, qPrintable(found.join(u' ')));
    }

    void everyTypedNumber_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("box");
        for (const auto& [dialog, name] : everyBox())
            QTest::addRow("%s %s", qPrintable(dialogs().at(dialog).className), qPrintable(name))
                << dialog << name;
    }

    void everyTypedNumber()
    {
        QFETCH(int, dialog);
        QFETCH(QString, box);
        const Dialog& d = dialogs().at(dialog);
        QList<Row> rows;
        for (const QString& typed : Typed)
            rows << (d.className == u"frmPrint" ? runPrintBox(box, typed) : runBox(d, box, typed));
        writeRows(rows);
        QStringList faults;
        for (const Row& row : rows)
            for (const QString& fault : row.faults)
                faults << QStringLiteral("%1 \"%2\" (box took \"%3\"): %4 [%5]")
                              .arg(row.box, row.typed, row.held, fault, row.outcome);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The place the engine's own program takes a number from its command line: read in
    // the form a report file stores, whatever the desktop, not by this rule. Its rows
    // come with the change that reads it so; the table keeps their place.
    void vorrunParam()
    {
        Row row{QStringLiteral("vorrun --param Limit=..."),
                QStringLiteral("Limit"),
                QStringLiteral("(each)"),
                QStringLiteral("-"),
                QStringLiteral("its rows come with the change that reads --param in the form "
                               "a report file stores"),
                {}};
        writeRows({row});
        QSKIP("vorrun --param: read in the stored form by a change of its own");
    }
};

QTEST_MAIN(TestEveryNumber)
#include "tst_everynumber.moc"
