#pragma once

#include <QHashFunctions>
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace vb {

// A hash table for what grows while scripts run (names, keys, indexes), with the part
// of QHash's interface the program uses. QHash makes room for a new entry inside
// functions marked noexcept, so an allocation that fails there ends the process; this
// one raises std::bad_alloc, which the script engine turns into the statement's "Out
// of memory" (7). An insert that fails leaves the table as it was.
//
// Keys often come from data (a script's collection keys, a query's column names), so
// they are hashed with the process's random seed, as QHash hashes: with a fixed hash,
// keys chosen to collide would make every look-up walk one long bucket. A table keeps the
// seed it was made with, so a later change of the process's seed leaves it whole.
template <typename K, typename V> class HashMap
{
    struct Hasher
    {
        std::size_t seed = QHashSeed::globalSeed();
        std::size_t operator()(const K& key) const noexcept
        {
            return std::size_t(qHash(key, seed));
        }
    };
    using Map = std::unordered_map<K, V, Hasher>;

public:
    // What the table hashes a key to (its tests compare tables made under two seeds).
    std::size_t hashOf(const K& key) const noexcept { return m_map.hash_function()(key); }

    // Iterates the values, as QHash's iterators do; key() and value() name each part.
    template <typename It, typename Ref> class Iterator
    {
    public:
        Iterator() = default;
        explicit Iterator(It it) : m_it(it) {}
        Ref operator*() const { return m_it->second; }
        auto operator->() const { return &m_it->second; }
        const K& key() const { return m_it->first; }
        Ref value() const { return m_it->second; }
        Iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_it == b.m_it; }

    private:
        friend class HashMap;
        It m_it{};
    };
    using const_iterator = Iterator<typename Map::const_iterator, const V&>;
    using iterator = Iterator<typename Map::iterator, V&>;

    qsizetype size() const { return qsizetype(m_map.size()); }
    bool isEmpty() const { return m_map.empty(); }
    void clear() noexcept { m_map.clear(); }
    void reserve(qsizetype size) { m_map.reserve(std::size_t(size)); }

    bool contains(const K& key) const { return m_map.find(key) != m_map.end(); }
    const_iterator constFind(const K& key) const { return const_iterator(m_map.find(key)); }
    const_iterator find(const K& key) const { return constFind(key); }
    iterator find(const K& key) { return iterator(m_map.find(key)); }
    const_iterator cbegin() const { return const_iterator(m_map.cbegin()); }
    const_iterator cend() const { return const_iterator(m_map.cend()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    iterator begin() { return iterator(m_map.begin()); }
    iterator end() { return iterator(m_map.end()); }

    V value(const K& key, const V& byDefault = V()) const
    {
        const auto it = m_map.find(key);
        return it == m_map.end() ? byDefault : it->second;
    }
    // Adds the key or replaces its value.
    iterator insert(const K& key, V value)
    {
        return iterator(m_map.insert_or_assign(key, std::move(value)).first);
    }
    qsizetype remove(const K& key) { return qsizetype(m_map.erase(key)); }
    iterator erase(const_iterator it) { return iterator(m_map.erase(it.m_it)); }
    iterator erase(iterator it) { return iterator(m_map.erase(it.m_it)); }
    V& operator[](const K& key) { return m_map[key]; }

private:
    Map m_map;
};

// Makes room for one more element of a vector the way push_back grows it (doubling),
// so the push_back after it cannot fail: an insert into a vector and a table together
// then either happens whole or not at all.
template <typename Vector> void reserveOneMore(Vector& v)
{
    if (v.size() == v.capacity())
        v.reserve(v.empty() ? 4 : 2 * v.size());
}

} // namespace vb
