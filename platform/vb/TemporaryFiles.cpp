#include "platform/vb/TemporaryFiles.h"

#include <cstring>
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

namespace {

// The files the signal handler removes: a handler reaches nothing else.
std::atomic<TemporaryFiles*> signalledFiles{nullptr};

static_assert(std::atomic<TemporaryFiles*>::is_always_lock_free);

void removeAndStop(int signal)
{
    if (TemporaryFiles* files = signalledFiles.load())
        files->removeAll();
    // The handler was reset as it was called (SA_RESETHAND): the signal, blocked while
    // it runs, ends the process as soon as it returns.
    ::raise(signal);
}

} // namespace

RemoveOnSignals::RemoveOnSignals(TemporaryFiles& files)
{
    signalledFiles.store(&files);
    struct sigaction action = {};
    action.sa_handler = removeAndStop;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : Signals)
        sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < Signals.size(); ++i) {
        ::sigaction(Signals[i], nullptr, &m_previous[i]);
        // A signal the program was started to ignore (nohup) stays ignored.
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(Signals[i], &action, nullptr);
    }
}

RemoveOnSignals::~RemoveOnSignals()
{
    for (size_t i = 0; i < Signals.size(); ++i)
        ::sigaction(Signals[i], &m_previous[i], nullptr);
    signalledFiles.store(nullptr);
}

} // namespace vb
