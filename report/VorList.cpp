/*
 * Keeps named items in a doubly linked list whose forward links own the next item and whose back
 * links are weak, so dropping the head frees the chain. New items are made through newItem, which
 * charges the list's budget first, and each path that takes an item out (trim, remove, pop, clear)
 * gives that charge back through released. Name lookups use vb::equalsText, while sorted insertion
 * orders names by QString's operator<. Each lookup, rename, remove and pop first trims to
 * iMaxItems, so a lowered limit takes effect on the next such call.
 */
#include "report/VorList.h"

#include "platform/vb/Text.h"

#include <utility>

VorListItem::~VorListItem()
{
    // Unlink the successors one by one: a long chain must not be freed recursively.
    auto next = std::move(m_next);
    // Only a node nobody else holds is freed here. Its m_next is moved out first, so its own
    // destructor finds no successor and each step frees one node without recursion. A node still
    // shared elsewhere ends the loop and keeps the rest of its chain.
    while (next && next.use_count() == 1) {
        auto after = std::move(next->m_next);
        next = std::move(after);
    }
}

VorList& VorListItem::Values()
{
    if (!m_values) {
        m_values = std::make_unique<VorList>();
        m_values->fSorted = true;
        m_values->fUnique = true;
    }
    return *m_values;
}

void VorListItem::ResetItem()
{
    m_name.clear();
    Value = vb::Variant();
    // Clear releases and resets the sub-list's items before the sub-list itself is dropped.
    if (m_values) {
        m_values->Clear();
        m_values.reset();
    }
    m_next.reset();
    m_prev.reset();
}

VorList::~VorList()
{
    Clear();
}

VorListItemPtr VorList::newItem(const QString& name)
{
    // The item with its count block and its name.
    const qint64 bytes = charge(qint64(sizeof(VorListItem)) + 16 + automation::AllocationOverhead +
                                automation::textBytes(name.size()));
    VorListItemPtr item;
    // If make_shared throws, the charge made above is given back and the exception goes on, so a
    // failed item leaves the budget unchanged.
    try {
        item = std::make_shared<VorListItem>();
    } catch (...) {
        uncharge(bytes);
        throw;
    }
    item->m_name = name;
    item->m_charged = bytes;
    return item;
}

void VorList::released(VorListItem& item) noexcept
{
    // Zeroing m_charged while reading it means a second release of the same item passes 0.
    uncharge(std::exchange(item.m_charged, 0));
}

void VorList::append(const VorListItemPtr& item)
{
    // Only links the item after m_last. An item that still has an m_next would bring that chain
    // along, which is why PushItem clears the links first.
    if (!m_first) {
        m_first = m_last = item;
        m_count = 1;
        return;
    }
    item->m_prev = m_last;
    m_last->m_next = item;
    m_last = item;
    ++m_count;
}

void VorList::TrimToMaxItems()
{
    // A limit below 1 means no limit. Items leave from the front: with iMaxItems 3 and five items,
    // the first two are released and reset.
    if (iMaxItems < 1)
        return;
    while (m_count > iMaxItems) {
        VorListItemPtr old = m_first;
        m_first = old->m_next;
        if (m_first)
            m_first->m_prev.reset();
        else
            m_last.reset();
        released(*old);
        old->ResetItem();
        --m_count;
    }
}

VorListItemPtr VorList::InsertSorted(const QString& name)
{
    VorListItemPtr at = m_first;
    while (at) {
        if (name < at->m_name) // ordinal: all capitals before all small letters
            break;
        // With fUnique, an equal name met before any greater one returns the existing item and
        // nothing is charged. Without it, a new item goes after its equals. This test is exact
        // QString equality, not equalsText.
        if (fUnique && at->m_name == name)
            return at;
        at = at->m_next;
    }
    auto item = newItem(name);
    if (!at) {
        append(item);
        return item;
    }
    // Example: with A and C in the list, inserting B stops at C, and B is linked between A and C.
    // When no item precedes at, the new item becomes m_first.
    VorListItemPtr before = at->m_prev.lock();
    item->m_next = at;
    item->m_prev = before;
    at->m_prev = item;
    if (before)
        before->m_next = item;
    else
        m_first = item;
    ++m_count;
    return item;
}

