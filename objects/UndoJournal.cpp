#include "objects/UndoJournal.h"

#include "report/Vorbook.h"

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

VorList& stack(const std::unique_ptr<VorList>& list, const char* name)
{
    if (!list)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet, QString::fromLatin1(name));
    return *list;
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
    IVorObjectPtr copy = Duplicate(*obj);
    SaveSnapshot(entry, obj, copy);
    return copy;
}

void SaveSnapshot(VorListItem& entry, const IVorObjectPtr& obj, const IVorObjectPtr& snapshot)
{
    // The extension properties travel with the state by reference: an edit that changes
    // them gives the object a new cache, and undo and redo exchange the two.
    snapshot->VorObj().ExtentedProperties = obj->VorObj().ExtentedProperties;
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

VorList& UndoStack(Vorbook& report)
{
    return stack(report.stackUndo, "stackUndo");
}

VorList& RedoStack(Vorbook& report)
{
    return stack(report.stackRedo, "stackRedo");
}

VorListItemPtr Push(Vorbook& report, const QString& kind, VorListItemPtr entry, qint32 sectionId)
{
    VorList& undo = UndoStack(report);
    VorList& redo = RedoStack(report);
    const vb::Variant id = vb::Variant::fromLong(sectionId);
    // Emptied first: clearing raises no stack event, so the push's event is the one that
    // tells the window the state of both stacks.
    redo.Clear();
    entry = undo.PushItem(kind, std::move(entry), &id);
    report.setIsDirty(true);
    return entry;
}

} // namespace undo
