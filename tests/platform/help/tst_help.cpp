#include "platform/help/HelpViewer.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

class TestHelp : public QObject
{
    Q_OBJECT

    // Where the window draws the text `link`, in the window's coordinates.
    static QPoint linkPoint(const QTextBrowser& w, QStringView link)
    {
        const int offset = int(w.document()->toPlainText().indexOf(link));
        const QTextBlock block = w.document()->findBlock(offset);
        QTextCursor at(block);
        at.setPosition(offset + 2);
        return w.viewport()->mapTo(&w, w.cursorRect(at).center());
    }

private Q_SLOTS:
    void init() { help::setHelpFolder(QStringLiteral(VOR_TEST_DATA_DIR "/help")); }
    void cleanup() { CloseHelp(); }

    void defaultPage()
    {
        ShowHelpTopic();
        auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->toPlainText().contains(QStringLiteral("Contents page.")));
    }

    void topicReusesTheWindow()
    {
        ShowHelpTopic();
        QWidget* first = help::helpWindow();
        ShowHelpTopic(QStringLiteral("Report properties.htm"));
        QCOMPARE(help::helpWindow(), first);
        auto* w = qobject_cast<QTextBrowser*>(first);
        QVERIFY(w->toPlainText().contains(QStringLiteral("Margins and paper.")));
    }

    void missingPageShowsAsMissing_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("absent") << QStringLiteral("Nope.htm");
        QTest::newRow("outside the folder") << QStringLiteral("../help/../../CMakeLists.txt");
    }

    void missingPageShowsAsMissing()
    {
        QFETCH(QString, topic);
        ShowHelpTopic(topic);
        auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
        QVERIFY(w);
        QVERIFY(w->toPlainText().contains(QStringLiteral("is missing")));
    }

    // While a modal dialog waits, its Help button's window (or one already open) still
    // scrolls and follows its links: the input goes through the window system's path,
    // where a window a modal dialog blocks gets none.
    void usableBesideAModalDialog_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("opened from the dialog") << false;
        QTest::newRow("open before the dialog") << true;
    }

    void usableBesideAModalDialog()
    {
        QFETCH(bool, openedBefore);
        if (openedBefore) {
            ShowHelpTopic(QStringLiteral("Report properties.htm"));
            QVERIFY(QTest::qWaitForWindowExposed(help::helpWindow()));
        }
        QDialog dialog;
        dialog.resize(300, 200);
        int scrolledTo = 0;
        QString followed;
        bool ran = false;
        QTimer::singleShot(0, &dialog, [&] {
            const auto done = qScopeGuard([&] { dialog.reject(); });
            QVERIFY(dialog.isModal() && dialog.isVisible());
            ShowHelpTopic(QStringLiteral("Long page.htm"));
            auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
            QVERIFY(w);
            w->resize(400, 300);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QWindow* window = w->windowHandle();
            QTest::keyClick(window, Qt::Key_End);
            scrolledTo = w->verticalScrollBar()->value();
            QTest::keyClick(window, Qt::Key_Home);
            // The link in the first paragraph, clicked where it is drawn.
            QTest::mouseClick(window, Qt::LeftButton, {},
                              linkPoint(*w, QStringLiteral("Report properties")));
            followed = w->toPlainText();
            ran = true;
        });
        dialog.exec();
        QVERIFY(ran);
        QVERIFY2(scrolledTo > 0, "the help window did not scroll");
        QVERIFY2(followed.contains(QStringLiteral("Margins and paper.")),
                 "the link was not followed");
    }

    // The help window beside a modal dialog over which other modal dialogs open and
    // close, as the query builder over the group dialog (made for one use and deleted), the
    // connection dialog (kept between uses, without an owner) or a message box: opened
    // before the dialogs, by the first dialog's Help button or by the dialog over it,
    // it still scrolls and follows its links, by the window system's input, while the
    // first dialog waits. Also when the first dialog's window is made anew while it is
    // shown (new window flags).
    void usableWhileDialogsOpenAndClose_data()
    {
        QTest::addColumn<QString>("openedBy");
        QTest::addColumn<QString>("over");
        const QStringList over = {
            QStringLiteral("nothing"),          QStringLiteral("a dialog deleted"),
            QStringLiteral("a dialog kept"),    QStringLiteral("a dialog kept, no owner"),
            QStringLiteral("two dialogs deep"), QStringLiteral("its window made anew"),
        };
        for (const char* by : {"before", "the first dialog"}) {
            for (const QString& o : over)
                QTest::addRow("opened %s%s, %s", by[0] == 't' ? "by " : "", by, qPrintable(o))
                    << QString::fromLatin1(by) << o;
        }
        for (const QString& o : over.mid(1, 4))
            QTest::addRow("opened by the dialog over it, %s", qPrintable(o))
                << QStringLiteral("the dialog over it") << o;
    }

    void usableWhileDialogsOpenAndClose()
    {
        QFETCH(QString, openedBy);
        QFETCH(QString, over);
        const QString page = QStringLiteral("Long page.htm");
        auto openHelp = [&](const QString& by) {
            if (by == openedBy)
                ShowHelpTopic(page);
        };
        // A modal dialog shown over `owner` (none: a window of its own).
        auto modal = [](QWidget* owner) {
            auto* d = new QDialog(owner);
            d->setModal(true);
            d->resize(200, 120);
            d->show();
            return d;
        };
        openHelp(QStringLiteral("before"));
        std::unique_ptr<QDialog> first(modal(nullptr));
        first->resize(300, 200);
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        openHelp(QStringLiteral("the first dialog"));
        std::unique_ptr<QDialog> kept;
        if (over == u"a dialog deleted") {
            std::unique_ptr<QDialog> d(modal(first.get()));
            openHelp(QStringLiteral("the dialog over it"));
            d->reject();
        } else if (over == u"a dialog kept") {
            QDialog* d = modal(first.get());
            openHelp(QStringLiteral("the dialog over it"));
            d->reject();
        } else if (over == u"a dialog kept, no owner") {
            kept.reset(modal(nullptr));
            openHelp(QStringLiteral("the dialog over it"));
            kept->reject();
        } else if (over == u"two dialogs deep") {
            std::unique_ptr<QDialog> second(modal(first.get()));
            std::unique_ptr<QDialog> third(modal(second.get()));
            openHelp(QStringLiteral("the dialog over it"));
            third->reject();
            third.reset();
            second->reject();
        } else if (over == u"its window made anew") {
            first->setWindowFlag(Qt::WindowStaysOnTopHint);
            first->show();
            QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        }
        QVERIFY(first->isVisible() && QGuiApplication::modalWindow() == first->windowHandle());

        auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
        QVERIFY(w);
        w->resize(400, 300);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        QTest::keyClick(window, Qt::Key_End);
        QVERIFY2(w->verticalScrollBar()->value() > 0, "the help window did not scroll");
        QTest::keyClick(window, Qt::Key_Home);
        QTest::mouseClick(window, Qt::LeftButton, {}, linkPoint(*w, u"Report properties"));
        QVERIFY2(w->toPlainText().contains(QStringLiteral("Margins and paper.")),
                 "the link was not followed");
    }

    void closeWithoutWindowDoesNothing()
    {
        CloseHelp();
        QVERIFY(!help::helpWindow());
        ShowHelpTopic();
        CloseHelp();
        QVERIFY(!help::helpWindow());
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
