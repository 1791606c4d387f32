// The watcher a program's main installs on its application: every window a window
// manager frames is widened to the title it shows, as it is shown and as its title
// changes, whoever made it (a dialog without the dialog kit's keys, a plain window, a
// main window, a tool window); menus, tool tips and frameless windows are left as they are.
#include "widgets/DialogKit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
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
