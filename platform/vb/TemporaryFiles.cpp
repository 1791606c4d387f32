#include "platform/vb/TemporaryFiles.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace vb {

int TemporaryFiles::add(const QByteArray& path) noexcept
{
    if (path.isEmpty() || path.size() >= qsizetype(sizeof(Slot::path)))
        return -1;
    for (int i = 0; i < Capacity; ++i) {
        Slot& slot = m_slots[size_t(i)];
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slot.path, path.constData(), size_t(path.size()));
        slot.path[path.size()] = '\0';
        slot.state.store(Noted, std::memory_order_release);
        return i;
    }
    return -1;
}

void TemporaryFiles::forget(int slot) noexcept
{
    if (slot < 0 || slot >= Capacity)
        return;
    // A slot removeAll() holds stays with it: the process is ending.
    int expected = Noted;
    m_slots[size_t(slot)].state.compare_exchange_strong(expected, Free);
}

void TemporaryFiles::removeAll() noexcept
{
    for (Slot& slot : m_slots) {
        int expected = Noted;
        if (slot.state.compare_exchange_strong(expected, Removing, std::memory_order_acquire))
            ::unlink(slot.path);
    }
}

bool TemporaryFiles::beginReplace() noexcept
{
    int gate = m_gate.load();
    do {
        if (gate & Stopped)
            return false;
    } while (!m_gate.compare_exchange_weak(gate, gate + 1));
    return true;
}

void TemporaryFiles::endReplace(bool replaced) noexcept
{
    // The mark and the end of the step in one: a stop that waits for the step sees both.
    int gate = m_gate.load();
    while (!m_gate.compare_exchange_weak(gate, (gate - 1) | (replaced ? Replaced : 0))) {
    }
}

bool TemporaryFiles::stop() noexcept
{
    int gate = m_gate.fetch_or(Stopped);
    // A file being put in place by another thread is waited for: a rename takes no
    // time to speak of. poll() is the pause a signal handler may take.
    while (gate & Replacing) {
        ::poll(nullptr, 0, 1);
        gate = m_gate.load();
    }
    return !(gate & Replaced);
}

bool TemporaryFiles::replaced() const noexcept
{
    return m_gate.load() & Replaced;
}

namespace {

// The handler reaches the program's instance through this alone.
std::atomic<RemoveOnSignals*> installedHandlers{nullptr};

static_assert(std::atomic<RemoveOnSignals*>::is_always_lock_free);

// Whether a signal's default action ends the process (with a core dump or without).
// The others stop or continue it, or are ignored; SIGKILL cannot be caught.
bool endsTheProcess(int signal)
{
    switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
        return false;
    default:
        return signal > 0 && signal < NSIG;
    }
}

// A fault of the instruction the thread ran: returning from the handler runs the
// instruction again, which raises the signal again with what it says of the fault.
bool isFault(int signal, const siginfo_t* info)
{
    return (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE) &&
           info && info->si_code > 0;
}

} // namespace

void RemoveOnSignals::handle(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    RemoveOnSignals* self = installedHandlers.load();
    if (!self || signal <= 0 || signal >= NSIG) {
        ::raise(signal);
        return;
    }
    const bool stoppedFirst = self->m_files.stop();
    if (!stoppedFirst && self->m_files.doneOnceReplaced() && !isFault(signal, info)) {
        // The program's file is in place and its work done: it is about to end with
        // success, which a stop now would turn into a failure with the new file on disk.
        // This signal is let go, and ignored from now on.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(signal, &ignore, nullptr);
        errno = savedErrno;
        return;
    }
    self->m_files.removeAll();
    // What handled the signal before takes it: the default action ends the process by
    // this signal. The handler was reset as it was called (SA_RESETHAND), and the
    // signal stays blocked until it returns.
    ::sigaction(signal, &self->m_previous[size_t(signal)], nullptr);
    if (!isFault(signal, info))
        ::raise(signal);
    errno = savedErrno;
}

RemoveOnSignals::RemoveOnSignals(TemporaryFiles& files) : m_files(files)
{
    struct sigaction action = {};
    action.sa_sigaction = &RemoveOnSignals::handle;
    // On the alternate stack where the thread has one (a sanitizer's), so that even a
    // stack overflow is handled.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (endsTheProcess(signal))
            sigaddset(&action.sa_mask, signal);
    }
    installedHandlers.store(this);
    for (int signal = 1; signal < NSIG; ++signal) {
        // glibc keeps two real-time signals for its threads and refuses them.
        if (!endsTheProcess(signal) ||
            ::sigaction(signal, nullptr, &m_previous[size_t(signal)]) != 0)
            continue;
        // A signal the program was started to ignore (nohup) stays ignored.
        if (m_previous[size_t(signal)].sa_handler == SIG_IGN)
            continue;
        m_installed[size_t(signal)] = ::sigaction(signal, &action, nullptr) == 0;
    }
}

RemoveOnSignals::~RemoveOnSignals()
{
    for (int signal = 1; signal < NSIG; ++signal) {
        if (m_installed[size_t(signal)])
            ::sigaction(signal, &m_previous[size_t(signal)], nullptr);
    }
    installedHandlers.store(nullptr);
}

bool RemoveOnSignals::handles(int signal) const
{
    return signal > 0 && signal < NSIG && m_installed[size_t(signal)];
}

} // namespace vb
