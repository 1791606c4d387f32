#pragma once

#include "editing/EditJournal.h"
#include "editing/EditTypes.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <memory>
#include <vector>

class VorObjects;
class VorSection;
class Vorbook;

namespace editing {

// The designer's editing of one open report: the armed tool, the mouse gesture in
// progress and its section, the selection gestures (press, hover, drag, release,
// arrow keys), the clipboard commands, the layout commands (align, same size,
// distribute) and the journal every edit is pushed on. A designer window makes one
// for the report it opens; its canvases hand it their mouse and keys, its commands
// call it, and it tells the window through the journal's and its own signals.
//
// Points are whole millimetres in the section. The object model keeps its view of
// the state: the report's Status is the mode code of the tool and gesture, each
// canvas's Status that of the gesture in its section, VorObjects::SizeIcon the
// handle under the pointer (EditTypes.h).
class ReportEditor : public QObject
{
    Q_OBJECT
public:
    explicit ReportEditor(Vorbook& report, QObject* parent = nullptr);
    ~ReportEditor() override;

    Vorbook& report() const { return m_report; }
    EditJournal& journal() { return m_journal; }

    // --- tools and gestures ---------------------------------------------------------
    Tool tool() const { return m_tool; }
    Gesture gesture() const { return m_gesture; }
    // The section of the gesture in progress (none when idle).
    VorObjects* gestureSection() const { return m_gesture == Gesture::None ? nullptr : m_section; }
    // The handle under the pointer of the one selected object (None elsewhere).
    Handle handle() const { return m_handle; }
    // Arms a tool for the next press; refused while a selection gesture runs or when
    // it is armed already. True when it was armed.
    bool armTool(Tool tool);
    // Back to selecting: the armed tool and a box being dragged out are dropped, so
    // that releasing the mouse creates nothing. True when a tool was armed.
    bool escapeTool();
    // Forgets the tool without touching a gesture (a window coming to the front).
    void resetTool();

    // A press on a section: with the Field or RichText tool the new object at the point
    // (of clickSize, the designer's default for a click); with a shape tool the start
    // of its box; else the selection rules (beginMouseAction). Right presses select
    // only.
    void press(VorObjects& objs, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at,
               QSize clickSize);
    // The pointer moved to `at` with `buttons` held: without a gesture the handle and
    // pointer are looked up, with one the drag goes on. With no button held a gesture
    // is over, its release gone elsewhere: it ends as that release at the last point,
    // and the move only hovers. A move never moves or resizes without a button held.
    void mouseMove(VorObjects& objs, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                   QPoint at);
    // The button went up: the gesture ends (a new shape, the end of a move or resize,
    // the rubber band's selection).
    void release(VorObjects& objs, Qt::KeyboardModifiers modifiers, QPoint at);
    // Ends the gesture in progress as its release at the last point would: a move or
    // resize is one entry, a shape is made, a rubber band selects. Whatever takes the
    // mouse from a held button (a dialog, a menu, another window) calls it first.
    void endGesture();
    // Ends the gesture in progress without its release: the objects a move or resize
    // changed stand as before the press, and no entry is made, nothing drawn out or
    // selected. The tool goes back to Select.
    void dropGesture();
    // Where the gesture started and where the pointer was last seen.
    QPoint anchor() const { return m_anchor; }
    QPoint lastPoint() const { return m_last; }

    // The steps of the gestures, for the canvas's own drivers and the tests.
    // The press rules with the Select tool: a handle starts a resize, an object the
    // selection and a move, an empty place the rubber band.
    void beginMouseAction(VorObjects& objs, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                          QPoint at);
    // Looks up the handle under the point and sets the pointer (idle only).
    void updateMousePointer(VorObjects& objs, QPoint at);
    void resizeByHandle(VorObjects& objs, QPoint at);
    // Moves the selected objects and changes their size (width and height that would
    // not stay above 0 are left); the report is marked changed.
    void moveSelection(VorObjects& objs, qint32 dX, qint32 dY, qint32 dW, qint32 dH);
    // Ends a move or resize: one Move entry with the state before it of every object
    // that stands elsewhere now (none when nothing moved), and a redraw.
    void endMoveSelection(VorObjects& objs);
    // The arrow keys: alone the nearest object that way becomes the selection, with
    // Shift the selected objects grow or shrink by 1 mm, with Ctrl they move by 1 mm.
    // True when the key was one of them and something is selected.
    bool keyCommand(VorObjects& objs, Qt::Key key, Qt::KeyboardModifiers modifiers);

