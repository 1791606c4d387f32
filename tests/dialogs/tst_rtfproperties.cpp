// The rich-text properties dialog on the offscreen platform: the rich-text box and its
// toolbar, the flags, geometry and the writes to every selected rich-text object.
#include "dialogs/frmRTFProperties.h"
#include "objects/VorRTF.h"
#include "tests/dialogs/DialogFixture.h"
#include "widgets/DialogKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>

using namespace dialogtest;
using vortest::EditorFixture;

namespace {

// In plain text this reads "plain bold end": "plain " holds positions 0 to 5, "bold" 6 to 9 and "
// end" 10 to 13. selectionLook's rows are counted from these positions.
const QString SampleRtf = QStringLiteral(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}\\f0\\fs20 plain \\b bold\\b0  end\\par}");

// Adds a rich-text object through the fixture with its corners passed unchanged. initialValues
// shows that reversed corners still load: (50, 40, 10, 20) gives left 10, top 20, width 40 and
// height 20.
std::shared_ptr<VorRTF> rtf(EditorFixture& f, qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    return f.objs().AddNewRTF(x1, y1, x2, y2, false);
}

// Sets the anchor at start and extends to end, so start == end leaves a bare insertion point. The
// cursor is a value copy and only takes effect once it is set back on the edit.
void selectText(QTextEdit* edit, int start, int end)
{
    QTextCursor c = edit->textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

} // namespace

// Each *_data slot feeds rows to the slot of the same name, which reads them with QFETCH.
class TestRTFProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialValues();
    void toolbar();
    void textWrittenToEverySelected();
    void geometryAndFlags_data();
    void geometryAndFlags();
    void checkOrder_data();
    void checkOrder();
    void boldButton();
    void selectionLook_data();
    void selectionLook();
    void menus();
    void openFile_data();
    void openFile();
    void keys();
    void ctrlTabLeavesTheText();
    void marksShowOnCaptions_data();
    void marksShowOnCaptions();
    void layoutFits();
};

// Two objects are selected, but every field shows the first one's values ("Letter", its geometry
// and its flags).
void TestRTFProperties::initialValues()
{
    EditorFixture f;
    auto a = rtf(f, 50, 40, 10, 20);
    a->setName(QStringLiteral("Letter"));
    a->Value = SampleRtf;
    a->CanShrink = 0;
    a->CanExpand = 1;
    a->CanSplit = 0;
    a->EvaluateValue = 1;
    a->VorObj().DrawStyle = 5;
    a->VorObj().FillStyle = 4;
    auto b = rtf(f, 0, 0, 5, 5);
    select({a, b});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Field Properties"));
    QCOMPARE(dlg.txtName->text(), QStringLiteral("Letter"));
    QCOMPARE(dlg.txtLeft->text(), QStringLiteral("10"));
    QCOMPARE(dlg.txtTop->text(), QStringLiteral("20"));
    QCOMPARE(dlg.txtWidth->text(), QStringLiteral("40"));
    QCOMPARE(dlg.txtHeight->text(), QStringLiteral("20"));
    QVERIFY(!dlg.chkCanShrink->isChecked());
    QVERIFY(dlg.chkCanExpand->isChecked());
    QVERIFY(!dlg.chkCanSplit->isChecked());
    QVERIFY(dlg.chkEvaluateValue->isChecked());
    QVERIFY(dlg.chkVisible->isChecked());
    QCOMPARE(dlg.cbDrawStyle->currentText(), QStringLiteral("5-Transparent"));
    // The expected text is "4- " followed by six backslash characters.
    QCOMPARE(dlg.cbFillStyle->currentText(), QStringLiteral("4- ") + QString(6, u'\\'));
    QCOMPARE(dlg.RTF->toPlainText(), QStringLiteral("plain bold end"));
    // Loading the text does not mark the box.
    QVERIFY(!dlg.isMarked(dlg.RTF));
    // Update stays disabled after a load because nothing is marked yet.
    QVERIFY(!dlg.cmdUpdate->isEnabled());
    // The left box takes at most 4 typed characters and the name box 15.
    QCOMPARE(dialogkit::typingLimit(dlg.txtLeft), 4);
    QCOMPARE(dialogkit::typingLimit(dlg.txtName), 15);
}

