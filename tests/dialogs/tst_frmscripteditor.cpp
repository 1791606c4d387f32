/*
 * Drives frmScriptEditor through the QtTest framework, checking each case through its window
 * title, `iSaveStatus`, the actions' states and the text its editor holds. Before each case,
 * `init` points the settings at a temporary directory and clears the TextEditor section. `prepare`
 * then swaps the window's message box for a recorder, so each question lands in `m_questions` and
 * gets `m_answer` back instead of blocking. The font and file dialogs are replaced the same way
 * through `setFontAsk` and `setFileAsk`. `cleanup` resets the settings roots and the locale after
 * each case, since the font cases switch the locale to Turkish.
 */
#include "dialogs/frmScriptEditor.h"

#include "platform/settings/Settings.h"
#include "platform/vb/Locale.h"
#include "widgets/MessageBox.h"
#include "widgets/ScriptEditor.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Moves the cursor to the end of the inner text box and sends real key clicks, so the text is
// appended wherever Init left the cursor, and the modified mark and read-only lock react as they
// would to a user.
void typeAtEnd(frmScriptEditor& w, const QString& text)
{
    QPlainTextEdit* box = w.txtCode()->textBox();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, text);
}

} // namespace

// QtTest runs `init` before and `cleanup` after each private slot, and each `_data` slot feeds
// rows to the test slot of the same name.
class TestFrmScriptEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveOnUnchangedTextDoesNothing();
    void saveThenChangeMarksAgain();
    void editLoop_data();
    void editLoop();
    void closeCancelKeepsTheWindowOpen();
    void readOnlyUse();
    void fontSettings_data();
    void fontSizeKeptBefore_data();
    void fontSizeKeptBefore();
    void fontSettings();
    void fileCommands();
    void readRefusesWhatIsNoRegularFile_data();
    void readRefusesWhatIsNoRegularFile();
    void readRefusesTextAReportCannotHold_data();
    void readRefusesTextAReportCannotHold();
    void tags();
    void screenshot();

private:
    // Holds the user and machine settings roots and every file the cases write; all cases and rows
    // share it, so a file name reused across rows must be truncated before use.
    QTemporaryDir m_dir;
    // One entry per question the window asked, formatted as "text|style|caption".
    QStringList m_questions;
    // Reply given to every question; `init` sets it back to Yes.
    int m_answer = MsgResult::Yes;
    // Must run before anything that can ask a question, or a real modal message box would stop the
    // test.
    void prepare(frmScriptEditor& w)
    {
        w.setAsk([this](const QString& text, int style, const QString& caption) {
            m_questions << QStringLiteral("%1|%2|%3").arg(text).arg(style).arg(caption);
            return m_answer;
        });
    }
};

void TestFrmScriptEditor::init()
{
    // Points the settings at the temporary directory, so no case reads or writes the real user or
    // machine settings.
    settings::setRoots(m_dir.filePath("user"), m_dir.filePath("machine"));
    // Clears the font values one case stores, so the next case starts from the design font.
    settings::DeleteSetting("VorlaneDesigner", "TextEditor");
    m_questions.clear();
    m_answer = MsgResult::Yes;
}

void TestFrmScriptEditor::cleanup()
{
    settings::setRoots(QString(), QString());
    vb::setLocale(vb::Locale::english());
}

void TestFrmScriptEditor::saveOnUnchangedTextDoesNothing()
{
    frmScriptEditor w;
    prepare(w);
    // The third argument true opens the window for editing, and the caption appears inside "Edit -
    // [...]".
    w.Init("Report PreScript", "x = 1", true);
    QCOMPARE(w.windowTitle(), "Edit - [Report PreScript]");
    w.show();
    // Saving unchanged text neither hides the window nor sets `iSaveStatus`.
    w.save();
    QVERIFY(w.isVisible());
    QCOMPARE(w.iSaveStatus, 0);
    w.closeCommand();
    QVERIFY(!w.isVisible());
    QVERIFY(m_questions.isEmpty()); // nothing changed: no question
    QCOMPARE(w.iSaveStatus, 0);
}

