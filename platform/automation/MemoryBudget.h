#pragma once

#include "platform/vb/Error.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <utility>

namespace automation {

// The bytes a script engine lets its scripts' values hold together. An object that
// scripts reach (one they create, one a host hands them) and that makes further values
// as they ask (items of a collection, rows, pages, matches) takes what they cost from
// the budget of the engine, before it makes them, and gives it back when it lets them
// go.
class MemoryBudget
{
public:
    virtual ~MemoryBudget() = default;
    // Raises "Out of memory" (7), taking nothing, when `bytes` more would pass the bound.
    // Returns what it took: `bytes`, or 0 where it does not count them (what a host
    // makes in its objects while no script runs is the host's own).
    virtual qint64 take(qint64 bytes) = 0;
    virtual void giveBack(qint64 bytes) noexcept = 0;
};

// What one holder took from a budget, given back when the holder is destroyed. Without
// a budget it takes nothing (an object the host made for itself).
class MemoryCharge
{
public:
    MemoryCharge() = default;
    explicit MemoryCharge(std::shared_ptr<MemoryBudget> budget) : m_budget(std::move(budget)) {}
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;
    MemoryCharge(MemoryCharge&& other) noexcept
        : m_budget(std::move(other.m_budget)), m_bytes(std::exchange(other.m_bytes, 0))
    {}
    MemoryCharge& operator=(MemoryCharge&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_budget = std::move(other.m_budget);
            m_bytes = std::exchange(other.m_bytes, 0);
        }
        return *this;
    }
    ~MemoryCharge() { clear(); }

    const std::shared_ptr<MemoryBudget>& budget() const { return m_budget; }
    qint64 bytes() const { return m_bytes; }

    // Raises 7 when they do not fit.
    void add(qint64 bytes)
    {
        if (!m_budget || bytes <= 0)
            return;
        m_bytes += m_budget->take(bytes);
    }
    void remove(qint64 bytes) noexcept
    {
        if (!m_budget)
            return;
        bytes = std::min(bytes, m_bytes);
        m_budget->giveBack(bytes);
        m_bytes -= bytes;
    }
    void clear() noexcept
    {
        if (m_budget && m_bytes)
            m_budget->giveBack(m_bytes);
        m_bytes = 0;
    }
    // Takes over what `other` took, from the same budget (or `other`'s budget, when
    // this one has none yet): it is given back with the rest of this charge.
    void merge(MemoryCharge&& other) noexcept
    {
        if (!other.m_budget)
            return;
        if (!m_budget)
            m_budget = other.m_budget;
        if (m_budget != other.m_budget) {
            other.clear();
            return;
        }
        m_bytes += std::exchange(other.m_bytes, 0);
    }

private:
    std::shared_ptr<MemoryBudget> m_budget;
    qint64 m_bytes = 0;
};

// An object that makes values as scripts ask: the engine that creates it for a script,
// or that a script first reaches it through, hands it its budget, and it charges what
// it makes from then on. Until then it charges nothing. It keeps the first budget it
// is given.
class BudgetedObject
{
public:
    virtual void setMemoryBudget(std::shared_ptr<MemoryBudget> budget) = 0;

protected:
    ~BudgetedObject() = default;
};

// An object that only keeps the budget it is handed, for members that build texts for
// scripts from what it holds (BudgetedText). It keeps the first budget it is given.
class BudgetHolder : public BudgetedObject
{
public:
    void setMemoryBudget(std::shared_ptr<MemoryBudget> budget) override
    {
        if (!m_budget)
            m_budget = std::move(budget);
    }
    const std::shared_ptr<MemoryBudget>& memoryBudget() const { return m_budget; }

protected:
    ~BudgetHolder() = default;

private:
    std::shared_ptr<MemoryBudget> m_budget;
};

