#pragma once

#include "platform/automation/MemberTable.h"

#include "objects/ObjectNames.h"
#include "objects/UndoJournal.h"
#include "objects/VorObject.h"

#include <vector>

class VorField;
class VorRTF;
class VorShape;
class VorSection;
class Vorbook;
class VorCanvas;
namespace automation {
class MemberTable;
}

// The empty page copies a page store hands out: a field, a shape, a rich-text object.
VorPageItemFactory ReportObjectPageItems();

// The objects of one section in drawing order, with their selection, lookups, hit
// tests, naming, heights and the OBJECTS element, and the designer's editing of them:
// the undo journal and the clipboard, mouse and keyboard editing, and the layout
// commands. The section's canvas forwards its events and commands here.
class VorObjects : public vb::Object, public automation::Described
{
public:
    ~VorObjects() override;
    QString typeName() const override { return QStringLiteral("VorObjects"); }

    QString SizeIcon;
    VorSection* ParentSection = nullptr;

    Vorbook* ParentReport() const;
    VorCanvas* Canvas() const { return m_canvas; }
    void SetCanvas(VorCanvas* canvas) { m_canvas = canvas; }

    int Count() const { return int(m_objects.size()); }
    // Raises 9 for a position outside 1..Count.
    IVorObjectPtr Objects(int ipIndex) const;
    // Null for a position outside 1..Count.
    IVorObjectPtr Item(int Index) const;
    const std::vector<IVorObjectPtr>& list() const { return m_objects; }

    // Typed lookup: by Index when the argument reads as a number, else by name.
    std::shared_ptr<VorField> Fields(const vb::Variant& vpIndex) const;
    std::shared_ptr<VorRTF> RTFs(const vb::Variant& vpIndex) const;
    std::shared_ptr<VorShape> Shapes(const vb::Variant& vpIndex) const;

    void CountObjects(qint16& ipFieldCount, qint16& ipRTFCount, qint16& ipLineCount,
                      qint16& ipRectCount, qint16& ipCircleCount) const;
    void CountSelObjects(qint16& ipSelFieldCount, qint16& ipSelRTFCount, qint16& ipSelLineCount,
                         qint16& ipSelRectCount, qint16& ipSelCircleCount) const;
    qint16 SelCount() const;
    qint16 SelFieldCount() const;
    qint16 SelRTFCount() const;
    qint16 SelLineCount() const;
    qint16 SelRectCount() const;
    qint16 SelCircleCount() const;
    qint16 SelShapeCount() const;

    IVorObjectPtr SelectedObject() const;
    void SelectOnly(const IVorObject* obj);
    void SelectAll(bool fpSelected, bool fpFields, bool fpLines, bool fpRects, bool fpCircles,
                   bool fpRTFs);
    void SelectObjectsInRange(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, qint16 Shift);
    IVorObjectPtr HitTest(qint32 X, qint32 Y) const;
    IVorObjectPtr NearestLeft(IVorObjectPtr opRefObj) const;
    IVorObjectPtr NearestRight(IVorObjectPtr opRefObj) const;
    IVorObjectPtr NearestUp(IVorObjectPtr opRefObj) const;
    IVorObjectPtr NearestDown(IVorObjectPtr opRefObj) const;

    void CalcHeight(qint32& ipMinHeight, qint32& ipMaxHeight);
    qint32 CalcMinHeight() const;

    // Raise 91 without a section or report.
    std::shared_ptr<VorField> AddNewField(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, bool fpDraw);
    std::shared_ptr<VorRTF> AddNewRTF(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, bool fpDraw);
    std::shared_ptr<VorShape> AddNewShape(qint32 ipShapeType, qint32 X1, qint32 Y1, qint32 X2,
                                          qint32 Y2, bool fpDraw);
    // Gives the object a name no other object of its kind here has.
    void MakeUniqueName(IVorObject& obj, bool fpKeepBlank);
    // An object of this collection was renamed, or attached to it again.
    void objectRenamed(const VorObject& inner);
    // The editing primitives of the designer's journal: attaches obj to this
    // collection and appends it (drawn last), or takes the object at position i
    // (0-based) out of the collection and the name index; it is not destroyed.
    void attachObject(const IVorObjectPtr& obj) { appendObject(obj); }
    IVorObjectPtr detachObjectAt(qsizetype i) { return takeObjectAt(i); }