void TestFrmScriptEditor::saveThenChangeMarksAgain()
{
    frmScriptEditor w;
    prepare(w);
    w.Init("G1 PreScript", "", true);
    w.show();
    typeAtEnd(w, "a");
    QCOMPARE(w.windowTitle(), "Edit - [G1 PreScript*]");
    // Saving changed text sets `iSaveStatus` to 2, hides the window and drops the "*" from the
    // title.
    w.save();
    QCOMPARE(w.iSaveStatus, 2);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.windowTitle(), "Edit - [G1 PreScript]");
    // After a save the saved text is the new baseline, so one more key marks the window again.
    w.show();
    typeAtEnd(w, "b");
    QCOMPARE(w.windowTitle(), "Edit - [G1 PreScript*]");
}

void TestFrmScriptEditor::editLoop_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("result");
    // The Return key adds "\r\n" to the script, so Yes yields both lines joined by CRLF. No keeps
    // the text from the first save.
    QTest::newRow("Yes takes the last text") << int(MsgResult::Yes) << "first   \r\nsecond  ";
    QTest::newRow("No keeps the saved text") << int(MsgResult::No) << "first   ";
}

void TestFrmScriptEditor::editLoop()
{
    QFETCH(int, answer);
    QFETCH(QString, result);
    m_answer = answer;
    frmScriptEditor w;
    prepare(w);
    QString script = "";
    int shows = 0;
    // editScript calls the lambda once per showing. The first pass saves, which hides the window
    // and shows it again. The second pass closes with unsaved typing, so one question is asked,
    // and `m_answer` decides which text ends in `script`.
    const bool changed =
        frmScriptEditor::editScript(w, "S PreScript", script, [&](frmScriptEditor& win) {
            ++shows;
            if (shows == 1) {
                typeAtEnd(win, "first   ");
                win.save();
            } else {
                QCOMPARE(win.windowTitle(), "Edit - [S PreScript]");
                QCOMPARE(win.txtCode()->script(), "first   ");
                QTest::keyClick(win.txtCode()->textBox(), Qt::Key_Return);
                typeAtEnd(win, "second  ");
                win.closeCommand();
            }
        });
    QCOMPARE(shows, 2);
    QCOMPARE(script, result); // blanks at the end of the text stay: the user typed them
    QVERIFY(changed);
    // The first save asked nothing: the only question is the one from closing with changes, style
    // 35, captioned "Code Editor".
    QCOMPARE(m_questions, QStringList{"Want to save changes ?|35|Code Editor"});
    QCOMPARE(w.txtCode()->script(), ""); // the window keeps no text
}

void TestFrmScriptEditor::closeCancelKeepsTheWindowOpen()
{
    m_answer = MsgResult::Cancel;
    frmScriptEditor w;
    prepare(w);
    w.Init("C", "x", true);
    w.show();
    typeAtEnd(w, "y");
    // Cancel on the save question keeps the window visible, with the typed text and the "*" mark
    // intact.
    QTest::keyClick(&w, Qt::Key_Escape); // as the Close command
    QVERIFY(w.isVisible());
    QCOMPARE(w.iSaveStatus, 0);
    QCOMPARE(w.windowTitle(), "Edit - [C*]");
    QCOMPARE(w.txtCode()->script(), "xy");
    // No closes the window without saving, so `iSaveStatus` stays 0.
    m_answer = MsgResult::No;
    w.closeCommand();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.iSaveStatus, 0);
}

