#include "platform/ado/QueryWatchdog.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ado {

namespace {

// What a thread of this process is doing in the kernel, as /proc shows it: "running",
// or the number of the system call it is blocked in, its six arguments, its stack and
// its instruction pointer; empty when the kernel does not say.
QByteArray syscallLine(pid_t thread)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(512).trimmed();
}

struct Syscall
{
    long number = -1;
    std::array<quint64, 6> args{};
};

std::optional<Syscall> parseSyscall(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 7)
        return std::nullopt; // running, or blocked outside a system call
    Syscall call;
    bool ok = false;
    call.number = parts.at(0).toLong(&ok);
    if (!ok || call.number < 0)
        return std::nullopt;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        call.args[i] = parts.at(qsizetype(i) + 1).toULongLong(&ok, 0);
        if (!ok)
            return std::nullopt;
    }
    return call;
}

// Reads this process's own memory at an address a blocked call was given, through the
// kernel, so that memory that is gone meanwhile fails the read instead of the process.
bool readOwnMemory(quint64 address, void* out, std::size_t size)
{
    if (address == 0 || address > quint64(std::numeric_limits<off_t>::max()))
        return false;
    const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::pread(fd, out, size, off_t(address));
    ::close(fd);
    return n == ssize_t(size);
}

// The descriptors an epoll descriptor watches ("tfd: N" lines of its fdinfo).
std::vector<int> epollTargets(int epfd)
{
    std::vector<int> out;
    QFile file(QStringLiteral("/proc/self/fdinfo/%1").arg(epfd));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray t = line.simplified();
        if (!t.startsWith("tfd: "))
            continue;
        bool ok = false;
        const int fd = t.mid(5, t.indexOf(' ', 5) - 5).toInt(&ok);
        if (ok)
            out.push_back(fd);
    }
    return out;
}

// The descriptors of a poll's array.
std::vector<int> pollTargets(quint64 array, quint64 count)
{
    std::vector<int> out;
    std::vector<pollfd> fds(std::min<quint64>(count, 1024));
    if (fds.empty() || !readOwnMemory(array, fds.data(), fds.size() * sizeof(pollfd)))
        return out;
    for (const pollfd& p : fds) {
        if (p.fd >= 0)
            out.push_back(p.fd);
    }
    return out;
}

// The descriptors of a select's sets.
std::vector<int> selectTargets(const Syscall& call)
{
    std::vector<int> out;
    constexpr int bits = int(sizeof(unsigned long) * 8);
    const int count = int(std::min<quint64>(call.args[0], FD_SETSIZE));
    std::vector<unsigned long> set(std::size_t((count + bits - 1) / bits));
    for (int s = 1; s <= 3 && !set.empty(); ++s) {
        if (!readOwnMemory(call.args[std::size_t(s)], set.data(), set.size() * sizeof(long)))
            continue;
        for (int fd = 0; fd < count; ++fd) {
            if (set[std::size_t(fd / bits)] & (1UL << (fd % bits)))
                out.push_back(fd);
        }
    }
    return out;
}

// The descriptors a blocked system call waits on.
std::vector<int> targetsOf(const Syscall& call)
{
    const long n = call.number;
    const auto fdArg = [&] { return std::vector<int>{int(call.args[0])}; };
#ifdef SYS_poll
    if (n == SYS_poll)
        return pollTargets(call.args[0], call.args[1]);
#endif
#ifdef SYS_ppoll
    if (n == SYS_ppoll)
        return pollTargets(call.args[0], call.args[1]);
#endif
#ifdef SYS_ppoll_time64
    if (n == SYS_ppoll_time64)
        return pollTargets(call.args[0], call.args[1]);
#endif
#ifdef SYS_select
    if (n == SYS_select)
        return selectTargets(call);
#endif
#ifdef SYS_pselect6
    if (n == SYS_pselect6)
        return selectTargets(call);
#endif
#ifdef SYS_pselect6_time64
    if (n == SYS_pselect6_time64)
        return selectTargets(call);
#endif
#ifdef SYS_epoll_wait
    if (n == SYS_epoll_wait)
        return epollTargets(int(call.args[0]));
#endif
#ifdef SYS_epoll_pwait
    if (n == SYS_epoll_pwait)
        return epollTargets(int(call.args[0]));
#endif
#ifdef SYS_epoll_pwait2
    if (n == SYS_epoll_pwait2)
        return epollTargets(int(call.args[0]));
#endif
    static const long onOne[] = {
        SYS_read,     SYS_readv,  SYS_write,   SYS_writev,  SYS_recvfrom,
        SYS_recvmsg,  SYS_sendto, SYS_sendmsg, SYS_connect, SYS_accept4,
#ifdef SYS_recvmmsg
        SYS_recvmmsg,
#endif
#ifdef SYS_sendmmsg
        SYS_sendmmsg,
#endif
#ifdef SYS_accept
        SYS_accept,
#endif
    };
    if (std::find(std::begin(onOne), std::end(onOne), n) != std::end(onOne))
        return fdArg();
    return {};
}

bool isSocket(int fd)
{
    struct stat st = {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

std::vector<std::pair<int, QByteArray>> openSockets()
{
    std::vector<std::pair<int, QByteArray>> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        if (!ok)
            continue;
        char target[64] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n).startsWith("socket:"))
            out.emplace_back(fd, QByteArray(target, n));
    }
    ::closedir(dir);
    return out;
}

