#pragma once

#include "platform/vb/Error.h"
#include "platform/vbscript/ScriptMemory.h"

#include <atomic>
#include <limits>

namespace vbs {

// How long a script may run: the host can interrupt a run from any thread (the
// preview's stop, a time limit), and a caller that must know a run ends can give it a
// budget of steps. A step is a loop round or a procedure call; both are checked there,
// so an endless loop or an endless recursion ends with error 18 instead of hanging.
// And how much its values may hold together (memory()), used by the engine's thread
// only.
class RunLimits
{
public:
    static constexpr int StoppedError = 18;

    // Safe from any thread. The interrupt holds until cleared, so every run of the
    // engine stops, not just the one in progress.
    void interrupt() { m_interrupted.store(true, std::memory_order_relaxed); }
    void clearInterrupt() { m_interrupted.store(false, std::memory_order_relaxed); }
    bool interrupted() const { return m_interrupted.load(std::memory_order_relaxed); }

    // Steps one outermost run may take; 0 is no limit.
    void setStepLimit(quint64 steps)
    {
        m_stepLimit = steps ? steps : std::numeric_limits<quint64>::max();
    }

    // One step of the run in progress: raises StopError when interrupted or out of steps.
    void step()
    {
        if (++m_steps > m_stepLimit || interrupted()) [[unlikely]]
            stop();
    }

    // For long work inside one step (a built-in over a huge text): raises StopError
    // when interrupted.
    void checkInterrupt() const
    {
        if (interrupted()) [[unlikely]]
            stop();
    }

    // An outermost run (of the engine's runs nested through host calls) starts with
    // the whole budget.
    class Run
    {
    public:
        explicit Run(RunLimits& l) : m_limits(l)
        {
            if (l.m_runs++ == 0) {
                l.m_steps = 0;
                l.m_memory.restoreReserve();
            }
        }
        ~Run() { --m_limits.m_runs; }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        RunLimits& m_limits;
    };

    ScriptMemory& memory() { return m_memory; }
    // A run of the engine is in progress (a host's call into a script included).
    bool running() const { return m_runs > 0; }

    // The budget of the objects scripts reach (those they create, those a host hands
    // them): what such an object makes while a run is in progress counts against the
    // bound, and the statement that would pass it fails with 7. What a host makes in
    // its own objects between runs counts nowhere.
    class ObjectBudget : public automation::MemoryBudget
    {
    public:
        explicit ObjectBudget(RunLimits& limits) : m_limits(limits) {}
        qint64 take(qint64 bytes) override
        {
            return m_limits.running() ? m_limits.m_memory.take(bytes) : 0;
        }
        void giveBack(qint64 bytes) noexcept override { m_limits.m_memory.giveBack(bytes); }

    private:
        RunLimits& m_limits;
    };
    automation::MemoryBudget& objectBudget() { return m_objectBudget; }

private:
    [[noreturn]] void stop() const;

    std::atomic<bool> m_interrupted{false};
    quint64 m_steps = 0;
    quint64 m_stepLimit = std::numeric_limits<quint64>::max();
    int m_runs = 0;
    ScriptMemory m_memory;
    ObjectBudget m_objectBudget{*this};
};

// The error a stopped run raises. On Error Resume Next does not go on after it: the
// point is that the run ends.
class StopError : public vb::Error
{
public:
    using vb::Error::Error;
};

} // namespace vbs