VorListItemPtr VorList::AddItem(const QString& spName, bool fpUniqueName)
{
    QString name = spName;
    if (fpUniqueName) {
        if (name.isEmpty())
            name = QStringLiteral("NewItem");
        QString candidate = name;
        qint16 counter = 1;
        // Each hit appends the next counter and rescans from the start, because the new candidate
        // may match an earlier item. With Item and Item2 present, Item becomes Item2, then Item3.
        for (VorListItemPtr it = m_first; it;) {
            if (vb::equalsText(candidate, it->m_name)) {
                ++counter;
                candidate = name + QString::number(counter);
                it = m_first;
                continue;
            }
            it = it->m_next;
        }
        name = candidate;
    }
    VorListItemPtr result;
    if (!m_first) {
        result = newItem(name);
        append(result);
    } else if (fSorted) {
        result = InsertSorted(name);
    } else {
        result = newItem(name);
        append(result);
    }
    // Trimming runs after the insert, so in a sorted list it drops the items with the smallest
    // names.
    TrimToMaxItems();
    return result;
}

VorListItemPtr VorList::findNoTrim(const QString& name) const
{
    for (VorListItemPtr it = m_first; it; it = it->m_next) {
        if (vb::equalsText(it->m_name, name))
            return it;
    }
    return nullptr;
}

VorListItemPtr VorList::RenameItem(const QString& spName, const QString& spNewName)
{
    // A real change gets a name that is unique among the other items, using the same counter
    // scheme as AddItem. When no item has the old name, target is null and nothing is renamed.
    if (!spNewName.isEmpty() && !vb::equalsText(spName, spNewName)) {
        TrimToMaxItems();
        VorListItemPtr target = findNoTrim(spName);
        QString candidate = spNewName;
        qint16 counter = 1;
        for (VorListItemPtr it = m_first; it;) {
            if (it != target && vb::equalsText(candidate, it->m_name)) {
                ++counter;
                candidate = spNewName + QString::number(counter);
                it = m_first;
                continue;
            }
            it = it->m_next;
        }
        if (target)
            target->m_name = candidate;
        return target;
    }
    // An empty new name only looks the item up. A name that equalsText finds the same is set as
    // given, with no uniqueness pass.
    VorListItemPtr target = FindItem(spName);
    if (!spNewName.isEmpty() && target)
        target->m_name = spNewName;
    return target;
}

void VorList::RemoveItem(const QString& spName)
{
    TrimToMaxItems();
    // Only the first item of that name is removed; a missing name does nothing.
    VorListItemPtr item = findNoTrim(spName);
    if (!item)
        return;
    VorListItemPtr prev = item->m_prev.lock();
    VorListItemPtr next = item->m_next;
    if (prev)
        prev->m_next = next;
    else
        m_first = next;
    if (next)
        next->m_prev = prev;
    else
        m_last = prev;
    released(*item);
    item->ResetItem();
    --m_count;
}

VorListItemPtr VorList::FindItem(const QString& spName)
{
    TrimToMaxItems();
    return findNoTrim(spName);
}

int VorList::CountItems(const QString& spName)
{
    TrimToMaxItems();
    int n = 0;
    for (VorListItemPtr it = m_first; it; it = it->m_next) {
        if (vb::equalsText(it->m_name, spName))
            ++n;
    }
    return n;
}

VorListItemPtr VorList::PushItem(const QString& spName, VorListItemPtr opItem,
                                 const vb::Variant* vpValue)
{
    VorListItemPtr item = std::move(opItem);
    if (!item) {
        item = newItem(spName);
    } else {
        item->m_next.reset();
        item->m_prev.reset();
        if (!spName.isEmpty())
            item->m_name = spName;
    }
    if (vpValue)
        item->Value = *vpValue;
    append(item);
    TrimToMaxItems();
    if (StackChanged)
        StackChanged(true);
    return item;
}

VorListItemPtr VorList::PopItem()
{
    TrimToMaxItems();
    VorListItemPtr item = m_last;
    // An empty stack returns null without raising StackChanged.
    if (!item)
        return nullptr;
    // The popped item's charge is given back, but the item is not reset, so the caller still gets
    // its name and Value.
    released(*item);
    VorListItemPtr prev = item->m_prev.lock();
    if (!prev) {
        m_first.reset();
        m_last.reset();
        m_count = 0;
    } else {
        m_last = prev;
        prev->m_next.reset();
        --m_count;
    }
    if (StackChanged)
        StackChanged(false);
    return item;
}

void VorList::Clear()
{
    // Both ends are dropped first. Each next is saved before ResetItem clears the links, so the
    // walk goes on after every reset.
    VorListItemPtr it = m_first;
    m_first.reset();
    m_last.reset();
    while (it) {
        VorListItemPtr next = it->m_next;
        released(*it);
        it->ResetItem();
        it = std::move(next);
    }
    m_count = 0;
}
