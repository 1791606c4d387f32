// The dialog kit: the wait cursor comes back on every way out and only once, a report
// font becomes the screen font it stands for, and the "Definition" frame holds its boxes
// under the names the dialog tests find them by; Enter presses the focused button, else
// the dialog's default one, and Escape its Cancel; a caption's access key moves the focus
// to its buddy. A box of several lines gives back the line ends it was given, and an
// edit changes only what it edits; every box pastes only text a report can hold, rich
// text without pictures and without reading what it names; a box's limit refuses an
// edit whole, saying so, and never cuts what was set, however long.
#include "report/KelFont.h"
#include "widgets/DialogKit.h"
#include "widgets/ScriptEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

#include <sys/inotify.h>
#include <unistd.h>

class TestDialogKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitCursorRestoresOnce();
    void waitCursorRestoresOnThrow();
    void fontOfKelFont_data();
    void fontOfKelFont();
    void definitionFrame();
    void dialogKeys_data();
    void dialogKeys();
    void noDefaultButton();
    void tabLeavesSeveralLines();
    void ownButtonShowsAsDefault();
    void ctrlTabLeavesABoxThatKeepsTab_data();
    void ctrlTabLeavesABoxThatKeepsTab();
    void buddyCaptionKey();
    void labelledBuddyRow();
    void editableListKeepsItsEntries();
    void listRulesKeepWhatIsTyped();
    void titleFitsAMessageBox();
    void textBoxGivesBackItsLineEnds_data();
    void textBoxGivesBackItsLineEnds();
    void pasteTakesOnlyText_data();
    void pasteTakesOnlyText();
    void typingLimit_data();
    void typingLimit();
    void limitRefusesAnEditWhole();
    void pasteLeavesOutWhatAReportCannotHold_data();
    void pasteLeavesOutWhatAReportCannotHold();
    void richPasteTakesTextAndFormatOnly();
    void longValuesKeptWhole_data();
    void longValuesKeptWhole();
};

namespace {

// Text with characters a report file cannot hold (a control character, escape, bell
// and NUL among the letters), and what a paste keeps of it.
const QString Controls = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1B) +
                         QStringLiteral("c") + QChar(0x07) + QStringLiteral("d") + QChar(0) +
                         QStringLiteral("e");
const QString ControlsKept = QStringLiteral("abcde");

// The tool tip shown now; empty when none is.
QString toolTipShown()
{
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The context menu a box has popped up.
QMenu* poppedMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

void TestDialogKit::waitCursorRestoresOnce()
{
    QApplication::setOverrideCursor(Qt::CrossCursor); // the caller's own
    {
        dialogkit::WaitCursor wait;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        wait.restore();
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        wait.restore(); // a second restore must not take the caller's cursor away
    }
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

void TestDialogKit::waitCursorRestoresOnThrow()
{
    try {
        const dialogkit::WaitCursor wait;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!QApplication::overrideCursor());
}

void TestDialogKit::fontOfKelFont_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("styled");
    QTest::newRow("sized, every style") << 13.5f << true;
    QTest::newRow("no size, plain") << 0.0f << false;
}

void TestDialogKit::fontOfKelFont()
{
    QFETCH(float, size);
    QFETCH(bool, styled);
    KelFont k;
    k.Name = QStringLiteral("DejaVu Sans");
    k.Size = size;
    k.Bold = k.Italic = k.Underline = k.Strikethrough = styled;
    const QFont f = dialogkit::toQFont(k);
    QCOMPARE(f.family(), QStringLiteral("DejaVu Sans"));
    // A font without a size keeps the size a font of that family is made with.
    QCOMPARE(f.pointSizeF(), size > 0 ? double(size) : QFont(k.Name).pointSizeF());
    QCOMPARE(f.bold(), styled);
    QCOMPARE(f.italic(), styled);
    QCOMPARE(f.underline(), styled);
    QCOMPARE(f.strikeOut(), styled);
}

void TestDialogKit::definitionFrame()
{
    QDialog dialog;
    auto* name = new QLineEdit(&dialog);
    const dialogkit::DefinitionFrame d = dialogkit::definitionFrame(&dialog, name);
    QCOMPARE(d.frame->title(), QStringLiteral("Definition"));
    QCOMPARE(name->parentWidget(), d.frame);
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {d.left, "txtLeft"}, {d.top, "txtTop"}, {d.width, "txtWidth"}, {d.height, "txtHeight"}};
    for (const auto& [box, objectName] : boxes) {
        QCOMPARE(box->parentWidget(), d.frame);
        QCOMPARE(box->objectName(), QString::fromLatin1(objectName));
        QCOMPARE(dialogkit::typingLimit(box), 4);
        QCOMPARE(box->maximumWidth(), 70);
    }
    QCOMPARE(d.visible->text(), QStringLiteral("Visible"));
    QCOMPARE(d.visible->objectName(), QStringLiteral("chkVisible"));
}

