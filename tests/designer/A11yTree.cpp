/*
 * Runs a private D-Bus daemon from a config written into a given folder, connects to it under a
 * fixed connection name, and registers an org.a11y.Bus object that hands out that same bus's
 * address, with an org.a11y.Status adaptor that reports accessibility as on. Queries on a
 * program's objects go through call and send, which wrap boundedCall with a per-call bound taken
 * from the deadline. Once a call gets NoReply, the tree is marked stalled and later calls return
 * an empty message at once, until the next search clears the mark. application finds the program's
 * connection by process id, and find walks the children depth first, skipping objects that are not
 * showing. start must succeed before any query, and stop tears everything down in reverse order.
 */
#include "tests/designer/A11yTree.h"

#include "tests/designer/BoundedCall.h"
#include "tests/designer/XInput.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

namespace xinput {

namespace {

constexpr const char* AccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* ComponentInterface = "org.a11y.atspi.Component";
constexpr const char* TextInterface = "org.a11y.atspi.Text";
constexpr const char* RootPath = "/org/a11y/atspi/accessible/root";
constexpr int StateEnabled = 8;   // ATSPI_STATE_ENABLED
constexpr int StateFocused = 12;  // ATSPI_STATE_FOCUSED
constexpr int StateSelected = 23; // ATSPI_STATE_SELECTED
constexpr int StateShowing = 25;  // ATSPI_STATE_SHOWING
// The longest any one call may take, whatever the deadline.
constexpr qint64 CallBound = 5000;

} // namespace

// The desktop's accessibility service as far as a Qt program asks it: where the
// accessibility bus is, and that accessibility is on.
class A11yBusService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    // Keeps the bus address so that GetAddress can hand it out.
    explicit A11yBusService(QString address) : m_address(std::move(address)) {}
public Q_SLOTS:
    QString GetAddress() { return m_address; }

private:
    QString m_address;
};

// Attached as a child of the service object, so it is destroyed along with it. IsEnabled is always
// true and ScreenReaderEnabled is always false.
class A11yStatus : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
public:
    explicit A11yStatus(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool isEnabled() const { return true; }
    bool screenReaderEnabled() const { return false; }
};

A11yTree::A11yTree() = default;

A11yTree::~A11yTree()
{
    // Ends the daemon and drops the named connection when the tree goes away.
    stop();
}

bool A11yTree::start(const QString& folder, QString* error)
{
    // A second start first tears down the running bus, so the new daemon replaces it.
    stop();
    // The same folder also becomes the socket directory through the config's %1.
    const QString config = QDir(folder).filePath(QStringLiteral("a11y-bus.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // A bus with no activatable services: nothing is started behind the test's back.
    f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                           "Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(folder)
                .toUtf8());
    f.close();
    m_daemon = std::make_unique<QProcess>();
    endWithTest(*m_daemon);
    // --nofork keeps the daemon a child of the QProcess. --print-address=1 writes the bus address
    // to standard output, where the first line is read below.
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(30000)) {
        *error =
            QStringLiteral("dbus-daemon does not start (package dbus): ") + m_daemon->errorString();
        // No bus exists yet, so dropping the process is all the cleanup needed.
        m_daemon.reset();
        return false;
    }
    m_address = QString::fromUtf8(firstLine(*m_daemon, 30000));
    if (m_address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon gave no address: ") +
                 QString::fromLocal8Bit(m_daemon->readAllStandardError());
        // Ends the running daemon and clears the address.
        stop();
        return false;
    }
    // Named "xinput-a11y"; stop disconnects it by that same name.
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("xinput-a11y")));
    // Held locally until every registration succeeds. On failure it is destroyed on return, after
    // stop has dropped the bus.
    auto service = std::make_unique<A11yBusService>(m_address);
    new A11yStatus(service.get());
    if (!m_bus->isConnected() ||
        !m_bus->registerObject(QStringLiteral("/org/a11y/bus"), service.get(),
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors) ||
        !m_bus->registerService(QStringLiteral("org.a11y.Bus"))) {
        *error = QStringLiteral("cannot offer the accessibility service: ") +
                 m_bus->lastError().message();
        stop();
        return false;
    }
    // Keeps the registered object alive for as long as the bus runs.
    m_service = std::move(service);
    return true;
}

