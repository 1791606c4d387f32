#include "designer/AutomationWindow.h"
#include "designer/automation/DesignerService.h"
#include "dialogs/frmReportProperties.h"
#include "report/ReportFile.h"
#include "report/Vorbook.h"
#include "tests/designer/BusClient.h"
#include "tests/designer/DesignerFixture.h"

#include <QDBusPendingCall>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

using namespace designer_automation;

namespace {

const QString UnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");

QString reportXml(const QString& name)
{
    Vorbook r;
    r.InitNewReport();
    r.Name = name;
    return r.SaveNew();
}

QDBusMessage methodCall(const QString& server, const QString& path, const char* method,
                        const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        server, path, QString::fromLatin1(DesignerInterface), QString::fromLatin1(method));
    m.setArguments(args);
    return m;
}

// Acts inside the next modal window `accept` takes, from that window's own event loop,
// then presses Escape on it. `done` turns true once that happened.
struct InsideModal
{
    QTimer timer;
    bool done = false;

    InsideModal(std::function<bool(QWidget*)> accept, std::function<void(QWidget*)> action)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, accept, action] {
            QWidget* w = QApplication::activeModalWidget();
            if (done || !w || !w->isVisible() || !accept(w))
                return;
            done = true;
            timer.stop();
            action(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        timer.start(10);
    }
};

} // namespace