// A dialog built with the kit: a box, a check box, a box of several lines, a box whose
// Enter presses "other", the buttons "ok" (the default one, when `withDefault`), "other"
// and "cancel" (Escape's, when `withCancel`). Each click is recorded by the button's
// name.
struct KeyDialog
{
    QDialog dialog;
    QLineEdit* box = dialogkit::lineEdit(&dialog, "box");
    QCheckBox* check = dialogkit::checkBox(QStringLiteral("Check"), &dialog, "check");
    QPlainTextEdit* lines = dialogkit::textBox(&dialog, "lines");
    QLineEdit* own = dialogkit::lineEdit(&dialog, "own");
    QPushButton* ok = dialogkit::button(QStringLiteral("OK"), &dialog, "ok");
    QPushButton* other = dialogkit::button(QStringLiteral("Other"), &dialog, "other");
    QPushButton* cancel = dialogkit::button(QStringLiteral("Cancel"), &dialog, "cancel");
    QStringList clicks;

    KeyDialog(bool withDefault, bool withCancel)
    {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w :
             std::initializer_list<QWidget*>{box, check, lines, own, ok, other, cancel})
            layout->addWidget(w);
        for (QPushButton* b : {ok, other, cancel})
            QObject::connect(b, &QPushButton::clicked, &dialog,
                             [this, b] { clicks << b->objectName(); });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        dialogkit::dialogKeys(&dialog, withDefault ? ok : nullptr, withCancel ? cancel : nullptr);
        dialogkit::enterPresses(own, other);
    }

    bool show()
    {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
};

void TestDialogKit::dialogKeys_data()
{
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("rejected");
    const int none = Qt::NoModifier;
    const int enter = Qt::Key_Return;
    const int escape = Qt::Key_Escape;
    QTest::newRow("Enter on a focused button: that button")
        << true << true << "other" << enter << none << "other" << false;
    QTest::newRow("Enter on a focused Cancel: Cancel")
        << true << true << "cancel" << enter << none << "cancel" << true;
    QTest::newRow("Enter in a box: the default button")
        << true << true << "box" << enter << none << "ok" << false;
    QTest::newRow("keypad Enter in a box: the default button")
        << true << true << "box" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "ok" << false;
    QTest::newRow("Enter on a check box: the default button")
        << true << true << "check" << enter << none << "ok" << false;
    QTest::newRow("Ctrl+Enter in a box: nothing")
        << true << true << "box" << enter << int(Qt::ControlModifier) << "" << false;
    QTest::newRow("Enter in several lines: a new line")
        << true << true << "lines" << enter << none << "" << false;
    QTest::newRow("Escape in a box: Cancel")
        << true << true << "box" << escape << none << "cancel" << true;
    QTest::newRow("Escape on a focused button: Cancel")
        << true << true << "other" << escape << none << "cancel" << true;
    QTest::newRow("no default, Enter in a box: nothing")
        << false << true << "box" << enter << none << "" << false;
    QTest::newRow("no default, Enter on a focused button: that button")
        << false << true << "other" << enter << none << "other" << false;
    QTest::newRow("Enter in a box with a button of its own: that button")
        << true << true << "own" << enter << none << "other" << false;
    QTest::newRow("no default, Enter in a box with a button of its own: that button")
        << false << true << "own" << enter << none << "other" << false;
    QTest::newRow("Escape in a box with a button of its own: Cancel")
        << true << true << "own" << escape << none << "cancel" << true;
    QTest::newRow("no Cancel, Escape: the dialog is rejected")
        << true << false << "box" << escape << none << "" << true;
}

// Enter presses the focused push button, else the button of the focused box, else the
// default one; Escape presses Cancel.
void TestDialogKit::dialogKeys()
{
    QFETCH(bool, withDefault);
    QFETCH(bool, withCancel);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    QFETCH(bool, rejected);
    KeyDialog k(withDefault, withCancel);
    QVERIFY(k.show());
    auto* focused = k.dialog.findChild<QWidget*>(focus);
    focused->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), focused);
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(k.clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    QCOMPARE(k.dialog.isVisible(), !rejected);
    if (focus == u"lines")
        QCOMPARE(k.lines->toPlainText(), QStringLiteral("\n"));
}

// Without a default button no button takes its place, not even one that had the focus:
// Enter in the box still presses nothing, and no button shows as the default.
void TestDialogKit::noDefaultButton()
{
    KeyDialog k(false, true);
    QVERIFY(k.show());
    for (QWidget* w : std::initializer_list<QWidget*>{k.box, k.other, k.box}) {
        w->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), w);
    }
    for (QPushButton* b : {k.ok, k.other, k.cancel})
        QVERIFY2(!b->isDefault(), qPrintable(b->objectName()));
    QTest::keyClick(k.box, Qt::Key_Return);
    QVERIFY(k.clicks.isEmpty());
    QVERIFY(k.dialog.isVisible());
}

