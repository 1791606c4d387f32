#include "designer/AutomationWindow.h"
#include "designer/automation/DesignerService.h"
#include "report/Vorbook.h"
#include "tests/designer/BusClient.h"
#include "tests/designer/DesignerFixture.h"

using namespace designer_automation;

namespace {

QString reportXml(const QString& name)
{
    Vorbook r;
    r.InitNewReport();
    r.Name = name;
    return r.SaveNew();
}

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
    QString create(QDBusConnection& client) { return createDesigner(client, m_server->baseService()); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run the tests inside dbus-run-session)");
        m_fixture = std::make_unique<DesignerFixture>();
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
};

QTEST_MAIN(TestDesignerAutomation)
#include "tst_designerautomation.moc"
