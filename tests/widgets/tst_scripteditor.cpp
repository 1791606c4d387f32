#include "widgets/MessageBox.h"
#include "widgets/ScriptEditor.h"
#include "widgets/frmAddVariable.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Locale.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A line of the editor with its colours marked as the colouring tests write them:
// {K:...} keyword, {V:...} variable, {C:...} comment.
QString marked(const ScriptEditor& editor, int line)
{
    const QTextBlock block = editor.textBox()->document()->findBlockByNumber(line);
    QString out = block.text();
    QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.start > b.start; });
    for (const QTextLayout::FormatRange& r : ranges) {
        const qint32 colour = richedit::colorToLong(r.format.foreground().color());
        const QString tag = colour == editor.keywordColor()    ? "K"
                            : colour == editor.variableColor() ? "V"
                            : colour == editor.commentColor()  ? "C"
                                                               : "?";
        out.insert(r.start + r.length, u'}');
        out.insert(r.start, "{" + tag + ":");
    }
    return out;
}

void placeCaret(ScriptEditor& editor, int position)
{
    QTextCursor c = editor.textBox()->textCursor();
    c.setPosition(position);
    editor.textBox()->setTextCursor(c);
}

void type(ScriptEditor& editor, const QString& text)
{
    QTest::keyClicks(editor.textBox(), text);
}

QString fixture(const QString& name)
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/") + name;
}

QStringList listed(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

QStringList sorted(QStringList names)
{
    names.sort(Qt::CaseInsensitive);
    return names;
}

// What a member list shows of an interface: each name once, without the members every
// automation object has.
QStringList scriptNames(const automation::MemberTable& table)
{
    static const QStringList plumbing = {
        "QueryInterface", "AddRef",        "Release", "GetTypeInfoCount",
        "GetTypeInfo",    "GetIDsOfNames", "Invoke"};
    QStringList names;
    for (const automation::MemberEntry& e : table.members()) {
        if (!names.contains(e.info.name, Qt::CaseInsensitive) &&
            !plumbing.contains(e.info.name, Qt::CaseInsensitive))
            names << e.info.name;
    }
    return sorted(names);
}

} // namespace

class TestScriptEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setScriptColoursAndRespells();
    void editedLineIsBlackUntilLeft();
    void pasteColoursTheLinesAndMarksDirty();
    void newColourAppliesToTheNextPass();
    void autoIndentCopiesBlanks();
    void tabShiftsLines();
    void ctrlTabLeavesTheEditor();
    void indentCommandIsNoUserEdit();
    void keysCopyCutAndUndo();
    void contextMenuStates();
    void gotoLine_data();
    void gotoLine();
    void lockedEditorRefusesChanges();
    void dropEffects();
    void memberListOnPoint();
    void memberListNearTheEdges();
    void memberListFilterAndBackspace();
    void ctrlSpaceCompletesUniqueMember();
    void callTips();
    void referenceFromDescriptionFile();
    void referenceThatCannotBeRead_data();
    void referenceThatCannotBeRead();
    void interfaceFromLiveObject();
    void addVariableDialog();
    void addVariableDialogChecks();
    void addVariableDialogLayout();
    void screenshot();
};

void TestScriptEditor::initTestCase()
{
    // Typelens is made by class name from the class-library folder, as in the program.
    automation::ClassRegistry::instance().setLibraryFolders({QStringLiteral(VOR_TYPELENS_DIR)});
}

void TestScriptEditor::setScriptColoursAndRespells()
{
    ScriptEditor editor;
    editor.initObjectModel(true, false);
    QSignalSpy changed(&editor, &ScriptEditor::changed);
    editor.setScript("if x then\r\n  vort.Name = \"it's\" ' note\r\nendif");
    QCOMPARE(editor.script(), "If x Then\r\n  VorT.Name = \"it's\" ' note\r\nEnd If");
    QCOMPARE(changed.count(), 1);
    QVERIFY(!editor.isDirty());
    QCOMPARE(marked(editor, 0), "{K:If} x {K:Then}");
    QCOMPARE(marked(editor, 1), "  {V:VorT}.Name = \"it's\" {C:' note}");
    QCOMPARE(marked(editor, 2), "{K:End If}");
    QVERIFY(!editor.textBox()->document()->isUndoAvailable());
}