// Tab and Shift+Tab in a box of several lines move the focus on and back, as in any
// other box; the text gets no tab.
void TestDialogKit::tabLeavesSeveralLines()
{
    KeyDialog k(true, true);
    QVERIFY(k.show());
    k.lines->setFocus(Qt::TabFocusReason);
    QTest::keyClick(k.lines, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), k.own);
    QTest::keyClick(k.own, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), k.lines);
    QTest::keyClick(k.lines, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), k.check);
    QCOMPARE(k.lines->toPlainText(), QString());
    QVERIFY(k.clicks.isEmpty());
}

// While a box with a button of its own has the focus, that button shows as the default
// one; away from the box the dialog's default button does again.
void TestDialogKit::ownButtonShowsAsDefault()
{
    KeyDialog k(true, true);
    QVERIFY(k.show());
    k.box->setFocus(Qt::TabFocusReason);
    QVERIFY(k.ok->isDefault());
    QTest::keyClick(k.box, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), k.own);
    QVERIFY(k.other->isDefault());
    QVERIFY(!k.ok->isDefault());
    k.box->setFocus(Qt::TabFocusReason);
    QVERIFY(k.ok->isDefault());
    QVERIFY(!k.other->isDefault());
}

void TestDialogKit::ctrlTabLeavesABoxThatKeepsTab_data()
{
    QTest::addColumn<bool>("onTabPage");
    QTest::newRow("in the dialog") << false;
    QTest::newRow("on a tab page") << true;
}

// A box that keeps Tab (a rich-text box): Tab types a tab, Ctrl+Tab moves the focus to
// the next control and Ctrl+Shift+Tab to the previous one, before any shortcut of the
// window takes the keys; on a tab page the page stays.
void TestDialogKit::ctrlTabLeavesABoxThatKeepsTab()
{
    QFETCH(bool, onTabPage);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    QLineEdit* before = dialogkit::lineEdit(&dialog, "before");
    layout->addWidget(before);
    QTabWidget* pages = onTabPage ? dialogkit::tabs(&dialog, "pages") : nullptr;
    auto* box = new QTextEdit(pages ? nullptr : &dialog);
    if (pages) {
        pages->addTab(box, QStringLiteral("Text"));
        pages->addTab(dialogkit::lineEdit(nullptr, "other"), QStringLiteral("Other"));
        layout->addWidget(pages);
    } else {
        layout->addWidget(box);
    }
    QPushButton* after = dialogkit::button(QStringLiteral("After"), &dialog, "after");
    layout->addWidget(after);
    dialogkit::ctrlTabLeaves(box);
    int shortcuts = 0;
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)})
        QObject::connect(new QShortcut(keys, &dialog), &QShortcut::activated, &dialog,
                         [&shortcuts] { ++shortcuts; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->toPlainText(), QStringLiteral("\t"));
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), after);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* previous = pages ? static_cast<QWidget*>(pages->tabBar()) : before;
    QCOMPARE(QApplication::focusWidget(), previous);
    QCOMPARE(box->toPlainText(), QStringLiteral("\t"));
    QCOMPARE(shortcuts, 0);
    if (pages)
        QCOMPARE(pages->currentIndex(), 0);
}

void TestDialogKit::buddyCaptionKey()
{
    QDialog dialog;
    QLineEdit* first = dialogkit::lineEdit(&dialog, "first");
    QLineEdit* name = dialogkit::lineEdit(&dialog, "name");
    QLabel* caption = dialogkit::buddyLabel(QStringLiteral("&Name:"), name, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(caption);
    layout->addWidget(name);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    first->setFocus();
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), name);
}

// A labelled row whose caption is its field's label: Alt and the caption's & letter
// move the focus there, and the caption names the field for assistive tools.
void TestDialogKit::labelledBuddyRow()
{
    QDialog dialog;
    QLineEdit* first = dialogkit::lineEdit(&dialog, "txtFirst");
    QComboBox* second = dialogkit::dropDownList(&dialog, "cboSecond", {QStringLiteral("a")});
    auto* grid = new QGridLayout(&dialog);
    dialogkit::addLabelledBuddy(grid, 0, 0, QStringLiteral("&Name:"), first);
    dialogkit::addLabelledBuddy(grid, 1, 0, QStringLiteral("&Kind:"), second);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const std::pair<Qt::Key, QWidget*> keys[] = {{Qt::Key_K, second}, {Qt::Key_N, first}};
    for (const auto& [key, field] : keys) {
        QTest::keyClick(&dialog, key, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), field);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name),
             QStringLiteral("Name:"));
}

