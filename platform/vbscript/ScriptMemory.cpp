#include "platform/vbscript/ScriptMemory.h"

#include "platform/vb/Error.h"

#include <QSet>
#include <algorithm>
#include <unistd.h>

namespace vbs {

namespace {

// Sweeps are due no sooner than this many entries or bytes after the last one.
constexpr std::size_t MinSweepEntries = 4096;
constexpr qint64 MinSweepBytes = 64LL * 1024 * 1024;
// What the allocator keeps beside a text's characters or an array's elements.
constexpr qint64 Overhead = 32;

qint64 textBytes(const QString& text)
{
    return qint64(text.capacity()) * qint64(sizeof(char16_t)) + Overhead;
}

qint64 arrayBytes(const vb::Array& array)
{
    return qint64(sizeof(vb::Array)) + qint64(array.data.capacity()) * qint64(sizeof(vb::Variant)) +
           qint64(array.bounds.capacity()) * qint64(sizeof(vb::Array::Bound)) + 2 * Overhead;
}

} // namespace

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
{}

void ScriptMemory::setLimit(qint64 bytes)
{
    m_limit = bytes > 0 ? bytes : defaultLimit();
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

void ScriptMemory::trackObject(const std::shared_ptr<const void>& object, qint64 bytes)
{
    addObject(object, bytes + 2 * Overhead);
    settle();
}

void ScriptMemory::addObject(const std::shared_ptr<const void>& object, qint64 bytes)
{
    m_objects.push_back({object, object.get(), bytes});
    m_bytes += bytes;
}

void ScriptMemory::settle()
{
    if (m_bytes <= std::min(m_sweepBytes, m_limit) &&
        m_texts.size() + m_objects.size() <= m_sweepEntries) [[likely]]
        return;
    sweep();
    // The value just made is among what is held: it dies with the statement that fails.
    if (m_bytes > m_limit)
        throw vb::Error::runtime(vb::err::OutOfMemory);
}

void ScriptMemory::refuse(qint64 bytes)
{
    sweep();
    if (m_bytes + bytes > m_limit)
        throw vb::Error::runtime(vb::err::OutOfMemory);
}

qint64 ScriptMemory::held()
{
    sweep();
    return m_bytes;
}

void ScriptMemory::sweep()
{
    // A text or array counts once however many entries name it; an entry that holds
    // the last reference to its text is dropped, which frees the text.
    if (m_texts.empty() && m_objects.empty()) {
        m_bytes = 0;
        return;
    }
    QSet<const void*> seen; // of the live ones only: most entries of a loop are dead
    qint64 bytes = 0;
    std::size_t kept = 0;
    for (QString& text : m_texts) {
        const void* key = text.constData();
        if (text.isDetached() || seen.contains(key))
            continue;
        seen.insert(key);
        bytes += textBytes(text);
        m_texts[kept++].swap(text);
    }
    m_texts.resize(kept);
    kept = 0;
    for (ObjectEntry& entry : m_objects) {
        if (entry.object.expired() || seen.contains(entry.key))
            continue;
        seen.insert(entry.key);
        bytes += entry.bytes;
        std::swap(m_objects[kept++], entry);
    }
    m_objects.resize(kept);
    m_bytes = bytes;
    m_sweepBytes = bytes + std::max(bytes / 4, MinSweepBytes);
    m_sweepEntries = std::max(2 * (m_texts.size() + m_objects.size()), MinSweepEntries);
}

} // namespace vbs
