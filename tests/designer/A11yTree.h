#pragma once

// Where a program's widgets are on the screen, read from its accessibility tree as a
// screen reader reads it (AT-SPI over D-Bus): a toolbar button is found by its name, not
// by a pixel position that changes with the style, the fonts or the button order.
//
// The tree runs on a private bus of the test's own. It also answers as the desktop's
// accessibility service (org.a11y.Bus), handing out that same bus, so a Qt program
// given this bus as its session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 publishes its
// widgets there. No registry and no screen reader run: the program's input goes its
// usual way.
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace xinput {

struct Accessible
{
    QString service; // the program's connection on the bus
    QString path;
};

class A11yTree
{
public:
    A11yTree();
    ~A11yTree();
    A11yTree(const A11yTree&) = delete;
    A11yTree& operator=(const A11yTree&) = delete;

    // Starts the private bus (its socket in `folder`) and the service.
    bool start(const QString& folder, QString* error);
    void stop();
    // The bus address a program is to take as its session bus.
    QString address() const { return m_address; }

    // Every call to the program ends by `deadline` (and within 5 s): a wait hands in its
    // own, so that a look-up inside it never outlasts it.
    void setDeadline(QDeadlineTimer deadline)
    {
        m_deadline = deadline;
        m_stalled = false;
    }
    QDeadlineTimer deadline() const { return m_deadline; }

    // The root of the tree of the program `pid`, once it has published one.
    std::optional<Accessible> application(qint64 pid);

    QString name(const Accessible& a);
    QString roleName(const Accessible& a);
    QList<Accessible> children(const Accessible& a);
    // Whether the object takes input (a disabled button does not).
    bool enabled(const Accessible& a);
    // Whether the object has the keyboard focus.
    bool focused(const Accessible& a);
    // Whether the object is selected (an entry of a list, say).
    bool selected(const Accessible& a);
    // On the screen; empty when the object is not shown.
    QRect extents(const Accessible& a);
    // The whole text of an object that shows text (a text box); empty for others.
    QString text(const Accessible& a);
    // Where the character at `offset` of that text is on the screen; empty when it is
    // not shown.
    QRect characterExtents(const Accessible& a, int offset);

    // Depth first from `root`: the chain from root to the first object `match`
    // accepts (visible objects only); empty when there is none.
    QList<Accessible> find(const Accessible& root,
                           const std::function<bool(const Accessible&)>& match);

private:
    QList<uint> state(const Accessible& a);
    QDBusMessage call(const Accessible& a, const char* interface, const char* method,
                      const QVariantList& args = {});
    QDBusMessage send(const QDBusMessage& message);
    bool findFrom(const QList<Accessible>& chain,
                  const std::function<bool(const Accessible&)>& match, QList<Accessible>& out,
                  int depth);

    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<QObject> m_service;
    QString m_address;
    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
    bool m_stalled = false; // the program left a call unanswered
};

} // namespace xinput