void TestFrmScriptEditor::readOnlyUse()
{
    frmScriptEditor w;
    prepare(w);
    // False opens the window read-only, and the title is the caption alone, without "Edit - [ ]".
    w.Init("Report ShowScript", "x = 1", false);
    QCOMPARE(w.windowTitle(), "Report ShowScript");
    QVERIFY(w.txtCode()->isLocked());
    // In read-only use, Save is hidden and every command that changes the text is disabled.
    // Writing to a file, copying and finding stay enabled.
    QVERIFY(!w.action("mnuSave")->isVisible());
    for (const char* name : {"mnuRead", "mnuCut", "mnuDelete", "mnuPaste", "mnuReplace"})
        QVERIFY2(!w.action(name)->isEnabled(), name);
    for (const char* name :
         {"mnuWrite", "mnuFont", "mnuClose", "mnuCopy", "mnuSelectAll", "mnuFind", "mnuFindNext"})
        QVERIFY2(w.action(name)->isEnabled(), name);
    w.show();
    // Keys reach the locked box but change nothing, so closing has nothing to ask about.
    typeAtEnd(w, "zz");
    QCOMPARE(w.txtCode()->script(), "x = 1");
    w.closeCommand();
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(w.iSaveStatus, 0);
    // Init got no tag list, so the tag menu stays hidden.
    QVERIFY(!w.tagMenu()->menuAction()->isVisible());
}

void TestFrmScriptEditor::fontSettings_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("storedSize");
    // Kept with "." whatever the locale: the settings mean the same to every user.
    QTest::newRow("en_US") << false << "10.5";
    QTest::newRow("tr_TR") << true << "10.5";
}

// A size kept before: with ".", or in the notation of the user's locale.
void TestFrmScriptEditor::fontSizeKeptBefore_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("storedSize");
    QTest::newRow("en_US point") << false << "10.5";
    QTest::newRow("tr_TR point") << true << "10.5";
    QTest::newRow("tr_TR comma") << true << "10,5";
}

void TestFrmScriptEditor::fontSizeKeptBefore()
{
    QFETCH(bool, turkish);
    QFETCH(QString, storedSize);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    // Stored before Init, because Init is where the window reads the font settings.
    settings::SaveSetting("VorlaneDesigner", "TextEditor", "FontSize", storedSize);
    frmScriptEditor w;
    prepare(w);
    w.Init("F", "", true);
    QCOMPARE(w.txtCode()->scriptFont().pointSizeF(), 10.5);
}

void TestFrmScriptEditor::fontSettings()
{
    QFETCH(bool, turkish);
    QFETCH(QString, storedSize);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    frmScriptEditor w;
    prepare(w);
    w.Init("F", "", true);
    const QFont design = w.txtCode()->scriptFont();
    // 9.75 points is the font the window has when no setting is stored.
    QCOMPARE(design.pointSizeF(), 9.75); // nothing stored: the design font stays

    // The lambda stands in for the font dialog: it returns the chosen font, or std::nullopt when
    // the user cancels.
    w.setFontAsk([](const QFont& initial) -> std::optional<QFont> {
        QFont f = initial;
        f.setFamily("Vorlane Test Mono");
        f.setPointSizeF(10.5);
        f.setBold(true);
        f.setItalic(true);
        return f;
    });
    // chooseFont stores the name, the size and the bold flag as "True". Italic is applied to this
    // window only.
    w.chooseFont();
    QCOMPARE(settings::GetSetting("VorlaneDesigner", "TextEditor", "FontName", ""),
             "Vorlane Test Mono");
    QCOMPARE(settings::GetSetting("VorlaneDesigner", "TextEditor", "FontSize", ""), storedSize);
    QCOMPARE(settings::GetSetting("VorlaneDesigner", "TextEditor", "FontBold", ""), "True");
    QVERIFY(w.txtCode()->scriptFont().italic());

    // A second window built after the choice reads the stored font back on Init.
    frmScriptEditor other;
    other.Init("F", "", true);
    QCOMPARE(other.txtCode()->scriptFont().family(), "Vorlane Test Mono");
    QCOMPARE(other.txtCode()->scriptFont().pointSizeF(), 10.5);
    QVERIFY(other.txtCode()->scriptFont().bold());
    QVERIFY(!other.txtCode()->scriptFont().italic()); // italic is not stored

    w.setFontAsk([](const QFont&) { return std::nullopt; });
    // Writes "False" first, so finding it unchanged afterwards proves a cancelled choice writes
    // nothing.
    settings::SaveSetting("VorlaneDesigner", "TextEditor", "FontBold", "False");
    w.chooseFont(); // cancelled: nothing written
    QCOMPARE(settings::GetSetting("VorlaneDesigner", "TextEditor", "FontBold", ""), "False");
}