void TestScriptEditor::editedLineIsBlackUntilLeft()
{
    ScriptEditor editor;
    editor.resize(400, 300);
    editor.show();
    editor.setScript("x = 1\r\nIf y Then");
    QSignalSpy changed(&editor, &ScriptEditor::changed);
    QSignalSpy lines(&editor, &ScriptEditor::lineChanged);
    placeCaret(editor, editor.textBox()->document()->findBlockByNumber(1).position() + 9);
    type(editor, " endif");
    QVERIFY(editor.isDirty());
    QCOMPARE(changed.count(), 6);
    QCOMPARE(marked(editor, 1), "If y Then endif"); // the line being edited is black
    QTest::keyClick(editor.textBox(), Qt::Key_Up);
    QCOMPARE(marked(editor, 1), "{K:If} y {K:Then} {K:End If}");
    QCOMPARE(lines.last().first().toInt(), 1);
    const int raised = int(lines.size());
    QTest::keyClick(editor.textBox(), Qt::Key_Left);
    QCOMPARE(lines.size(), raised + 1); // raised on every move, also within a line
    QCOMPARE(lines.last().first().toInt(), 1);
}

void TestScriptEditor::pasteColoursTheLinesAndMarksDirty()
{
    ScriptEditor editor;
    editor.initObjectModel(false, false);
    editor.setScript("a\r\nb");
    QApplication::clipboard()->setText("x = 1 : dim y\r\nset z = vort\r\nnext");
    placeCaret(editor, 1);
    QSignalSpy changed(&editor, &ScriptEditor::changed);
    editor.paste();
    QCOMPARE(changed.count(), 1);
    QVERIFY(editor.isDirty());
    QCOMPARE(editor.script(), "ax = 1 : Dim y\r\nSet z = VorT\r\nNext\r\nb");
    QCOMPARE(marked(editor, 0), "ax = 1 : {K:Dim} y");
    QCOMPARE(marked(editor, 1), "{K:Set} z = {V:VorT}");
    QCOMPARE(marked(editor, 2), "Next"); // the caret's line is black, as an edited line
    QCOMPARE(editor.selStart(), 32);
}

void TestScriptEditor::newColourAppliesToTheNextPass()
{
    ScriptEditor editor;
    editor.setScript("If x");
    editor.setKeywordColor(0x00AA00);
    const QTextBlock block = editor.textBox()->document()->firstBlock();
    QCOMPARE(richedit::colorToLong(block.layout()->formats().first().format.foreground().color()),
             0xFF0000);
    editor.setScript("If x");
    QCOMPARE(marked(editor, 0), "{K:If} x");
    QCOMPARE(richedit::colorToLong(editor.textBox()
                                       ->document()
                                       ->firstBlock()
                                       .layout()
                                       ->formats()
                                       .first()
                                       .format.foreground()
                                       .color()),
             0x00AA00);
}

void TestScriptEditor::autoIndentCopiesBlanks()
{
    ScriptEditor editor;
    editor.setScript("        x = 1\r\n\t\ty");
    placeCaret(editor, 13);
    QTest::keyClick(editor.textBox(), Qt::Key_Return);
    type(editor, "z");
    QCOMPARE(editor.script(), "        x = 1\r\n        z\r\n\t\ty");
    QTest::keyClick(editor.textBox(), Qt::Key_End);
    QTest::keyClick(editor.textBox(), Qt::Key_Down);
    QTest::keyClick(editor.textBox(), Qt::Key_End);
    QTest::keyClick(editor.textBox(), Qt::Key_Return);
    type(editor, "w");
    QCOMPARE(editor.script(), "        x = 1\r\n        z\r\n\t\ty\r\nw"); // tabs give nothing
}

