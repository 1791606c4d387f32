#pragma once

#include "platform/vb/Error.h"
#include "platform/vb/HashTable.h"
#include "platform/vb/Text.h"

#include <QString>
#include <optional>
#include <vector>

namespace vb {

// A keyed collection with VB's rules: positions are 1-based, keys are optional and
// compared without regard to case, a duplicate key raises 457 and a missing key or
// position raises 5. Items stay in the order they were added.
template <typename T> class Collection
{
    // Declared first: the iterator below names it.
    struct Entry
    {
        T value;
        QString key;
    };

public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    // Adds at the end, or before the given 1-based position.
    void add(T item, const QString& key = QString(), int before = 0)
    {
        const QString folded = foldCase(key);
        if (!key.isEmpty() && m_index.contains(folded))
            throw Error::runtime(err::KeyAlreadyAssociated);
        if (before < 0 || before > count())
            throw Error::runtime(err::InvalidProcedureCall);
        Entry e{std::move(item), key};
        if (before == 0) {
            // Room first, so an allocation that fails leaves the collection as it was.
            reserveOneMore(m_items);
            if (!key.isEmpty())
                m_index.insert(folded, count());
            m_items.push_back(std::move(e));
        } else {
            m_items.insert(m_items.begin() + (before - 1), std::move(e));
            reindex();
        }
    }

    const T& item(int position) const { return m_items.at(checkPosition(position) - 1).value; }
    T& item(int position) { return m_items.at(checkPosition(position) - 1).value; }
    const T& item(const QString& key) const { return m_items.at(checkKey(key)).value; }
    T& item(const QString& key) { return m_items.at(checkKey(key)).value; }

    // 1-based position of a key, or 0.
    int positionOf(const QString& key) const
    {
        auto it = m_index.constFind(foldCase(key));
        return it == m_index.cend() ? 0 : *it + 1;
    }
    bool contains(const QString& key) const { return positionOf(key) > 0; }
    const QString& keyAt(int position) const { return m_items.at(checkPosition(position) - 1).key; }

    void remove(int position)
    {
        m_items.erase(m_items.begin() + (checkPosition(position) - 1));
        reindex();
    }
    void remove(const QString& key)
    {
        m_items.erase(m_items.begin() + checkKey(key));
        reindex();
    }
    void clear()
    {
        m_items.clear();
        m_index.clear();
    }

    // Iteration in order over the items.
    class const_iterator
    {
    public:
        using Inner = typename std::vector<typename Collection::Entry>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        const T& operator*() const { return m_it->value; }
        const T* operator->() const { return &m_it->value; }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }

    private:
        Inner m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }

private:
    int checkPosition(int position) const
    {
        if (position < 1 || position > count())
            throw Error::runtime(err::InvalidProcedureCall);
        return position;
    }
    std::size_t checkKey(const QString& key) const
    {
        auto it = m_index.constFind(foldCase(key));
        if (it == m_index.cend())
            throw Error::runtime(err::InvalidProcedureCall);
        return std::size_t(*it);
    }
    void reindex()
    {
        m_index.clear();
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].key.isEmpty())
                m_index.insert(foldCase(m_items[i].key), int(i));
    }

    std::vector<Entry> m_items;
    HashMap<QString, int> m_index;
};

} // namespace vb
