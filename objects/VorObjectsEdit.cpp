// The undo journal and the clipboard of a section's objects.

#include "objects/ObjectClipboard.h"
#include "objects/VorCanvas.h"
#include "objects/VorObjects.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <algorithm>
#include <limits>

namespace {

bool holds(const std::vector<IVorObjectPtr>& list, const IVorObjectPtr& obj)
{
    return std::find(list.begin(), list.end(), obj) != list.end();
}

} // namespace

// Adds in 64 bits and raises Overflow when the sum leaves the qint32 range. For example, v =
// 2147483000 and by = 1000 give 2147484000, which is past the maximum and raises; v = 10 and by =
// -30 give -20.
qint32 VorObjects::shifted(qint32 v, qint64 by)
{
    const qint64 r = v + by;
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        throw vb::Error::runtime(vb::err::Overflow);
    return qint32(r);
}

// Redraws through the canvas, which repaints the whole section; with no canvas set this does
// nothing.
void VorObjects::redraw()
{
    if (m_canvas)
        m_canvas->DrawAll();
}

void VorObjects::DrawAll(bool fRefresh)
{
    for (const IVorObjectPtr& o : m_objects)
        o->Draw(false, fRefresh);
    // The handles go on top of every object.
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() > 0)
            o->VorObj().DrawSelection();
    }
}

void VorObjects::DrawAllSelected()
{
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() > 0)
            o->Draw(true, true);
    }
}

IVorObjectPtr VorObjects::SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly)
{
    return undo::SaveUndo(entry, obj, fpRefOnly);
}

// An entry that recorded no change is dropped: its item is released and nothing is pushed or
// redrawn. Otherwise the item moves onto the report's journal, tagged with the section's
// InterfaceID, so ParentSection must be set.
void VorObjects::CommitUndo(undo::Entry& entry, bool fDraw)
{
    if (!entry.changed) {
        entry.item.reset();
        return;
    }
    Vorbook& report = *requireReport();
    undo::Push(report, entry.kind, std::move(entry.item), ParentSection->InterfaceID);
    if (fDraw)
        redraw();
}

void VorObjects::Undo()
{
    Replay(true);
}

void VorObjects::Redo()
{
    Replay(false);
}

// Pops the newest entry from one stack, applies it, and pushes it onto the other stack, so the
// same entry can go back and forth. An empty stack does nothing and leaves the selection as it
// was.
void VorObjects::Replay(bool undoing)
{
    Vorbook& report = *requireReport();
    VorList& from = undoing ? undo::UndoStack(report) : undo::RedoStack(report);
    VorList& to = undoing ? undo::RedoStack(report) : undo::UndoStack(report);
    VorListItemPtr entry = from.PopItem();
    if (!entry)
        return;
    // The selection is cleared first, so only the objects the entry touches end up selected.
    deselectAll();
    const std::vector<undo::Record> records = undo::Records(*entry);
    const QString& kind = entry->Name();
    // Taking back an "ADD" and making a "DELETE" again remove the objects; the other
    // way round they come back.
    if (kind == undo::Modify)
        SwapJournalStates(records);
    else if ((kind == undo::Add && undoing) || (kind == undo::Delete && !undoing))
        RemoveJournalObjects(records);
    else if (kind == undo::Add || kind == undo::Delete)
        RestoreJournalObjects(records);
    // Making an edit again does not empty the redo stack: the rest can still be redone.
    to.PushItem(QString(), entry);
    // Replaying any entry marks the report changed, even an entry of an unknown kind that changed
    // nothing.
    report.setIsDirty(true);
    redraw();
}

// Removing objects renumbers as it walks. For A, B, C with B leaving: A gets 1, B gets 2 and is
// taken out, then C gets 2.
void VorObjects::RemoveJournalObjects(const std::vector<undo::Record>& records)
{
    std::vector<IVorObjectPtr> leaving;
    leaving.reserve(records.size());
    for (const undo::Record& r : records)
        leaving.push_back(r.live);
    // Every object the walk passes takes its position as its Index.
    size_t i = 0;
    while (i < m_objects.size()) {
        m_objects[i]->VorObj().Index = qint32(i + 1);
        if (holds(leaving, m_objects[i]))
            takeObjectAt(qsizetype(i)); // the entry keeps it
        else
            ++i;
    }
}

