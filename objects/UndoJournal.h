#pragma once

#include "objects/VorObject.h"
#include "report/VorList.h"

#include <vector>

class Vorbook;

// The entries of the report's undo and redo stacks (Vorbook::stackUndo, stackRedo): the
// object model's view of the designer's journal (editing/EditJournal.h), which keeps
// them. An entry is an item named after the kind of edit ("ADD", "MODIFY", "DELETE")
// whose Value is the band index (InterfaceID) of the edited section when the edit was
// made, and whose Values hold one nameless item per recorded object, in recording
// order:
//   - a reference: the item's Value is the live object itself (the objects an "ADD" or
//     "DELETE" took in or out, or an object a "MODIFY" recorded but did not change);
//   - a snapshot: the item's Value is a detached copy of another state of the object,
//     and its own Values hold one item whose Value is the live object. Undo and redo
//     exchange the two states, so the same entry serves both ways.
//     The snapshot holds the object's extension properties by reference (Snapshot):
//     an edit that changes them gives the object a new cache rather than refilling
//     this one, and undo and redo exchange the two caches with the rest of the state.
// The entries own what they hold: an entry dropped from a stack releases its objects
// and snapshots with it.
namespace undo {

inline const QString Add = QStringLiteral("ADD");
inline const QString Modify = QStringLiteral("MODIFY");
inline const QString Delete = QStringLiteral("DELETE");

// One recorded object: the live object and, for a change, the snapshot (else null).
struct Record
{
    IVorObjectPtr live;
    IVorObjectPtr snapshot;
};

// A new object of obj's class holding obj's state, name included; not in any section.
IVorObjectPtr Duplicate(IVorObject& obj);
// A snapshot of obj's present state: a duplicate sharing its extension properties.
IVorObjectPtr Snapshot(const IVorObjectPtr& obj);
// Records obj in an entry: by reference with fpRefOnly, else with a snapshot of its
// present state, which is returned (so the caller can still correct it).
IVorObjectPtr SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly);
// Records obj with a snapshot taken earlier (Snapshot, before a gesture or a change).
void SaveSnapshot(VorListItem& entry, const IVorObjectPtr& obj, const IVorObjectPtr& snapshot);
std::vector<Record> Records(VorListItem& entry);
// True when two objects stand at the same corners.
bool SamePlace(const IVorObject& a, const IVorObject& b);

} // namespace undo