void TestScriptEditor::tabShiftsLines()
{
    ScriptEditor editor;
    editor.setScript("aa\r\nbb\r\ncc\r\ndd");
    QSignalSpy changed(&editor, &ScriptEditor::changed);
    editor.setSelStart(1);
    editor.setSelLength(6);
    QTest::keyClick(editor.textBox(), Qt::Key_Tab);
    QCOMPARE(editor.script(), "    aa\r\n    bb\r\n    cc\r\ndd");
    QCOMPARE(editor.selStart(), 0);
    QCOMPARE(editor.selLength(), 21);
    QVERIFY(changed.count() >= 1);
    QTest::keyClick(editor.textBox(), Qt::Key_Backtab);
    QCOMPARE(editor.script(), "aa\r\nbb\r\ncc\r\ndd");
    QTest::keyClick(editor.textBox(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(editor.script(), "aa\r\nbb\r\ncc\r\ndd");
    placeCaret(editor, 0);
    QTest::keyClick(editor.textBox(), Qt::Key_Tab);
    QCOMPARE(editor.script(), "    aa\r\nbb\r\ncc\r\ndd"); // four blanks, never a tab
}

// In a window, Tab stays in the editor and Ctrl+Tab and Ctrl+Shift+Tab leave it for the
// next and the previous control, the member list closed and nothing typed.
void TestScriptEditor::ctrlTabLeavesTheEditor()
{
    QDialog window;
    auto* before = new QLineEdit(&window);
    auto* editor = new ScriptEditor(&window);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(editor);
    layout->addWidget(after);
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editor->initObjectModel(false, false);
    editor->setScript("");
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor->textBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor->textBox());
    type(*editor, "VorT.");
    QVERIFY(editor->memberList()->isVisible());
    QTest::keyClick(editor->textBox(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), after);
    QVERIFY(!editor->memberList()->isVisible());
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor->textBox(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    QCOMPARE(editor->script(), "    VorT.");
}

void TestScriptEditor::indentCommandIsNoUserEdit()
{
    ScriptEditor editor;
    editor.setScript("sub a()\r\nif x then\r\ny\r\nend if\r\nend sub");
    QSignalSpy changed(&editor, &ScriptEditor::changed);
    editor.indent();
    QCOMPARE(editor.script(), "Sub a()\r\n    If x Then\r\n        y\r\n    End If\r\nEnd Sub\r\n");
    QCOMPARE(changed.count(), 0);
    QVERIFY(!editor.isDirty());
    QCOMPARE(marked(editor, 1), "    {K:If} x {K:Then}");
}

void TestScriptEditor::keysCopyCutAndUndo()
{
    ScriptEditor editor;
    editor.setScript("one two");
    QApplication::clipboard()->setText("kept");
    QTest::keyClick(editor.textBox(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), "kept"); // nothing selected
    editor.setSelStart(4);
    editor.setSelLength(3);
    QTest::keyClick(editor.textBox(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), "two");
    QCOMPARE(editor.script(), "one ");
    QTest::keyClick(editor.textBox(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.script(), "one two");

    auto* picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(picture);
    placeCaret(editor, 0);
    QTest::keyClick(editor.textBox(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor.script(), "one two");
}

void TestScriptEditor::contextMenuStates()
{
    ScriptEditor editor;
    editor.setScript("abc");
    QApplication::clipboard()->setText("x");
    QMenu* menu = editor.contextMenu();
    auto enabled = [menu](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
    };
    QVERIFY(!enabled("mnuCopy"));
    QVERIFY(!enabled("mnuCut"));
    QVERIFY(!enabled("mnuDelete"));
    QVERIFY(!enabled("mnuUndo"));
    QVERIFY(enabled("mnuPaste"));
    QVERIFY(enabled("mnuFind"));
    editor.setSelLength(2);
    editor.contextMenu();
    QVERIFY(enabled("mnuCopy"));
    QVERIFY(enabled("mnuCut"));
    const QStringList captions = [menu] {
        QStringList c;
        for (QAction* a : menu->actions())
            c << (a->isSeparator() ? "-" : a->text());
        return c;
    }();
    QCOMPARE(captions, QStringList({"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-",
                                    "Goto Line...", "Indent", "Find...", "Replace...",
                                    "Repeat Last Find", "-", "Add Variable"}));
}

void TestScriptEditor::gotoLine_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("caret");
    QTest::newRow("letters") << "abc" << 5;
    QTest::newRow("zero") << "0" << 5;
    QTest::newRow("negative") << "-2" << 5;
    QTest::newRow("nothing") << "" << 5;
    QTest::newRow("beyond the last line") << "4" << 5;
    QTest::newRow("first line") << "1" << 0;
    QTest::newRow("a half rounds to even") << "2.5" << 3;
    QTest::newRow("third line") << "3" << 6;
    // Read as every typed number is: "2,5" is no line under English conventions.
    QTest::newRow("the other notation") << "2,5" << 5;
}

void TestScriptEditor::gotoLine()
{
    QFETCH(QString, answer);
    QFETCH(int, caret);
    vb::setLocale(vb::Locale::english());
    ScriptEditor editor;
    editor.setScript("ab\r\ncd\r\nef");
    placeCaret(editor, 5);
    editor.setLineAsk([answer] { return answer; });
    QTest::keyClick(editor.textBox(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(editor.selStart(), caret);
}

void TestScriptEditor::lockedEditorRefusesChanges()
{
    ScriptEditor editor;
    editor.setScript("aa\r\nbb");
    editor.setLocked(true);
    QVERIFY(editor.isLocked());
    QApplication::clipboard()->setText("pasted");
    editor.setSelStart(0);
    editor.setSelLength(4);
    editor.paste();
    editor.cut();
    editor.deleteSelection();
    editor.indent();
    editor.setSelText("x");
    QTest::keyClick(editor.textBox(), Qt::Key_Tab);
    QTest::keyClicks(editor.textBox(), "typed");
    QTest::keyClick(editor.textBox(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor.script(), "aa\r\nbb");
    QVERIFY(!editor.isDirty());
    QMenu* menu = editor.contextMenu();
    for (const char* name : {"mnuPaste", "mnuCut", "mnuDelete", "mnuIndent", "mnuReplace"})
        QVERIFY2(!menu->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(menu->findChild<QAction*>("mnuCopy")->isEnabled());
}

void TestScriptEditor::dropEffects()
{
    ScriptEditor editor;
    editor.resize(300, 200);
    editor.show();
    editor.setScript("abc\r\ndef");
    QMimeData text;
    text.setText("X");
    QWidget* viewport = editor.textBox()->viewport();
    const QPoint at = editor.textBox()
                          ->cursorRect(QTextCursor(editor.textBox()->document()->lastBlock()))
                          .center();
    auto drag = [&](Qt::KeyboardModifiers keys) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, keys);
        QApplication::sendEvent(viewport, &enter);
        return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    };
    placeCaret(editor, 0);
    QCOMPARE(drag(Qt::ControlModifier | Qt::ShiftModifier), Qt::IgnoreAction);
    QCOMPARE(editor.selStart(), 0); // the caret did not move
    QCOMPARE(drag(Qt::ControlModifier), Qt::CopyAction);
    QCOMPARE(drag(Qt::NoModifier), Qt::MoveAction);
    QVERIFY(editor.selStart() >= 4);

    QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(editor.script().contains("X"));
    QVERIFY(editor.isDirty());

    editor.setScript("abc");
    editor.setLocked(true);
    QCOMPARE(drag(Qt::NoModifier), Qt::IgnoreAction);
    QDropEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    QCOMPARE(editor.script(), "abc");
}

void TestScriptEditor::memberListOnPoint()
{
    ScriptEditor editor;
    editor.resize(500, 400);
    editor.show();
    editor.initObjectModel(true, true);
    editor.setScript("x = 1\r\n");
    placeCaret(editor, 6);
    type(editor, "VorT.");
    QListWidget* list = editor.memberList();
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 28);
    QCOMPARE(list->currentItem()->text(), "CurrentCopy");
    // 17 pixels below the top of the character after the point
    QTextCursor after(editor.textBox()->document());
    after.setPosition(11);
    const QPoint top =
        editor.textBox()->viewport()->mapTo(&editor, editor.textBox()->cursorRect(after).topLeft());
    QCOMPARE(list->pos(), top + QPoint(0, 17));

    QTest::keyClick(editor.textBox(), Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClick(editor.textBox(), Qt::Key_Up);
    QTest::keyClick(editor.textBox(), Qt::Key_Up);
    QCOMPARE(list->currentRow(), 0); // stays at the first entry
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    QVERIFY(!list->isVisible());

    type(editor, "FirstGroup.");
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 18);
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    editor.setScript("VorT.Margins");
    placeCaret(editor, 12);
    type(editor, ".");
    QVERIFY(!list->isVisible());
    editor.setScript("s = \"VorT");
    placeCaret(editor, 9);
    type(editor, ".");
    QVERIFY(!list->isVisible());
    editor.setScript("VorT.Nope");
    placeCaret(editor, 9);
    type(editor, ".");
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 28);
}

void TestScriptEditor::memberListNearTheEdges()
{
    ScriptEditor editor;
    editor.resize(230, 120);
    editor.show();
    editor.initObjectModel(false, false);
    editor.setScript("\r\n\r\n\r\n");
    placeCaret(editor, 3);
    type(editor, "VorT.");
    QListWidget* list = editor.memberList();
    QVERIFY(list->isVisible());
    QTextCursor after(editor.textBox()->document());
    after.setPosition(8);
    const QPoint top =
        editor.textBox()->viewport()->mapTo(&editor, editor.textBox()->cursorRect(after).topLeft());
    QCOMPARE(list->x(), 230 - list->width());      // moved left
    QCOMPARE(list->y(), top.y() - list->height()); // above the line
}

void TestScriptEditor::memberListFilterAndBackspace()
{
    ScriptEditor editor;
    editor.resize(500, 400);
    editor.show();
    editor.initObjectModel(false, false);
    editor.setScript("");
    type(editor, "VorT.Fi");
    QListWidget* list = editor.memberList();
    QCOMPARE(list->currentItem()->text(), "FirstGroup");
    QTest::keyClick(editor.textBox(), Qt::Key_Backspace);
    QTest::keyClick(editor.textBox(), Qt::Key_Backspace);
    QVERIFY(list->isVisible());
    QTest::keyClick(editor.textBox(), Qt::Key_Backspace);
    QVERIFY(!list->isVisible());
    QCOMPARE(editor.script(), "VorT");

    editor.setScript("");
    type(editor, "VorT.pagee");
    QCOMPARE(list->currentItem()->text(), "PageEnd");
    QTest::keyClick(editor.textBox(), Qt::Key_Tab); // commits the whole word
    QCOMPARE(editor.script(), "VorT.PageEnd");
    QVERIFY(!list->isVisible());
}

void TestScriptEditor::ctrlSpaceCompletesUniqueMember()
{
    ScriptEditor editor;
    editor.resize(500, 400);
    editor.show();
    editor.initObjectModel(false, false);
    editor.setScript("x = VorT.Tot + 1");
    placeCaret(editor, 12);
    QTest::keyClick(editor.textBox(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(editor.script(), "x = VorT.TotalPageCount + 1");
    QVERIFY(!editor.memberList()->isVisible());

    editor.setScript("VorT.Pagexyz");
    placeCaret(editor, 9);
    QTest::keyClick(editor.textBox(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(editor.memberList()->isVisible());
    QCOMPARE(editor.memberList()->currentItem()->text(), "PageEnd");
    QTest::keyClick(editor.textBox(), Qt::Key_Return);
    // the word after the caret belongs to it and is replaced too
    QVERIFY(editor.script().startsWith("VorT.PageEnd\r\n"));
}

void TestScriptEditor::callTips()
{
    ScriptEditor editor;
    editor.resize(700, 400);
    editor.show();
    editor.initObjectModel(false, false);
    editor.setScript("");
    type(editor, "VorT.OpenRS ");
    QLabel* tip = editor.callTip();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->text(), "OpenRS(spSql As String, ipCursorType As CursorTypeEnum, ipLockType As "
                          "LockTypeEnum) As Recordset");
    QTextCursor name(editor.textBox()->document());
    name.setPosition(5);
    const QPoint top =
        editor.textBox()->viewport()->mapTo(&editor, editor.textBox()->cursorRect(name).topLeft());
    QCOMPARE(tip->y(), top.y() + 17);
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    QVERIFY(!tip->isVisible());

    editor.setScript("");
    type(editor, "VorT.Name ");
    QVERIFY(!tip->isVisible());

    // Near the right edge: never narrower than 300 pixels, then against the edge.
    editor.resize(320, 300);
    editor.setScript("");
    type(editor, "x = x + VorT.OpenRS ");
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->width(), 300);
    QCOMPARE(tip->x(), 20);
}

void TestScriptEditor::referenceFromDescriptionFile()
{
    ScriptEditor editor;
    editor.resize(500, 400);
    editor.show();
    editor.initObjectModel(false, false);
    const QString file = fixture("widgets/invoices.xml");
    QCOMPARE(editor.addReference(file, "Invoices"), 2);

    // The file's dispatch interfaces, without the enumeration; a leading "_" goes.
    const scripting::ScriptReference* ref = editor.model().reference(2);
    QVERIFY(ref);
    QCOMPARE(ref->fileName, file);
    QCOMPARE(ref->libName, "Invoices");
    QCOMPARE(ref->interfaces.size(), 2);
    QCOMPARE(ref->interfaces.at(0).name, "org.vorlane.Invoice");
    QCOMPARE(ref->interfaces.at(1).name, "Printer");
    auto member = [&](int iface, const QString& name) {
        for (const scripting::ScriptMethod& m : ref->interfaces.at(iface - 1).methods)
            if (m.name == name)
                return m;
        scripting::ScriptMethod none;
        none.name = "(none)";
        return none;
    };
    // A method: its parameters as call tips show them, its single out argument as its
    // result. A property (the read accessor comes first) has no parameter text.
    const scripting::ScriptMethod addLine = member(1, "AddLine");
    QVERIFY(!addLine.isProperty);
    QCOMPARE(addLine.params, "text As String, amount As Double");
    QCOMPARE(addLine.returnType, "Long");
    QCOMPARE(addLine.returnInterface, 0);
    QCOMPARE(member(1, "Clear").params, "");
    QCOMPARE(member(1, "Clear").returnType, "");
    QVERIFY(member(1, "Customer").isProperty);
    QCOMPARE(member(1, "Customer").returnType, "String");
    QCOMPARE(member(1, "Total").returnType, "Double");
    QCOMPARE(member(2, "PrintOut").params, "copies As Integer, collate As Boolean");

    // Bound to a variable, the interface's members are what "inv." lists: one entry a
    // name, no signal, never the dispatch plumbing.
    editor.addVariable("inv", 2, vb::Variant(QStringLiteral("org.vorlane.Invoice")));
    editor.addVariable("prn", 2, vb::Variant(QStringLiteral("printer")));
    editor.setScript("");
    type(editor, "inv.");
    QListWidget* list = editor.memberList();
    QVERIFY(list->isVisible());
    QCOMPARE(listed(list), QStringList({"AddLine", "Clear", "Customer", "Total"}));
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    type(editor, "AddLine ");
    QVERIFY(editor.callTip()->isVisible());
    QCOMPARE(editor.callTip()->text(), "AddLine(text As String, amount As Double) As Long");
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);

    QTest::keyClick(editor.textBox(), Qt::Key_Return);
    type(editor, "prn.");
    QVERIFY(list->isVisible());
    QCOMPARE(listed(list), QStringList({"PrintOut"}));
    // The built-in object model stays as it was.
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    QTest::keyClick(editor.textBox(), Qt::Key_Return);
    type(editor, "VorT.");
    QCOMPARE(list->count(), 28);
}

void TestScriptEditor::referenceThatCannotBeRead_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    // An empty file name adds an empty reference, with or without Typelens; a file that
    // Typelens is missing for or cannot read adds nothing.
    QTest::newRow("empty name") << true << "" << 1;
    QTest::newRow("empty name, no Typelens") << false << "" << 1;
    QTest::newRow("no Typelens") << false << "widgets/invoices.xml" << 0;
    QTest::newRow("no such file") << true << "widgets/none.xml" << 0;
    QTest::newRow("not a description") << true << "typelens/broken.xml" << 0;
    QTest::newRow("a folder") << true << "widgets" << 0;
}

void TestScriptEditor::referenceThatCannotBeRead()
{
    QFETCH(bool, installed);
    QFETCH(QString, file);
    QFETCH(int, result);
    // A registry of its own, whose class-library folder holds Typelens or nothing.
    QTemporaryDir empty;
    automation::ClassRegistry registry;
    registry.setLibraryFolders({installed ? QStringLiteral(VOR_TYPELENS_DIR) : empty.path()});
    const scripting::ObjectFactory create = [&](const QString& name) {
        return registry.create(name);
    };
    scripting::ScriptModel model;
    const QString path = file.isEmpty() ? QString() : fixture(file);
    QCOMPARE(model.addReference(path, "Lib", create), result);
    QCOMPARE(model.references().size(), result);
    if (result)
        QVERIFY(model.reference(1)->interfaces.isEmpty());

    vb::Variant book = vb::Variant::fromObject(std::make_shared<Vorbook>());
    model.addReference(QString(), "Live", create);
    model.addInterfaceFromObject(int(model.references().size()), book, "Vorbook", create);
    QCOMPARE(model.references().last().interfaces.size(), installed ? 1 : 0);
}

void TestScriptEditor::interfaceFromLiveObject()
{
    Vorbook report;
    report.InitNewReport();
    report.InsertNewGroup("MAIN", nullptr);
    QVERIFY(report.FirstGroup());
    ScriptEditor editor;
    editor.resize(500, 400);
    editor.show();
    const int ref = editor.addReference(QString(), "Live");
    QCOMPARE(ref, 1);
    editor.addInterfaceFromObject(ref, vb::Variant::fromBorrowed(&report), "Report");
    editor.addInterfaceFromObject(ref, vb::Variant::fromBorrowed(report.FirstGroup()), "VorGroup");
    // No name: the inspector of a live object has none, so nothing is added; a name
    // taken already keeps its first interface; no reference, nothing at all.
    editor.addInterfaceFromObject(ref, vb::Variant::fromBorrowed(&report), QString());
    editor.addInterfaceFromObject(ref, vb::Variant::fromBorrowed(report.FirstGroup()), "report");
    editor.addInterfaceFromObject(2, vb::Variant::fromBorrowed(&report), "Other");
    // What the inspector cannot describe (here no object at all) gives no members.
    editor.addInterfaceFromObject(ref, vb::Variant(), "Empty");
    QCOMPARE(editor.model().references().size(), 1);
    const scripting::ScriptReference* live = editor.model().reference(ref);
    QCOMPARE(live->interfaces.size(), 3);
    QCOMPARE(live->interfaces.at(0).name, "Report");
    QCOMPARE(live->interfaces.at(2).name, "Empty");
    QVERIFY(live->interfaces.at(2).methods.isEmpty());

    // The object's members, with the return types that name another interface of the
    // reference followed: rpt.FirstGroup. lists the group's members.
    editor.addVariable("rpt", ref, vb::Variant(QStringLiteral("Report")));
    editor.setScript("");
    type(editor, "rpt.");
    QListWidget* list = editor.memberList();
    QVERIFY(list->isVisible());
    QCOMPARE(sorted(listed(list)), scriptNames(Vorbook::members()));
    QVERIFY(listed(list).contains("OpenRS"));
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    type(editor, "FirstGroup.");
    QVERIFY(list->isVisible());
    QCOMPARE(sorted(listed(list)), scriptNames(VorGroup::members()));
    QVERIFY(listed(list).contains("NewPage"));
}

void TestScriptEditor::addVariableDialog()
{
    ScriptEditor editor;
    editor.initObjectModel(false, false);
    editor.setScript("myVar = 1");
    editor.setSelStart(0);
    editor.setSelLength(5);
    QString proposed;
    QStringList references;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmAddVariable*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        proposed = dialog->nameBox()->text();
        for (int i = 0; i < dialog->referenceBox()->count(); ++i)
            references << dialog->referenceBox()->itemText(i);
        QCOMPARE(dialog->interfaceBox()->count(), 13);
        QCOMPARE(dialog->interfaceBox()->currentText(), "Vorbook");
        dialog->nameBox()->setText("  Mine  ");
        dialog->interfaceBox()->setCurrentIndex(1);
        dialog->add();
    });
    editor.addVariableCommand();
    QCOMPARE(proposed, "myVar");
    QCOMPARE(references, QStringList{"Vorlane"});
    QCOMPARE(editor.model().variables().last().name, "Mine");
    QCOMPARE(editor.model().variables().last().interfaceName, "VorGroup");

    // The new variable is coloured and starts member lists.
    editor.setScript("mine.x");
    QCOMPARE(editor.script(), "Mine.x");

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmAddVariable*>(QApplication::activeModalWidget());
        dialog->nameBox()->setText("Other");
        dialog->reject();
    });
    editor.addVariableCommand();
    QCOMPARE(editor.model().variables().size(), 2);
}

