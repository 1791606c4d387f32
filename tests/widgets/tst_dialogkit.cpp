// The dialog kit: the wait cursor comes back on every way out and only once, a report
// font becomes the screen font it stands for, and the "Definition" frame holds its boxes
// under the names the dialog tests find them by.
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
    void enterPresses_data();
    void enterPresses();
    void captionLetterFocusesField();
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

// Enter in a dialog presses the focused button when it answers Enter (focusButton),
// the dialog's default button otherwise.
void TestDialogKit::enterPresses_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("box: the default") << "txtName"
                                      << "cmdOK";
    QTest::newRow("focus button: itself") << "cmdHelp"
                                          << "cmdHelp";
    QTest::newRow("plain button: the default") << "cmdCancel"
                                               << "cmdOK";
}

void TestDialogKit::enterPresses()
{
    QFETCH(QString, focus);
    QFETCH(QString, pressed);
    QDialog dialog;
    QLineEdit* name = dialogkit::lineEdit(&dialog, "txtName");
    QPushButton* ok = dialogkit::focusButton(QStringLiteral("&OK"), &dialog, "cmdOK");
    ok->setDefault(true);
    QPushButton* help = dialogkit::focusButton(QStringLiteral("&Help"), &dialog, "cmdHelp");
    QPushButton* cancel = dialogkit::button(QStringLiteral("Cancel"), &dialog, "cmdCancel");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(name);
    layout->addLayout(dialogkit::row({help}, {ok, cancel}));
    QStringList clicked;
    for (QPushButton* b : {ok, help, cancel})
        connect(b, &QPushButton::clicked, &dialog, [&clicked, b] { clicked << b->objectName(); });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* w = dialog.findChild<QWidget*>(focus);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(clicked, QStringList{pressed});
}

// A caption given its field (as a label or a labelled row) moves the focus there with
// Alt and its & letter, and names the field for assistive tools.
void TestDialogKit::captionLetterFocusesField()
{
    QDialog dialog;
    QLineEdit* first = dialogkit::lineEdit(&dialog, "txtFirst");
    QComboBox* second = dialogkit::dropDownList(&dialog, "cboSecond", {QStringLiteral("a")});
    auto* grid = new QGridLayout(&dialog);
    dialogkit::addLabelledBuddy(grid, 0, 0, QStringLiteral("&Name:"), first);
    grid->addWidget(dialogkit::label(QStringLiteral("&Kind:"), &dialog, second), 1, 0);
    grid->addWidget(second, 1, 1);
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
