#pragma once

// A D-Bus call that ends by a bound the caller controls. The call is sent
// asynchronously and awaited in a local event loop that a timer ends: the test's own
// objects on the bus go on answering while it waits, and a reply that lands at any
// moment wakes the loop through a queued signal. (Qt's blocking call that runs the
// event loop, QDBus::BlockWithGui, can lose the wake-up of a reply and then waits past
// its own timeout for good.)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

// The reply to `call`, or a NoReply error once `timeout` ms have passed without one.
inline QDBusMessage boundedCall(QDBusConnection& bus, const QDBusMessage& call, int timeout)
{
    timeout = qMax(1, timeout);
    QDBusPendingCall pending = bus.asyncCall(call, timeout);
    if (!pending.isFinished()) {
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(timeout);
        if (!pending.isFinished())
            loop.exec();
    }
    if (!pending.isFinished())
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                     QStringLiteral("no reply within %1 ms").arg(timeout));
    return pending.reply();
}
