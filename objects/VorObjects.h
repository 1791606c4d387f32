#pragma once

#include "objects/VorObject.h"

#include <vector>

class VorField;
class VorRTF;
class VorShape;
class VorSection;
class Vorbook;
class VorCanvas; // the designer's drawing surface
namespace automation {
class MemberTable;
}

// The empty page copies a page store hands out: a field, a shape, a rich-text object.
VorPageItemFactory ReportObjectPageItems();

// The objects of one section in drawing order, with their selection, lookups, hit
// tests, naming, heights and the OBJECTS element.
class VorObjects : public vb::Object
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

    void Clear();
    void Destroy();
    void LoadNew(const xml::Node& dNode, bool fpRestoreState);
    QString SaveNew();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    QVector<vb::Variant> enumerate() override;

    // Printing
    void CalculateValues();
    void ResetFields();
    void CalcCrossValues(const QString& ForValue);
    void PrintTo(qint32& ipPageHeightUsed, bool& fDone);
    void ResumePrint(qint32& ipPageHeightUsed, bool& fDone);

private:
    void AddObject(const IVorObjectPtr& obj, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                   bool fpUndo);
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

    std::vector<IVorObjectPtr> m_objects;
    VorCanvas* m_canvas = nullptr;
};