std::vector<int> socketsWaitedOn(pid_t thread)
{
    // The call's arguments are read from the kernel, and what they point to from memory:
    // the view is kept only when the thread was in the same call before and after.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QByteArray before = syscallLine(thread);
        const std::optional<Syscall> call = parseSyscall(before);
        if (!call)
            return {};
        std::vector<int> fds = targetsOf(*call);
        if (syscallLine(thread) != before)
            continue;
        fds.erase(std::remove_if(fds.begin(), fds.end(), [](int fd) { return !isSocket(fd); }),
                  fds.end());
        std::sort(fds.begin(), fds.end());
        fds.erase(std::unique(fds.begin(), fds.end()), fds.end());
        return fds;
    }
    return {};
}

QueryWatchdog::QueryWatchdog() : m_thread([this] { run(); }) {}

QueryWatchdog::~QueryWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    dropCancel();
}

void QueryWatchdog::setCancel(std::function<void()> cancel)
{
    std::lock_guard lock(m_mutex);
    m_cancel = std::move(cancel);
}

void QueryWatchdog::dropCancel()
{
    std::unique_lock lock(m_mutex);
    m_cancel = nullptr;
    while (m_cancelling) {
        // A cancel that waits on its server ends when its socket does.
        if (m_canceller != 0)
            cutWaitsOf(m_canceller);
        m_cancelEnded.wait_for(lock, std::chrono::milliseconds(100));
    }
    std::thread ended = std::move(m_cancelThread);
    lock.unlock();
    if (ended.joinable())
        ended.join();
}

void QueryWatchdog::setSockets(std::vector<std::pair<int, QByteArray>> sockets)
{
    std::lock_guard lock(m_mutex);
    m_sockets = std::move(sockets);
}

quint64 QueryWatchdog::arm(int seconds, bool* nested)
{
    // A forward-only cursor arms once a value: the thread's id is asked for once.
    static thread_local const pid_t waiter = ::gettid();
    quint64 ticket = 0;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        *nested = m_armed && m_waiter == waiter;
        if (*nested)
            return m_ticket;
        ticket = ++m_ticket;
        m_armed = true;
        m_waiter = waiter;
        m_stage = Stage::Waiting;
        m_deadline = Clock::now() + std::chrono::seconds(seconds);
        // A thread waiting for a later moment wakes then and waits on: a call per row (a
        // cursor's next row) wakes it no more than once per bound.
        wake = m_idle || m_deadline < m_waitingUntil;
    }
    if (wake)
        m_wake.notify_all();
    return ticket;
}

void QueryWatchdog::disarm(quint64 ticket)
{
    std::lock_guard lock(m_mutex);
    if (ticket == m_ticket)
        m_armed = false;
}

bool QueryWatchdog::fired(quint64 ticket)
{
    std::lock_guard lock(m_mutex);
    return ticket == m_ticket && m_stage != Stage::Waiting;
}

bool QueryWatchdog::cut()
{
    std::lock_guard lock(m_mutex);
    return m_cut;
}

void QueryWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_armed || m_stage == Stage::Cut) {
            m_idle = true;
            m_wake.wait(lock);
            m_idle = false;
            continue;
        }
        if (Clock::now() < m_deadline) {
            m_waitingUntil = m_deadline;
            m_wake.wait_until(lock, m_waitingUntil);
            continue;
        }
        if (m_stage == Stage::Waiting) {
            m_stage = Stage::Cancelled;
            startCancel();
            m_deadline = Clock::now() + CancelGrace;
            continue;
        }
        // The server answers not even a cancel: every wait for it ends with its socket.
        // The steps run under the lock, which the waiting call's end takes too: nothing is
        // cut once that call has ended.
        int cut = cutWaitsOf(m_waiter);
        // A thread that waits on none of its sockets itself (a driver that waits for a
        // thread of its own) has its connection cut by the sockets it opened.
        if (cut == 0) {
            for (const auto& [fd, name] : m_sockets) {
                char target[64] = {};
                const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
                const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
                if (n > 0 && QByteArray(target, n) == name && ::shutdown(fd, SHUT_RDWR) == 0)
                    ++cut;
            }
        }
        if (cut > 0) {
            m_cut = true;
            m_stage = Stage::Cut;
        } else {
            // Not waiting on a socket just then (busy between two waits, say): looked at
            // again a moment later, while the call goes on.
            m_deadline = Clock::now() + CancelGrace;
        }
        // A cancel that waits on its server (a request of its own) ends too.
        if (m_cancelling && m_canceller != 0)
            cutWaitsOf(m_canceller);
    }
}

void QueryWatchdog::startCancel()
{
    if (!m_cancel || m_cancelling)
        return;
    // An earlier cancel has ended (it cleared m_cancelling as its last step).
    if (m_cancelThread.joinable())
        m_cancelThread.join();
    m_cancelling = true;
    m_canceller = 0;
    m_cancelThread = std::thread([this, cancel = m_cancel] {
        {
            std::lock_guard lock(m_mutex);
            m_canceller = ::gettid();
        }
        cancel();
        std::lock_guard lock(m_mutex);
        m_cancelling = false;
        m_canceller = 0;
        m_cancelEnded.notify_all();
    });
}

int QueryWatchdog::cutWaitsOf(pid_t thread)
{
    int cut = 0;
    for (const int fd : socketsWaitedOn(thread)) {
        if (::shutdown(fd, SHUT_RDWR) == 0)
            ++cut;
    }
    return cut;
}

} // namespace ado
