#include "editing/EditCommand.h"

#include "objects/VorCanvas.h"
#include "objects/VorObjects.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <algorithm>

namespace editing {

namespace {

bool holds(const std::vector<IVorObjectPtr>& list, const IVorObjectPtr& obj)
{
    return std::find(list.begin(), list.end(), obj) != list.end();
}

} // namespace

EditCommand::EditCommand(Kind kind, VorSection& section)
    : m_kind(kind), m_sectionPtr(&section), m_section(section.lifetime())
{
    setText(entryName(kind));
}

QString EditCommand::entryName(Kind kind)
{
    switch (kind) {
    case Kind::Add:
        return undo::Add;
    case Kind::Delete:
        return undo::Delete;
    case Kind::Modify:
    case Kind::Move:
        break;
    }
    return undo::Modify;
}

VorSection* EditCommand::section() const
{
    return sectionAlive() ? m_sectionPtr : nullptr;
}

void EditCommand::addReference(const IVorObjectPtr& obj)
{
    undo::SaveUndo(*m_entry, obj, true);
}

void EditCommand::addSnapshot(const IVorObjectPtr& obj, const IVorObjectPtr& snapshot)
{
    undo::SaveSnapshot(*m_entry, obj, snapshot);
}

IVorObjectPtr EditCommand::addCurrentState(const IVorObjectPtr& obj)
{
    return undo::SaveUndo(*m_entry, obj, false);
}

void EditCommand::redo()
{
    if (!std::exchange(m_pushed, true))
        return;
    apply(false);
}

void EditCommand::undo()
{
    apply(true);
}

void EditCommand::apply(bool undoing)
{
    VorSection* s = section();
    if (!s) {
        // Its section has gone (its group was deleted): nothing is left to change, and
        // its objects must not be attached to a section that no longer exists.
        setObsolete(true);
        return;
    }
    VorObjects& objs = s->VorObjs();
    objs.SelectAll(false, true, true, true, true, true);
    const std::vector<undo::Record> records = undo::Records(*m_entry);
    // Taking back an Add and making a Delete again remove the objects; the other way
    // round they come back.
    if (m_kind == Kind::Modify || m_kind == Kind::Move)
        swapStates(records);
    else if ((m_kind == Kind::Add) == undoing)
        removeObjects(objs, records);
    else
        restoreObjects(objs, records);
    if (Vorbook* report = objs.ParentReport())
        report->setIsDirty(true);
    if (VorCanvas* canvas = objs.Canvas())
        canvas->DrawAll();
}

void EditCommand::removeObjects(VorObjects& objs, const std::vector<undo::Record>& records)
{
    std::vector<IVorObjectPtr> leaving;
    leaving.reserve(records.size());
    for (const undo::Record& r : records)
        leaving.push_back(r.live);
    // Every object the walk passes takes its position as its Index.
    qsizetype i = 0;
    while (i < objs.Count()) {
        const IVorObjectPtr o = objs.list()[std::size_t(i)];
        o->VorObj().Index = qint32(i + 1);
        if (holds(leaving, o))
            objs.detachObjectAt(i); // the command keeps it
        else
            ++i;
    }
}

void EditCommand::restoreObjects(VorObjects& objs, const std::vector<undo::Record>& records)
{
    qint32 state = 2;
    for (const undo::Record& r : records) {
        // They come back drawn last, not where they stood.
        if (!holds(objs.list(), r.live))
            objs.attachObject(r.live);
        r.live->setSelected(state);
        state = 1;
    }
}

void EditCommand::swapStates(const std::vector<undo::Record>& records)
{
    qint32 state = 2;
    for (const undo::Record& r : records) {
        if (r.snapshot) {
            const IVorObjectPtr now = undo::Duplicate(*r.live);
            r.snapshot->DupplicateTo(*r.live, true);
            now->DupplicateTo(*r.snapshot, true);
            std::swap(r.live->VorObj().ExtentedProperties, r.snapshot->VorObj().ExtentedProperties);
        }
        r.live->setSelected(state);
        state = 1;
    }
}

} // namespace editing