void A11yTree::stop()
{
    if (m_bus) {
        // The connection object is dropped before the named connection is disconnected.
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("xinput-a11y"));
    }
    m_service.reset();
    if (m_daemon) {
        endProcess(*m_daemon);
        m_daemon.reset();
    }
    m_address.clear();
}

QDBusMessage A11yTree::send(const QDBusMessage& message)
{
    // A program that does not answer at all is not asked again until the next search,
    // so that a hung program fails the test in one wait, not in one per object.
    if (m_stalled || m_deadline.hasExpired()) {
        m_stalled = true;
        return QDBusMessage();
    }
    // The smaller of CallBound and the time left: with 1200 ms left the bound is 1200, and with a
    // Forever deadline (negative remaining time) it is 5000.
    const int bound = int(qMin<qint64>(
        CallBound, m_deadline.remainingTime() < 0 ? CallBound : m_deadline.remainingTime()));
    const QDBusMessage r = boundedCall(*m_bus, message, bound);
    // Only NoReply marks a stall. Other errors, such as an unknown object, leave later calls
    // going.
    if (r.type() == QDBusMessage::ErrorMessage &&
        r.errorName() == u"org.freedesktop.DBus.Error.NoReply")
        m_stalled = true;
    return r;
}

QDBusMessage A11yTree::call(const Accessible& a, const char* interface, const char* method,
                            const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        a.service, a.path, QString::fromLatin1(interface), QString::fromLatin1(method));
    m.setArguments(args);
    return send(m);
}

std::optional<Accessible> A11yTree::application(qint64 pid)
{
    if (!m_bus)
        return std::nullopt;
    // Each search starts unstalled, so an earlier hang does not block this one.
    m_stalled = false;
    // The bus itself is asked the same way as the program: its answers end by the
    // deadline too.
    auto busCall = [&](const char* method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
        m.setArguments(args);
        const QDBusMessage r = send(m);
        // A slow answer from the bus itself must not stop the calls to the program that follow.
        m_stalled = false;
        return r;
    };
    // Only unique names (those starting with ':') are checked against the process id. On an empty
    // or failed reply the list is empty, and the result is nullopt.
    const QStringList names = busCall("ListNames", {}).arguments().value(0).toStringList();
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char(':')) ||
            busCall("GetConnectionUnixProcessID", {name}).arguments().value(0).toLongLong() != pid)
            continue;
        // A program may hold several connections, and each is probed at the root path with
        // GetChildren.
        const Accessible root{name, QString::fromLatin1(RootPath)};
        // Of the program's connections, the one that publishes the tree.
        if (call(root, AccessibleInterface, "GetChildren").type() == QDBusMessage::ReplyMessage)
            return root;
        // A connection that left the probe unanswered does not stop the next one of the same
        // process from being tried.
        m_stalled = false;
    }
    return std::nullopt;
}

QString A11yTree::name(const Accessible& a)
{
    // The name is read as a property, and the reply wraps the value in a D-Bus variant.
    const QDBusMessage r = call(a, "org.freedesktop.DBus.Properties", "Get",
                                {QString::fromLatin1(AccessibleInterface), QStringLiteral("Name")});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return QString();
    return qvariant_cast<QDBusVariant>(r.arguments().first()).variant().toString();
}

QString A11yTree::roleName(const Accessible& a)
{
    const QDBusMessage r = call(a, AccessibleInterface, "GetRoleName");
    // On a failed call, value(0) is an invalid variant, which gives an empty string.
    return r.arguments().value(0).toString();
}

