// The script boxes of the report, group and section dialogs give back the script they
// were given: scripts holding no-break spaces, line and paragraph separators, a lone CR,
// lines ended by LF alone and blanks at either end go through each dialog confirmed
// with nothing typed and are saved byte for byte as before. An edit, in the box, in the
// script window or by Replace All, changes only what it edits.
#include "common/ReportText.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmReportProperties.h"
#include "dialogs/frmScriptEditor.h"
#include "dialogs/frmSectionProperties.h"
#include "platform/vb/Locale.h"
#include "report/ReportFile.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "widgets/ScriptEditor.h"
#include "widgets/frmFindText.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/long-values.vor");

// A script as a user may hold one: a no-break space in a string, a line separator, a
// paragraph separator, a lone CR, a line ended by LF alone, blanks at either end.
QString oddScript(const QString& tag)
{
    return QStringLiteral("  ' ") + tag + QStringLiteral("\r\nx = \"1") + QChar(QChar::Nbsp) +
           QStringLiteral("000\"\r\ny = 1") + QChar(QChar::LineSeparator) +
           QStringLiteral("z = 2") + QChar(QChar::ParagraphSeparator) +
           QStringLiteral("w = 3\rv = 4\nu = 5  ");
}

// The scripts of the report, of its group and of the group's body.
struct Scripts
{
    Vorbook report;
    VorGroup* group = nullptr;
    VorSection* body = nullptr;
    QTemporaryDir dir;

    bool load()
    {
        QFile file(Fixture);
        if (!file.open(QIODevice::ReadOnly) || !report.LoadNew(decodeReportFile(file.readAll())))
            return false;
        group = report.FirstGroup();
        body = group ? group->Body() : nullptr;
        if (!body)
            return false;
        report.PreScript = oddScript(QStringLiteral("report pre"));
        report.Script = oddScript(QStringLiteral("report"));
        report.PagePostScript = oddScript(QStringLiteral("page post"));
        group->PreScript = oddScript(QStringLiteral("group pre"));
        group->Script = oddScript(QStringLiteral("group"));
        body->PreScript = oddScript(QStringLiteral("body pre"));
        body->Script = oddScript(QStringLiteral("body"));
        return true;
    }

    // The report as a file holds it.
    QByteArray saved()
    {
        const QString path = dir.filePath(QStringLiteral("scripts.vor"));
        SaveReportFile(report, path);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The Script (ShowScript) of the part `dialog` edits.
    QString& script(const QString& dialog)
    {
        return dialog == u"report"  ? report.Script
               : dialog == u"group" ? group->Script
                                    : body->Script;
    }
};

// Where the first "y" of `script` stands in a box (each CR LF before it is one
// character there).
int boxPositionOf(const QString& script, QChar c)
{
    return int(QString(script).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).indexOf(c));
}

} // namespace

class TestScriptBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vb::setLocale(vb::Locale::english()); }
    void scriptsSavedAsGiven_data();
    void scriptsSavedAsGiven();
};

void TestScriptBoxes::scriptsSavedAsGiven_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("edit");
    for (const char* dialog : {"report", "group", "section"})
        for (const char* edit :
             {"nothing typed", "typed in the box", "script window", "replace all"})
            QTest::addRow("%s, %s", dialog, edit) << dialog << edit;
}

void TestScriptBoxes::scriptsSavedAsGiven()
{
    QFETCH(QString, dialog);
    QFETCH(QString, edit);
    Scripts f;
    QVERIFY(f.load());
    const QByteArray before = f.saved();
    QVERIFY(!before.isEmpty());

    // What the edit makes of the dialog's Script, and nothing else.
    QString& script = f.script(dialog);
    const QString given = script;
    QString expected = given;
    if (edit == u"typed in the box" || edit == u"script window")
        expected.insert(given.indexOf(u'y') + 1, u'Q');
    else if (edit == u"replace all")
        expected.replace(u'=', QStringLiteral(":="));

    RecordedServices rec;
    DialogServices services = rec.services();
    // The script window: "Q" typed after the first "y", Save, then Close.
    services.editScript = [](QWidget*, const QString& caption, QString& text) {
        frmScriptEditor window;
        int shown = 0;
        return frmScriptEditor::editScript(window, caption, text, [&](frmScriptEditor& w) {
            if (++shown == 1) {
                QPlainTextEdit* box = w.txtCode()->textBox();
                QTextCursor c = box->textCursor();
                c.setPosition(boxPositionOf(text, u'y') + 1);
                box->setTextCursor(c);
                QTest::keyClicks(box, QStringLiteral("Q"));
                w.action(QStringLiteral("mnuSave"))->trigger();
            } else {
                w.action(QStringLiteral("mnuClose"))->trigger();
            }
        });
    };
    std::unique_ptr<QDialog> d;
    QPushButton* update = nullptr;
    // The report's dialog writes what it holds when its command asks it to.
    std::function<void()> written = [] {};
    if (dialog == u"report") {
        auto* r = new frmReportProperties(services);
        r->Init(&f.report);
        update = r->cmdUpdate;
        written = [r] { r->SetProperties(); };
        d.reset(r);
    } else if (dialog == u"group") {
        auto* g = new frmGroupProperties(services);
        g->Init(&f.report, f.group);
        update = g->cmdUpdate;
        d.reset(g);
    } else {
        auto* s = new frmSectionProperties(services);
        s->Init(&f.report, f.body);
        update = s->cmdUpdate;
        d.reset(s);
    }
    auto* box = d->findChild<ScriptEditor*>(QStringLiteral("txtScript"));
    QVERIFY(box);
    QCOMPARE(box->script(), given);
    if (edit == u"typed in the box") {
        QTextCursor c = box->textBox()->textCursor();
        c.setPosition(boxPositionOf(given, u'y') + 1);
        box->textBox()->setTextCursor(c);
        QTest::keyClicks(box->textBox(), QStringLiteral("Q"));
    } else if (edit == u"script window") {
        Q_EMIT box->doubleClicked();
    } else if (edit == u"replace all") {
        frmFindText find;
        find.prepare(box->textBox(), QStringLiteral("="), true);
        find.replaceBox()->setEditText(QStringLiteral(":="));
        find.replaceAll();
    }
    QCOMPARE(box->script(), expected);
    update->click();
    QCOMPARE(rec.messages, QStringList());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    written();
    QCOMPARE(script, expected);
    // The file holds the edit and nothing else: byte for byte what it holds of the same
    // report given the expected script from the start.
    const QByteArray after = f.saved();
    Scripts reference;
    QVERIFY(reference.load());
    reference.script(dialog) = expected;
    QCOMPARE(after, reference.saved());
    if (edit == u"nothing typed")
        QCOMPARE(after, before);
}

QTEST_MAIN(TestScriptBoxes)
#include "tst_scriptboxes.moc"
