#pragma once

#include <QByteArray>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>

namespace vb {

// The saves a program has in progress, kept where a signal handler may reach them: the
// named new files of SaveFile on a file system without unnamed files, which a program
// that is stopped, by a signal or by its own time limit, removes before it ends, and the
// gate its saves pass to put their files in place, which a stop closes. The room is set
// aside up front, and noting or forgetting a file takes no lock and no memory, so
// stop() and removeAll() may run in a signal handler while a save goes on.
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

    // A save puts its file in place (renames or links it) only between beginReplace(),
    // which answers false once the program is stopped, and endReplace(), told whether
    // the file is in place. The thread must not take a signal in between (SaveFile
    // blocks them), as a handler's stop() waits for that step to end.
    bool beginReplace() noexcept;
    void endReplace(bool replaced) noexcept;
    // Stops the program's saves: none puts its file in place from now on, and one
    // doing so in another thread is waited for, so that what is on disk no longer
    // changes. True when the stop came before any save of the program had put its file
    // in place; false when one had. Async-signal-safe.
    bool stop() noexcept;
    // Whether a save has put its file in place.
    bool replaced() const noexcept;

    // The program's work is done once a save of it has put its file in place (vorrun,
    // which writes one file and then ends): a signal that stops it after that is let go
    // (see RemoveOnSignals), so that the program ends as it was about to, with success.
    void setDoneOnceReplaced(bool done) noexcept { m_doneOnceReplaced.store(done); }
    bool doneOnceReplaced() const noexcept { return m_doneOnceReplaced.load(); }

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
    // The gate: the number of saves putting their files in place, and two marks.
    static constexpr int Stopped = 1 << 30;
    static constexpr int Replaced = 1 << 29;
    static constexpr int Replacing = Replaced - 1;

    std::array<Slot, Capacity> m_slots;
    std::atomic<int> m_gate{0};
    std::atomic<bool> m_doneOnceReplaced{false};
};

// Removes a program's noted files when a signal ends it: every signal whose default
// action ends the process and that can be caught (SIGTERM, SIGINT, SIGHUP, SIGQUIT,
// SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU, the real-time signals, a crash's SIGSEGV or
// SIGABRT, …). The handler stops the saves (TemporaryFiles::stop()), removes the files
// and gives the signal back to what handled it before (the default action, which ends
// the process by that signal, or the handler of a sanitizer), so the process ends as it
// would have. A program installs one, in its main, for the TemporaryFiles its saves
// note; the handlers it replaced come back when it goes. A signal the program was
// started to ignore (nohup) stays ignored.
class RemoveOnSignals
{
public:
    explicit RemoveOnSignals(TemporaryFiles& files);
    ~RemoveOnSignals();
    RemoveOnSignals(const RemoveOnSignals&) = delete;
    RemoveOnSignals& operator=(const RemoveOnSignals&) = delete;

    // Whether the handler is installed for `signal`: every catchable signal whose
    // default action ends the process, unless it was ignored.
    bool handles(int signal) const;

private:
    static void handle(int signal, siginfo_t* info, void* context);

    TemporaryFiles& m_files;
    std::array<struct sigaction, NSIG> m_previous = {};
    std::array<bool, NSIG> m_installed = {};
};

// What every program that writes files makes first in its main and keeps until main
// returns: the TemporaryFiles its saves note their named new files in, with the
// RemoveOnSignals handler installed for them. The program hands files() to everything
// of its own that saves (its report files, PDF files, text exports, version-store
// copies, the protection key), so that a signal that ends it leaves no named new file
// behind. One per program; the handlers it replaced come back when it goes.
class ProgramSaves
{
public:
    ProgramSaves() : m_removal(m_files) {}
    ProgramSaves(const ProgramSaves&) = delete;
    ProgramSaves& operator=(const ProgramSaves&) = delete;

    TemporaryFiles& files() { return m_files; }
    const RemoveOnSignals& removal() const { return m_removal; }

private:
    TemporaryFiles m_files;
    RemoveOnSignals m_removal; // after the files it removes
};

} // namespace vb
