// The watcher a program's main installs on its application: every window a window
// manager frames is widened to the title it shows, as it is shown and as its title
// changes, whoever made it (a dialog without the dialog kit's keys, a plain window, a
// main window, a tool window); menus, tool tips and frameless windows are left as they are.
// No window is made wider or taller than its screen's free area, a shorter title gives
// the width back, and a window put into a workspace is sized there.
#include "widgets/DialogKit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString LongTitle = QStringLiteral("A title far longer than anything the window holds");

// A window of the kind `kind` with a short label, titled `title`.
std::unique_ptr<QWidget> makeWindow(const QString& kind, const QString& title)
{
    std::unique_ptr<QWidget> w;
    if (kind == u"main window")
        w = std::make_unique<QMainWindow>();
    else if (kind == u"tool window")
        w = std::make_unique<QWidget>(nullptr, Qt::Tool);
    else if (kind == u"popup")
        w = std::make_unique<QWidget>(nullptr, Qt::Popup);
    else if (kind == u"frameless")
        w = std::make_unique<QDialog>(nullptr, Qt::FramelessWindowHint);
    else if (kind == u"window")
        w = std::make_unique<QWidget>();
    else
        w = std::make_unique<QDialog>();
    if (!qobject_cast<QMainWindow*>(w.get())) {
        auto* layout = new QVBoxLayout(w.get());
        layout->addWidget(new QLabel(QStringLiteral("Done."), w.get()));
    }
    w->setWindowTitle(title);
    return w;
}

} // namespace

class TestWindowTitles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Vorlane")); }

    void shownWindowsFitTheirTitles_data();
    void shownWindowsFitTheirTitles();
    void retitledWindowWidens();
    void shorterTitleGivesTheWidthBack();
    void noWiderThanTheScreen();
    void noTallerThanTheScreen();
    void windowInAWorkspaceIsSizedThere_data();
    void windowInAWorkspaceIsSizedThere();
    void noWatcherNoFit();
};

void TestWindowTitles::shownWindowsFitTheirTitles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fits");
    QTest::newRow("dialog") << "dialog" << true;
    QTest::newRow("window") << "window" << true;
    QTest::newRow("main window") << "main window" << true;
    QTest::newRow("tool window") << "tool window" << true;
    QTest::newRow("popup") << "popup" << false;
    QTest::newRow("frameless") << "frameless" << false;
}

void TestWindowTitles::shownWindowsFitTheirTitles()
{
    QFETCH(QString, kind);
    QFETCH(bool, fits);
    const std::unique_ptr<QObject> watcher(dialogkit::fitEveryTitle(*qApp));
    const std::unique_ptr<QWidget> w = makeWindow(kind, LongTitle);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const int need = dialogkit::titleWidth(w.get());
    if (fits)
        QVERIFY2(
            w->width() >= need,
            qPrintable(QStringLiteral("%1 wide, the title needs %2").arg(w->width()).arg(need)));
    else
        QVERIFY2(w->width() < need,
                 qPrintable(QStringLiteral("a %1 was widened to %2").arg(kind).arg(w->width())));
}

