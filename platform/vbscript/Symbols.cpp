/*
 * Assigns each folded name a dense id in order of first interning, with one SymbolInfo per id; the
 * constructor interns six names first so their ids equal Known. New names are charged to a memory
 * budget, and info resolves a name's constant or built-in meaning on first request.
 */
#include "platform/vbscript/Symbols.h"

#include "platform/vbscript/Builtins.h"

#include <new>

namespace vbs {

SymbolTable::SymbolTable()
{
    // In the order of Known.
    for (const char* name : {"err", "eval", "execute", "executeglobal", "createobject", "regexp"})
        intern(QString::fromLatin1(name));
}

int SymbolTable::intern(const QString& folded)
{
    const auto it = m_ids.constFind(folded);
    if (it != m_ids.cend())
        return *it;
    // The name's entry, its place in the index and its text, which outlives the code.
    const qint64 bytes = qint64(sizeof(SymbolInfo)) + 2 * automation::AllocationOverhead +
                         automation::textBytes(folded.capacity());
    m_charge.add(bytes);
    // The next free index, so ids run 0, 1, 2 in interning order.
    const int id = int(m_infos.size());
    try {
        m_infos.emplace_back().name = folded;
        m_ids.insert(folded, id);
    } catch (const std::bad_alloc&) {
        // Taken back whole: the name stays unknown.
        if (m_infos.size() > std::size_t(id))
            m_infos.pop_back();
        m_charge.remove(bytes);
        throw;
    }
    return id;
}

void SymbolTable::setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget)
{
    // Once a budget is set, later ones are ignored.
    if (!m_charge.budget())
        m_charge = automation::MemoryCharge(std::move(budget));
}

int SymbolTable::find(const QString& folded) const
{
    return m_ids.value(folded, -1);
}

SymbolInfo& SymbolTable::info(int sym)
{
    SymbolInfo& info = m_infos[std::size_t(sym)];
    if (!info.checked) {
        info.checked = true;
        // A constant wins, and its builtin stays null.
        info.isConstant = findConstant(info.name, &info.constant);
        if (!info.isConstant)
            info.builtin = findBuiltin(info.name);
    }
    return info;
}

} // namespace vbs
