// The layout check the dialog tests run: each kind of fault is named, a sound dialog has
// none, and a picture is saved only when asked for.
#include "tests/dialogs/DialogLayout.h"
#include "widgets/DialogKit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class TestDialogLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void soundDialogHasNoFault();
    void faultsAreNamed_data();
    void faultsAreNamed();
    void picturesOnlyWhenAsked();
};

namespace {

// A dialog as the kit builds one: a frame of labelled rows and a row of buttons.
void buildSound(QDialog& dialog)
{
    auto* frame = new QGroupBox(QStringLiteral("Definition"), &dialog);
    auto* grid = new QGridLayout(frame);
    dialogkit::addLabelled(grid, 0, 0, QStringLiteral("Name:"),
                           dialogkit::lineEdit(frame, "txtName", 15));
    dialogkit::addLabelled(grid, 1, 0, QStringLiteral("Left:"),
                           dialogkit::numberBox(frame, "txtLeft", 4));
    auto* small = dialogkit::button(QStringLiteral("..."), &dialog, "cmdBrowse");
    small->setFixedWidth(30);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(frame);
    layout->addLayout(dialogkit::row(
        {small}, {dialogkit::button(QStringLiteral("&OK"), &dialog, "cmdOK"),
                  dialogkit::button(QStringLiteral("&Cancel"), &dialog, "cmdCancel")}));
}

} // namespace

void TestDialogLayout::soundDialogHasNoFault()
{
    QDialog dialog;
    buildSound(dialog);
    QCOMPARE(dialoglayout::layoutFaults(dialog, QStringLiteral("sound")), QStringList());
}

void TestDialogLayout::faultsAreNamed_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("outside") << 0 << "QLineEdit txtFar (500,10 100x20) lies outside the dialog";
    QTest::newRow("overlap") << 1
                             << "QCheckBox chkA \"First\" (10,10 100x20) overlaps QCheckBox "
                                "chkB \"Second\" (60,15 100x20)";
    QTest::newRow("label cut") << 2 << "QLabel \"A caption far too long for its place\" is cut";
    QTest::newRow("button cut") << 3 << "QPushButton cmdWide \"&Properties of the report\" is cut";
    QTest::newRow("frame cut") << 4 << "QGroupBox \"A frame title too long to show\" is cut";
    QTest::newRow("too tall") << 5 << "the dialog needs 300x580, a screen of 800x600 holds";
}

void TestDialogLayout::faultsAreNamed()
{
    QFETCH(int, fault);
    QFETCH(QString, expected);
    // Placed by hand, so that nothing moves them where they fit.
    QDialog dialog;
    dialog.setFixedSize(300, fault == 5 ? 580 : 200);
    switch (fault) {
    case 0:
        dialogkit::lineEdit(&dialog, "txtFar")->setGeometry(500, 10, 100, 20);
        break;
    case 1:
        dialogkit::checkBox(QStringLiteral("First"), &dialog, "chkA")->setGeometry(10, 10, 100, 20);
        dialogkit::checkBox(QStringLiteral("Second"), &dialog, "chkB")
            ->setGeometry(60, 15, 100, 20);
        break;
    case 2:
        dialogkit::label(QStringLiteral("A caption far too long for its place"), &dialog)
            ->setGeometry(10, 10, 40, 20);
        break;
    case 3:
        dialogkit::button(QStringLiteral("&Properties of the report"), &dialog, "cmdWide")
            ->setGeometry(10, 10, 50, 24);
        break;
    case 4:
        (new QGroupBox(QStringLiteral("A frame title too long to show"), &dialog))
            ->setGeometry(10, 10, 60, 60);
        break;
    case 5:
        // No more than 570 pixels of height leave room for the frame.
        break;
    }
    const QStringList faults = dialoglayout::layoutFaults(dialog, QStringLiteral("fault"));
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.constFirst().startsWith(expected), qPrintable(faults.constFirst()));
}

void TestDialogLayout::picturesOnlyWhenAsked()
{
    QTemporaryDir dir;
    QDialog dialog;
    buildSound(dialog);
    qunsetenv("VOR_DIALOG_SHOTS");
    dialoglayout::layoutFaults(dialog, QStringLiteral("sound"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    qputenv("VOR_DIALOG_SHOTS", QFile::encodeName(dir.filePath(QStringLiteral("shots"))));
    dialoglayout::layoutFaults(dialog, QStringLiteral("sound"));
    qunsetenv("VOR_DIALOG_SHOTS");
    QImage shot(dir.filePath(QStringLiteral("shots/sound.png")));
    QCOMPARE(shot.size(), dialog.size() * dialog.devicePixelRatio());
}

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
