#pragma once

#include <QByteArray>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>

namespace vb {

// The named new files of the saves a program has in progress (SaveFile on a file system
// without unnamed files), kept where a signal handler may reach them: a program that is
// stopped, by a signal or by its own time limit, removes them before it ends. The room
// is set aside up front, and noting or forgetting a file takes no lock and no memory, so
// removeAll() may run in a signal handler while a save goes on.
class TemporaryFiles
{
public:
    // At most this many files at once; a save beyond them is not noted.
    static constexpr int Capacity = 16;

    TemporaryFiles() = default;
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;

    // Notes a file before it is made; the slot to forget it by, or -1 when there is no
    // room (or the path is too long to keep).
    int add(const QByteArray& path) noexcept;
    // Forgets a noted file, once it is gone or has taken its final name.
    void forget(int slot) noexcept;
    // Removes every noted file. Async-signal-safe: unlink() only.
    void removeAll() noexcept;

private:
    enum State : int
    {
        Free,
        Filling,  // being noted
        Noted,    // removeAll() removes it
        Removing, // removeAll() has it; the slot is not reused
    };
    struct Slot
    {
        std::atomic<int> state{Free};
        char path[PATH_MAX] = {};
    };
    std::array<Slot, Capacity> m_slots;
};

// Removes a program's noted files when it is stopped by SIGTERM, SIGINT or SIGHUP, then
// lets the signal end the process as it would have. A program installs one, in its
// main, for the TemporaryFiles its saves note; the handlers it replaced come back when it
// goes.
class RemoveOnSignals
{
public:
    explicit RemoveOnSignals(TemporaryFiles& files);
    ~RemoveOnSignals();
    RemoveOnSignals(const RemoveOnSignals&) = delete;
    RemoveOnSignals& operator=(const RemoveOnSignals&) = delete;

private:
    static constexpr std::array<int, 3> Signals = {SIGTERM, SIGINT, SIGHUP};
    std::array<struct sigaction, Signals.size()> m_previous = {};
};

} // namespace vb
