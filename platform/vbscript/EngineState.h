#pragma once

#include "platform/vb/HashTable.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/RunLimits.h"
#include "platform/vbscript/Symbols.h"

#include <QString>
#include <memory>

namespace vbs {

struct Unit;

// Compiled texts by their source, bounded in number and in total text: field
// expressions differ per record, so an unbounded cache would grow with the data.
class UnitCache
{
public:
    static constexpr qsizetype MaxUnits = 1024;
    static constexpr qsizetype MaxChars = 4 * 1024 * 1024;

    using Compile = std::shared_ptr<const Unit> (*)(const QString&,
                                                    const std::shared_ptr<SymbolTable>&,
                                                    ScriptMemory*);

    // The unit compiled from the text, compiled now when the cache has none; what a
    // unit compiled now holds counts against `memory`'s bound while it lives.
    std::shared_ptr<const Unit> get(const QString& text,
                                    const std::shared_ptr<SymbolTable>& symbols, Compile compile,
                                    ScriptMemory& memory);
    std::shared_ptr<const Unit> find(const QString& text) const;
    void insert(const QString& text, std::shared_ptr<const Unit> unit);
    qsizetype size() const { return m_units.size(); }

private:
    vb::HashMap<QString, std::shared_ptr<const Unit>> m_units;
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
    vb::HashMap<quint64, bool> m_probes;
    quint64 m_lastModule = 0;
};

} // namespace vbs
