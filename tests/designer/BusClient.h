#pragma once

// A client of the designer's automation service, as the automation tests play it: the
// owner object it hands in, and its calls to the service.
#include "designer/automation/DesignerService.h"
#include "tests/designer/BoundedCall.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>

// The owner a client hands in: records the calls it receives.
class Owner : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorlane.DesignerOwner1")
public:
    QStringList calls;
public Q_SLOTS:
    void ReportSaved(const QString& xml) { calls << QStringLiteral("ReportSaved:") + xml; }
    void ReportClosed() { calls << QStringLiteral("ReportClosed"); }
};

// Calls a member of the service at `server` (its unique bus name). The service answers
// on this thread, so the call waits with the event loop running, for 2 minutes at most:
// a call of 64 MiB goes through the bus daemon twice, which on a loaded machine took
// longer than D-Bus's usual 25 s.
inline QDBusMessage busCall(QDBusConnection& client, const QString& server, const QString& path,
                            const char* interface, const char* method,
                            const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(server, path, QString::fromLatin1(interface),
                                                    QString::fromLatin1(method));
    m.setArguments(args);
    return boundedCall(client, m, 120000);
}

// Creates a Designer for the client; its object path, empty when refused.
inline QString createDesigner(QDBusConnection& client, const QString& server)
{
    const QDBusMessage r = busCall(client, server, QStringLiteral("/Designer"),
                                   designer_automation::FactoryInterface, "Create");
    if (r.type() != QDBusMessage::ReplyMessage)
        return QString();
    return qdbus_cast<QDBusObjectPath>(r.arguments().value(0)).path();
}