// An editable list Qt makes is none of the kit's until listRules: then it completes and
// recases nothing, takes no entry for a text that spells one, adds nothing on Enter, and
// its keys follow the box rules. A choice from the list (the arrow keys) takes an entry.
void TestDialogKit::listRulesKeepWhatIsTyped()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QComboBox(&dialog);
    list->setEditable(true);
    list->addItems({QStringLiteral("dd/mm/yy"), QStringLiteral("CustomerTotal")});
    layout->addWidget(list);
    layout->addWidget(dialogkit::lineEdit(&dialog, "next"));
    QVERIFY(!dialogkit::followsBoxRules(list));
    dialogkit::listRules(list);
    QVERIFY(dialogkit::followsBoxRules(list));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy taken(list, &QComboBox::activated);
    for (const QString& typed : {QStringLiteral("dd/mm"), QStringLiteral("customertotal"),
                                 QStringLiteral("CustomerTotal")}) {
        list->setCurrentIndex(-1);
        list->setFocus();
        QTest::keyClicks(list, typed);
        QTest::keyClick(list, Qt::Key_Return);
        list->clearFocus();
        QCOMPARE(list->currentText(), typed);
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->count(), 2);
    }
    QVERIFY(taken.isEmpty());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(list->currentText(), QStringLiteral("dd/mm/yy"));
}

// The text typed into an editable list is its value; Enter adds it to no list.
void TestDialogKit::editableListKeepsItsEntries()
{
    QDialog dialog;
    QComboBox* list = dialogkit::editableList(&dialog, "cboFormat",
                                              {QStringLiteral("#,##0"), QStringLiteral("NOCR")});
    QCOMPARE(list->objectName(), QStringLiteral("cboFormat"));
    dialog.show();
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), QStringLiteral("0.00"));
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    QCOMPARE(list->currentText(), QStringLiteral("0.00"));
    QCOMPARE(list->count(), 2);
}

// Qt's message box fixes its size to its text as it shows: it still ends as wide as its
// title needs, and stays so when the title changes while it is shown.
void TestDialogKit::titleFitsAMessageBox()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlane"));
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("A title far longer than the text of the box below it"));
    box.setText(QStringLiteral("Done."));
    dialogkit::fitTitle(&box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY2(box.width() >= dialogkit::titleWidth(&box),
             qPrintable(QStringLiteral("%1 wide, the title needs %2")
                            .arg(box.width())
                            .arg(dialogkit::titleWidth(&box))));
    box.setWindowTitle(box.windowTitle() + QStringLiteral(", and longer still"));
    QVERIFY(box.width() >= dialogkit::titleWidth(&box));
}

void TestDialogKit::textBoxGivesBackItsLineEnds_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("expected");
    const QString nbsp = QString(QChar(QChar::Nbsp));
    const QString mixed = QStringLiteral("a\r\nb\nc\rd");
    // Untouched, or typed and taken back: what was given, character for character.
    for (const char* edit : {"", "typed and undone"}) {
        const auto row = [&](const char* name, const QString& given) {
            QTest::addRow("%s%s%s", name, *edit ? ", " : "", edit) << given << edit << given;
        };
        row("CR LF", QStringLiteral("SELECT a\r\nFROM t\r\n"));
        row("LF", QStringLiteral("SELECT a\nFROM t"));
        row("CR", QStringLiteral("SELECT a\rFROM t"));
        row("mixed", mixed);
        row("no-break space", QStringLiteral("a") + nbsp + QStringLiteral("b\r\nc"));
    }
    // A line added: every line ends as the first line end given did (CR LF for none),
    // as the script boxes end every line with CR LF.
    QTest::newRow("CR LF, line added") << QStringLiteral("SELECT a\r\nFROM t") << "line added"
                                       << QStringLiteral("SELECT a\r\nFROM t\r\nx");
    QTest::newRow("LF, line added") << QStringLiteral("SELECT a\nFROM t") << "line added"
                                    << QStringLiteral("SELECT a\nFROM t\nx");
    QTest::newRow("one line, line added")
        << QStringLiteral("North") << "line added" << QStringLiteral("North\r\nx");
    // Every line end the user left alone stays as it was given.
    QTest::newRow("mixed, line added")
        << mixed << "line added" << QStringLiteral("a\r\nb\nc\rd\r\nx");
    QTest::newRow("no-break space, line added")
        << QStringLiteral("a") + nbsp + QStringLiteral("b") << "line added"
        << QStringLiteral("a") + nbsp + QStringLiteral("b\r\nx");
    // What a script box holds: no-break spaces, the line and paragraph separators, a lone
    // CR, lines ended by LF alone, blanks at either end. An edit changes what it edits.
    const QString odd = QStringLiteral("  x = \"1") + nbsp + QStringLiteral("000\"\r\ny = 1") +
                        QChar(QChar::LineSeparator) + QStringLiteral("z = 2") +
                        QChar(QChar::ParagraphSeparator) + QStringLiteral("w = 3\rv = 4\nu = 5  ");
    QTest::newRow("script characters") << odd << "" << odd;
    QTest::newRow("script characters, typed and undone") << odd << "typed and undone" << odd;
    QTest::newRow("script characters, typed in the middle")
        << odd << "typed in the middle" << QString(odd).insert(odd.indexOf(u'y') + 1, u'Q');
    QTest::newRow("script characters, line added")
        << odd << "line added" << odd + QStringLiteral("\r\nx");
    QTest::newRow("script characters, lines joined")
        << odd << "lines joined" << QString(odd).remove(odd.indexOf(QStringLiteral("\rv")), 1);
    QTest::newRow("script characters, all replaced")
        << odd << "all replaced" << QString(odd).replace(u'=', QStringLiteral(":="));
    // Shift+Enter begins a line as Enter does.
    QTest::newRow("LF, Shift+Enter")
        << QStringLiteral("a\nb") << "shift line added" << QStringLiteral("a\nb\nx");
}

