#pragma once

#include "editing/EditCommand.h"

#include <QObject>
#include <QUndoStack>

#include <memory>

class Vorbook;

namespace editing {

// The undo history of one report's designer edits: a QUndoStack of EditCommands
// (index, clean state, undo limit and its signals are Qt's own). Each edit is made
// first and pushed afterwards; undo and redo replay it on the section it names.
//
// The object model keeps its view of the history: the report's stackUndo holds the
// entries of the commands that can be undone (the next to undo last), stackRedo those
// that can be redone (the next to redo last), and both raise their stack events as
// the journal moves entries between them.
class EditJournal : public QObject
{
    Q_OBJECT
public:
    // The newest 21 edits can be undone; older ones are dropped.
    static constexpr int UndoLimit = 21;

    explicit EditJournal(Vorbook& report, QObject* parent = nullptr);
    ~EditJournal() override;

    // Takes a finished edit; one that changed nothing is dropped. What was undone
    // before it can no longer be redone. The report is marked changed.
    void push(std::unique_ptr<EditCommand> command);
    // Take back, or make again, the next edit (nothing when there is none). An edit
    // whose section has gone is dropped instead.
    void undo();
    void redo();

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    int count() const { return m_stack.count(); }
    int index() const { return m_stack.index(); }
    bool isClean() const { return m_stack.isClean(); }
    void setClean() { m_stack.setClean(); }
    // The command at position i (0 oldest), as QUndoStack::command.
    const EditCommand* command(int i) const;
    // Drops every command and empties the views.
    void clear();

    QUndoStack& stack() { return m_stack; }

Q_SIGNALS:
    // After every push, undo, redo and clear: the counts, index and clean state may
    // have changed.
    void changed();

private:
    VorList* view(bool undoStack) const;
    void moveEntry(const EditCommand& command, bool undoing, bool dropped);

    Vorbook& m_report;
    QUndoStack m_stack;
};

} // namespace editing