// Runs without load(): the toolbar and its menus exist from construction, each button found by its
// key.
void TestRTFProperties::toolbar()
{
    frmRTFProperties dlg;
    const std::pair<const char*, const char*> tips[] = {
        {"open", "Load From File"}, {"bold", "Bold"},   {"italic", "Italic"},
        {"underline", "Underline"}, {"align", "Align"}, {"font", "Font"},
        {"fontsize", "Font Size"}};
    for (const auto& [key, tip] : tips) {
        QAction* a = dlg.toolbarButton(QString::fromLatin1(key));
        QVERIFY2(a, key);
        QWidget* w = dlg.RTFToolbar->widgetForAction(a);
        QCOMPARE(w->toolTip(), QString::fromLatin1(tip));
    }
    // The align menu's order matters: menus() triggers the entry at index 2 and expects centring.
    // The stored data key, not the shown text, names the alignment.
    QStringList align;
    for (QAction* a : dlg.toolbarMenu(QStringLiteral("align"))->actions())
        align << a->text() + u'=' + a->data().toString();
    QCOMPARE(align, (QStringList{QStringLiteral("Sol=left"), QStringLiteral("Sağ=right"),
                                 QStringLiteral("Ortala=center")}));
    QStringList sizes;
    for (QAction* a : dlg.toolbarMenu(QStringLiteral("fontsize"))->actions())
        sizes << a->text();
    QCOMPARE(sizes.join(u' '), QStringLiteral("8 10 11 12 14 16 18 20 22 24 26 28 32"));
}

// A shape sits between the two rich-text objects in the selection; only the rich-text objects'
// Value is checked.
void TestRTFProperties::textWrittenToEverySelected()
{
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    auto shape = f.rect(0, 0, 3, 3);
    auto b = rtf(f, 20, 20, 30, 30);
    a->Value = SampleRtf;
    b->Value = QStringLiteral("other");
    select({a, shape, b});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QTextCursor c = dlg.RTF->textCursor();
    c.movePosition(QTextCursor::End);
    // Typing through the box's own cursor is a user edit, so it marks the box and enables Update.
    c.insertText(QStringLiteral(" more"));
    QVERIFY(dlg.isMarked(dlg.RTF));
    QVERIFY(dlg.cmdUpdate->isEnabled());
    dlg.cmdUpdate->click();
    QCOMPARE(plainText(a->Value), QStringLiteral("plain bold end more"));
    // b's earlier "other" is replaced by exactly the string written to a.
    QCOMPARE(b->Value, a->Value);
    // The stored value stays RTF and keeps the bold control word from SampleRtf.
    QVERIFY(a->Value.startsWith(QStringLiteral("{\\rtf")));
    QVERIFY(a->Value.contains(QStringLiteral("\\b")));
    // The whole Update is one undo step, and undoing it restores both objects.
    QCOMPARE(f.undoCount(), 1);
    f.editor.undo();
    QCOMPARE(a->Value, SampleRtf);
    QCOMPARE(b->Value, QStringLiteral("other"));
}

// The en_US rows show halves rounding to even: 12.5 gives 12 and 13.5 gives 14.
void TestRTFProperties::geometryAndFlags_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("expectedLeft");
    QTest::addColumn<int>("expectedWidth");
    QTest::newRow("en") << "en_US"
                        << "12.5"
                        << "13.5" << 12 << 14;
    // Read in the desktop's notation: the comma is the decimal point, not the end.
    QTest::newRow("tr decimal comma") << "tr_TR"
                                      << "12,9"
                                      << "7" << 13 << 7;
    // In tr_TR "2,5" gives 2 and "3,5" gives 4, again halving to the even number.
    QTest::newRow("tr halves to even") << "tr_TR"
                                       << "2,5"
                                       << "3,5" << 2 << 4;
}