// A window whose title grows while it is shown follows it.
void TestWindowTitles::retitledWindowWidens()
{
    const std::unique_ptr<QObject> watcher(dialogkit::fitEveryTitle(*qApp));
    const std::unique_ptr<QWidget> w = makeWindow(QStringLiteral("dialog"), QStringLiteral("Go"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setWindowTitle(LongTitle + QStringLiteral(", and longer still"));
    QVERIFY(w->width() >= dialogkit::titleWidth(w.get()));
}

// A long title widens the window and raises its minimum width; back to a short title,
// the minimum is the window's own again and the window as wide as it was, so that the
// user can narrow it as before.
void TestWindowTitles::shorterTitleGivesTheWidthBack()
{
    const std::unique_ptr<QObject> watcher(dialogkit::fitEveryTitle(*qApp));
    const std::unique_ptr<QWidget> w = makeWindow(QStringLiteral("window"), QStringLiteral("Go"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const int ownMinimum = w->minimumWidth();
    const int width = w->width();
    w->setWindowTitle(LongTitle + QStringLiteral(", and longer still"));
    QVERIFY(w->width() > width);
    QVERIFY(w->minimumWidth() >= dialogkit::titleWidth(w.get()));
    w->setWindowTitle(QStringLiteral("Go"));
    QCOMPARE(w->minimumWidth(), ownMinimum);
    QCOMPARE(w->width(), width);
    w->resize(ownMinimum + 1, w->height());
    QCOMPARE(w->width(), ownMinimum + 1);
}

// A title wider than the screen widens its window, frame and all, to the screen's free
// area, no further, and the minimum width asks no more either.
void TestWindowTitles::noWiderThanTheScreen()
{
    const std::unique_ptr<QObject> watcher(dialogkit::fitEveryTitle(*qApp));
    const std::unique_ptr<QWidget> w =
        makeWindow(QStringLiteral("main window"), QString(400, u'W'));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QRect area = w->screen()->availableGeometry();
    QCOMPARE(w->frameGeometry().width(), area.width());
    QCOMPARE(w->minimumWidth(), w->width());
    QVERIFY(area.contains(w->frameGeometry()));
}

// A window placed larger than the screen (a size stored on a larger one) shows inside the
// screen's free area.
void TestWindowTitles::noTallerThanTheScreen()
{
    const std::unique_ptr<QObject> watcher(dialogkit::fitEveryTitle(*qApp));
    const std::unique_ptr<QWidget> w =
        makeWindow(QStringLiteral("main window"), QStringLiteral("Go"));
    const QRect area = w->screen()->availableGeometry();
    w->resize(area.width() + 300, area.height() + 200);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY2(w->width() <= area.width() && w->height() <= area.height(),
             qPrintable(QStringLiteral("%1x%2 on a screen of %3x%4")
                            .arg(w->width())
                            .arg(w->height())
                            .arg(area.width())
                            .arg(area.height())));
}

// A window titled while it is a window of its own, then put into a workspace (as the
// designer puts a report window): the workspace sizes it, as narrow as the workspace
// makes it, whether it was shown before or not.
void TestWindowTitles::windowInAWorkspaceIsSizedThere_data()
{
    QTest::addColumn<bool>("shownAlone");
    QTest::newRow("titled, never shown alone") << false;
    QTest::newRow("shown alone with its title first") << true;
}

void TestWindowTitles::windowInAWorkspaceIsSizedThere()
{
    QFETCH(bool, shownAlone);
    const std::unique_ptr<QObject> watcher(dialogkit::fitEveryTitle(*qApp));
    QMainWindow main;
    auto* workspace = new QMdiArea(&main);
    main.setCentralWidget(workspace);
    main.resize(500, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* report = new QWidget;
    report->setMinimumSize(100, 80);
    report->setWindowTitle(LongTitle + LongTitle);
    if (shownAlone) {
        report->show();
        QVERIFY(QTest::qWaitForWindowExposed(report));
        QVERIFY(report->minimumWidth() > 100);
        report->hide();
    }
    QMdiSubWindow* sub = workspace->addSubWindow(report);
    sub->setGeometry(0, 0, 300, 200);
    sub->show();
    report->show();
    QCoreApplication::processEvents();
    QCOMPARE(report->minimumWidth(), 100);
    QVERIFY2(sub->contentsRect().contains(report->geometry()),
             qPrintable(QStringLiteral("the window is %1 wide in a workspace window of %2")
                            .arg(report->width())
                            .arg(sub->width())));
}

// The watcher gone, a window is as wide as its contents: what the watcher does is the
// watcher's.
void TestWindowTitles::noWatcherNoFit()
{
    QPointer<QObject> watcher = dialogkit::fitEveryTitle(*qApp);
    QCOMPARE(watcher->parent(), qApp);
    delete watcher;
    const std::unique_ptr<QWidget> w = makeWindow(QStringLiteral("dialog"), LongTitle);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->width() < dialogkit::titleWidth(w.get()));
}

QTEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
