/*
 * Keeps each object's folded name in three indexes: by object, by kind and name, and by kind and
 * name base with its trailing number. Besides clear, only file and unfile write the two per-kind
 * indexes, so add, remove and rename keep all three in step by unfiling the old key before filing
 * the new one. The number index counts the holders of each number and stores maximal runs of
 * consecutive taken numbers, which firstFreeNumber reads with one map search.
 */
#include "objects/ObjectNames.h"

#include "objects/VorObject.h"
#include "platform/vb/Text.h"

namespace {

// A folded name split into a base and the number after it, when the number is written
// as unique names write it: plain decimal, no leading zero.
bool splitNumber(const QString& key, QString* base, qint64* number)
{
    // Walks back over the trailing ASCII digits; d ends at the first digit, e.g. "label10" gives d
    // = 5.
    qsizetype d = key.size();
    while (d > 0 && key.at(d - 1) >= u'0' && key.at(d - 1) <= u'9')
        --d;
    const qsizetype digits = key.size() - d;
    // No digits, more than 18 (a qint64 might not hold them) or a leading zero ("label07") leave
    // the name unnumbered; a lone "0" still counts.
    if (digits == 0 || digits > 18 || (digits > 1 && key.at(d) == u'0'))
        return false;
    *base = key.left(d);
    *number = QStringView(key).mid(d).toLongLong();
    return true;
}

} // namespace

void ObjectNames::add(const VorObject* inner, const std::shared_ptr<IVorObject>& object, int kind,
                      const QString& name)
{
    // Dropping any earlier filing first keeps an object from sitting under two names when it is
    // added again.
    remove(inner);
    const Entry entry{kind, vb::foldCase(name), object};
    m_objects.insert(inner, entry);
    file(inner, entry);
}

std::shared_ptr<IVorObject> ObjectNames::remove(const VorObject* inner)
{
    const auto it = m_objects.constFind(inner);
    if (it == m_objects.cend())
        return nullptr;
    std::shared_ptr<IVorObject> object = it->object;
    unfile(inner, *it);
    m_objects.erase(it);
    return object;
}

void ObjectNames::rename(const VorObject* inner, const QString& name)
{
    const auto it = m_objects.find(inner);
    if (it == m_objects.end())
        return;
    const QString key = vb::foldCase(name);
    // The same folded name, e.g. a change of case only, needs no refiling.
    if (key == it->key)
        return;
    unfile(inner, *it);
    it->key = key;
    file(inner, *it);
}

void ObjectNames::clear()
{
    m_objects.clear();
    for (int k = 0; k < Kinds; ++k) {
        m_byName[k].clear();
        m_numbers[k].clear();
    }
}

QList<std::shared_ptr<IVorObject>> ObjectNames::find(int kind, const QString& name) const
{
    QList<std::shared_ptr<IVorObject>> out;
    if (kind < 0 || kind >= Kinds)
        return out;
    for (const VorObject* inner : m_byName[kind].value(vb::foldCase(name)))
        out.append(m_objects.value(inner).object);
    return out;
}

bool ObjectNames::taken(int kind, const QString& name) const
{
    return kind >= 0 && kind < Kinds && m_byName[kind].contains(vb::foldCase(name));
}

qint64 ObjectNames::firstFreeNumber(int kind, const QString& base, qint64 from) const
{
    if (kind < 0 || kind >= Kinds)
        return from;
    const auto numbers = m_numbers[kind].constFind(vb::foldCase(base));
    if (numbers == m_numbers[kind].cend())
        return from;
    // Example: runs {1->3, 5->5}. From 2, the run starting at or before 2 is 1->3, which holds 2,
    // so the answer is 4. From 4 that run ends at 3, so 4 itself. From 5 the answer is 6. Runs are
    // kept maximal, so the number after a run is free.
    auto run = numbers->runs.upper_bound(from);
    if (run == numbers->runs.begin())
        return from;
    --run;
    return run->second >= from ? run->second + 1 : from;
}

void ObjectNames::file(const VorObject* inner, const Entry& entry)
{
    // entry.kind must lie in 0..Kinds-1; unlike find and taken, filing does not check it.
    m_byName[entry.kind][entry.key].append(inner);
    QString base;
    qint64 n = 0;
    if (!splitNumber(entry.key, &base, &n))
        return;
    Numbers& numbers = m_numbers[entry.kind][base];
    // Another object already holds n, so the runs already cover it.
    if (numbers.counts[n]++ > 0)
        return;
    // Join the runs that end just before n and start just after it.
    qint64 first = n, last = n;
    if (const auto after = numbers.runs.find(n + 1); after != numbers.runs.end()) {
        last = after->second;
        numbers.runs.erase(after);
    }
    // No run starts at n, since n was untaken; only the run before it can end at n-1. Example:
    // with runs {1->2, 4->6}, filing 3 gives 1->6.
    if (auto before = numbers.runs.lower_bound(n); before != numbers.runs.begin()) {
        --before;
        if (before->second == n - 1) {
            first = before->first;
            numbers.runs.erase(before);
        }
    }
    numbers.runs[first] = last;
}

void ObjectNames::unfile(const VorObject* inner, const Entry& entry)
{
    auto named = m_byName[entry.kind].find(entry.key);
    if (named != m_byName[entry.kind].end()) {
        named->removeOne(inner);
        // An emptied name list is erased so that taken turns false.
        if (named->isEmpty())
            m_byName[entry.kind].erase(named);
    }
    QString base;
    qint64 n = 0;
    if (!splitNumber(entry.key, &base, &n))
        return;
    const auto numbers = m_numbers[entry.kind].find(base);
    if (numbers == m_numbers[entry.kind].end())
        return;
    const auto count = numbers->counts.find(n);
    // Other objects still hold n, or it was never counted: the runs stay.
    if (count == numbers->counts.end() || --count->second > 0)
        return;
    numbers->counts.erase(count);
    // Split the run that holds n.
    auto run = numbers->runs.upper_bound(n);
    // n was counted, so some run holds it and the step back stays inside the map. Example:
    // removing 3 from 1->6 leaves 1->2 and 4->6.
    --run;
    const qint64 first = run->first, last = run->second;
    numbers->runs.erase(run);
    if (first < n)
        numbers->runs[first] = n - 1;
    if (n < last)
        numbers->runs[n + 1] = last;
    // A base with no numbers left is dropped, so firstFreeNumber answers from at once.
    if (numbers->counts.empty())
        m_numbers[entry.kind].erase(numbers);
}
