#pragma once

#include "platform/automation/MemoryBudget.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <deque>
#include <memory>
#include <new>
#include <vector>

namespace vbs {

// The bytes one engine's script values hold together: the texts and arrays its scripts
// make, wherever they are kept (variables, array elements, instances, host objects,
// values in the middle of a statement), its variables, the code it compiled and what
// the objects its scripts created hold. Each text and array has a bound of its own;
// this bounds their sum. A value that would pass the bound raises "Out of memory" (7).
//
// Three kinds of count make up the sum:
// - Values the engine made, kept in a list. A QString cannot say when it is freed, so
//   each text counted is kept here by one more reference: a text whose only reference
//   is this one is dead, and a sweep drops it. Arrays, instances and compiled code are
//   watched through weak references. Texts are listed where they can pile up: a long
//   text wherever it is made, any text stored into an array element, an instance's
//   field or handed to a host object, and the texts of arrays the built-ins and hosts
//   make.
// - Variables: the globals of the engine's modules and the locals of the calls in
//   progress, each slot with the text it holds. A store only adds what it brings (a
//   loop that makes and drops short texts keeps the allocator's fast path); a sweep
//   measures them afresh, so what died is given back there.
// - Charges that objects take and give back themselves (automation::MemoryBudget): the
//   items of a collection a script created, the symbols the engine interned.
//
// A sweep runs when the bound would be passed and as the counts grow (by entries and
// by bytes), so what died is given back soon and the sweeps cost a constant share of
// the work that made the values.
class ScriptMemory : public automation::MemoryBudget
{
public:
    // A quarter of the machine's physical memory.
    static qint64 defaultLimit();

    ScriptMemory();
    ScriptMemory(const ScriptMemory&) = delete;
    ScriptMemory& operator=(const ScriptMemory&) = delete;

    // 0 or less: defaultLimit().
    void setLimit(qint64 bytes);
    qint64 limit() const { return m_limit; }

    // Texts shorter than this are listed only where they are stored (see above).
    static constexpr qsizetype LongText = 1024;
    // What a global variable costs beside its value (its slot and its name's entry),
    // and a local's slot in a call.
    static constexpr qint64 GlobalBytes = 96;
    static constexpr qint64 LocalBytes = qint64(sizeof(vb::Variant) + sizeof(void*));

    // Counts a value the engine made: a long text, or an array with the texts in it.
    // Raises 7 when what is held passes the bound.
    void track(const vb::Variant& v)
    {
        if (v.isString()) {
            if (v.string().size() >= LongText)
                trackText(v.string());
        } else if (v.isArray() && v.array()) {
            trackArray(v.array(), true);
        }
    }
    // Counts a text stored where texts pile up (an array element, a field, a host).
    void trackStored(const vb::Variant& v)
    {
        if (v.isString() && v.string().capacity() > 0) // literals and "" own no memory
            trackText(v.string());
    }
    // Before a value is stored into a variable: counts what its text holds, until a
    // sweep measures the variables again. Raises 7, counting nothing, when it does not
    // fit: the variable keeps what it held.
    void storeInVariable(const vb::Variant& v)
    {
        if (v.isString() && v.string().capacity() > 0) {
            const qint64 bytes = automation::textBytes(v.string().capacity());
            admit(bytes);
            m_variableBytes += bytes;
        }
    }
    // An instance of a script class, or compiled code, of that many bytes; `values`:
    // the instance's fields, whose texts a sweep measures with it (a field can also be
    // written through a ByRef argument).
    void trackObject(const std::shared_ptr<const void>& object, qint64 bytes,
                     const std::vector<vb::Variant>* values = nullptr);
    // Before making a value of that many bytes: raises 7 when it would not fit.
    void reserve(qint64 bytes)
    {
        if (total() + bytes > m_limit) [[unlikely]]
            refuse(bytes);
    }
    // An array; `withElements`: the texts it holds too.
    void trackArray(const vb::ArrayPtr& array, bool withElements);

    // The globals of a module, counted from here on until removed.
    void addGlobals(const std::deque<vb::Variant>* globals);
    void removeGlobals(const std::deque<vb::Variant>* globals) noexcept;
    // Before one more global is made in a module added above. Raises 7 when it does not
    // fit.
    void addGlobal();
    // The locals of a call in progress; calls end in the order opposite to their start.
    // Raises 7, counting nothing, when they do not fit.
    void enterCall(const std::vector<vb::Variant>* locals);
    void leaveCall(const std::vector<vb::Variant>* locals) noexcept;

    // automation::MemoryBudget
    qint64 take(qint64 bytes) override;
    void giveBack(qint64 bytes) noexcept override;

    // What the live values hold, after a sweep.
    qint64 held();
    // Lets go of the values that died (a reset drops the run's variables at once).
    // Allocates nothing it cannot do without: a reset and the bound's own checks
    // call it where an allocation failure has nowhere to go.
    void sweep() noexcept;

    // Room kept back for the work that follows an allocation that failed anyway (the
    // error's texts, a log line): given up where such a failure is caught, taken
    // again when the next outermost run starts, if it can be had then.
    static constexpr std::size_t ReserveBytes = 256 * 1024;
    void releaseReserve() noexcept;
    void restoreReserve() noexcept;

private:
    struct ObjectEntry // an array, an instance, compiled code
    {
        std::weak_ptr<const void> object;
        const void* key;
        qint64 bytes;
        const std::vector<vb::Variant>* values;
    };

    qint64 total() const { return m_bytes + m_variableBytes + m_charged + listBytes(); }
    // The lists' own room: an entry for each text handed to a host, say, which a loop
    // of host calls makes millions of.
    qint64 listBytes() const
    {
        return qint64(m_texts.capacity()) * qint64(sizeof(QString)) +
               qint64(m_objects.capacity()) * qint64(sizeof(ObjectEntry)) +
               qint64(m_calls.capacity() + m_globals.capacity()) * qint64(sizeof(void*));
    }
    // Before that many bytes are added to the variables or the charges: sweeps when due,
    // raises 7 when they do not fit.
    void admit(qint64 bytes)
    {
        if (total() + bytes > m_trigger) [[unlikely]]
            admitSlow(bytes);
    }
    void admitSlow(qint64 bytes);
    void trackText(const QString& text);
    void addText(const QString& text);
    void addObject(const std::shared_ptr<const void>& object, qint64 bytes,
                   const std::vector<vb::Variant>* values = nullptr);
    // Sweeps when due; raises 7 when the live values pass the bound.
    void settle();
    void refuse(qint64 bytes);
    void updateTrigger();
    // `seen`: where what was counted is remembered, so it is counted once; nullptr
    // counts every entry.
    class Seen;
    void sweepCounting(Seen* seen);

    qint64 m_limit;
    qint64 m_bytes = 0;         // of every entry, the dead ones not yet swept included
    qint64 m_variableBytes = 0; // of the variables at the last sweep, and stored since
    qint64 m_charged = 0;       // what objects took and did not give back
    qint64 m_sweepBytes = 0;    // the sum at which a sweep is due
    qint64 m_trigger = 0;       // the lesser of that and the bound
    std::size_t m_sweepEntries = 0;
    std::vector<QString> m_texts;
    std::vector<ObjectEntry> m_objects;
    std::vector<const std::deque<vb::Variant>*> m_globals;
    std::vector<const std::vector<vb::Variant>*> m_calls;
    std::unique_ptr<char[]> m_reserve{new (std::nothrow) char[ReserveBytes]};
};

} // namespace vbs
