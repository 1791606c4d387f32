/*
 * Keeps the report's undo history in a QUndoStack and mirrors it in the report's two list views,
 * stackUndo and stackRedo. push empties the redo view, hands the command to the stack and puts its
 * entry on the undo view. undo and redo step the stack, then move that entry to the other view
 * through moveEntry, or only pop it when the command's section is gone. push, undo, redo and clear
 * emit changed whenever they act, and push also marks the report dirty.
 */
#include "editing/EditJournal.h"

#include "report/VorSection.h"
#include "report/Vorbook.h"

namespace editing {

EditJournal::EditJournal(Vorbook& report, QObject* parent) : QObject(parent), m_report(report)
{
    m_stack.setUndoLimit(UndoLimit);
}

EditJournal::~EditJournal() = default;

const EditCommand* EditJournal::command(int i) const
{
    // The cast assumes every command on the stack is an EditCommand, as push puts there.
    return static_cast<const EditCommand*>(m_stack.command(i));
}

VorList* EditJournal::view(bool undoStack) const
{
    // Either view may be null; every caller checks before using it.
    return undoStack ? m_report.stackUndo.get() : m_report.stackRedo.get();
}

void EditJournal::push(std::unique_ptr<EditCommand> command)
{
    if (!command || !command->changed())
        return;
    VorSection* section = command->section();
    const vb::Variant band = vb::Variant::fromLong(section ? section->InterfaceID : -1);
    // Entry and name are read before the stack takes the command, because QUndoStack::push may
    // merge it into the previous command and delete it.
    VorListItemPtr entry = command->entry();
    const QString name = EditCommand::entryName(command->kind());
    // The redo view is emptied first: clearing raises no stack event, so the push's
    // event is the one that finds both views as they end.
    if (VorList* redo = view(false))
        redo->Clear();
    // QUndoStack::push also discards every command above the index, which matches the emptied redo
    // view.
    m_stack.push(command.release());
    if (VorList* undo = view(true))
        undo->PushItem(name, std::move(entry), &band);
    m_report.setIsDirty(true);
    Q_EMIT changed();
}

void EditJournal::moveEntry(const EditCommand& command, bool undoing, bool dropped)
{
    VorList* from = view(undoing);
    VorList* to = view(!undoing);
    // The views follow the journal; an entry that something else put on them stays.
    VorListItemPtr entry = command.entry();
    // Only an entry that is on top and belongs to this command is popped, so a foreign top entry
    // stops the move from removing anything.
    if (from && from->LastItem() == entry)
        from->PopItem();
    if (to && !dropped)
        to->PushItem(QString(), std::move(entry));
}

void EditJournal::undo()
{
    if (!canUndo())
        return;
    // The next command to undo sits just below the index.
    const auto* command = static_cast<const EditCommand*>(m_stack.command(m_stack.index() - 1));
    // The entry is copied so that the comparison below still works after undo has deleted the
    // command.
    const VorListItemPtr keep = command->entry();
    const bool dropped = !command->sectionAlive();
    // QUndoStack deletes a command that turns obsolete in its undo.
    m_stack.undo();
    // A command whose section is gone leaves the undo view and is not put on the redo view.
    if (dropped) {
        if (VorList* from = view(true); from && from->LastItem() == keep)
            from->PopItem();
    } else {
        moveEntry(*command, true, false);
    }
    Q_EMIT changed();
}

void EditJournal::redo()
{
    if (!canRedo())
        return;
    // The index itself names the next command to redo.
    const auto* command = static_cast<const EditCommand*>(m_stack.command(m_stack.index()));
    const VorListItemPtr keep = command->entry();
    const bool dropped = !command->sectionAlive();
    m_stack.redo();
    if (dropped) {
        if (VorList* from = view(false); from && from->LastItem() == keep)
            from->PopItem();
    } else {
        moveEntry(*command, false, false);
    }
    Q_EMIT changed();
}

void EditJournal::clear()
{
    m_stack.clear();
    // Both views are emptied: true selects the undo view, false the redo view.
    for (bool u : {true, false})
        if (VorList* v = view(u))
            v->Clear();
    Q_EMIT changed();
}

} // namespace editing
