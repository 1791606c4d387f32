#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"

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
// What a report object of that kind holds (itself, its parts, its place in a
// collection), as a script's budget counts it.
qint64 reportObjectBytes(IVorObject::Kind kind);

// The objects of one section in drawing order, with their selection, lookups, hit
// tests, naming, heights and the OBJECTS element. The designer edits them through its
// editor (editing/ReportEditor.h), which uses the primitives below.
// Once a script reached the collection, the objects added while it runs are charged to
// that script engine's bound.
class VorObjects : public vb::Object, public automation::Described, public automation::BudgetedList
{
public:
    ~VorObjects() override;
    QString typeName() const override { return QStringLiteral("VorObjects"); }

    // The sizing handle under the pointer ("N", "SE", ...), as the editor found it.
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
    // collection and appends it (drawn last) or puts it at position i (0-based; a
    // position past the end appends), or takes the object at position i out of the
    // collection and the name index; it is not destroyed.
    void attachObject(const IVorObjectPtr& obj) { insertObject(Count(), obj); }
    void attachObjectAt(qsizetype i, const IVorObjectPtr& obj) { insertObject(i, obj); }
    IVorObjectPtr detachObjectAt(qsizetype i) { return takeObjectAt(i); }

    void Clear();
    void Destroy();
    void LoadNew(const xml::Node& dNode, bool fpRestoreState);
    // The OBJECTS element, built within the bound of the script that asked for it:
    // raises "Out of memory" (7) where it would pass it.
    QString SaveNew();
    // The same element added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out);
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }
    QVector<vb::Variant> enumerate() override;

    // The designer's journal (its editor, editing/ReportEditor.h) is told of edits
    // made here or by a dialog through the report's signals; a report without an editor
    // records nothing.
    // Records obj in an entry (see undo::SaveUndo); the snapshot, or null.
    IVorObjectPtr SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly);
    // Objects just added without drawing (several at once, such as query fields) are
    // one edit; the report is marked changed.
    void RecordAdded(const std::vector<IVorObjectPtr>& objects);
    // Objects of this collection were changed by a command (a property dialog);
    // `before` holds a snapshot of each one's state before it (undo::Snapshot). One
    // edit; the report is marked changed.
    void RecordChanged(const std::vector<IVorObjectPtr>& objects,
                       const std::vector<IVorObjectPtr>& before);

    // Draws every object, then the handles of the selected ones on top.
    void DrawAll(bool fRefresh);
    void DrawAllSelected();
    // Moves the one selected object to the end (front) or the start (back) of the
    // drawing order; true when it moved. Not an undoable edit.
    bool RepositionObject(bool BringToFront);

    // Printing
    void CalculateValues();
    void ResetFields();
    // Every object back to how a run finds it (see Vorbook::resetRunState).
    void resetRunState();
    void CalcCrossValues(const QString& ForValue);
    void PrintTo(qint32& ipPageHeightUsed, bool& fDone);
    void ResumePrint(qint32& ipPageHeightUsed, bool& fDone);

private:
    void AddObject(const IVorObjectPtr& obj, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                   bool fpUndo);
    // Attaches obj to this collection and appends it (drawn last).
    void appendObject(const IVorObjectPtr& obj) { insertObject(Count(), obj); }
    // Attaches obj to this collection at position i (clamped to the end); its Index is
    // its place, the objects behind keep theirs.
    void insertObject(qsizetype i, const IVorObjectPtr& obj);
    // Takes the object at position i out of the collection and the name index.
    IVorObjectPtr takeObjectAt(qsizetype i);
    void deselectAll() { SelectAll(false, true, true, true, true, true); }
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
};