// Left and width are typed and two flags clicked, then Update writes them to both selected
// objects.
void TestRTFProperties::geometryAndFlags()
{
    QFETCH(QString, locale);
    QFETCH(QString, left);
    QFETCH(QString, width);
    QFETCH(int, expectedLeft);
    QFETCH(int, expectedWidth);
    LocaleScope scope(locale);
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    auto b = rtf(f, 40, 30, 100, 70);
    select({a, b});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtLeft, left);
    type(dlg.txtWidth, width);
    // A click flips the loaded state. With these new objects CanSplit ends at 0 and EvaluateValue
    // at 1, while the unclicked CanShrink stays 1.
    dlg.chkCanSplit->click();
    dlg.chkEvaluateValue->click();
    dlg.cmdUpdate->click();
    // No message is recorded, so every typed value was accepted.
    QCOMPARE(rec.messages, QStringList());
    for (const auto& o : {a, b}) {
        QCOMPARE(o->Left(), expectedLeft);
        QCOMPARE(o->Width(), expectedWidth);
        QCOMPARE(o->CanSplit, 0);
        QCOMPARE(o->EvaluateValue, 1);
        QCOMPARE(o->CanShrink, 1);
    }
    // Top and height were not marked: each keeps its own.
    QCOMPARE(b->Top(), 30);
    QCOMPARE(b->Height(), 40);
    QCOMPARE(a->Height(), 10);
}

// The top row has a bad width as well, yet only the top is reported. Checks stop at the first
// failing field, with top checked before width.
void TestRTFProperties::checkOrder_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("top") << "t"
                         << "w"
                         << "Field Properties|Top must be numeric!"
                         << "txtTop";
    // An empty width counts as not numeric. A negative one is numeric but outside the range.
    QTest::newRow("width") << "1"
                           << ""
                           << "Field Properties|Width must be numeric!"
                           << "txtWidth";
    QTest::newRow("negative width")
        << "1"
        << "-3"
        << "Field Properties|Width must be a whole number from 0 to 2147483647!"
        << "txtWidth";
}

// CanShrink is clicked before the failing Update to show that a refused Update writes nothing.
void TestRTFProperties::checkOrder()
{
    QFETCH(QString, top);
    QFETCH(QString, width);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dlg.chkCanShrink->click();
    type(dlg.txtTop, top);
    type(dlg.txtWidth, width);
    dlg.cmdUpdate->click();
    // The recorded entry is "48|" followed by what shownMessage makes of the title and text.
    QCOMPARE(rec.messages, QStringList{QStringLiteral("48|") + shownMessage(message)});
    // Focus moves to the field whose check failed.
    QCOMPARE(dlg.focusWidget()->objectName(), focus);
    QCOMPARE(f.undoCount(), 0);
    QCOMPARE(a->CanShrink, 1);
}

// Checks when the Bold button's pressed look follows the text and when it waits for a selection
// change.
void TestRTFProperties::boldButton()
{
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    a->Value = QStringLiteral("abc");
    select({a});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QAction* bold = dlg.toolbarButton(QStringLiteral("bold"));
    // At an insertion point: the next text is bold and the button looks pressed.
    selectText(dlg.RTF, 3, 3);
    bold->trigger();
    QVERIFY(bold->isChecked());
    QVERIFY(dlg.isMarked(dlg.RTF));
    dlg.RTF->insertPlainText(QStringLiteral("D"));
    // With a selection: the text changes, the look waits for the next selection change.
    selectText(dlg.RTF, 0, 2);
    QVERIFY(!bold->isChecked());
    bold->trigger();
    // Bolding "ab" leaves the button unpressed until the selection changes. Selecting "a" alone
    // then shows it pressed.
    QVERIFY(!bold->isChecked());
    selectText(dlg.RTF, 0, 1);
    QVERIFY(bold->isChecked());
    dlg.cmdUpdate->click();
    // The stored value is parsed in a separate box, so the check does not depend on the dialog's
    // own state. The expected result is "ab" bold from the second trigger, "c" plain and "D" bold
    // from the first.
    richedit::RichTextBox box;
    box.setTextRTF(a->Value);
    QCOMPARE(box.text(), QStringLiteral("abcD"));
    const std::pair<int, bool> expected[] = {{0, true}, {1, true}, {2, false}, {3, true}};
    for (const auto& [pos, on] : expected) {
        // One character at a time, so each selBold gives a single definite answer.
        box.select(pos, 1);
        QCOMPARE(box.selBold(), std::optional<bool>(on));
    }
}

