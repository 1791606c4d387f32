#pragma once

#include "objects/VorObject.h"
#include "report/VorList.h"

#include <vector>

class Vorbook;

// The designer's undo journal. An entry is an item of the report's undo or redo stack
// named after the kind of edit ("ADD", "MODIFY", "DELETE") whose Value is the band
// index (InterfaceID) of the edited section, and whose Values hold one nameless item
// per recorded object, in recording order:
//   - a reference: the item's Value is the live object itself (the objects an "ADD" or
//     "DELETE" took in or out, or an object a "MODIFY" recorded but did not change);
//   - a snapshot: the item's Value is a detached copy of another state of the object,
//     and its own Values hold one item whose Value is the live object. Undo and redo
//     exchange the two states, so the same entry serves both ways.
//     The snapshot holds the object's extension properties by reference: an edit
//     that changes them gives the object a new cache rather than refilling this one,
//     and undo and redo exchange the two caches with the rest of the state.
// The entries own what they hold: an entry dropped from a stack releases its objects
// and snapshots with it.
namespace undo {

inline const QString Add = QStringLiteral("ADD");
inline const QString Modify = QStringLiteral("MODIFY");
inline const QString Delete = QStringLiteral("DELETE");

// An entry being recorded by one editing operation; `changed` says whether it is worth
// keeping when the operation ends.
struct Entry
{
    explicit Entry(QString entryKind) : kind(std::move(entryKind)) {}
    QString kind;
    VorListItemPtr item = std::make_shared<VorListItem>();
    bool changed = false;
};

// One recorded object: the live object and, for a change, the snapshot (else null).
struct Record
{
    IVorObjectPtr live;
    IVorObjectPtr snapshot;
};

// A new object of obj's class holding obj's state, name included; not in any section.
IVorObjectPtr Duplicate(IVorObject& obj);
// Records obj in an entry: by reference with fpRefOnly, else with a snapshot of its
// present state, which is returned (so the caller can still correct it).
IVorObjectPtr SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly);
// Records obj with a snapshot taken earlier (the state before a gesture).
void SaveSnapshot(VorListItem& entry, const IVorObjectPtr& obj, const IVorObjectPtr& snapshot);
std::vector<Record> Records(VorListItem& entry);
// True when two objects stand at the same corners.
bool SamePlace(const IVorObject& a, const IVorObject& b);

// The report's stacks; raise 91 when the report has none (after ClearReport).
VorList& UndoStack(Vorbook& report);
VorList& RedoStack(Vorbook& report);
// Pushes a finished edit on the undo stack under its kind, for the section band
// `sectionId`, and empties the redo stack: what was undone before a new edit cannot be
// redone over it. The report is marked changed. A null entry pushes a new, empty one (a
// dialog records into it afterwards). Returns the pushed entry.
VorListItemPtr Push(Vorbook& report, const QString& kind, VorListItemPtr entry, qint32 sectionId);

} // namespace undo
