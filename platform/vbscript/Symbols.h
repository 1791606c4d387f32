#pragma once

#include "platform/automation/MemoryBudget.h"
#include "platform/vb/HashTable.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <deque>

namespace vbs {

struct Builtin;

// What the built-in tables say about a name, looked up once per name.
struct SymbolInfo
{
    QString name; // lower case
    bool checked = false;
    const Builtin* builtin = nullptr;
    bool isConstant = false;
    vb::Variant constant;
};

// Names are interned once, at compile time, so run-time look-ups hash small integers
// instead of texts. Each engine has its own table: the code it compiled and the
// modules it runs agree on the numbers, and no other engine sees them.
class SymbolTable
{
public:
    // The names the interpreter itself answers, with fixed numbers.
    enum Known
    {
        Err,
        Eval,
        Execute,
        ExecuteGlobal,
        CreateObject,
        RegExp,
        KnownCount
    };

    SymbolTable();
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // Raises "Out of memory" (7) when a new name does not fit the budget.
    int intern(const QString& folded);
    int find(const QString& folded) const; // -1 for a name never seen
    SymbolInfo& info(int sym);
    std::size_t size() const { return m_infos.size(); }

    // The budget the names interned from now on are charged to (the engine's bound:
    // code that Execute compiles can name any number of new variables); a table that
    // has one keeps it.
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget);

private:
    vb::HashMap<QString, int> m_ids;
    std::deque<SymbolInfo> m_infos;
    automation::MemoryCharge m_charge;
};

} // namespace vbs