void TestRTFProperties::selectionLook_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("pressed");
    // 7..9 lies inside "bold". A caret at 10 follows the final "d" and takes its bold format.
    QTest::newRow("inside bold") << 7 << 9 << true;
    QTest::newRow("caret after bold") << 10 << 10 << true;
    QTest::newRow("plain") << 0 << 5 << false;
    // 4..8 spans the plain "e " and the start of "bold", so the mixed selection leaves the button
    // unpressed.
    QTest::newRow("mixed") << 4 << 8 << false;
}

// Moving the selection only updates the buttons' look and never marks the box. Italic stays
// unpressed because SampleRtf has no italic.
void TestRTFProperties::selectionLook()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, pressed);
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    a->Value = SampleRtf;
    select({a});
    frmRTFProperties dlg;
    dlg.load(f.report, f.objs());
    selectText(dlg.RTF, start, end);
    QCOMPARE(dlg.toolbarButton(QStringLiteral("bold"))->isChecked(), pressed);
    QVERIFY(!dlg.toolbarButton(QStringLiteral("italic"))->isChecked());
    QVERIFY(!dlg.isMarked(dlg.RTF));
}

// Applies both toolbar menus to the whole word "line" (0..4), then reads the stored RTF back.
void TestRTFProperties::menus()
{
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    a->Value = QStringLiteral("line");
    select({a});
    frmRTFProperties dlg;
    dlg.load(f.report, f.objs());
    selectText(dlg.RTF, 0, 4);
    dlg.toolbarMenu(QStringLiteral("align"))->actions().at(2)->trigger(); // "Ortala"
    QVERIFY(dlg.isMarked(dlg.RTF));
    // The size entry is found by its text, so the test does not depend on its position in the
    // menu.
    QAction* size14 = nullptr;
    for (QAction* s : dlg.toolbarMenu(QStringLiteral("fontsize"))->actions())
        if (s->text() == u"14")
            size14 = s;
    size14->trigger();
    dlg.cmdUpdate->click();
    richedit::RichTextBox box;
    box.setTextRTF(a->Value);
    box.select(0, 4);
    QCOMPARE(box.selAlignment(), std::optional(richedit::Alignment::Center));
    QCOMPARE(box.selFontSize(), std::optional(14.0));
}

// In the "cancelled" row no file is written and the picker returns an empty path. In the "not rich
// text" row a file is read, but the box keeps "start".
void TestRTFProperties::openFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rich text") << "{\\rtf1\\ansi loaded\\par}"
                               << "loaded";
    QTest::newRow("not rich text") << "plain words"
                                   << "start";
    QTest::newRow("cancelled") << ""
                               << "start";
}

// The file-picking service is replaced so that it answers with the temporary path, or with nothing
// when the row has no content.
void TestRTFProperties::openFile()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toLatin1());
    }
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    a->Value = QStringLiteral("start");
    select({a});
    RecordedServices rec;
    auto services = rec.services();
    services.openRtfFile = [&](QWidget*) { return content.isEmpty() ? QString() : path; };
    frmRTFProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    dlg.toolbarButton(QStringLiteral("open"))->trigger();
    QCOMPARE(dlg.RTF->toPlainText(), expected);
    // The box is marked only when a file's text actually replaced it. No row records a message,
    // not even plain words.
    QCOMPARE(dlg.isMarked(dlg.RTF), expected != u"start");
    QVERIFY(rec.messages.isEmpty());
}