    // --- commands -------------------------------------------------------------------
    void undo() { m_journal.undo(); }
    void redo() { m_journal.redo(); }
    // Removes the selected objects into one Delete entry; true when any was removed.
    // During a drag they are taken from where the press found them (dropGesture), so
    // that the entry's undo gives them their place back.
    bool deleteSelected(VorObjects& objs);
    // Copies, then deletes, the selected objects as they stood before a drag.
    bool cut(VorObjects& objs);
    // Puts copies of the selected objects on the report's clipboard.
    void copy(VorObjects& objs);
    // Adds copies of the clipboard's objects with their top-left corner at the point,
    // under unique names, as one Add entry; false with an empty clipboard.
    bool paste(VorObjects& objs, QPoint at);
    // Objects added without drawing (several at once, such as query fields) as one Add
    // entry; the report is marked changed.
    void recordAdded(VorObjects& objs, const std::vector<IVorObjectPtr>& objects);
    // A Modify entry for a change about to be made to objects of a section (a
    // property dialog): record each object with addCurrentState before changing it,
    // then push it with commit.
    std::unique_ptr<EditCommand> beginModify(VorObjects& objs);
    void commit(std::unique_ptr<EditCommand> command);

    // Edges of the selected objects lined up with the reference (without one, the
    // primary object when more than one is selected; written back).
    enum class Align
    {
        Left = 1,
        Center,
        Right,
        Top,
        Middle,
        Bottom
    };
    void align(VorObjects& objs, Align mode, IVorObjectPtr& reference);
    void makeSameSize(VorObjects& objs, bool width, bool height, IVorObjectPtr& reference);
    // Across or downwards: equal spaces (3 objects at least), no spaces, every space
    // 1 mm wider or narrower.
    enum class Spacing
    {
        Equal = 1,
        None,
        Wider,
        Narrower
    };
    void distribute(VorObjects& objs, bool downwards, Spacing spacing);

Q_SIGNALS:
    // The tool or the gesture changed.
    void modeChanged();

private:
    void setGesture(VorObjects* objs, Gesture gesture);
    void updateStatusView();
    void setPointer(VorObjects& objs, qint32 pointer);
    // Looks up the handle under the point of the one selected object, as the selection
    // stands now; it becomes the resize target. True when there is one.
    bool findHandle(VorObjects& objs, QPoint at);
    void forgetRemovedObjects();
    void rememberBeforeGesture(VorObjects& objs, const IVorObjectPtr& obj);
    void objectsAdded(VorSection* section, const std::vector<IVorObjectPtr>& objects);
    void objectsChanged(VorSection* section, const std::vector<IVorObjectPtr>& objects,
                        const std::vector<IVorObjectPtr>& before);
    template <typename Change>
    void modify(EditCommand& command, const IVorObjectPtr& obj, Change&& change);
    std::vector<IVorObjectPtr> sortSelected(VorObjects& objs, bool downwards, double& gap) const;

    Vorbook& m_report;
    EditJournal m_journal;
    Tool m_tool = Tool::Select;
    Gesture m_gesture = Gesture::None;
    VorObjects* m_section = nullptr;
    Handle m_handle = Handle::None;
    // The selected object whose handle is under the pointer.
    IVorObjectPtr m_resizeTarget;
    // A move or resize has changed something; the objects it changed and their states
    // before it, made one Move entry when it ends.
    bool m_dragging = false;
    std::vector<undo::Record> m_before;
    QPoint m_anchor;
    QPoint m_last;
};

} // namespace editing
