// The dialog kit: the wait cursor comes back on every way out and only once, a report
// font becomes the screen font it stands for, and the "Definition" frame holds its boxes
// under the names the dialog tests find them by; Enter on a focused button presses it or
// the dialog's default button, as the builder promises, and a caption's access key moves
// the focus to its buddy.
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
#include <QPushButton>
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
    void enterOnFocusedButton_data();
    void enterOnFocusedButton();
    void buddyCaptionKey();
    void labelledBuddyRow();
    void editableListKeepsItsEntries();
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

void TestDialogKit::enterOnFocusedButton_data()
{
    QTest::addColumn<bool>("command");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("command button: itself") << true << QStringLiteral("other");
    QTest::newRow("button: the default one") << false << QStringLiteral("ok");
}

void TestDialogKit::enterOnFocusedButton()
{
    QFETCH(bool, command);
    QFETCH(QString, pressed);
    QDialog dialog;
    QPushButton* ok = dialogkit::button(QStringLiteral("OK"), &dialog, "ok");
    ok->setDefault(true);
    QPushButton* other = command
                             ? dialogkit::commandButton(QStringLiteral("Other"), &dialog, "other")
                             : dialogkit::button(QStringLiteral("Other"), &dialog, "other");
    QCOMPARE(other->objectName(), QStringLiteral("other"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(ok);
    layout->addWidget(other);
    QStringList clicks;
    for (QPushButton* b : {ok, other})
        QObject::connect(b, &QPushButton::clicked, &dialog,
                         [&clicks, b] { clicks << b->objectName(); });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    QCOMPARE(clicks, QStringList{pressed});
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

QTEST_MAIN(TestDialogKit)
#include "tst_dialogkit.moc"