    void Clear();
    void Destroy();
    void LoadNew(const xml::Node& dNode, bool fpRestoreState);
    QString SaveNew();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }
    QVector<vb::Variant> enumerate() override;

    // The undo journal and the clipboard (VorObjectsEdit.cpp). Each edit leaves one
    // entry on the report's undo stack and empties its redo stack.
    // Records obj in an entry (see undo::SaveUndo); the snapshot, or null.
    IVorObjectPtr SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly);
    // Take back, or make again, the top entry of the report's undo or redo stack
    // (nothing when the stack is empty); the entry goes to the other stack.
    void Undo();
    void Redo();
    // Removes the selected objects into one "DELETE" entry; true when any was removed.
    bool DeleteSelectedObjects();
    bool Cut();
    // Puts copies of the selected objects on the report's clipboard, replacing its
    // contents.
    void Copy();
    // Adds copies of the clipboard's objects with their top-left corner at the point,
    // under unique names, as one "ADD" entry.
    void Paste(qint32 PasteX, qint32 PasteY);
    // Objects just added without drawing (several at once, such as query fields) made
    // one "ADD" entry that takes them all back; the report is marked changed.
    void RecordAdded(const std::vector<IVorObjectPtr>& objects);

    // Mouse and keyboard (VorObjectsMouse.cpp). Button 1 left, 2 right; Shift holds 1
    // for Shift, 2 for Ctrl, 4 for Alt; points in whole millimetres.
    void BeginMouseAction(qint16 Button, qint16 Shift, qint32 X, qint32 Y);
    void UpdateMousePointer(qint16 Button, qint16 Shift, qint32 X, qint32 Y);
    void ResizeByHandle(qint32 X, qint32 Y);
    void MoveSelection(qint32 dX, qint32 dY, qint32 dW, qint32 dH);
    // Ends a move or resize: one "MODIFY" entry holding the state before it of every
    // object it changed (none when it changed nothing), and a redraw.
    void EndMoveSelection();
    // The arrow keys 37-40: without a modifier the nearest object that way becomes the
    // selection, with Shift (1) the selected objects grow or shrink by 1 mm, with Ctrl
    // (2) they move by 1 mm. True when the canvas should tell that the selection may
    // have changed.
    bool DoKeyCommand(qint16 KeyCode, qint16 Shift);
    // Draws every object, then the handles of the selected ones on top.
    void DrawAll(bool fRefresh);
    void DrawAllSelected();

    // Layout commands (VorObjectsLayout.cpp).
    // Moves the one selected object to the end (front) or the start (back) of the
    // drawing order; true when it moved. Not an undoable edit.
    bool RepositionObject(bool BringToFront);
    // Mode 1 left, 2 centre, 3 right, 4 top, 5 middle, 6 bottom edges to the
    // reference; without one the primary object is the reference (written back).
    void MakeAligned(qint32 mode, IVorObjectPtr& reference);
    void MakeSameSize(bool fpWidth, bool fpHeight, IVorObjectPtr& reference);
    // Modes 1-4 across (equal spaces, no spaces, spaces 1 mm wider, 1 mm narrower),
    // 5-8 the same downwards.
    void Distribute(qint32 mode);

    // Printing
    void CalculateValues();
    void ResetFields();
    void CalcCrossValues(const QString& ForValue);
    void PrintTo(qint32& ipPageHeightUsed, bool& fDone);
    void ResumePrint(qint32& ipPageHeightUsed, bool& fDone);

private:
    void AddObject(const IVorObjectPtr& obj, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                   bool fpUndo);
    // Attaches obj to this collection and appends it (drawn last).
    void appendObject(const IVorObjectPtr& obj);
    // Takes the object at position i out of the collection and the name index.
    IVorObjectPtr takeObjectAt(qsizetype i);
    void deselectAll() { SelectAll(false, true, true, true, true, true); }
    // Pushes a changed entry for this section (and redraws when asked); drops an
    // unchanged one.
    void CommitUndo(undo::Entry& entry, bool fDraw);
    // Pops the top entry of the undo (or redo) stack, takes it back (or makes it again)
    // and pushes it on the other stack.
    void Replay(bool undoing);
    void RemoveJournalObjects(const std::vector<undo::Record>& records);
    void RestoreJournalObjects(const std::vector<undo::Record>& records);
    void SwapJournalStates(const std::vector<undo::Record>& records);
    void redraw();
    // v + by; raises 6 beyond the Long range.
    static qint32 shifted(qint32 v, qint64 by);
    // The mouse mode on the report and on the canvas.
    void setStatus(qint32 status);
    // Keeps the state of obj before the first change the current gesture makes to it.
    void rememberBeforeGesture(const IVorObjectPtr& obj);
    void endGesture();
    // An object taken out of the collection is no longer the resize target, no part of
    // the gesture and drawn whole again, wherever it comes back.
    void leaveGesture(const IVorObjectPtr& obj);
    // The selected objects in the order of their left (or top) edges, and the free
    // space between them shared equally.
    std::vector<IVorObjectPtr> SortSelected(bool downwards, double& gap) const;
    // Records obj in a "MODIFY" entry: changed by `change` (a snapshot of the state
    // before), or by reference when it stands where it stood.
    template <typename Change>
    void modify(undo::Entry& entry, const IVorObjectPtr& obj, Change&& change);
    void DestroyAll();
    void LoadObjectNode(const xml::Node& node, int position, bool fpRestoreState);
    static bool RectsOverlap(qint32 aL, qint32 aT, qint32 aR, qint32 aB, qint32 bL, qint32 bT,
                             qint32 bR, qint32 bB);
    Vorbook* requireReport() const;
    template <typename T>
    std::shared_ptr<T> lookup(const vb::Variant& vpIndex, IVorObject::Kind kind) const;
    enum class Dir
    {
        Left,
        Right,
        Up,
        Down
    };
    IVorObjectPtr nearest(IVorObjectPtr ref, Dir dir) const;

    void forgetObjects();

    std::vector<IVorObjectPtr> m_objects;
    ObjectNames m_names;
    VorCanvas* m_canvas = nullptr;
    // The selected object whose handle is under the pointer (SizeIcon names it).
    IVorObjectPtr m_resizeTarget;
    // A move or resize is in progress; the objects it changed and their states before.
    bool m_dragging = false;
    std::vector<undo::Record> m_gesture;
};