void TestFrmScriptEditor::fileCommands()
{
    frmScriptEditor w;
    prepare(w);
    w.Init("Files", "one", true);
    const QString path = m_dir.filePath("script.txt");
    QStringList initialNames;
    // Each dialog's title names what it does to a text file.
    QStringList titles;
    // Records the title and the initial name each file dialog receives, and always answers with
    // `path`.
    w.setFileAsk([&](bool, const QString& title, const QString& name) {
        initialNames << name;
        titles << title;
        return path;
    });
    // The first dialog is offered an empty name. The text is written as its bytes, and writing
    // leaves the modified mark as it was.
    w.writeToFile();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("one"));
    written.close();
    QVERIFY(!w.isModified());

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x = \"\xFE\xFD\"\r\ny"); // windows-1254 text
    file.close();
    // Reading replaces the text and sets the modified mark as typing does.
    w.readFromFile();
    QCOMPARE(w.txtCode()->script(), QString::fromUtf8("x = \"şı\"\r\ny"));
    QVERIFY(w.isModified());
    QCOMPARE(w.windowTitle(), "Edit - [Files*]");
    w.writeToFile();
    QVERIFY(w.isModified()); // writing a file does not clear the mark
    // After the first dialog the chosen path is remembered and offered to every later dialog.
    QCOMPARE(initialNames, QStringList({QString(), path, path}));
    QCOMPARE(titles,
             QStringList({"Write Text To File", "Read Text From File", "Write Text To File"}));
    // Init starts a new script, so the remembered file name is cleared.
    w.Init("Files", "", true);
    QCOMPARE(w.currentFileName(), QString());

    // The directory does not exist, so reading fails with one style-48 question captioned with the
    // window title, and no file name is remembered.
    w.setFileAsk(
        [&](bool, const QString&, const QString&) { return m_dir.filePath("missing/x.txt"); });
    w.readFromFile();
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(m_questions.first().endsWith("|48|Edit - [Files]"));
    QCOMPARE(w.currentFileName(), QString());
}

// Read from File takes a regular file of at most 64 MiB: a bigger file, a device or a
// FIFO gets an error that says so, before anything is read, and the text stays.
void TestFrmScriptEditor::readRefusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("larger than 64 MiB") << "large"
                                        << "File too large (more than 64 MiB)";
    QTest::newRow("device") << "device"
                            << "Not a regular file";
    QTest::newRow("FIFO") << "fifo"
                          << "Not a regular file";
}

void TestFrmScriptEditor::readRefusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path;
    if (kind == u"large") {
        path = m_dir.filePath("large.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 64 × 1024 × 1024 + 1 = 67,108,865 bytes, one byte over the limit.
        QVERIFY(f.resize(qint64(64) * 1024 * 1024 + 1)); // sparse: nothing is written
    } else if (kind == u"device") {
        path = QStringLiteral("/dev/null");
    } else {
        path = m_dir.filePath("pipe");
        // Created with mode 0600 inside the temporary directory.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    frmScriptEditor w;
    prepare(w);
    w.Init("Files", "kept", true);
    w.setFileAsk([&](bool, const QString&, const QString&) { return path; });
    w.readFromFile();
    QCOMPARE(w.txtCode()->script(), "kept");
    QCOMPARE(m_questions.size(), 1);
    // The error quotes the path, then gives the reason after ": ", then style 48.
    QVERIFY2(m_questions.first().contains("\"" + path + "\": " + reason + "|48|"),
             qPrintable(m_questions.first()));
    // A refused file is not remembered for the next dialog.
    QCOMPARE(w.currentFileName(), QString());
}

// Read from File refuses a file holding a character no report file can hold (a binary
// file's NUL above all), naming the file and the place; the text and the file name stay.
// Tabs, DEL and the code page's upper half are text.
void TestFrmScriptEditor::readRefusesTextAReportCannotHold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why"); // empty: the file is read
    QByteArray binary;
    for (int i = 0; i < 10; ++i)
        binary += "line\r\n";
    binary += QByteArray(26, 'a') + QByteArray(1, '\0') + "\x01\x02\xFF";
    QTest::newRow("NUL of a binary file") << binary << "Invalid character NUL (line 11, column 27)";
    QTest::newRow("control character")
        << QByteArray("ab\x01") << "Invalid character U+0001 (line 1, column 3)";
    QTest::newRow("escape on line 2")
        << QByteArray("x\r\n\x1B[0m") << "Invalid character U+001B (line 2, column 1)";
    QTest::newRow("form feed") << QByteArray("a\x0C")
                               << "Invalid character U+000C (line 1, column 2)";
    QTest::newRow("tab, DEL and the upper half")
        << QByteArray("\tx = \"\x7F\x80\xFE\"\r\n") << QString();
}