// The designer's automation service with real designer windows, over the private session
// bus of the test run: a client opens a report given as XML, the user saves and closes.
class TestDesignerAutomation : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesignerFixture> m_fixture;
    std::unique_ptr<QDBusConnection> m_server;
    std::unique_ptr<DesignerService> m_service;
    QList<AutomationWindow*> m_windows;

    QDBusMessage call(QDBusConnection& client, const QString& path, const char* interface,
                      const char* method, const QVariantList& args = {})
    {
        return busCall(client, m_server->baseService(), path, interface, method, args);
    }
    QString create(QDBusConnection& client)
    {
        return createDesigner(client, m_server->baseService());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run the tests inside dbus-run-session)");
        // The program's own report properties dialog: a new report's call waits in it.
        m_fixture = std::make_unique<DesignerFixture>([](DesignerServices& s) {
            s.dialogs.reportProperties = designerDialogs({}).reportProperties;
        });
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server")));
        m_service = std::make_unique<DesignerService>(*m_server, [this] {
            auto w = std::make_unique<AutomationWindow>(*m_fixture->main);
            m_windows << w.get();
            return w;
        });
        QVERIFY(m_service->registerOn(false));
    }
    void cleanupTestCase()
    {
        m_service.reset();
        m_fixture.reset();
    }

    // Open by XML with an owner and show; a save hands the XML to the owner and writes
    // no file; closing the window tells the owner once and the Designer is closed.
    void editForAnOwner()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        Owner owner;
        QVERIFY(client.registerObject(QStringLiteral("/owner"), &owner,
                                      QDBusConnection::ExportAllSlots));
        const QString path = create(client);
        QVERIFY(!path.isEmpty());
        call(client, path, DesignerInterface, "OpenReportbyXML",
             {reportXml(QStringLiteral("Sales")), QStringLiteral("/owner")});
        frmDesigner* window = m_windows.last()->window();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        call(client, path, DesignerInterface, "Show");
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!m_fixture->main->children().contains(window));
        QCOMPARE(window->Vorlane()->Name, QStringLiteral("Sales"));

        window->Vorlane()->Name = QStringLiteral("Sales 2");
        window->SetReportDirty(true);
        window->SaveReport(QString());
        QTRY_COMPARE(owner.calls.size(), 1);
        QVERIFY(owner.calls[0].startsWith(QStringLiteral("ReportSaved:")));
        QVERIFY(owner.calls[0].contains(QStringLiteral("Sales 2")));
        QVERIFY(!window->IsReportDirty());
        QVERIFY(window->Vorlane()->FileName().isEmpty());
        QCOMPARE(m_fixture->saveDialogs, 0);

        QMdiSubWindow* sub = nullptr;
        for (QMdiSubWindow* s : m_fixture->main->workspace()->subWindowList())
            if (s->widget() == window)
                sub = s;
        QVERIFY(sub);
        sub->close();
        QTRY_COMPARE(owner.calls.size(), 2);
        QCOMPARE(owner.calls[1], QStringLiteral("ReportClosed"));
        QCOMPARE(call(client, path, DesignerInterface, "IsClosed").arguments().value(0).toBool(),
                 true);
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QCOMPARE(owner.calls.size(), 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
    }

    // Another client may not use someone else's Designer; the creator's release closes
    // the window as a user would, asking about unsaved changes.
    void refusedAndReleased()
    {
        QDBusConnection mine =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("b"));
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("c"));
        const QString path = create(mine);
        call(mine, path, DesignerInterface, "OpenReportbyXML",
             {reportXml(QStringLiteral("Stock")), QString()});
        call(mine, path, DesignerInterface, "Show");
        QCOMPARE(call(other, path, DesignerInterface, "Show").errorName(),
                 QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(call(other, path, DesignerInterface, "Release").errorName(),
                 QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));

        QPointer<frmDesigner> window = m_windows.last()->window();
        QTRY_VERIFY(window && window->isVisible());
        window->SetReportDirty(true);
        m_fixture->messages.clear();
        m_fixture->answers = {QStringLiteral("No")};
        call(mine, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QTRY_VERIFY(!window);
        QCOMPARE(m_fixture->messages.size(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("b"));
        QDBusConnection::disconnectFromBus(QStringLiteral("c"));
    }

    // While the report properties dialog is open (a client's new report waits in it, or
    // the user opened it from the window's menu) the client leaves the bus or releases
    // its Designer. The Designer and its window stay until the dialog is closed and what
    // opened it is over; then they go, and the program keeps serving its other client.
    void clientGoesWhileDialogOpen_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("new report, leaves the bus") << false << true;
        QTest::newRow("new report, calls Release") << false << false;
        QTest::newRow("user's dialog, leaves the bus") << true << true;
        QTest::newRow("user's dialog, calls Release") << true << false;
    }
    void clientGoesWhileDialogOpen()
    {
        QFETCH(bool, byUser);
        QFETCH(bool, leaves);
        QDBusConnection keeper =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("keeper"));
        const QString kept = create(keeper);
        QVERIFY(!kept.isEmpty());

        std::optional<QDBusConnection> client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        const QString path = create(*client);
        QVERIFY(!path.isEmpty());
        QPointer<frmDesigner> window = m_windows.last()->window();
        const QString server = m_server->baseService();

        bool released = false;
        bool aliveWhileOpen = false;
        InsideModal step(
            [](QWidget* w) {
                return w->windowTitle().contains(QStringLiteral("Report Properties"));
            },
            [&](QWidget*) {
                if (leaves) {
                    client.reset();
                    QDBusConnection::disconnectFromBus(QStringLiteral("a"));
                } else {
                    client->send(methodCall(server, path, "Release", {}));
                }
                // Gone from the bus: the keeper's call finds no such object.
                released = QTest::qWaitFor(
                    [&] {
                        return call(keeper, path, DesignerInterface, "IsClosed").errorName() ==
                               UnknownObject;
                    },
                    10000);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
                aliveWhileOpen = !window.isNull();
            });
        if (byUser) {
            call(*client, path, DesignerInterface, "OpenReportbyXML",
                 {reportXml(QStringLiteral("Sales")), QString()});
            call(*client, path, DesignerInterface, "Show");
            QTRY_VERIFY(window && window->isVisible());
            window->action(QStringLiteral("mnuReportProperties"))->trigger();
        } else {
            // Sent without waiting for the answer, as a client that leaves would.
            QVERIFY(client->send(methodCall(server, path, "NewReport",
                                            {QStringLiteral("Sales"), QString(), QString()})));
        }
        QTRY_VERIFY_WITH_TIMEOUT(step.done, 20000);
        QVERIFY(released);
        QVERIFY(aliveWhileOpen);
        // The call ended: the window goes with its Designer.
        QTRY_VERIFY(!window);
        QTRY_COMPARE(m_service->instanceCount(), 1);
        QCOMPARE(call(keeper, kept, DesignerInterface, "IsClosed").arguments().value(0).toBool(),
                 false);
        call(keeper, kept, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
        QDBusConnection::disconnectFromBus(QStringLiteral("keeper"));
    }

    // A client's call that replaces the report comes while the user's Report Properties
    // dialog is open over it: it waits, the report stays the dialog's, and its Update
    // writes into that report. Once the dialog has closed the call runs: the question
    // to save names the name the dialog gave, and the client's report takes its place.
    void replacingWaitsForTheDialog()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        const QString path = create(client);
        call(client, path, DesignerInterface, "OpenReportbyXML",
             {reportXml(QStringLiteral("Sales")), QString()});
        call(client, path, DesignerInterface, "Show");
        QPointer<frmDesigner> window = m_windows.last()->window();
        QTRY_VERIFY(window && window->isVisible());

        QDBusPendingCall pending = QDBusPendingCall::fromError(QDBusError());
        bool answeredWhileOpen = true;
        QString nameWhileOpen;
        InsideModal step(
            [](QWidget* w) {
                return w->windowTitle().contains(QStringLiteral("Report Properties"));
            },
            [&](QWidget* w) {
                pending =
                    client.asyncCall(methodCall(m_server->baseService(), path, "OpenReportbyXML",
                                                {reportXml(QStringLiteral("Stock")), QString()}),
                                     120000);
                // The service looks again every tenth of a second.
                QTest::qWait(500);
                answeredWhileOpen = pending.isFinished();
                nameWhileOpen = window ? window->Vorlane()->Name : QString();
                auto* dialog = static_cast<frmReportProperties*>(w);
                dialog->txtName->setText(QStringLiteral("Sales2"));
                // Update asks for a connection string when there is none.
                dialog->txtConnection->setText(QStringLiteral("Provider=SQLite;Data Source=s.db"));
                dialog->cmdUpdate->click();
            });
        m_fixture->messages.clear();
        m_fixture->answers = {QStringLiteral("No")};
        window->action(QStringLiteral("mnuReportProperties"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(step.done, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(pending.isFinished(), 30000);
        QVERIFY2(!pending.isError(), qPrintable(pending.error().message()));
        QVERIFY(!answeredWhileOpen);
        QCOMPARE(nameWhileOpen, QStringLiteral("Sales"));
        QVERIFY2(m_fixture->messages.size() == 1, qPrintable(m_fixture->messages.join(u'|')));
        QVERIFY2(m_fixture->messages[0].contains(QStringLiteral("Report 'Sales2' was changed")),
                 qPrintable(m_fixture->messages[0]));
        QVERIFY(window);
        QCOMPARE(window->Vorlane()->Name, QStringLiteral("Stock"));
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
    }

    // The client releases a Designer whose shown window the user changed; the user
    // answers Cancel and keeps the window. From then on it is an ordinary window of the
    // workspace: Save writes the file the user picks, Save All includes it, the client's
    // owner hears nothing more, and closing it is a plain close.
    void keptWindowIsOrdinary()
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        Owner owner;
        QVERIFY(client.registerObject(QStringLiteral("/owner"), &owner,
                                      QDBusConnection::ExportAllSlots));
        const QString path = create(client);
        call(client, path, DesignerInterface, "OpenReportbyXML",
             {reportXml(QStringLiteral("Sales")), QStringLiteral("/owner")});
        call(client, path, DesignerInterface, "Show");
        QPointer<frmDesigner> window = m_windows.last()->window();
        QTRY_VERIFY(window && window->isVisible());
        window->Vorlane()->Name = QStringLiteral("Kept");
        window->SetReportDirty(true);

        m_fixture->messages.clear();
        m_fixture->answers = {QStringLiteral("Cancel")};
        call(client, path, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QCOMPARE(m_fixture->messages.size(), 1);
        QVERIFY(m_fixture->messages[0].contains(QStringLiteral("want to save?")));
        QVERIFY(window);
        QVERIFY(window->IsReportDirty());

        // Ctrl+S: no owner any more, so the Save As dialog asks for a file.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.vor"));
        m_fixture->saveAnswer = file;
        const int dialogs = m_fixture->saveDialogs;
        window->action(QStringLiteral("mnuSave"))->trigger();
        QCOMPARE(m_fixture->saveDialogs, dialogs + 1);
        QVERIFY(!window->IsReportDirty());
        QCOMPARE(window->Vorlane()->FileName(), file);
        Vorbook back;
        QVERIFY(LoadReportFile(back, file));
        QCOMPARE(back.Name, QStringLiteral("Kept"));

        // One of the main window's own: Save All saves it to its file.
        QVERIFY(m_fixture->main->children().contains(window.data()));
        window->Vorlane()->Name = QStringLiteral("Kept 2");
        window->SetReportDirty(true);
        window->action(QStringLiteral("mnuSaveAll"))->trigger();
        QCOMPARE(m_fixture->saveDialogs, dialogs + 1);
        QVERIFY(!window->IsReportDirty());
        Vorbook again;
        QVERIFY(LoadReportFile(again, file));
        QCOMPARE(again.Name, QStringLiteral("Kept 2"));

        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(sub);
        const frmDesigner* const kept = window.data();
        m_fixture->messages.clear();
        sub->close();
        QTRY_VERIFY(!window);
        QVERIFY(m_fixture->messages.isEmpty());
        QVERIFY(!m_fixture->main->children().contains(kept));
        QCoreApplication::processEvents();
        QVERIFY(owner.calls.isEmpty());
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
    }

    // A call that fails in the window is answered at once with an error carrying the
    // window's message; the user sees the message after that, and while it is on screen
    // another client's Create is answered.
    void failedCallAnswersAtOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no report in the XML")
            << "OpenReportbyXML" << QVariantList{QStringLiteral("this is no report"), QString()}
            << "This file is not a valid report definition !";
        QTest::newRow("no such file")
            << "OpenReport" << QVariantList{QStringLiteral("/nonexistent/nothing.vor")}
            << "File not found: /nonexistent/nothing.vor";
    }
    void failedCallAnswersAtOnce()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(QString, shown);
        QDBusConnection first =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a"));
        QDBusConnection second =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("b"));
        const QString path = create(first);
        QVERIFY(!path.isEmpty());

        m_fixture->closer.stop();
        QString boxText;
        bool firstAnswered = false;
        QString secondPath;
        QDBusPendingCall pending = first.asyncCall(
            methodCall(m_server->baseService(), path, method.toLatin1().constData(), args));
        InsideModal step([](QWidget* w) { return qobject_cast<frmMesajBox*>(w) != nullptr; },
                         [&](QWidget* w) {
                             boxText = static_cast<frmMesajBox*>(w)->messageLabel()->text();
                             firstAnswered =
                                 QTest::qWaitFor([&] { return pending.isFinished(); }, 5000);
                             secondPath = create(second);
                         });
        QTRY_VERIFY_WITH_TIMEOUT(step.done, 20000);
        m_fixture->closer.start(5);
        QVERIFY(boxText.contains(shown));
        QVERIFY(firstAnswered);
        // The user hears of the failure, and so does the client, with the same words.
        QVERIFY(pending.isError());
        QCOMPARE(pending.error().name(), QStringLiteral("org.freedesktop.DBus.Error.Failed"));
        QVERIFY2(pending.error().message().contains(shown), qPrintable(pending.error().message()));
        // Read as lines: no CR left to run the error's source into its description.
        QVERIFY2(!pending.error().message().contains(u'\r'), qPrintable(pending.error().message()));
        if (method == u"OpenReport")
            QVERIFY2(pending.error().message().contains(
                         QStringLiteral("frmDesigner.OpenReport\nFile not found: ")),
                     qPrintable(pending.error().message()));
        QVERIFY(!secondPath.isEmpty());
        // The window failed to open a report, but it is there.
        QCOMPARE(call(first, path, DesignerInterface, "IsClosed").arguments().value(0).toBool(),
                 false);

        call(first, path, DesignerInterface, "Release");
        call(second, secondPath, DesignerInterface, "Release");
        QTRY_COMPARE(m_service->instanceCount(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("a"));
        QDBusConnection::disconnectFromBus(QStringLiteral("b"));
    }
};

QTEST_MAIN(TestDesignerAutomation)
#include "tst_designerautomation.moc"
