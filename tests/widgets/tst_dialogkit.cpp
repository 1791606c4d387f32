// The dialog kit: the wait cursor comes back on every way out and only once, a report
// font becomes the screen font it stands for, and the "Definition" frame holds its boxes
// under the names the dialog tests find them by; Enter presses the focused button, else
// the dialog's default one, and Escape its Cancel; a caption's access key moves the focus
// to its buddy.
#include "report/KelFont.h"
#include "widgets/DialogKit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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
        QCOMPARE(box->maxLength(), 4);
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

QTEST_MAIN(TestDialogKit)
#include "tst_dialogkit.moc"