void TestDialogKit::textBoxGivesBackItsLineEnds()
{
    QFETCH(QString, given);
    QFETCH(QString, edit);
    QFETCH(QString, expected);
    QDialog dialog;
    dialogkit::TextBox* box = dialogkit::textBox(&dialog, "lines");
    box->setText(given);
    box->moveCursor(QTextCursor::End);
    // Where the first "y" is in the box (a CR LF before it is one character there).
    const auto at = [&](QChar c) { return int(dialogkit::boxLines(given).indexOf(c)); };
    if (edit == u"typed and undone") {
        QTest::keyClicks(box, QStringLiteral("x"));
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (edit == u"line added" || edit == u"shift line added") {
        QTest::keyClick(box, Qt::Key_Return,
                        edit == u"line added" ? Qt::NoModifier : Qt::ShiftModifier);
        QTest::keyClicks(box, QStringLiteral("x"));
    } else if (edit == u"typed in the middle") {
        QTextCursor c = box->textCursor();
        c.setPosition(at(u'y') + 1);
        box->setTextCursor(c);
        QTest::keyClicks(box, QStringLiteral("Q"));
    } else if (edit == u"lines joined") {
        QTextCursor c = box->textCursor();
        c.setPosition(at(u'v'));
        box->setTextCursor(c);
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (edit == u"all replaced") {
        // As Replace All replaces: one edit of the undo history.
        QTextCursor c(box->document());
        c.beginEditBlock();
        for (int from = 0; (from = int(box->document()->toRawText().indexOf(u'=', from))) >= 0;
             from += 2) {
            c.setPosition(from);
            c.setPosition(from + 1, QTextCursor::KeepAnchor);
            c.insertText(QStringLiteral(":="));
        }
        c.endEditBlock();
    }
    QCOMPARE(box->text(), expected);
    // Set again from what it gave, the box gives the same.
    box->setText(box->text());
    QCOMPARE(box->text(), expected);
}

void TestDialogKit::pasteTakesOnlyText_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    for (bool rich : {false, true}) {
        const char* box = rich ? "rich text" : "plain text";
        // Data without any format is what the clipboard holds before anything was
        // copied; Qt's own paste ended the program on it.
        for (const char* keys : {"Ctrl+V", "Shift+Insert", "menu"}) {
            QTest::addRow("%s, nothing, %s", box, keys) << rich << "" << keys << "ab";
            QTest::addRow("%s, picture, %s", box, keys) << rich << "picture" << keys << "ab";
            QTest::addRow("%s, text, %s", box, keys) << rich << "text" << keys << "abpasted";
        }
        QTest::addRow("%s, HTML", box) << rich << "html"
                                       << "Ctrl+V" << (rich ? "abbold" : "ab");
        QTest::addRow("%s, HTML and text", box) << rich << "html text"
                                                << "Ctrl+V" << (rich ? "abbold" : "abpasted");
    }
}

void TestDialogKit::pasteTakesOnlyText()
{
    QFETCH(bool, rich);
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    auto* data = new QMimeData;
    if (clipboard.contains(u"picture"))
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    if (clipboard.contains(u"html"))
        data->setHtml(QStringLiteral("<b>bold</b>"));
    if (clipboard.contains(u"text"))
        data->setText(QStringLiteral("pasted"));
    QApplication::clipboard()->setMimeData(data);

    QDialog dialog;
    QWidget* box = nullptr;
    std::function<QString()> text;
    std::function<QMenu*()> menu;
    if (rich) {
        dialogkit::RichTextEdit* r = dialogkit::richTextBox(&dialog, "rich");
        r->setPlainText(QStringLiteral("ab"));
        r->moveCursor(QTextCursor::End);
        box = r;
        text = [r] { return r->toPlainText(); };
        menu = [r] { return r->createStandardContextMenu(); };
    } else {
        dialogkit::TextBox* t = dialogkit::textBox(&dialog, "plain");
        t->setText(QStringLiteral("ab"));
        t->moveCursor(QTextCursor::End);
        box = t;
        text = [t] { return t->text(); };
        menu = [t] { return t->createStandardContextMenu(); };
    }
    if (keys == u"Ctrl+V") {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (keys == u"Shift+Insert") {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        // The context menu offers Paste only for what a paste would insert.
        const std::unique_ptr<QMenu> m(menu());
        QAction* paste = m->findChild<QAction*>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        QCOMPARE(paste->isEnabled(), expected != u"ab");
        if (paste->isEnabled())
            paste->trigger();
    }
    QCOMPARE(text(), expected);
}

void TestDialogKit::typingLimit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    const QString name = QStringLiteral("TwentyCharGroupName1");
    const QString pasted = QStringLiteral("ThirtyCharactersPastedIntoIt12");
    // The box takes 15 characters; "paste" pastes `pasted`.
    QTest::newRow("set longer, untouched") << name << QStringList() << name;
    QTest::newRow("set longer, typed at the end")
        << name << QStringList{QStringLiteral("End"), QStringLiteral("x")} << name;
    QTest::newRow("set longer, pasted at the start")
        << name << QStringList{QStringLiteral("Home"), QStringLiteral("paste")} << name;
    QTest::newRow("set longer, one deleted")
        << name << QStringList{QStringLiteral("End"), QStringLiteral("Backspace")} << name.left(19);
    QTest::newRow("set longer, one deleted, one typed")
        << name
        << QStringList{QStringLiteral("End"), QStringLiteral("Backspace"), QStringLiteral("x")}
        << name.left(19);
    QTest::newRow("set longer, one deleted, undone")
        << name
        << QStringList{QStringLiteral("End"), QStringLiteral("Backspace"), QStringLiteral("Undo")}
        << name;
    // Typing over a selection of a longer text is refused whole: the selection stays.
    QTest::newRow("set longer, three selected, one typed")
        << name
        << QStringList{QStringLiteral("Home"), QStringLiteral("Shift+Right"),
                       QStringLiteral("Shift+Right"), QStringLiteral("Shift+Right"),
                       QStringLiteral("x")}
        << name;
    QTest::newRow("set longer, three selected, deleted")
        << name
        << QStringList{QStringLiteral("Home"), QStringLiteral("Shift+Right"),
                       QStringLiteral("Shift+Right"), QStringLiteral("Shift+Right"),
                       QStringLiteral("Backspace")}
        << name.mid(3);
    QTest::newRow("set longer, all replaced by typing")
        << name << QStringList{QStringLiteral("All"), QStringLiteral("abcdefghijklmnopqrst")}
        << QStringLiteral("abcdefghijklmno");
    // A paste that would pass the limit is refused whole, never cut.
    QTest::newRow("set longer, all replaced by a paste")
        << name << QStringList{QStringLiteral("All"), QStringLiteral("paste")} << name;
    QTest::newRow("set shorter, typed past the limit")
        << QStringLiteral("Name")
        << QStringList{QStringLiteral("End"), QStringLiteral("abcdefghijklmn")}
        << QStringLiteral("Nameabcdefghijk");
    QTest::newRow("set shorter, pasted in the middle")
        << QStringLiteral("Name")
        << QStringList{QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("paste")}
        << QStringLiteral("Name");
    QTest::newRow("empty, typed past the limit")
        << QString() << QStringList{QStringLiteral("abcdefghijklmnopq")}
        << QStringLiteral("abcdefghijklmno");
    // A key nothing of which fits is refused as a whole: what was typed before it can
    // still be undone.
    QTest::newRow("empty, typed past the limit, undone")
        << QString() << QStringList{QStringLiteral("abcdefghijklmnopq"), QStringLiteral("Undo")}
        << QString();
}

void TestDialogKit::typingLimit()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    QApplication::clipboard()->setText(QStringLiteral("ThirtyCharactersPastedIntoIt12"));
    QDialog dialog;
    QLineEdit* box = dialogkit::lineEdit(&dialog, "txtName", 15);
    QCOMPARE(dialogkit::typingLimit(box), 15);
    box->setText(stored);
    QCOMPARE(box->text(), stored);
    for (const QString& key : keys) {
        if (key == u"End" || key == u"Home" || key == u"Right" || key == u"Backspace")
            QTest::keyClick(box, key == u"End"     ? Qt::Key_End
                                 : key == u"Home"  ? Qt::Key_Home
                                 : key == u"Right" ? Qt::Key_Right
                                                   : Qt::Key_Backspace);
        else if (key == u"Shift+Right")
            QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
        else if (key == u"Undo")
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        else if (key == u"All")
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        else if (key == u"paste")
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClicks(box, key);
    }
    QCOMPARE(box->text(), expected);
    // Set by code, a longer text is whole again.
    box->setText(stored + stored);
    QCOMPARE(box->text(), stored + stored);
}

