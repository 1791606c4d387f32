// The dialog kit: the wait cursor comes back on every way out and only once, a report
// font becomes the screen font it stands for, and the "Definition" frame holds its boxes
// under the names the dialog tests find them by; Enter presses the focused button, else
// the dialog's default one, and Escape its Cancel; a caption's access key moves the focus
// to its buddy. A box of several lines gives back the line ends it was given and pastes
// only text; a box's limit bounds what is typed, never what was set.
#include "report/KelFont.h"
#include "widgets/DialogKit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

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
    void titleFitsAMessageBox();
    void textBoxGivesBackItsLineEnds_data();
    void textBoxGivesBackItsLineEnds();
    void pasteTakesOnlyText_data();
    void pasteTakesOnlyText();
    void typingLimit_data();
    void typingLimit();
};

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
    const QString nbsp(QChar(QChar::Nbsp));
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
    QTest::newRow("mixed, line added")
        << mixed << "line added" << QStringLiteral("a\r\nb\r\nc\r\nd\r\nx");
    QTest::newRow("no-break space, line added")
        << QStringLiteral("a") + nbsp + QStringLiteral("b") << "line added"
        << QStringLiteral("a") + nbsp + QStringLiteral("b\r\nx");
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
    if (edit == u"typed and undone") {
        QTest::keyClicks(box, QStringLiteral("x"));
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (edit == u"line added") {
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, QStringLiteral("x"));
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
    // Typing over a selection of a longer text deletes the selection only.
    QTest::newRow("set longer, three selected, one typed")
        << name
        << QStringList{QStringLiteral("Home"), QStringLiteral("Shift+Right"),
                       QStringLiteral("Shift+Right"), QStringLiteral("Shift+Right"),
                       QStringLiteral("x")}
        << name.mid(3);
    QTest::newRow("set longer, all replaced by typing")
        << name << QStringList{QStringLiteral("All"), QStringLiteral("abcdefghijklmnopqrst")}
        << QStringLiteral("abcdefghijklmno");
    QTest::newRow("set longer, all replaced by a paste")
        << name << QStringList{QStringLiteral("All"), QStringLiteral("paste")} << pasted.left(15);
    QTest::newRow("set shorter, typed past the limit")
        << QStringLiteral("Name")
        << QStringList{QStringLiteral("End"), QStringLiteral("abcdefghijklmn")}
        << QStringLiteral("Nameabcdefghijk");
    QTest::newRow("set shorter, pasted in the middle")
        << QStringLiteral("Name")
        << QStringList{QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("paste")}
        << QStringLiteral("N") + pasted.left(11) + QStringLiteral("ame");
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

QTEST_MAIN(TestDialogKit)
#include "tst_dialogkit.moc"