void TestScriptEditor::addVariableDialogChecks()
{
    QStringList messages;
    frmAddVariable dialog;
    QList<int> styles;
    dialog.setAsk([&](const QString& text, int style, const QString&) {
        messages << text;
        styles << style;
        return 1;
    });
    dialog.show(); // no references filled: the owner has none
    dialog.nameBox()->setText("   ");
    dialog.add();
    dialog.nameBox()->setText("v");
    dialog.add();
    QCOMPARE(messages, QStringList({"Please enter variable name!", "Please select reference!"}));
    QCOMPARE(styles, QList<int>({48, 48}));
    QVERIFY(dialog.isVisible());
}

void TestScriptEditor::addVariableDialogLayout()
{
    frmAddVariable dialog;
    connect(&dialog, &frmAddVariable::fillReferences, [](QComboBox* cb) {
        cb->addItem(QStringLiteral("Vorlane Report Objects Library"), 1);
    });
    connect(&dialog, &frmAddVariable::fillInterfaces, [](QComboBox* cb, int) {
        cb->clear();
        cb->addItem(QStringLiteral("IVorFieldDefaults"), 3);
    });
    dialog.nameBox()->setText(QStringLiteral("oDefaults"));
    VOR_VERIFY_LAYOUT(dialog, QStringLiteral("addvariable"));
    QCOMPARE(dialog.interfaceBox()->currentText(), QStringLiteral("IVorFieldDefaults"));
}