// A box holding more than its limit (a 300-character caption in a box of 50): a paste
// over a selection is refused whole, the selection and the undo history stay, and the
// user is told the limit; a deletion is taken and can be undone.
void TestDialogKit::limitRefusesAnEditWhole()
{
    QDialog dialog;
    QLineEdit* box = dialogkit::lineEdit(&dialog, "txtCaption", 50);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(box);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString caption;
    for (int i = 0; caption.size() < 300; ++i)
        caption += QStringLiteral("Caption %1 ").arg(i);
    caption.truncate(300);
    box->setText(caption);
    box->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("North"));
    QToolTip::hideText();
    QTest::keyClick(box, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), caption);
    QCOMPARE(box->selectedText(), caption.right(3));
    QCOMPARE(toolTipShown(), dialogkit::limitText(50));
    QVERIFY(toolTipShown().contains(QStringLiteral("50")));
    // A letter is refused too, and said so.
    QToolTip::hideText();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(box->text(), caption);
    QCOMPARE(toolTipShown(), dialogkit::limitText(50));
    // Deleting is taken, and undone.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), caption.left(299));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), caption);
}

void TestDialogKit::pasteLeavesOutWhatAReportCannotHold_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way");
    for (const char* box : {"one line", "editable list", "several lines", "rich text", "script"})
        for (const char* way : {"Ctrl+V", "Shift+Insert", "menu", "drop"})
            if (qstrcmp(box, "script") != 0 || qstrcmp(way, "menu") != 0)
                QTest::addRow("%s, %s", box, way) << box << way;
    QTest::newRow("rich text, HTML") << "rich text"
                                     << "HTML";
}

