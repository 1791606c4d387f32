#include "platform/vbscript/ScriptMemory.h"

#include "platform/vb/Error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <unistd.h>

namespace vbs {

namespace {

// Sweeps are due no sooner than this many entries or bytes after the last one.
constexpr std::size_t MinSweepEntries = 4096;
constexpr qint64 MinSweepBytes = 64LL * 1024 * 1024;
constexpr qint64 Overhead = automation::AllocationOverhead;

qint64 textBytes(const QString& text)
{
    return automation::textBytes(text.capacity());
}

qint64 arrayBytes(const vb::Array& array)
{
    return qint64(sizeof(vb::Array)) + qint64(array.data.capacity()) * qint64(sizeof(vb::Variant)) +
           qint64(array.bounds.capacity()) * qint64(sizeof(vb::Array::Bound)) + 2 * Overhead;
}

[[noreturn]] void outOfMemory()
{
    throw vb::Error::runtime(vb::err::OutOfMemory);
}

// The texts variables hold, each once however many variables share it (as far as
// `firstSight` can tell).
template <typename Values, typename FirstSight>
qint64 variableTexts(const Values& values, const FirstSight& firstSight)
{
    qint64 bytes = 0;
    for (const vb::Variant& v : values) {
        if (!v.isString() || v.string().capacity() == 0)
            continue;
        if (firstSight(v.string().constData()))
            bytes += textBytes(v.string());
    }
    return bytes;
}

} // namespace

// The addresses a sweep has counted: open addressing over a table of pointers whose
// size is a power of two, kept at most half full. A sweep looks at every live entry,
// millions near the bound; a node-based set allocated and freed a node for each, and
// that took a third of the time of a script that fills its lists. Growth that fails
// throws std::bad_alloc, which sweep() answers by counting without it.
class ScriptMemory::Seen
{
public:
    // True when `key` was not there before (it is now).
    bool insert(const void* key)
    {
        if (!key) {
            const bool first = !m_null;
            m_null = true;
            return first;
        }
        if (2 * (m_size + 1) > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
            if (m_slots[i] == key)
                return false;
            if (!m_slots[i]) {
                m_slots[i] = key;
                ++m_size;
                return true;
            }
        }
    }

private:
    // Fibonacci hashing of the address: its top bits, which the multiplication mixes
    // from all of them (allocations are aligned, so the low bits say little).
    std::size_t slotOf(const void* key) const
    {
        return std::size_t(
            (std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ULL) >>
            m_shift);
    }

    void grow()
    {
        const std::size_t size = m_slots.empty() ? 1024 : 2 * m_slots.size();
        std::vector<const void*> old(size, nullptr);
        old.swap(m_slots);
        m_shift = 64 - std::countr_zero(size);
        const std::size_t mask = size - 1;
        for (const void* key : old) {
            if (!key)
                continue;
            std::size_t i = slotOf(key);
            while (m_slots[i])
                i = (i + 1) & mask;
            m_slots[i] = key;
        }
    }

    std::vector<const void*> m_slots;
    std::size_t m_size = 0;
    int m_shift = 64;
    bool m_null = false;
};

qint64 ScriptMemory::defaultLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 4LL * 1024 * 1024 * 1024; // the machine does not say
    return qint64(pages) * qint64(pageSize) / 4;
}

ScriptMemory::ScriptMemory()
    : m_limit(defaultLimit()), m_sweepBytes(MinSweepBytes), m_sweepEntries(MinSweepEntries)
{
    updateTrigger();
}

void ScriptMemory::setLimit(qint64 bytes)
{
    m_limit = bytes > 0 ? bytes : defaultLimit();
    updateTrigger();
}

void ScriptMemory::updateTrigger()
{
    m_trigger = std::min(m_sweepBytes, m_limit);
}

void ScriptMemory::trackText(const QString& text)
{
    addText(text);
    settle();
}

void ScriptMemory::trackArray(const vb::ArrayPtr& array, bool withElements)
{
    addObject(array, arrayBytes(*array));
    // The texts it holds, as Split makes them; arrays inside were counted when made.
    if (withElements)
        for (const vb::Variant& v : array->data)
            if (v.isString() && v.string().capacity() > 0)
                addText(v.string());
    settle();
}

void ScriptMemory::addText(const QString& text)
{
    m_texts.push_back(text);
    m_bytes += textBytes(text);
}

void ScriptMemory::trackObject(const std::shared_ptr<const void>& object, qint64 bytes,
                               const std::vector<vb::Variant>* values)
{
    addObject(object, bytes + 2 * Overhead, values);
    settle();
}

void ScriptMemory::addObject(const std::shared_ptr<const void>& object, qint64 bytes,
                             const std::vector<vb::Variant>* values)
{
    m_objects.push_back({object, object.get(), bytes, values});
    m_bytes += bytes;
}