QList<Accessible> A11yTree::children(const Accessible& a)
{
    QList<Accessible> out;
    const QDBusMessage r = call(a, AccessibleInterface, "GetChildren");
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return out;
    // The reply is an array of (service, object path) structures, read in order into Accessible
    // values.
    const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out << Accessible{service, path.path()};
    }
    arg.endArray();
    return out;
}

QList<uint> A11yTree::state(const Accessible& a)
{
    const QDBusMessage r = call(a, AccessibleInterface, "GetState");
    // An array of 32-bit words. A failed call gives an empty list, which the callers read as every
    // state being off.
    return qdbus_cast<QList<uint>>(r.arguments().value(0));
}

bool A11yTree::enabled(const Accessible& a)
{
    const QList<uint> bits = state(a);
    // The state constants are all below 32, so they fall in the first word. Enabled, at 8, tests
    // the mask 256.
    return !bits.isEmpty() && (bits[0] & (1u << StateEnabled));
}

bool A11yTree::focused(const Accessible& a)
{
    const QList<uint> bits = state(a);
    return !bits.isEmpty() && (bits[0] & (1u << StateFocused));
}

bool A11yTree::selected(const Accessible& a)
{
    const QList<uint> bits = state(a);
    return !bits.isEmpty() && (bits[0] & (1u << StateSelected));
}

QRect A11yTree::extents(const Accessible& a)
{
    // Coordinates on the screen (coordinate type 0).
    const QDBusMessage r = call(a, ComponentInterface, "GetExtents", {QVariant::fromValue(0u)});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return QRect();
    const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return QRect(x, y, w, h);
}

QString A11yTree::text(const Accessible& a)
{
    // From the first character to the last (-1).
    const QDBusMessage r = call(a, TextInterface, "GetText", {QVariant(0), QVariant(-1)});
    // A failed call or an object without a text interface gives an empty string.
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return QString();
    return r.arguments().first().toString();
}

QRect A11yTree::characterExtents(const Accessible& a, int offset)
{
    // On the screen (coordinate type 0): x, y, width and height, each a plain integer.
    const QDBusMessage r =
        call(a, TextInterface, "GetCharacterExtents", {QVariant(offset), QVariant::fromValue(0u)});
    // Unlike GetExtents, the four values arrive as separate arguments, so fewer than four means no
    // answer.
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().size() < 4)
        return QRect();
    const QVariantList v = r.arguments();
    return QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
}

QList<Accessible> A11yTree::find(const Accessible& root,
                                 const std::function<bool(const Accessible&)>& match)
{
    QList<Accessible> out;
    // The root itself sits at depth 0 and is never tested against match.
    m_stalled = false;
    findFrom({root}, match, out, 0);
    return out;
}

bool A11yTree::findFrom(const QList<Accessible>& chain,
                        const std::function<bool(const Accessible&)>& match, QList<Accessible>& out,
                        int depth)
{
    // The chain is the path from the root to the current object, and the last entry is the one
    // being examined.
    const Accessible& here = chain.last();
    if (depth > 0) {
        // Hidden parts of the tree (the menus that are not open, the toolbar's
        // overflow) are not looked into.
        const QList<uint> bits = state(here);
        // A failed state read counts as not showing, so that object's whole subtree is skipped.
        if (bits.isEmpty() || !(bits[0] & (1u << StateShowing)))
            return false;
        if (match(here)) {
            // The result is the whole chain, from the root to the matching object.
            out = chain;
            return true;
        }
    }
    // Objects at depth 41 are still tested, but their children are never read.
    if (depth > 40)
        return false;
    for (const Accessible& child : children(here)) {
        // Each child gets its own copy of the chain, so siblings never see one another's entries.
        QList<Accessible> next = chain;
        next << child;
        if (findFrom(next, match, out, depth + 1))
            return true;
    }
    return false;
}

} // namespace xinput

#include "A11yTree.moc"
