#include "designer/automation/DesignerService.h"
#include "tests/designer/BusClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace designer_automation;

namespace {

// A designer window as the service sees it: what was asked of it, and the two events
// it raises (a save of an XML-edited report, its closing) on the test's command.
struct Window : DesignerWindowHost
{
    explicit Window(QStringList& log) : log(log) {}
    ~Window() override { log << QStringLiteral("destroyed"); }
    bool OpenReport(const QString& file, const QString& xml, bool xmlEdit,
                    QString& failure) override
    {
        log << QStringLiteral("OpenReport(%1,%2,%3)").arg(file, xml).arg(xmlEdit);
        failure = refusal;
        return !refuse;
    }
    bool NewReport(const QString& name, const QString& connection, bool xmlEdit,
                   QString& failure) override
    {
        log << QStringLiteral("NewReport(%1,%2,%3)").arg(name, connection).arg(xmlEdit);
        failure = refusal;
        return !refuse;
    }
    void Show() override { log << QStringLiteral("Show"); }
    void ShowMainWindow() override { log << QStringLiteral("ShowMainWindow"); }
    bool busy() const override { return isBusy; }
    void Unload() override
    {
        log << QStringLiteral("Unload");
        if (closed)
            closed();
    }
    // The user saves: gives whether the save was handled (no file to write).
    bool save(const QString& text)
    {
        QString xml = text;
        bool saved = false;
        if (saveReport)
            saveReport(xml, saved);
        return saved;
    }
    QStringList& log;
    // The commands fail (with `refusal` as what the window says; none: the user
    // cancelled).
    bool refuse = false;
    // A dialog or a menu is open, or a button held.
    bool isBusy = false;
    QString refusal;
};

} // namespace

class TestDesignerService : public QObject
{
    Q_OBJECT

    // The windows log into m_log until the service destroys them: it is declared after
    // them, so it goes first.
    QStringList m_log;
    QList<Window*> m_windows;
    std::unique_ptr<QDBusConnection> m_server;
    std::unique_ptr<DesignerService> m_service;