void ScriptMemory::addGlobals(const std::deque<vb::Variant>* globals)
{
    m_globals.push_back(globals);
    m_variableBytes += qint64(globals->size()) * GlobalBytes;
}

void ScriptMemory::removeGlobals(const std::deque<vb::Variant>* globals) noexcept
{
    const auto it = std::find(m_globals.begin(), m_globals.end(), globals);
    if (it == m_globals.end())
        return;
    m_globals.erase(it);
    // Their texts stay counted until the next sweep.
    m_variableBytes = std::max<qint64>(0, m_variableBytes - qint64(globals->size()) * GlobalBytes);
}

void ScriptMemory::admitSlow(qint64 bytes)
{
    sweep();
    if (total() + bytes > m_limit)
        outOfMemory();
}

void ScriptMemory::addGlobal()
{
    admit(GlobalBytes);
    m_variableBytes += GlobalBytes;
}

void ScriptMemory::enterCall(const std::vector<vb::Variant>* locals)
{
    const qint64 bytes = qint64(locals->size()) * LocalBytes;
    admit(bytes);
    m_calls.push_back(locals);
    m_variableBytes += bytes;
}

void ScriptMemory::leaveCall(const std::vector<vb::Variant>* locals) noexcept
{
    if (!m_calls.empty() && m_calls.back() == locals) {
        m_calls.pop_back();
    } else {
        const auto it = std::find(m_calls.rbegin(), m_calls.rend(), locals);
        if (it == m_calls.rend())
            return;
        m_calls.erase(std::next(it).base());
    }
    // The texts of its locals stay counted until the next sweep.
    m_variableBytes = std::max<qint64>(0, m_variableBytes - qint64(locals->size()) * LocalBytes);
}

qint64 ScriptMemory::take(qint64 bytes)
{
    admit(bytes);
    m_charged += bytes;
    return bytes;
}

void ScriptMemory::giveBack(qint64 bytes) noexcept
{
    m_charged = std::max<qint64>(0, m_charged - bytes);
}

void ScriptMemory::settle()
{
    if (total() <= m_trigger && m_texts.size() + m_objects.size() <= m_sweepEntries) [[likely]]
        return;
    sweep();
    // The value just made is among what is held: it dies with the statement that fails.
    if (total() > m_limit)
        outOfMemory();
}

void ScriptMemory::refuse(qint64 bytes)
{
    sweep();
    if (total() + bytes > m_limit)
        outOfMemory();
}

qint64 ScriptMemory::held()
{
    sweep();
    return total();
}

void ScriptMemory::sweep() noexcept
{
    // The set of what was seen is the one allocation here. Without room for it, the
    // entries are counted as they are listed, a text or array once per entry that
    // names it: more than is held, never less, so the bound still holds. An attempt
    // cut short left every entry in the lists (it only swaps them), so the second
    // pass sees them all.
    try {
        Seen seen; // of the live ones only: most entries of a loop are dead
        sweepCounting(&seen);
    } catch (const std::bad_alloc&) {
        releaseReserve();
        sweepCounting(nullptr);
    }
}

void ScriptMemory::sweepCounting(Seen* seen)
{
    // A text or array counts once however many entries and variables name it; an entry
    // that holds the last reference to its text is dropped, which frees the text.
    const auto firstSight = [seen](const void* key) {
        if (!seen)
            return true;
        return seen->insert(key);
    };
    qint64 bytes = 0;
    std::size_t kept = 0;
    for (QString& text : m_texts) {
        if (text.isDetached() || !firstSight(text.constData()))
            continue;
        bytes += textBytes(text);
        m_texts[kept++].swap(text);
    }
    m_texts.resize(kept);
    kept = 0;
    for (ObjectEntry& entry : m_objects) {
        if (entry.object.expired() || !firstSight(entry.key))
            continue;
        bytes += entry.bytes;
        if (entry.values) // alive: the instance's own fields
            bytes += variableTexts(*entry.values, firstSight);
        std::swap(m_objects[kept++], entry);
    }
    m_objects.resize(kept);
    m_bytes = bytes;
    qint64 variables = 0;
    for (const std::deque<vb::Variant>* globals : m_globals)
        variables += qint64(globals->size()) * GlobalBytes + variableTexts(*globals, firstSight);
    for (const std::vector<vb::Variant>* locals : m_calls)
        variables += qint64(locals->size()) * LocalBytes + variableTexts(*locals, firstSight);
    m_variableBytes = variables;
    const qint64 held = total();
    m_sweepBytes = held + std::max(held / 4, MinSweepBytes);
    updateTrigger();
    m_sweepEntries = std::max(2 * (m_texts.size() + m_objects.size()), MinSweepEntries);
}

void ScriptMemory::releaseReserve() noexcept
{
    m_reserve.reset();
}

void ScriptMemory::restoreReserve() noexcept
{
    if (!m_reserve)
        m_reserve.reset(new (std::nothrow) char[ReserveBytes]);
}

} // namespace vbs
