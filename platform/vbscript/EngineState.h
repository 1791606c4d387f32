#pragma once

#include "platform/vb/Error.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/Symbols.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <limits>
#include <memory>

namespace vbs {

struct Unit;

// How long a script may run: the host can interrupt a run from any thread (the
// preview's stop, a time limit), and a caller that must know a run ends can give it a
// budget of steps. A step is a loop round or a procedure call; both are checked there,
// so an endless loop or an endless recursion ends with error 18 instead of hanging.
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

    // An outermost run (of the engine's runs nested through host calls) starts with
    // the whole budget.
    class Run
    {
    public:
        explicit Run(RunLimits& l) : m_limits(l)
        {
            if (l.m_runs++ == 0)
                l.m_steps = 0;
        }
        ~Run() { --m_limits.m_runs; }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        RunLimits& m_limits;
    };

private:
    [[noreturn]] void stop() const;

    std::atomic<bool> m_interrupted{false};
    quint64 m_steps = 0;
    quint64 m_stepLimit = std::numeric_limits<quint64>::max();
    int m_runs = 0;
};

// The error a stopped run raises. On Error Resume Next does not go on after it: the
// point is that the run ends.
class StopError : public vb::Error
{
public:
    using vb::Error::Error;
};

// Compiled texts by their source, bounded in number and in total text: field
// expressions differ per record, so an unbounded cache would grow with the data.
class UnitCache
{
public:
    static constexpr qsizetype MaxUnits = 1024;
    static constexpr qsizetype MaxChars = 4 * 1024 * 1024;

    using Compile = std::shared_ptr<const Unit> (*)(const QString&,
                                                    const std::shared_ptr<SymbolTable>&);

    // The unit compiled from the text, compiled now when the cache has none.
    std::shared_ptr<const Unit> get(const QString& text,
                                    const std::shared_ptr<SymbolTable>& symbols, Compile compile);
    std::shared_ptr<const Unit> find(const QString& text) const;
    void insert(const QString& text, std::shared_ptr<const Unit> unit);
    qsizetype size() const { return m_units.size(); }

private:
    QHash<QString, std::shared_ptr<const Unit>> m_units;
    qsizetype m_chars = 0;
};

// What one script engine keeps from one run to the next: its symbol table, the texts
// it compiled, what it learnt about host objects' members, the numbering of its
// modules and the built-ins' state. A ScriptControl owns one; two engines in one
// process share none of it.
class EngineState
{
public:
    // Entries of the member-probe cache before it starts afresh.
    static constexpr qsizetype MaxProbes = 4096;

    explicit EngineState(std::shared_ptr<SymbolTable> symbols = std::make_shared<SymbolTable>(),
                         std::shared_ptr<BuiltinState> builtins = std::make_shared<BuiltinState>(),
                         std::shared_ptr<RunLimits> limits = std::make_shared<RunLimits>());
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    SymbolTable& symbols() { return *m_symbols; }
    const std::shared_ptr<SymbolTable>& sharedSymbols() const { return m_symbols; }
    BuiltinState& builtins() { return *m_builtins; }
    const std::shared_ptr<BuiltinState>& sharedBuiltins() const { return m_builtins; }
    RunLimits& limits() { return *m_limits; }
    const std::shared_ptr<RunLimits>& sharedLimits() const { return m_limits; }

    // The compiled form of a text, from the cache or compiled now; throw CompileError.
    std::shared_ptr<const Unit> code(const QString& text);
    std::shared_ptr<const Unit> expression(const QString& text);
    qsizetype cachedUnits() const { return m_code.size() + m_expressions.size(); }

    // Whether host objects of a type (its TypeName's symbol) have a member: -1 unknown.
    int probed(int typeSym, int memberSym) const;
    void noteProbe(int typeSym, int memberSym, bool has);
    qsizetype probeCount() const { return m_probes.size(); }

    quint64 newModuleId() { return ++m_lastModule; }

private:
    std::shared_ptr<SymbolTable> m_symbols;
    std::shared_ptr<BuiltinState> m_builtins;
    std::shared_ptr<RunLimits> m_limits;
    UnitCache m_code;
    UnitCache m_expressions;
    QHash<quint64, bool> m_probes;
    quint64 m_lastModule = 0;
};

} // namespace vbs