void VorObjects::RestoreJournalObjects(const std::vector<undo::Record>& records)
{
    qint32 state = 2;
    for (const undo::Record& r : records) {
        // Attached to this collection again: the section an entry was recorded for may
        // have gone since, and its objects must not point at it.
        if (!holds(m_objects, r.live))
            appendObject(r.live);
        // The first object restored becomes the primary selection (2) and the rest are selected as
        // 1.
        r.live->setSelected(state);
        state = 1;
    }
}

void VorObjects::SwapJournalStates(const std::vector<undo::Record>& records)
{
    qint32 state = 2;
    for (const undo::Record& r : records) {
        if (r.snapshot) {
            // The live state is copied before it is overwritten, so the snapshot can take it
            // afterwards. After the swap the entry holds the state it undoes to, and the same
            // entry replays in either direction.
            const IVorObjectPtr now = undo::Duplicate(*r.live);
            r.snapshot->DupplicateTo(*r.live, true);
            now->DupplicateTo(*r.snapshot, true);
            // The extended properties are exchanged by a plain swap.
            std::swap(r.live->VorObj().ExtentedProperties, r.snapshot->VorObj().ExtentedProperties);
        }
        r.live->setSelected(state);
        state = 1;
    }
}

// Uses the same renumbering walk as removal. Returns false when nothing was selected; the empty
// entry is then dropped and nothing is redrawn.
bool VorObjects::DeleteSelectedObjects()
{
    undo::Entry entry(undo::Delete);
    size_t i = 0;
    while (i < m_objects.size()) {
        const IVorObjectPtr o = m_objects[i];
        o->VorObj().Index = qint32(i + 1);
        if (o->Selected() != 0) {
            entry.changed = true;
            undo::SaveUndo(*entry.item, o, true);
            takeObjectAt(qsizetype(i)); // the entry keeps it
        } else {
            ++i;
        }
    }
    const bool changed = entry.changed;
    CommitUndo(entry, true);
    return changed;
}

bool VorObjects::Cut()
{
    Copy();
    return DeleteSelectedObjects();
}

// The clipboard is emptied even when nothing is selected, so copying an empty selection clears it.
void VorObjects::Copy()
{
    ObjectClipboard& clipboard = requireReport()->objectClipboard();
    clipboard.Clear();
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() == 0)
            continue;
        IVorObjectPtr copy = undo::Duplicate(*o);
        copy->setSelected(o->Selected()); // detached: nothing is drawn
        clipboard.Add(std::move(copy));
    }
}

void VorObjects::Paste(qint32 PasteX, qint32 PasteY)
{
    ObjectClipboard& clipboard = requireReport()->objectClipboard();
    if (clipboard.Count() == 0)
        return;
    undo::Entry entry(undo::Add);
    deselectAll();
    // The copies keep their arrangement with its top-left corner at 0, 0.
    qint32 minLeft = 999999, minTop = 999999;
    for (const IVorObjectPtr& c : clipboard.copies()) {
        minLeft = qMin(minLeft, c->Left());
        minTop = qMin(minTop, c->Top());
    }
    for (const IVorObjectPtr& c : clipboard.copies()) {
        VorObject& v = c->VorObj();
        v.setLeft(shifted(v.Left(), -qint64(minLeft)));
        v.setTop(shifted(v.Top(), -qint64(minTop)));
    }
    std::vector<IVorObjectPtr> pasted;
    for (const IVorObjectPtr& c : clipboard.copies()) {
        IVorObjectPtr p = undo::Duplicate(*c);
        MakeUniqueName(*p, true);
        // Each copy is drawn unselected. Its selection is set back only after CommitUndo has
        // redrawn the section.
        p->setSelected(0);
        VorObject& v = p->VorObj();
        v.setLeft(shifted(v.Left(), PasteX));
        v.setTop(shifted(v.Top(), PasteY));
        appendObject(p);
        p->Draw(true, true);
        undo::SaveUndo(*entry.item, p, true);
        pasted.push_back(std::move(p));
    }
    entry.changed = true;
    CommitUndo(entry, true);
    // The primary object of the copied selection is the primary one again.
    for (size_t i = 0; i < pasted.size(); ++i)
        pasted[i]->setSelected(clipboard.copies()[i]->Selected());
}

void VorObjects::RecordAdded(const std::vector<IVorObjectPtr>& objects)
{
    if (objects.empty())
        return;
    undo::Entry entry(undo::Add);
    for (const IVorObjectPtr& obj : objects)
        undo::SaveUndo(*entry.item, obj, true);
    entry.changed = true;
    // No redraw here, unlike the other edits; the objects are recorded as they already stand.
    CommitUndo(entry, false);
    requireReport()->setIsDirty(true);
}