// F1 on the text box and on a check box each record the same help topic. Escape on a field closes
// the shown dialog as Rejected.
void TestRTFProperties::keys()
{
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QTest::keyClick(dlg.RTF, Qt::Key_F1);
    QTest::keyClick(dlg.chkCanSplit, Qt::Key_F1);
    QCOMPARE(rec.helpTopics, QStringList(2, QStringLiteral("RTF object.htm")));
    dlg.show();
    QTest::keyClick(dlg.txtLeft, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// The text box keeps Tab (a tab in the text); Ctrl+Tab leaves it for the check boxes
// below, Ctrl+Shift+Tab for the control before it, from which Tab comes back.
void TestRTFProperties::ctrlTabLeavesTheText()
{
    EditorFixture f;
    auto a = rtf(f, 0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dlg.show();
    // Waits for the window to become active so the focus moves below are real on the offscreen
    // platform.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.RTF->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dlg.RTF, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.RTF);
    // Plain Tab stayed in the box and typed a tab character.
    QCOMPARE(dlg.RTF->toPlainText(), QStringLiteral("\t"));
    QTest::keyClick(dlg.RTF, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), dlg.chkCanShrink);
    dlg.RTF->setFocus(Qt::TabFocusReason);
    // The control before the box is whichever one gets focus, checked only to be another widget
    // inside the dialog.
    QTest::keyClick(dlg.RTF, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* before = QApplication::focusWidget();
    QVERIFY(before && before != dlg.RTF && dlg.isAncestorOf(before));
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.RTF);
    // The tab typed earlier is still the only text, so neither Ctrl+Tab nor the Tab back into the
    // box typed anything.
    QCOMPARE(dlg.RTF->toPlainText(), QStringLiteral("\t"));
}

// Each caption is the text boldCaptions reports: text before a slash, then the caption. For
// chkCanSplit the text before the slash is empty.
void TestRTFProperties::marksShowOnCaptions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::newRow("txtHeight") << "txtHeight"
                               << "Definition/Height:";
    QTest::newRow("chkVisible") << "chkVisible"
                                << "Definition/Visible";
    QTest::newRow("chkCanSplit") << "chkCanSplit"
                                 << "/Can Split";
    QTest::newRow("cbDrawStyle") << "cbDrawStyle"
                                 << "Border/Style:";
    QTest::newRow("lblFillColor") << "lblFillColor"
                                  << "Fill/Color:";
}

// A changed control's caption turns bold until the dialog is loaded again.
void TestRTFProperties::marksShowOnCaptions()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    EditorFixture f;
    auto r = rtf(f, 0, 0, 40, 20);
    select({r});
    RecordedServices rec;
    // Gives the color service an answer so that changing the fill-color label takes effect.
    rec.colorAnswer = QColor(Qt::blue);
    frmRTFProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QCOMPARE(boldCaptions(dlg), QStringList{});
    auto* w = dlg.findChild<QWidget*>(control);
    QVERIFY(w);
    changeAsUser(w);
    QVERIFY(dlg.isMarked(w));
    QCOMPARE(boldCaptions(dlg), QStringList{caption});
    // Loading again clears every mark, so no caption stays bold.
    dlg.load(f.report, f.objs());
    QCOMPARE(boldCaptions(dlg), QStringList{});
}

// Checks the layout against its stored name "rtf-properties", then checks that every visible
// direct child lies inside the dialog after adjustSize.
void TestRTFProperties::layoutFits()
{
    EditorFixture f;
    auto a = rtf(f, 10, 5, 120, 40);
    a->setName(QStringLiteral("RTF1"));
    a->Value = SampleRtf;
    select({a});
    frmRTFProperties dlg;
    dlg.load(f.report, f.objs());
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("rtf-properties"));
    dlg.adjustSize();
    // mapTo(&dlg, QPoint()) gives the child's top-left corner in dialog coordinates, which is then
    // compared with the dialog rect.
    for (QWidget* w : dlg.findChildren<QWidget*>())
        if (w->isVisibleTo(&dlg) && w->parentWidget() == &dlg)
            QVERIFY2(dlg.rect().contains(QRect(w->mapTo(&dlg, QPoint()), w->size())),
                     qPrintable(w->objectName()));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestRTFProperties)
#include "tst_rtfproperties.moc"
