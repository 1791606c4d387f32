#include "designer/automation/DesignerService.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QTimer>

#include <dbus/dbus.h>

#include <climits>

namespace designer_automation {

Q_LOGGING_CATEGORY(lcAutomation, "vorlane.automation")

namespace {
constexpr auto Exports = QDBusConnection::ExportAllSlots;
// How often a released instance looks again whether the dialog it waits for closed.
constexpr int WaitRetryMsec = 100;

// An owner path as the bus accepts it: "/" or "/"-separated names of [A-Za-z0-9_].
bool validObjectPath(const QString& path)
{
    if (path == QLatin1String("/"))
        return true;
    if (!path.startsWith(u'/') || path.endsWith(u'/'))
        return false;
    const QStringList parts = path.mid(1).split(u'/');
    for (const QString& part : parts) {
        if (part.isEmpty())
            return false;
        for (QChar c : part) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
                return false;
        }
    }
    return true;
}
} // namespace

// ------------------------------------------------------------------------- factory

DesignerService::DesignerService(QDBusConnection connection, WindowFactory windows, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_windows(std::move(windows)),
      m_watcher(new QDBusServiceWatcher(this))
{
    // libdbus stops reading a connection that holds more than 63 MiB of received
    // messages and reads on once they are freed. Calls are freed on this thread, and
    // Qt's bus thread never hears of it: after one large call the connection would stay
    // deaf for good. A message is at most 128 MiB (the bus drops a client that sends a
    // larger one), and a large text is refused at once, so each is read, refused and
    // freed in turn.
    if (auto* raw = static_cast<DBusConnection*>(m_connection.internalPointer()))
        dbus_connection_set_max_received_size(raw, LONG_MAX);
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &DesignerService::clientGone);
}

DesignerService::~DesignerService()
{
    // The program ends: windows still open close as their clients' releases would close
    // them, without waiting.
    const QStringList paths = m_instances.keys();
    for (const QString& path : paths)
        release(path);
    const QSet<DesignerInstance*> released = std::exchange(m_released, {});
    for (DesignerInstance* instance : released)
        delete instance;
    m_connection.unregisterObject(QString::fromLatin1(FactoryPath));
}

bool DesignerService::registerOn(bool claimName)
{
    if (!m_connection.registerObject(QString::fromLatin1(FactoryPath), this, Exports))
        return false;
    return !claimName || m_connection.registerService(QString::fromLatin1(ServiceName));
}

int DesignerService::heldBy(const QString& client) const
{
    int n = 0;
    for (const DesignerInstance* instance : m_instances)
        n += instance->client() == client ? 1 : 0;
    return n;
}

QDBusObjectPath DesignerService::Create()
{
    if (!calledFromDBus())
        return {};
    const QString client = message().service();
    if (heldBy(client) >= MaxDesignersPerClient) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("A client may hold at most %1 Designers; release one first")
                           .arg(MaxDesignersPerClient));
        return {};
    }
    const QString path = QStringLiteral("/Designer/%1").arg(++m_next);
    std::unique_ptr<DesignerWindowHost> window = m_windows ? m_windows() : nullptr;
    if (!window) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("No designer window can be made"));
        return {};
    }
    auto* instance = new DesignerInstance(*this, client, path, std::move(window));
    instance->setParent(this);
    if (!m_connection.registerObject(path, instance, Exports)) {
        delete instance;
        sendErrorReply(QDBusError::Failed, QStringLiteral("The object path is taken"));
        return {};
    }
    m_instances.insert(path, instance);
    m_watcher->addWatchedService(client);
    // A client that left before this call was run is reported to nobody: the watch
    // began too late. The bus answers in order, so a departure after this answer is
    // reported.
    const QDBusReply<bool> present = m_connection.interface()->isServiceRegistered(client);
    if (present.isValid() && !present.value())
        release(path);
    return QDBusObjectPath(path);
}

void DesignerService::release(const QString& path)
{
    DesignerInstance* instance = m_instances.take(path);
    if (!instance)
        return;
    m_connection.unregisterObject(path);
    if (heldBy(instance->client()) == 0)
        m_watcher->removeWatchedService(instance->client());
    m_released.insert(instance);
    instance->retire();
}

void DesignerService::finished(DesignerInstance* instance)
{
    if (!m_released.remove(instance))
        return;
    instance->deleteLater();
    if (m_instances.isEmpty() && m_released.isEmpty())
        Q_EMIT allReleased();
}

void DesignerService::clientGone(const QString& client)
{
    QStringList paths;
    for (auto it = m_instances.cbegin(); it != m_instances.cend(); ++it) {
        if (it.value()->client() == client)
            paths << it.key();
    }
    for (const QString& path : std::as_const(paths))
        release(path);
}

// ------------------------------------------------------------------------ instance

DesignerInstance::CallScope::CallScope(DesignerInstance& instance) : m_instance(instance)
{
    ++m_instance.m_calls;
}

DesignerInstance::CallScope::~CallScope()
{
    if (--m_instance.m_calls > 0)
        return;
    // What closed or was released during the call goes after the call's answer.
    if (m_instance.m_closedWindow)
        m_instance.dropClosedWindowLater();
    if (m_instance.m_retired)
        m_instance.finishLater(0);
}

DesignerInstance::DesignerInstance(DesignerService& service, QString client, QString path,
                                   std::unique_ptr<DesignerWindowHost> window)
    : m_service(service), m_client(std::move(client)), m_path(std::move(path)),
      m_window(std::move(window))
{
    m_window->closed = [this] { windowClosed(); };
    m_window->saveReport = [this](QString& xml, bool& saved) {
        // Handled even without an owner: such a window never writes a file.
        saved = true;
        callOwner("ReportSaved", {xml});
    };
}