// A paste or a drop of text holding control characters and NUL brings the rest of the
// text, into every kind of box, and the user reads that characters were left out.
void TestDialogKit::pasteLeavesOutWhatAReportCannotHold()
{
    QFETCH(QString, box);
    QFETCH(QString, way);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    QWidget* target = nullptr;     // what the keys and the context menu go to
    QWidget* dropTarget = nullptr; // what a drop goes to, when not the target
    std::function<QString()> text;
    if (box == u"one line" || box == u"editable list") {
        QLineEdit* line = nullptr;
        if (box == u"one line") {
            line = dialogkit::lineEdit(&dialog, "box");
            layout->addWidget(line);
            target = line;
        } else {
            QComboBox* list = dialogkit::editableList(&dialog, "list", {QStringLiteral("x")});
            list->setEditText(QString());
            layout->addWidget(list);
            line = list->lineEdit();
            // The list has the focus and hands its box the keys and the context menu,
            // as it does a user's; a drop lands on the box under the mouse.
            target = list;
            dropTarget = line;
        }
        text = [line] { return line->text(); };
    } else if (box == u"several lines") {
        dialogkit::TextBox* lines = dialogkit::textBox(&dialog, "lines");
        layout->addWidget(lines);
        target = lines;
        text = [lines] { return lines->text(); };
    } else if (box == u"rich text") {
        dialogkit::RichTextEdit* rich = dialogkit::richTextBox(&dialog, "rich");
        layout->addWidget(rich);
        target = rich;
        text = [rich] { return rich->toPlainText(); };
    } else {
        auto* script = new ScriptEditor(&dialog);
        script->setScript(QString());
        layout->addWidget(script);
        target = script->textBox();
        text = [script] { return script->script(); };
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    target->setFocus();
    auto* data = new QMimeData;
    data->setText(Controls);
    if (way == u"HTML")
        data->setHtml(QStringLiteral("<p>a") + QChar(0x01) + QStringLiteral("b<b>c") + QChar(0x1B) +
                      QStringLiteral("d</b>e</p>"));
    QApplication::clipboard()->setMimeData(data);
    QToolTip::hideText();
    if (way == u"Ctrl+V" || way == u"HTML") {
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"Shift+Insert") {
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == u"menu") {
        QWidget* at = qobject_cast<QAbstractScrollArea*>(target)
                          ? qobject_cast<QAbstractScrollArea*>(target)->viewport()
                          : target;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                at->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(at, &event);
        QMenu* menu = poppedMenu();
        QVERIFY(menu);
        QAction* paste = dialogkit::pasteAction(menu);
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        // As a click on the item: the menu closes, then the item runs.
        menu->close();
        paste->trigger();
    } else {
        QMimeData dropped;
        dropped.setText(Controls);
        if (dropTarget)
            target = dropTarget;
        QWidget* at = qobject_cast<QAbstractScrollArea*>(target)
                          ? qobject_cast<QAbstractScrollArea*>(target)->viewport()
                          : target;
        const QPointF point(5, 5);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(at, &enter);
        QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(at, &move);
        QDropEvent drop(point, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(at, &drop);
    }
    const QString expected = way == u"HTML" ? QStringLiteral("abcde") : ControlsKept;
    QCOMPARE(text(), expected);
    QVERIFY2(toolTipShown().startsWith(QStringLiteral("Left out")), qPrintable(toolTipShown()));
}

// HTML with pictures, a style sheet and a background pasted into the rich-text box: its
// text and formatting come in, no picture or other object, and none of the files it
// names is opened, not even as the box draws what it holds.
void TestDialogKit::richPasteTakesTextAndFormatOnly()
{
    QTemporaryDir dir;
    for (const char* name : {"picture.png", "style.css", "back.png"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (qstrcmp(name, "style.css") == 0)
            f.write("b { color: red }");
        else
            QImage(4, 4, QImage::Format_RGB32).save(&f, "PNG");
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(),
                              IN_OPEN | IN_ACCESS) >= 0);
    const QString url = QUrl::fromLocalFile(dir.path()).toString();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<html><head><link rel='stylesheet' href='%1/style.css'></head>"
                                 "<body background='%1/back.png'><p>one <b>bold</b>"
                                 "<img src='%1/picture.png' width='20' height='20'> two</p>"
                                 "<table background='%1/back.png'><tr><td>cell"
                                 "<img src='%1/picture.png'></td></tr></table></body></html>")
                      .arg(url));
    data->setText(QStringLiteral("one bold two cell"));
    QApplication::clipboard()->setMimeData(data);

    QDialog dialog;
    dialogkit::RichTextEdit* box = dialogkit::richTextBox(&dialog, "RTF");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(box);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    (void)dialog.grab(); // drawn, as the box shows it
    QCoreApplication::processEvents();

    const QString raw = box->document()->toRawText();
    QVERIFY2(!raw.contains(QChar::ObjectReplacementCharacter), "a picture came in");
    QVERIFY(raw.contains(QStringLiteral("one bold")));
    QVERIFY(raw.contains(QStringLiteral("cell")));
    bool bold = false;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            bold = bold || (it.fragment().text() == u"bold" &&
                            it.fragment().charFormat().fontWeight() == QFont::Bold);
    QVERIFY2(bold, "the formatting was lost");
    char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    QStringList opened;
    for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if (e->len > 0)
            opened << QString::fromLocal8Bit(e->name);
        at += ssize_t(sizeof(inotify_event) + e->len);
    }
    QCOMPARE(opened, QStringList());
}

