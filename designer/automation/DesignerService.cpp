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

int DesignerService::waitingCalls(const QString& client) const
{
    qsizetype n = 0;
    for (const DesignerInstance* instance : m_instances)
        n += instance->client() == client ? qsizetype(instance->m_waiting.size()) : 0;
    return int(n);
}

qsizetype DesignerService::waitingChars(const QString& client) const
{
    qsizetype n = 0;
    for (const DesignerInstance* instance : m_instances) {
        if (instance->client() != client)
            continue;
        for (const DesignerInstance::WaitingCall& call : instance->m_waiting)
            n += call.chars;
    }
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
      m_window(std::move(window)), m_retry(new QTimer(this))
{
    m_retry->setInterval(WaitRetryMsec);
    connect(m_retry, &QTimer::timeout, this, &DesignerInstance::runWaiting);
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
    answerAllWaiting({{},
                      QDBusError::errorString(QDBusError::UnknownObject),
                      QStringLiteral("The Designer was released")});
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
    if (m_window && m_window->busy()) {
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
    enqueue(false, 0, [this] { return Outcome{{!m_window}, {}, {}}; });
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

DesignerInstance::Outcome DesignerInstance::failed(const QString& why)
{
    return {{}, QDBusError::errorString(QDBusError::Failed), why};
}

DesignerInstance::Outcome DesignerInstance::windowGone()
{
    return failed(QStringLiteral("The Designer's window has been closed"));
}

void DesignerInstance::enqueue(bool changesReport, qsizetype chars, std::function<Outcome()> run)
{
    if (!calledFromDBus()) {
        run();
        return;
    }
    const bool mustWait =
        !m_waiting.empty() || m_running || (changesReport && m_window && m_window->busy());
    if (mustWait && (m_service.waitingCalls(m_client) >= MaxWaitingCalls ||
                     m_service.waitingChars(m_client) + chars > MaxWaitingChars)) {
        sendErrorReply(QString::fromLatin1(BusyError),
                       QStringLiteral("The Designer's window is busy, and this client's calls "
                                      "that wait for it hold all they may"));
        return;
    }
    setDelayedReply(true);
    m_waiting.push_back(
        {message(), changesReport, QDeadlineTimer(m_service.m_busyWait), chars, std::move(run)});
    runWaiting();
}

void DesignerInstance::runWaiting()
{
    while (!m_waiting.empty()) {
        WaitingCall& next = m_waiting.front();
        // A call of this Designer that runs (its dialog is open) holds up the ones after
        // it; their waits end all the same.
        if (m_running || (next.changesReport && m_window && m_window->busy())) {
            if (!next.deadline.hasExpired())
                break;
            const QDBusMessage late = next.message;
            m_waiting.pop_front();
            answer(late, {{},
                          QString::fromLatin1(BusyError),
                          QStringLiteral("The Designer's window is busy: a dialog or a menu is "
                                         "open, or a mouse button is held; nothing was changed")});
            continue;
        }
        WaitingCall call = std::move(next);
        m_waiting.pop_front();
        CallScope scope(*this);
        m_running = true;
        const Outcome outcome = call.run();
        m_running = false;
        answer(call.message, outcome);
    }
    if (m_waiting.empty())
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
}

void DesignerInstance::answer(const QDBusMessage& call, const Outcome& outcome)
{
    // A client that sent the call without asking for an answer gets none.
    if (!call.isReplyRequired())
        return;
    const QDBusMessage reply = outcome.errorName.isEmpty()
                                   ? call.createReply(outcome.values)
                                   : call.createErrorReply(outcome.errorName, outcome.errorText);
    if (!m_service.m_connection.send(reply))
        qCDebug(lcAutomation) << "answer not sent to" << m_client;
}

void DesignerInstance::answerAllWaiting(const Outcome& outcome)
{
    m_retry->stop();
    const std::deque<WaitingCall> waiting = std::exchange(m_waiting, {});
    for (const WaitingCall& call : waiting)
        answer(call.message, outcome);
}

DesignerInstance::Outcome DesignerInstance::openReport(const QString& fileName)
{
    if (!m_window)
        return windowGone();
    QString failure;
    if (!m_window->OpenReport(fileName, QString(), false, failure))
        return failed(failure.isEmpty() ? QStringLiteral("The report was not opened") : failure);
    return {};
}

DesignerInstance::Outcome DesignerInstance::openReportByXml(const QString& xml,
                                                            const QString& ownerPath)
{
    if (!m_window)
        return windowGone();
    QString failure;
    if (!m_window->OpenReport(QString(), xml, !ownerPath.isEmpty(), failure))
        return failed(failure.isEmpty() ? QStringLiteral("The report was not opened") : failure);
    setOwner(ownerPath);
    return {};
}

DesignerInstance::Outcome DesignerInstance::newReport(const QString& name,
                                                      const QString& connection,
                                                      const QString& ownerPath)
{
    if (!m_window)
        return windowGone();
    // Held while it may show a dialog: the window can close meanwhile.
    DesignerWindowHost* window = m_window.get();
    window->ShowMainWindow();
    QString failure;
    const bool made = window->NewReport(name, connection, !ownerPath.isEmpty(), failure);
    if (made)
        setOwner(ownerPath);
    // The user's cancelling is an answer: false.
    if (!made && !failure.isEmpty())
        return failed(failure);
    return {{made}, {}, {}};
}

void DesignerInstance::OpenReport(const QString& fileName)
{
    CallScope call(*this);
    if (!callerAllowed() || !withinLimit(fileName, MaxTextLength, "file name"))
        return;
    enqueue(true, fileName.size(), [this, fileName] { return openReport(fileName); });
}

bool DesignerInstance::NewReport(const QString& name, const QString& connection,
                                 const QString& ownerPath)
{
    CallScope call(*this);
    if (!callerAllowed() || !withinLimit(name, MaxTextLength, "report name") ||
        !withinLimit(connection, MaxTextLength, "connection string") ||
        !ownerPathAllowed(ownerPath))
        return false;
    // Answered when it has run.
    enqueue(true, name.size() + connection.size() + ownerPath.size(),
            [this, name, connection, ownerPath] { return newReport(name, connection, ownerPath); });
    return false;
}

void DesignerInstance::OpenReportbyXML(const QString& xml, const QString& ownerPath)
{
    CallScope call(*this);
    if (!callerAllowed() || !withinLimit(xml, MaxXmlLength, "XML text") ||
        !ownerPathAllowed(ownerPath))
        return;
    enqueue(true, xml.size() + ownerPath.size(),
            [this, xml, ownerPath] { return openReportByXml(xml, ownerPath); });
}

void DesignerInstance::Show()
{
    CallScope call(*this);
    if (!callerAllowed())
        return;
    enqueue(false, 0, [this] {
        if (!m_window)
            return windowGone();
        m_window->Show();
        return Outcome{};
    });
}

void DesignerInstance::Release()
{
    CallScope call(*this);
    if (callerAllowed())
        m_service.release(m_path);
}

} // namespace designer_automation
