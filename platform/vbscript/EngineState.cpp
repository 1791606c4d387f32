/*
 * Keeps what one engine reuses from run to run: compiled units looked up by their exact source
 * text in two bounded caches (one for statements, one for Eval expressions), and a cache of
 * whether host object types have a member. RunLimits::stop also lives here and ends a run by
 * throwing. On a cache miss, get compiles the text, charges the unit's size to the memory bound
 * and only then inserts it, so a text that fails to compile is never cached.
 */
#include "platform/vbscript/EngineState.h"

#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Parser.h"

namespace vbs {

void RunLimits::stop() const
{
    // The message depends only on interrupted(): an interrupt wins, otherwise the step limit is
    // blamed.
    throw StopError(StoppedError, QString(),
                    interrupted() ? QStringLiteral("The script was interrupted")
                                  : QStringLiteral("The script ran longer than its step limit"));
}

std::shared_ptr<const Unit> UnitCache::find(const QString& text) const
{
    return m_units.value(text);
}

void UnitCache::insert(const QString& text, std::shared_ptr<const Unit> unit)
{
    // Eviction is all at once rather than oldest first. For example, with 1024 units held, the
    // next insert empties the cache before storing its own unit.
    if (m_units.size() >= MaxUnits || m_chars + text.size() > MaxChars) {
        m_units.clear();
        m_chars = 0;
    }
    // A text longer than MaxChars has already emptied the cache above; it is then left out, though
    // get still returns its unit to the caller.
    if (text.size() > MaxChars)
        return;
    m_chars += text.size();
    m_units.insert(text, std::move(unit));
}

EngineState::EngineState(std::shared_ptr<SymbolTable> symbols,
                         std::shared_ptr<BuiltinState> builtins, std::shared_ptr<RunLimits> limits)
    : m_symbols(std::move(symbols)), m_builtins(std::move(builtins)), m_limits(std::move(limits))
{
    // The names its scripts intern count against the bound while the table lives.
    m_symbols->setMemoryBudget(
        std::shared_ptr<automation::MemoryBudget>(m_limits, &m_limits->memory()));
}

std::shared_ptr<const Unit> UnitCache::get(const QString& text,
                                           const std::shared_ptr<SymbolTable>& symbols,
                                           Compile compile, ScriptMemory& memory)
{
    if (std::shared_ptr<const Unit> u = find(text))
        return u;
    // If compile throws, nothing below runs, so the same bad text is compiled again each time it
    // is given.
    std::shared_ptr<const Unit> u = compile(text, symbols, &memory);
    memory.trackObject(u, u->bytes);
    insert(text, u);
    return u;
}

std::shared_ptr<const Unit> EngineState::code(const QString& text)
{
    return m_code.get(text, m_symbols, &compileCode, m_limits->memory());
}

std::shared_ptr<const Unit> EngineState::expression(const QString& text)
{
    return m_expressions.get(text, m_symbols, &compileExpression, m_limits->memory());
}

namespace {
quint64 probeKey(int typeSym, int memberSym)
{
    // Each symbol is cast through quint32 so a negative value cannot sign-extend into the other
    // half. For example, typeSym 3 and memberSym 5 give 0x0000000300000005.
    return (quint64(quint32(typeSym)) << 32) | quint32(memberSym);
}
} // namespace

int EngineState::probed(int typeSym, int memberSym) const
{
    const auto it = m_probes.constFind(probeKey(typeSym, memberSym));
    // The stored bool becomes 0 or 1, and an absent key becomes -1.
    return it == m_probes.cend() ? -1 : int(*it);
}

void EngineState::noteProbe(int typeSym, int memberSym, bool has)
{
    // At MaxProbes the whole map starts afresh rather than dropping single entries.
    if (m_probes.size() >= MaxProbes)
        m_probes.clear();
    m_probes.insert(probeKey(typeSym, memberSym), has);
}

} // namespace vbs