    QDBusMessage call(QDBusConnection& client, const QString& path, const char* interface,
                      const char* method, const QVariantList& args = {})
    {
        return busCall(client, m_server->baseService(), path, interface, method, args);
    }
    QString create(QDBusConnection& client)
    {
        return createDesigner(client, m_server->baseService());
    }
    QDBusMessage isClosed(QDBusConnection& client, const QString& path)
    {
        return call(client, path, DesignerInterface, "IsClosed");
    }
    static bool boolOf(const QDBusMessage& reply) { return reply.arguments().value(0).toBool(); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run the tests inside dbus-run-session)");
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server")));
        m_service = std::make_unique<DesignerService>(*m_server, [this] {
            auto w = std::make_unique<Window>(m_log);
            m_windows << w.get();
            return w;
        });
        QVERIFY(m_service->registerOn());
    }
    void init()
    {
        m_log.clear();
        m_windows.clear();
    }
    // A test that failed half-way leaves its clients on the bus: they leave here, which
    // releases their Designers, so the next test starts with none.
    void cleanup()
    {
        for (char name = 'a'; name <= 'l'; ++name)
            QDBusConnection::disconnectFromBus(QString(QLatin1Char(name)));
        QTRY_COMPARE(m_service->instanceCount(), 0);
    }
    void cleanupTestCase() { m_service.reset(); }

    // Edit by XML with an owner: the save goes to the owner, not to a file; closing
    // tells the owner once and IsClosed turns true.
    void ownerReceivesSavesAndClose()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        Owner owner;
        QVERIFY(client.registerObject(QStringLiteral("/owner"), &owner,
                                      QDBusConnection::ExportAllSlots));
        const QString path = create(client);
        QVERIFY(!path.isEmpty());
        QCOMPARE(m_windows.size(), 1);
        QCOMPARE(call(client, path, DesignerInterface, "OpenReportbyXML",
                      {QStringLiteral("<REPORT/>"), QStringLiteral("/owner")})
                     .type(),
                 QDBusMessage::ReplyMessage);
        call(client, path, DesignerInterface, "Show");
        QCOMPARE(m_log, QStringList({"OpenReport(,<REPORT/>,1)", "Show"}));
        QVERIFY(!boolOf(isClosed(client, path)));

        QVERIFY(m_windows[0]->save(QStringLiteral("<REPORT NAME=\"x\"/>")));
        QTRY_COMPARE(owner.calls, QStringList({"ReportSaved:<REPORT NAME=\"x\"/>"}));
        m_windows[0]->closed();
        QTRY_COMPARE(owner.calls.size(), 2);
        QCOMPARE(owner.calls.last(), QStringLiteral("ReportClosed"));
        QVERIFY(boolOf(isClosed(client, path)));

        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QCOMPARE(owner.calls.size(), 2); // closed once only
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
    }

    // Without an owner a save is still handled (no file is written) and nobody is called;
    // an owner path where nothing answers changes nothing either.
    void savesWithoutOwner_data()
    {
        QTest::addColumn<QString>("ownerPath");
        QTest::newRow("no owner") << QString();
        QTest::newRow("owner without methods") << QStringLiteral("/nobody/here");
    }
    void savesWithoutOwner()
    {
        QFETCH(QString, ownerPath);
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("b"));
        const QString path = create(client);
        call(client, path, DesignerInterface, "OpenReportbyXML",
             {QStringLiteral("<REPORT/>"), ownerPath});
        QCOMPARE(m_log.first(),
                 QStringLiteral("OpenReport(,<REPORT/>,%1)").arg(ownerPath.isEmpty() ? 0 : 1));
        QVERIFY(m_windows[0]->save(QStringLiteral("<REPORT/>")));
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("b"));
    }

    void newReportShowsMainWindowAndAnswers()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("c"));
        const QString path = create(client);
        const QDBusMessage r =
            call(client, path, DesignerInterface, "NewReport",
                 {QStringLiteral("Sales"), QStringLiteral("DSN=x"), QStringLiteral("/owner")});
        QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(r.arguments().value(0).toBool(), true);
        QCOMPARE(m_log, QStringList({"ShowMainWindow", "NewReport(Sales,DSN=x,1)"}));
        const QDBusMessage bad = call(client, path, DesignerInterface, "OpenReportbyXML",
                                      {QStringLiteral("<REPORT/>"), QStringLiteral("no/path")});
        QCOMPARE(bad.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("c"));
    }

    // Every call the window fails is answered with org.freedesktop.DBus.Error.Failed and
    // the window's message, and so is every call on a Designer whose window has closed;
    // a new report the user cancelled answers false.
    void failedCallsAnswerWithTheError_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("refusal"); // what the window says when it fails
        QTest::addColumn<bool>("closed");     // the window has closed before the call
        QTest::addColumn<QString>("error");   // the answer's message; empty: no error
        const QVariantList open{QStringLiteral("/reports/r.vor")};
        const QVariantList xml{QStringLiteral("<REPORT/>"), QString()};
        const QVariantList create{QStringLiteral("Sales"), QStringLiteral("DSN=x"), QString()};
        const QString gone = QStringLiteral("The Designer's window has been closed");
        QTest::newRow("OpenReport fails")
            << "OpenReport" << open << "File not found" << false << "File not found";
        QTest::newRow("OpenReport not done")
            << "OpenReport" << open << "" << false << "The report was not opened";
        QTest::newRow("OpenReportbyXML fails")
            << "OpenReportbyXML" << xml << "Not a report" << false << "Not a report";
        QTest::newRow("NewReport fails")
            << "NewReport" << create << "No connection" << false << "No connection";
        QTest::newRow("NewReport cancelled") << "NewReport" << create << "" << false << "";
        QTest::newRow("OpenReport, window closed") << "OpenReport" << open << "" << true << gone;
        QTest::newRow("OpenReportbyXML, window closed")
            << "OpenReportbyXML" << xml << "" << true << gone;
        QTest::newRow("NewReport, window closed") << "NewReport" << create << "" << true << gone;
        QTest::newRow("Show, window closed") << "Show" << QVariantList() << "" << true << gone;
    }
    void failedCallsAnswerWithTheError()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(QString, refusal);
        QFETCH(bool, closed);
        QFETCH(QString, error);
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("k"));
        const QString path = create(client);
        QVERIFY(!path.isEmpty());
        Window* window = m_windows.last();
        window->refuse = !closed;
        window->refusal = refusal;
        if (closed) {
            window->closed();
            QTRY_VERIFY(boolOf(isClosed(client, path)));
        }
        const QDBusMessage r =
            call(client, path, DesignerInterface, method.toLatin1().constData(), args);
        if (error.isEmpty()) {
            QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(r.arguments().value(0).toBool(), false);
        } else {
            QCOMPARE(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.Failed"));
            QCOMPARE(r.errorMessage(), error);
        }
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("k"));
    }

    // A call that opens, makes or replaces the report waits while the window is busy (a
    // dialog, a menu, a held button): the window is not asked, nothing is answered, and
    // the calls sent after it (Show, IsClosed) wait behind it. Once the window is free
    // they run in the order they came, and each is answered.
    void busyWindowMakesReportCallsWait_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("asked");
        QTest::newRow("OpenReport") << "OpenReport" << QVariantList{QStringLiteral("/r/a.vor")}
                                    << "OpenReport(/r/a.vor,,0)";
        QTest::newRow("OpenReportbyXML")
            << "OpenReportbyXML" << QVariantList{QStringLiteral("<REPORT/>"), QStringLiteral("/o")}
            << "OpenReport(,<REPORT/>,1)";
        QTest::newRow("NewReport")
            << "NewReport" << QVariantList{QStringLiteral("Sales"), QString(), QString()}
            << "NewReport(Sales,,0)";
    }
    void busyWindowMakesReportCallsWait()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(QString, asked);
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        const QString path = create(client);
        QVERIFY(!path.isEmpty());
        Window* window = m_windows.last();
        window->isBusy = true;
        const auto send = [&](const char* name, const QVariantList& arguments) {
            QDBusMessage m = QDBusMessage::createMethodCall(m_server->baseService(), path,
                                                            QString::fromLatin1(DesignerInterface),
                                                            QString::fromLatin1(name));
            m.setArguments(arguments);
            return client.asyncCall(m, 120000);
        };
        QDBusPendingCall changing = send(method.toLatin1().constData(), args);
        QDBusPendingCall show = send("Show", {});
        QDBusPendingCall closed = send("IsClosed", {});
        // The service looks again every tenth of a second: several looks find it busy.
        QTest::qWait(500);
        QVERIFY(!changing.isFinished());
        QVERIFY(!show.isFinished());
        QVERIFY(!closed.isFinished());
        QVERIFY2(m_log.isEmpty(), qPrintable(m_log.join(u' ')));

        window->isBusy = false;
        QTRY_VERIFY(changing.isFinished() && show.isFinished() && closed.isFinished());
        QVERIFY2(!changing.isError(), qPrintable(changing.error().message()));
        QVERIFY(!show.isError());
        QCOMPARE(closed.reply().arguments().value(0).toBool(), false);
        const QStringList expected = method == u"NewReport"
                                         ? QStringList{"ShowMainWindow", asked, "Show"}
                                         : QStringList{asked, "Show"};
        QCOMPARE(m_log, expected);
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
    }

    // A window still busy when the wait ends: the call is answered with the busy error
    // and changes nothing; the owner it named is not taken. So is a call past what one
    // client's waiting calls may hold, at once. Calls that do not change the report
    // (Show, IsClosed) do not wait for the window.
    void busyWindowAnswersBusy()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("b"));
        Owner owner;
        QVERIFY(client.registerObject(QStringLiteral("/owner"), &owner,
                                      QDBusConnection::ExportAllSlots));
        const QString path = create(client);
        Window* window = m_windows.last();
        window->isBusy = true;
        m_service->setBusyWait(0);
        const auto restore = qScopeGuard([this] { m_service->setBusyWait(BusyWaitMsec); });
        const QString busy = QString::fromLatin1(BusyError);
        QCOMPARE(call(client, path, DesignerInterface, "OpenReport", {QStringLiteral("/r/a.vor")})
                     .errorName(),
                 busy);
        QCOMPARE(call(client, path, DesignerInterface, "OpenReportbyXML",
                      {QStringLiteral("<REPORT/>"), QStringLiteral("/owner")})
                     .errorName(),
                 busy);
        QCOMPARE(call(client, path, DesignerInterface, "NewReport",
                      {QStringLiteral("Sales"), QString(), QStringLiteral("/owner")})
                     .errorName(),
                 busy);
        QCOMPARE(call(client, path, DesignerInterface, "Show").type(), QDBusMessage::ReplyMessage);
        QVERIFY(!boolOf(isClosed(client, path)));
        QCOMPARE(m_log, QStringList{"Show"});
        // The owner named by the refused calls is none of the window's: its closing is
        // told to nobody.
        window->closed();
        QTRY_VERIFY(boolOf(isClosed(client, path)));
        QCoreApplication::processEvents();
        QVERIFY(owner.calls.isEmpty());

        // A long wait again: the client's waiting calls are bounded.
        m_service->setBusyWait(120000);
        const QString second = create(client);
        m_windows.last()->isBusy = true;
        QList<QDBusPendingCall> waiting;
        for (int i = 0; i < MaxWaitingCalls; ++i) {
            QDBusMessage m = QDBusMessage::createMethodCall(m_server->baseService(), second,
                                                            QString::fromLatin1(DesignerInterface),
                                                            QStringLiteral("OpenReport"));
            m.setArguments({QStringLiteral("/r/%1.vor").arg(i)});
            waiting << client.asyncCall(m, 120000);
        }
        const QDBusMessage over =
            call(client, second, DesignerInterface, "OpenReport", {QStringLiteral("/r/x.vor")});
        QCOMPARE(over.errorName(), busy);
        for (const QDBusPendingCall& c : std::as_const(waiting))
            QVERIFY(!c.isFinished());
        // Released: the waiting calls are answered, none of them ran.
        call(client, second, DesignerInterface, "Release");
        QTRY_VERIFY(std::all_of(waiting.cbegin(), waiting.cend(),
                                [](const QDBusPendingCall& c) { return c.isFinished(); }));
        m_windows.last()->isBusy = false;
        for (const QDBusPendingCall& c : std::as_const(waiting))
            QCOMPARE(c.error().type(), QDBusError::UnknownObject);
        QVERIFY2(!m_log.join(u' ').contains(QStringLiteral("OpenReport")),
                 qPrintable(m_log.join(u' ')));
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("b"));
    }

    // A call whose report the window did not open leaves the owner as it was: the
    // window's closing goes to the owner of the report it still holds, or to none.
    void failedCallKeepsTheOwner()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("c"));
        Owner first;
        Owner second;
        QVERIFY(client.registerObject(QStringLiteral("/first"), &first,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(client.registerObject(QStringLiteral("/second"), &second,
                                      QDBusConnection::ExportAllSlots));
        const QString path = create(client);
        Window* window = m_windows.last();
        window->refuse = true;
        window->refusal = QStringLiteral("Not a report");
        QCOMPARE(call(client, path, DesignerInterface, "OpenReportbyXML",
                      {QStringLiteral("nothing"), QStringLiteral("/first")})
                     .errorName(),
                 QStringLiteral("org.freedesktop.DBus.Error.Failed"));
        window->refuse = false;
        QCOMPARE(call(client, path, DesignerInterface, "OpenReportbyXML",
                      {QStringLiteral("<REPORT/>"), QStringLiteral("/second")})
                     .type(),
                 QDBusMessage::ReplyMessage);
        window->refuse = true;
        call(client, path, DesignerInterface, "OpenReportbyXML",
             {QStringLiteral("nothing"), QStringLiteral("/first")});
        call(client, path, DesignerInterface, "NewReport",
             {QStringLiteral("Sales"), QString(), QStringLiteral("/first")});
        window->refusal.clear();
        // Cancelled by the user: no report made, the owner stays.
        QCOMPARE(call(client, path, DesignerInterface, "NewReport",
                      {QStringLiteral("Sales"), QString(), QStringLiteral("/first")})
                     .arguments()
                     .value(0)
                     .toBool(),
                 false);
        window->closed();
        QTRY_COMPARE(second.calls, QStringList{"ReportClosed"});
        QCoreApplication::processEvents();
        QVERIFY(first.calls.isEmpty());
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("c"));
    }

    // Another client may neither call nor read someone else's Designer.
    void otherClientsRefused()
    {
        QDBusConnection mine =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("d"));
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("e"));
        const QString path = create(mine);
        const QString denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
        QCOMPARE(call(other, path, DesignerInterface, "Show").errorName(), denied);
        QCOMPARE(call(other, path, DesignerInterface, "OpenReport", {QStringLiteral("/etc/x.vor")})
                     .errorName(),
                 denied);
        QCOMPARE(call(other, path, DesignerInterface, "Release").errorName(), denied);
        QCOMPARE(isClosed(other, path).errorName(), denied);
        QVERIFY(m_log.isEmpty());
        QCOMPARE(m_service->instanceCount(), 1);
        call(mine, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("d"));
        QDBusConnection::disconnectFromBus(QStringLiteral("e"));
    }

    // A client that leaves the bus releases its Designers: their windows unload (asking
    // to save as a user's close would).
    void clientLeavingReleases()
    {
        {
            QDBusConnection client =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("f"));
            create(client);
            create(client);
            QCOMPARE(m_service->instanceCount(), 2);
        }
        // The last handle is gone, so this closes the connection.
        QDBusConnection::disconnectFromBus(QStringLiteral("f"));
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QTRY_COMPARE(m_log.count(QStringLiteral("Unload")), 2);
        QTRY_COMPARE(m_log.count(QStringLiteral("destroyed")), 2);
    }

    // A client that leaves before its Create is answered leaves nothing behind: the
    // service learns of the departure only after it made the Designer.
    void clientGoneBeforeCreateAnswered()
    {
        {
            QDBusConnection client =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("g"));
            QVERIFY(client.send(QDBusMessage::createMethodCall(
                m_server->baseService(), QStringLiteral("/Designer"),
                QString::fromLatin1(FactoryInterface), QStringLiteral("Create"))));
            // The bus answers its own calls in order: once this one is answered, the
            // Create went on to the service, which has not run it yet.
            const QDBusMessage ping = client.call(
                QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
                QDBus::Block);
            QCOMPARE(ping.type(), QDBusMessage::ReplyMessage);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("g"));
        QTRY_COMPARE(m_windows.size(), 1);
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QTRY_COMPARE(m_log.count(QStringLiteral("destroyed")), 1);
    }

    // Texts handed in are refused over their limit (XML text 16 MiB characters, every
    // other text 64 KiB) with an error, and the window is never asked.
    void oversizeArgumentsRefused_data()
    {
        const qsizetype xmlLimit = 16 * 1024 * 1024;
        const qsizetype textLimit = 64 * 1024;
        const QString owner = QStringLiteral("/owner");
        const QString longPath = QStringLiteral("/") + QString(textLimit, u'p');
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<bool>("refused");
        QTest::newRow("XML at the limit")
            << "OpenReportbyXML" << QVariantList{QString(xmlLimit, u'x'), owner} << false;
        QTest::newRow("XML over the limit")
            << "OpenReportbyXML" << QVariantList{QString(xmlLimit + 1, u'x'), owner} << true;
        QTest::newRow("owner path over the limit")
            << "OpenReportbyXML" << QVariantList{QStringLiteral("<REPORT/>"), longPath} << true;
        QTest::newRow("file name at the limit")
            << "OpenReport" << QVariantList{QString(textLimit, u'f')} << false;
        QTest::newRow("file name over the limit")
            << "OpenReport" << QVariantList{QString(textLimit + 1, u'f')} << true;
        QTest::newRow("report name over the limit")
            << "NewReport" << QVariantList{QString(textLimit + 1, u'n'), QString(), owner} << true;
        QTest::newRow("connection over the limit")
            << "NewReport" << QVariantList{QString(), QString(textLimit + 1, u'c'), owner} << true;
        QTest::newRow("NewReport's owner over the limit")
            << "NewReport" << QVariantList{QString(), QString(), longPath} << true;
    }
    void oversizeArgumentsRefused()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(bool, refused);
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("h"));
        const QString path = create(client);
        const QDBusMessage r =
            call(client, path, DesignerInterface, method.toLatin1().constData(), args);
        if (refused) {
            QCOMPARE(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
            QVERIFY(m_log.isEmpty());
        } else {
            QCOMPARE(r.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(m_log.size(), 1);
        }
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("h"));
    }

    // A call larger than the 63 MiB a bus connection holds before it stops reading is
    // refused, and the service goes on reading: another client's Create is answered.
    void largeCallLeavesServiceListening()
    {
        QDBusConnection first =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("k"));
        QDBusConnection second =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("l"));
        const QString path = create(first);
        {
            const QDBusMessage r = call(first, path, DesignerInterface, "OpenReportbyXML",
                                        {QString(64 * 1024 * 1024, u'x'), QString()});
            QCOMPARE(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
        }
        const QString other = create(second);
        QVERIFY(!other.isEmpty());
        QVERIFY(m_log.isEmpty());
        call(first, path, DesignerInterface, "Release");
        call(second, other, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("k"));
        QDBusConnection::disconnectFromBus(QStringLiteral("l"));
    }

    // One client holds at most 64 Designers; past that Create is refused with an error
    // until it releases one. Others are not affected, and a client that leaves frees
    // all of its Designers.
    void createLimitedPerClient()
    {
        const int limit = 64;
        std::optional<QDBusConnection> greedy =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("i"));
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("j"));
        QStringList paths;
        for (int i = 0; i < limit; ++i)
            paths << create(*greedy);
        QVERIFY(!paths.contains(QString()));
        const QDBusMessage refused =
            call(*greedy, QStringLiteral("/Designer"), FactoryInterface, "Create");
        QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
        QCOMPARE(m_windows.size(), limit);
        const QString others = create(other);
        QVERIFY(!others.isEmpty());

        call(*greedy, paths.takeLast(), DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), limit);
        QVERIFY(!create(*greedy).isEmpty());
        QVERIFY(create(*greedy).isEmpty());

        greedy.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("i"));
        QTRY_COMPARE(m_service->instanceCount(), 1);
        QCOMPARE(call(other, others, DesignerInterface, "IsClosed").type(),
                 QDBusMessage::ReplyMessage);
        call(other, others, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("j"));
    }
};

QTEST_GUILESS_MAIN(TestDesignerService)
#include "tst_designerservice.moc"
