// Identify.About: a modal box with only an OK button and no icon, closed by the user.
#include "typelens/Identify.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Calls Identify.About late-bound and checks the message box it shows: its title, the start of its
// text, a single button and no icon. The box is modal, so the checks run from a zero-delay timer
// that fires inside the box's own event loop, reads the box and clicks OK, which lets About
// return.
class TestTypelensAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void about();
};

void TestTypelensAbout::about()
{
    QString title, text;
    QList<QAbstractButton*> buttons;
    // Starts as Warning, so the comparison passes only if the icon read from the box is NoIcon.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    const vb::Variant identify = vb::Variant::fromObject(std::make_shared<typelens::Identify>());
    const vb::Variant result =
        automation::invokeMember(identify, QStringLiteral("About"), vb::CallType::Method);
    QVERIFY(result.isEmpty());
    QCOMPARE(title, QStringLiteral("About Typelens"));
    QVERIFY(text.startsWith(QStringLiteral("Typelens 1.0")));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(icon, QMessageBox::NoIcon);
}

QTEST_MAIN(TestTypelensAbout)
#include "tst_typelensabout.moc"