DesignerInstance::~DesignerInstance()
{
    if (m_window) {
        detachWindow();
        m_window->Unload();
    }
}

void DesignerInstance::detachWindow()
{
    m_window->closed = nullptr;
    m_window->saveReport = nullptr;
}

void DesignerInstance::retire()
{
    m_retired = true;
    if (m_calls == 0)
        finishLater(0);
}

void DesignerInstance::finishLater(int msec)
{
    QTimer::singleShot(msec, this, &DesignerInstance::finish);
}

void DesignerInstance::finish()
{
    if (m_finishing || m_calls > 0)
        return;
    // Unloading under a dialog would take the window from the code that waits for the
    // dialog; and a client's release must not close what the user is answering.
    if (m_window && m_window->mustWait()) {
        finishLater(WaitRetryMsec);
        return;
    }
    m_finishing = true;
    if (m_window) {
        detachWindow();
        // May ask to save; the user may keep the window.
        m_window->Unload();
        m_window.reset();
    }
    m_service.finished(this);
}

bool DesignerInstance::IsClosed()
{
    CallScope call(*this);
    if (!callerAllowed())
        return false;
    return !m_window;
}

bool DesignerInstance::callerAllowed()
{
    // A call that was on its way when the Designer was released.
    if (m_retired) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::UnknownObject, QStringLiteral("The Designer was released"));
        return false;
    }
    if (!calledFromDBus() || message().service() == m_client)
        return true;
    sendErrorReply(QDBusError::AccessDenied,
                   QStringLiteral("This Designer belongs to another client"));
    return false;
}

bool DesignerInstance::withinLimit(const QString& text, qsizetype limit, const char* what)
{
    if (text.size() <= limit)
        return true;
    sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("The %1 is longer than %2 characters")
                                                   .arg(QString::fromLatin1(what))
                                                   .arg(limit));
    return false;
}

bool DesignerInstance::ownerPathAllowed(const QString& ownerPath)
{
    if (!withinLimit(ownerPath, MaxTextLength, "owner path"))
        return false;
    if (ownerPath.isEmpty() || validObjectPath(ownerPath))
        return true;
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Not an object path: ") + ownerPath);
    return false;
}

void DesignerInstance::setOwner(const QString& ownerPath)
{
    m_ownerPath = ownerPath;
}

void DesignerInstance::callOwner(const char* method, const QVariantList& args)
{
    if (m_ownerPath.isEmpty())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_client, m_ownerPath, QString::fromLatin1(OwnerInterface), QString::fromLatin1(method));
    call.setArguments(args);
    call.setAutoStartService(false);
    // Fire and forget: the owner's answer, or its failure, changes nothing here.
    if (!m_service.m_connection.send(call))
        qCDebug(lcAutomation) << "owner call" << method << "not sent to" << m_client;
}

void DesignerInstance::windowClosed()
{
    callOwner("ReportClosed", {});
    // The window is gone: drop what stands for it once its own close handling returned.
    if (m_window) {
        detachWindow();
        m_closedWindow = std::move(m_window);
        dropClosedWindowLater();
    }
}

void DesignerInstance::dropClosedWindowLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A call still running may be inside one of the window's commands.
            if (m_calls == 0)
                m_closedWindow.reset();
        },
        Qt::QueuedConnection);
}

void DesignerInstance::fail(const QString& why)
{
    if (calledFromDBus())
        sendErrorReply(QDBusError::Failed, why);
}

DesignerWindowHost* DesignerInstance::liveWindow()
{
    if (!m_window)
        fail(QStringLiteral("The Designer's window has been closed"));
    return m_window.get();
}

void DesignerInstance::OpenReport(const QString& fileName)
{
    CallScope call(*this);
    if (!callerAllowed() || !withinLimit(fileName, MaxTextLength, "file name"))
        return;
    DesignerWindowHost* window = liveWindow();
    QString failure;
    if (window && !window->OpenReport(fileName, QString(), false, failure))
        fail(failure.isEmpty() ? QStringLiteral("The report was not opened") : failure);
}

bool DesignerInstance::NewReport(const QString& name, const QString& connection,
                                 const QString& ownerPath)
{
    CallScope call(*this);
    if (!callerAllowed() || !withinLimit(name, MaxTextLength, "report name") ||
        !withinLimit(connection, MaxTextLength, "connection string") ||
        !ownerPathAllowed(ownerPath))
        return false;
    setOwner(ownerPath);
    DesignerWindowHost* window = liveWindow();
    if (!window)
        return false;
    window->ShowMainWindow();
    QString failure;
    const bool made = window->NewReport(name, connection, !m_ownerPath.isEmpty(), failure);
    // The user's cancelling is an answer: false.
    if (!made && !failure.isEmpty())
        fail(failure);
    return made;
}

void DesignerInstance::OpenReportbyXML(const QString& xml, const QString& ownerPath)
{
    CallScope call(*this);
    if (!callerAllowed() || !withinLimit(xml, MaxXmlLength, "XML text") ||
        !ownerPathAllowed(ownerPath))
        return;
    setOwner(ownerPath);
    DesignerWindowHost* window = liveWindow();
    QString failure;
    if (window && !window->OpenReport(QString(), xml, !m_ownerPath.isEmpty(), failure))
        fail(failure.isEmpty() ? QStringLiteral("The report was not opened") : failure);
}

void DesignerInstance::Show()
{
    CallScope call(*this);
    if (!callerAllowed())
        return;
    if (DesignerWindowHost* window = liveWindow())
        window->Show();
}

void DesignerInstance::Release()
{
    CallScope call(*this);
    if (callerAllowed())
        m_service.release(m_path);
}

} // namespace designer_automation