// A list a host makes and hands to scripts (parameters, menus, items, pages): what it
// adds once a script reached it is charged to that script engine's budget, before it
// is added, and given back as it goes.
class BudgetedList : public BudgetedObject
{
public:
    void setMemoryBudget(std::shared_ptr<MemoryBudget> budget) override
    {
        if (!m_charge.budget() && budget)
            m_charge = MemoryCharge(std::move(budget));
    }
    const std::shared_ptr<MemoryBudget>& memoryBudget() const { return m_charge.budget(); }

protected:
    ~BudgetedList() = default;
    // Before an entry of that many bytes is added: raises 7, charging nothing, when it
    // does not fit. Returns what was charged, for the entry to give back.
    qint64 charge(qint64 bytes)
    {
        const qint64 before = m_charge.bytes();
        m_charge.add(bytes);
        return m_charge.bytes() - before;
    }
    void uncharge(qint64 bytes) noexcept { m_charge.remove(bytes); }
    void unchargeAll() noexcept { m_charge.clear(); }

private:
    MemoryCharge m_charge;
};

// What the allocator keeps beside each block, and a text's block, as the budgets count
// them.
constexpr qint64 AllocationOverhead = 32;
inline qint64 textBytes(qsizetype characters)
{
    return qint64(characters) * 2 + AllocationOverhead;
}

// A text an object builds for a script from what it holds (its XML, a value with its
// placeholders filled in): before the text grows, the room it grows to is charged to
// the budget, so a text that would pass the bound raises "Out of memory" (7) before it
// is built, with nothing more allocated. What it took is given back when the text is
// taken (the engine counts the text it hands a script from there) or dropped. Without
// a budget it charges nothing.
class BudgetedText
{
public:
    BudgetedText() = default;
    explicit BudgetedText(std::shared_ptr<MemoryBudget> budget) : m_charge(std::move(budget)) {}

    const std::shared_ptr<MemoryBudget>& budget() const { return m_charge.budget(); }

    // Room for `characters` more, charged before it is allocated. Raises 7, the text
    // unchanged, when they do not fit.
    void grow(qsizetype characters)
    {
        const qsizetype needed = m_text.size() + characters;
        if (characters <= 0 || needed <= m_text.capacity())
            return;
        // A text that keeps growing takes half as much again, so that adding its
        // pieces costs time in proportion to its length; where that does not fit, just
        // what it needs.
        const qsizetype room = std::max(needed, m_text.capacity() + m_text.capacity() / 2);
        if (room > needed) {
            try {
                reserveCharged(room);
                return;
            } catch (const vb::Error& e) {
                // Not a failure yet: the text is refused only when what it needs does
                // not fit either, which raises the same error below.
                if (e.number() != vb::err::OutOfMemory)
                    throw;
            }
        }
        reserveCharged(needed);
    }
    void append(QStringView piece)
    {
        grow(piece.size());
        m_text += piece;
    }
    // The text, to write what grow() made room for.
    QString& text() { return m_text; }
    qsizetype size() const { return m_text.size(); }

    // The text built, its room given back to the budget.
    QString take()
    {
        squeeze();
        m_charge.clear();
        return std::exchange(m_text, QString());
    }
    // The text built, for a caller that keeps it while it builds more from it (a piece
    // of a longer text): what it takes stays charged, in `keeper`.
    QString take(MemoryCharge& keeper)
    {
        squeeze();
        keeper.merge(std::move(m_charge));
        return std::exchange(m_text, QString());
    }

private:
    // A text with much room left over gives it back: the engine counts the room of a
    // text it is handed.
    void squeeze()
    {
        if (m_text.capacity() > m_text.size() + m_text.size() / 8) {
            m_text.squeeze();
            const qint64 spare = m_charge.bytes() - textBytes(m_text.capacity());
            if (spare > 0)
                m_charge.remove(spare);
        }
    }
    // Charges room for that many characters, then reserves it. Raises 7, charging
    // nothing, when it does not fit.
    void reserveCharged(qsizetype room)
    {
        m_charge.add(textBytes(room) - m_charge.bytes());
        m_text.reserve(room);
    }

    QString m_text;
    MemoryCharge m_charge;
};

} // namespace automation