void TestDialogKit::longValuesKeptWhole_data()
{
    QTest::addColumn<QString>("box");
    for (const char* box : {"one line", "limited", "editable list, set", "editable list, chosen",
                            "several lines", "script"})
        QTest::newRow(box) << box;
}

// A value of 40,000 characters put into a box by code (longer than Qt's own 32,767, far
// longer than a limit) is given back whole.
void TestDialogKit::longValuesKeptWhole()
{
    QFETCH(QString, box);
    QString value;
    for (int i = 0; value.size() < 40000; ++i)
        value += QStringLiteral("Item%1;").arg(i);
    value.truncate(40000);
    QDialog dialog;
    QString back;
    if (box == u"one line" || box == u"limited") {
        QLineEdit* line = dialogkit::lineEdit(&dialog, "box", box == u"limited" ? 50 : 0);
        line->setText(value);
        back = line->text();
        QVERIFY(dialogkit::followsBoxRules(line));
    } else if (box.startsWith(u"editable list")) {
        QComboBox* list = dialogkit::editableList(&dialog, "list");
        if (box.endsWith(u"set")) {
            list->setEditText(value);
        } else {
            list->addItem(value);
            list->setCurrentIndex(0);
        }
        back = list->currentText();
        QVERIFY(dialogkit::followsBoxRules(list));
    } else if (box == u"several lines") {
        dialogkit::TextBox* lines = dialogkit::textBox(&dialog, "lines");
        lines->setText(value);
        back = lines->text();
    } else {
        ScriptEditor script(&dialog);
        script.setScript(value);
        back = script.script();
    }
    QCOMPARE(back.size(), value.size());
    QCOMPARE(back, value);
}

QTEST_MAIN(TestDialogKit)
#include "tst_dialogkit.moc"