void TestScriptEditor::screenshot()
{
    ScriptEditor editor;
    editor.resize(520, 260);
    editor.show();
    editor.initObjectModel(true, true);
    editor.setScript("' Section script\r\nDim total\r\nIf VorS.Height > 100 Then\r\n    total = "
                     "\"a 'quoted' text\"\r\nEnd If\r\n");
    placeCaret(editor, int(editor.textBox()->toPlainText().size()));
    type(editor, "x = VorT.OpenRS ");
    const QString dir = qEnvironmentVariable("VOR_SCREENSHOT_DIR");
    QApplication::processEvents();
    QImage shot = editor.grab().toImage();
    QVERIFY(!shot.isNull());
    if (!dir.isEmpty())
        shot.save(dir + "/scripteditor-calltip.png");
    editor.setScript("x = 1\r\n");
    placeCaret(editor, 6);
    type(editor, "VorG.");
    QApplication::processEvents();
    if (!dir.isEmpty())
        editor.grab().toImage().save(dir + "/scripteditor-memberlist.png");

    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    const int ref = editor.addReference(fixture("widgets/invoices.xml"), "Invoices");
    editor.addVariable("inv", ref, vb::Variant(QStringLiteral("org.vorlane.Invoice")));
    editor.setScript("' An invoice from a description file\r\nDim inv\r\n");
    placeCaret(editor, int(editor.textBox()->toPlainText().size()));
    type(editor, "inv.");
    QApplication::processEvents();
    QVERIFY(editor.memberList()->isVisible());
    if (!dir.isEmpty())
        editor.grab().toImage().save(dir + "/scripteditor-referencelist.png");
}

QTEST_MAIN(TestScriptEditor)
#include "tst_scripteditor.moc"
