#include "platform/help/HelpViewer.h"

#include <QTest>
#include <QTextBrowser>

class TestHelp : public QObject
{
    Q_OBJECT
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
