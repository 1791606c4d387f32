#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace ado {

// Ends a wait on a database that runs past its bound, from a thread of its own and
// whatever the driver does. At the bound it asks the driver to cancel, on a thread of
// its own again, so that a cancel that blocks holds up neither the waiting call's end
// nor what follows; a moment later it shuts down the sockets the waiting thread is
// blocked on, as the kernel shows them (so also a pooled connection's socket, or one the
// driver opened after it connected), those the cancel still waits on, and those the
// driver opened as it connected. A wait on a server ends when its socket does; the
// connection is of no more use then (cut()).
class QueryWatchdog
{
public:
    using Clock = std::chrono::steady_clock;
    // What is left to a cancelled wait before its sockets are shut down.
    static constexpr std::chrono::seconds CancelGrace{1};

    QueryWatchdog();
    ~QueryWatchdog();
    QueryWatchdog(const QueryWatchdog&) = delete;
    QueryWatchdog& operator=(const QueryWatchdog&) = delete;

    // What the bound tries first (SQLCancel on a statement of the connection); it runs on
    // a thread of its own and may block.
    void setCancel(std::function<void()> cancel);
    // Ends a cancel still running (its sockets are shut down) and forgets the cancel, so
    // that what it uses may go.
    void dropCancel();
    // The sockets the driver opened as it connected: descriptor and what /proc names it
    // by ("socket:[INODE]"), so that a descriptor closed and reused meanwhile is left alone.
    void setSockets(std::vector<std::pair<int, QByteArray>> sockets);

    // Bounds the calling thread's wait from now by `seconds`; the ticket ends the bound. A
    // bound the thread arms inside one of its own is covered by that one (`*nested`): it
    // gets its ticket and must not disarm it.
    quint64 arm(int seconds, bool* nested);
    void disarm(quint64 ticket);
    // Whether the ticket's bound was reached (the cancel was asked for).
    bool fired(quint64 ticket);
    // Whether a bound shut down a socket: the connection is of no more use.
    bool cut();

private:
    enum class Stage
    {
        Waiting,
        Cancelled,
        Cut
    };

    void run();
    // Under the lock.
    void startCancel();
    // Shuts down the sockets a thread of this process waits on; how many.
    int cutWaitsOf(pid_t thread);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_cancelEnded;
    std::function<void()> m_cancel;
    std::vector<std::pair<int, QByteArray>> m_sockets;
    bool m_quit = false;
    bool m_armed = false;
    bool m_idle = false;
    bool m_cut = false;
    Clock::time_point m_waitingUntil;
    quint64 m_ticket = 0;
    pid_t m_waiter = 0; // the thread whose wait is bound
    Stage m_stage = Stage::Waiting;
    Clock::time_point m_deadline;
    bool m_cancelling = false;
    pid_t m_canceller = 0; // the thread of the cancel while it runs
    std::thread m_cancelThread;
    std::thread m_thread; // last: it starts once the rest is set up
};

// The sockets of this process, each with what /proc names it by.
std::vector<std::pair<int, QByteArray>> openSockets();

// The sockets that thread `thread` of this process is blocked on: those of its poll,
// select or epoll wait, or of a read, write or connect on a socket. None when it waits
// on no socket, or the kernel does not say.
std::vector<int> socketsWaitedOn(pid_t thread);

} // namespace ado