void TestFrmScriptEditor::readRefusesTextAReportCannotHold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString path = m_dir.filePath("binary.txt");
    QFile file(path);
    // Truncate matters because every row reuses binary.txt, and a short row must not keep the tail
    // of a longer one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    frmScriptEditor w;
    prepare(w);
    w.Init("MAIN Body PreScript", "kept", true);
    w.setFileAsk([&](bool, const QString&, const QString&) { return path; });
    w.readFromFile();
    // An accepted file marks the text as modified and remembers the path.
    if (why.isEmpty()) {
        QVERIFY(m_questions.isEmpty());
        QVERIFY(w.isModified());
        QCOMPARE(w.currentFileName(), path);
        return;
    }
    // One style-48 question, error 75 with the method name, then "\r" and the path and reason,
    // captioned with the window title.
    QCOMPARE(m_questions,
             QStringList{QStringLiteral("Error # 75 was generated by frmScriptEditor.ReadFromFile\r"
                                        "Cannot read \"%1\" as a script: %2|48|Edit - [MAIN Body "
                                        "PreScript]")
                             .arg(path, why)});
    QCOMPARE(w.txtCode()->script(), "kept");
    QVERIFY(!w.isModified());
    QCOMPARE(w.currentFileName(), QString());
}

void TestFrmScriptEditor::tags()
{
    frmScriptEditor w;
    prepare(w);
    // Each pair is a tag and the label shown for it in the tag menu, in list order.
    w.Init("T", "a", true, QList<QPair<QString, QString>>{{"NAME", "Name"}, {"DATE", "Date"}});
    QVERIFY(w.tagMenu()->menuAction()->isVisible());
    QCOMPARE(w.tagMenu()->actions().size(), 2);
    QCOMPARE(w.tagMenu()->actions().at(1)->text(), "Date");
    // Puts the cursor after "a", so triggering "Date" inserts "{#DATE#}" at the end.
    w.txtCode()->setSelStart(1);
    w.tagMenu()->actions().at(1)->trigger();
    QCOMPARE(w.txtCode()->script(), "a{#DATE#}");
}

void TestFrmScriptEditor::screenshot()
{
    frmScriptEditor w;
    prepare(w);
    w.Init("Detail ShowScript",
           "' Hide empty rows\r\nIf VorS.Fields.Value = \"\" Then\r\n    "
           "VorS.Visible = 0\r\nEnd If\r\n",
           true);
    w.show();
    // A name followed by a dot is typed so the member list opens, which is checked below.
    // `processEvents` lets it appear before the grab.
    typeAtEnd(w, "VorT.");
    QApplication::processEvents();
    // The picture is saved only when this variable names a directory. The member-list check runs
    // either way.
    const QString dir = qEnvironmentVariable("VOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + "/scriptwindow.png");
    QVERIFY(w.txtCode()->memberList()->isVisible());
}

QTEST_MAIN(TestFrmScriptEditor)
#include "tst_frmscripteditor.moc"
