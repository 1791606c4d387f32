#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <vector>

namespace vbs {

// The bytes one engine's script values hold together: the texts and arrays its scripts
// make, wherever they are kept (variables, array elements, instances, host objects,
// values in the middle of a statement). Each text and array has a bound of its own;
// this bounds their sum. A value that would pass the bound raises "Out of memory" (7).
//
// A QString cannot say when it is freed, so each text counted is kept here by one more
// reference: a text whose only reference is this one is dead, and a sweep drops it.
// Arrays and instances are watched through weak references. A sweep runs when the
// bound would be passed and as the list grows (by entries and by bytes), so what died
// is given back soon and the sweeps cost a constant share of the work that made the
// values.
//
// Texts are counted where they can pile up: a long text wherever it is made, any text
// stored into an array element, an instance's field or handed to a host object, and
// the texts of arrays the built-ins and hosts make. A short text in a plain variable
// is not: there are only as many of those as the code names, and a loop that makes
// and drops them keeps the allocator's fast path.
class ScriptMemory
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

    // Texts shorter than this are counted only where they are stored (see above).
    static constexpr qsizetype LongText = 1024;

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
    // An instance of a script class, of that many bytes.
    void trackObject(const std::shared_ptr<const void>& object, qint64 bytes);
    // Before making a value of that many bytes: raises 7 when it would not fit.
    void reserve(qint64 bytes)
    {
        if (m_bytes + bytes > m_limit) [[unlikely]]
            refuse(bytes);
    }
    // An array; `withElements`: the texts it holds too.
    void trackArray(const vb::ArrayPtr& array, bool withElements);

    // What the live values hold, after a sweep.
    qint64 held();
    // Lets go of the values that died (a reset drops the run's variables at once).
    void sweep();

private:
    struct ObjectEntry // an array or an instance
    {
        std::weak_ptr<const void> object;
        const void* key;
        qint64 bytes;
    };

    void trackText(const QString& text);
    void addText(const QString& text);
    void addObject(const std::shared_ptr<const void>& object, qint64 bytes);
    // Sweeps when due; raises 7 when the live values pass the bound.
    void settle();
    void refuse(qint64 bytes);

    qint64 m_limit;
    qint64 m_bytes = 0;      // of every entry, the dead ones not yet swept included
    qint64 m_sweepBytes = 0; // m_bytes at which a sweep is due
    std::size_t m_sweepEntries = 0;
    std::vector<QString> m_texts;
    std::vector<ObjectEntry> m_objects;
};

} // namespace vbs
