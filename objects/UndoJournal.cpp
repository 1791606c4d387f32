#include "objects/UndoJournal.h"

namespace undo {

namespace {

vb::Variant holding(const IVorObjectPtr& obj)
{
    return vb::Variant::fromObject(obj);
}

IVorObjectPtr heldObject(const VorListItem& item)
{
    if (!item.Value.isObject())
        return nullptr;
    return std::dynamic_pointer_cast<IVorObject>(item.Value.object().shared());
}

// Appends a nameless item holding obj; the sub-lists keep recording order (a push
// ignores their sorting).
VorListItem& append(VorList& values, const IVorObjectPtr& obj)
{
    const vb::Variant v = holding(obj);
    return *values.PushItem(QString(), nullptr, &v);
}

} // namespace

IVorObjectPtr Duplicate(IVorObject& obj)
{
    IVorObjectPtr copy = obj.create();
    obj.DupplicateTo(*copy, true);
    return copy;
}

IVorObjectPtr SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly)
{
    if (fpRefOnly) {
        append(entry.Values(), obj);
        return nullptr;
    }
    IVorObjectPtr copy = Snapshot(obj);
    SaveSnapshot(entry, obj, copy);
    return copy;
}

IVorObjectPtr Snapshot(const IVorObjectPtr& obj)
{
    IVorObjectPtr copy = Duplicate(*obj);
    // The extension properties travel with the state by reference: an edit that changes
    // them gives the object a new cache, and undo and redo exchange the two.
    copy->VorObj().ExtentedProperties = obj->VorObj().ExtentedProperties;
    return copy;
}

void SaveSnapshot(VorListItem& entry, const IVorObjectPtr& obj, const IVorObjectPtr& snapshot)
{
    append(append(entry.Values(), snapshot).Values(), obj);
}

std::vector<Record> Records(VorListItem& entry)
{
    std::vector<Record> out;
    if (!entry.hasValues())
        return out;
    for (VorListItemPtr it = entry.Values().FirstItem(); it; it = it->NextItem()) {
        IVorObjectPtr held = heldObject(*it);
        if (it->hasValues() && it->Values().FirstItem())
            out.push_back({heldObject(*it->Values().FirstItem()), std::move(held)});
        else
            out.push_back({std::move(held), nullptr});
        if (!out.back().live)
            out.pop_back(); // an item a script put there that holds no report object
    }
    return out;
}

bool SamePlace(const IVorObject& a, const IVorObject& b)
{
    const VorObject& x = a.VorObj();
    const VorObject& y = b.VorObj();
    return x.X1 == y.X1 && x.Y1 == y.Y1 && x.X2 == y.X2 && x.Y2 == y.Y2;
}

} // namespace undo
