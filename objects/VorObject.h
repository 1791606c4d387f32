#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"

#include "output/VorPageItem.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"

#include <memory>

class PropertyCache;
class VorCanvas;
class VorObjects;
class VorSection;
class Vorbook;
namespace automation {
class MemberTable;
}

namespace gdi {
class DrawingDevice;
}

// The state every report object shares: geometry in whole millimetres, pen and
// brush, visibility, selection, extension properties, and the common part of the
// object's file element. Fields, rich-text objects and shapes each hold one and
// forward to it (see IVorObject). It keeps the budget of the script engine that
// first reaches it (or its object), for the texts it builds for scripts.
class VorObject : public vb::Object, public automation::Described, public automation::BudgetHolder
{
public:
    VorObject() = default;
    QString typeName() const override { return QStringLiteral("VorObject"); }

    // Written with setName, which keeps the owning collection's name index right.
    QString Name;
    qint32 Index = 0;
    bool fMoving = false;
    VorSection* ParentSection = nullptr;
    qint32 X1 = 0;
    qint32 Y1 = 0;
    qint32 X2 = 0;
    qint32 Y2 = 0;
    qint32 ForeColor = 0;
    qint32 FillColor = 0xFFFFFF;
    quint8 DrawWidth = 1;
    qint32 DrawStyle = 5;
    qint32 FillStyle = 0;
    qint32 RunTimeSectionID = 0;
    qint32 Visible = 1;
    std::shared_ptr<PropertyCache> ExtentedProperties;

    void setName(const QString& name);
    // The collection the object belongs to, which then files it under its name again.
    void setVorObjs(VorObjects* objs);
    VorObjects* vorObjs() const { return m_objs; }

    qint32 Selected() const { return m_selected; }
    void setSelected(qint32 v);

    qint32 Left() const { return qMin(X1, X2); }
    qint32 Right() const { return qMax(X1, X2); }
    qint32 Top() const { return qMin(Y1, Y2); }
    qint32 Bottom() const { return qMax(Y1, Y2); }
    qint32 Width() const;
    qint32 Height() const;
    void setLeft(qint32 v);
    void setRight(qint32 v);
    void setTop(qint32 v);
    void setBottom(qint32 v);
    void setLeftX(qint32 v);
    void setRightX(qint32 v);
    void setTopX(qint32 v);
    void setBottomX(qint32 v);
    // Raise 50000 for a negative size; 0 is accepted.
    void setWidth(qint32 w);
    void setHeight(qint32 h);
    double Center() const { return Width() / 2.0 + Left(); }
    double Middle() const { return Height() / 2.0 + Top(); }
    void setCenter(double c);
    void setMiddle(double m);

    void Move(qint32 left, qint32 top, qint32 width, qint32 height);
    bool IsPointIn(qint32 X, qint32 Y, bool fpIsShape) const;
    bool IsPointInSizeIcon(double X, double Y, QString& code) const;

    // The designer canvas of the owning collection, or null.
    VorCanvas* Canvas() const;
    // Draws the eight selection handles inverted, so drawing them again erases them.
    // Nothing without a canvas, for an unselected object or while it is dragged.
    void DrawSelection();
    // The common part of drawing on the designer canvas: the handles (when asked) and
    // the object's pen and brush, or while the object is dragged the inverted dotted
    // outline pen, with which the concrete class then draws its outline.
    void Draw(bool fpDrawSelection, bool fpRefreshCanvas);
    // The pen and brush of the marker a hidden object shows on the canvas: a dotted
    // dark grey frame over a grey upward hatch.
    static void SetHiddenMarkerPen(VorCanvas& canvas);

    // The report of the object's section, or null.
    Vorbook* report() const;

    // Places a page copy: stamps the section and its run-time id on the copy and moves
    // it to its page position; PrintX/PrintY get that position.
    void PlaceCopy(VorObject& copy, qint32& PrintX, qint32& PrintY) const;
    // The common part of printing on a device: sets the pen and brush and gives the
    // position to print at, corrected for the printer's margins where the report asks.
    void PrintTo(gdi::DrawingDevice& device, qint32& PrintX, qint32& PrintY);
    // Sets the object's pen and brush on a device (a pen width scaled by the report's
    // zoom unless the pen draws nothing).
    void ApplyPen(gdi::DrawingDevice& device);

    void LoadNew(const xml::Node& dNode, bool fpRestoreState);
    // The common part of the object's element, built within the bound of the script
    // that asked for it: raises "Out of memory" (7) where it would pass it.
    QString SaveNew(const VorObject& opDefObj, bool fpDefaults);
    // The same part added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out, const VorObject& opDefObj, bool fpDefaults);
    void DupplicateTo(VorObject& target, bool fpCopyName) const;
    void Destroy();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

private:
    qint32 m_selected = 0;
    VorObjects* m_objs = nullptr;
};

// The interface every report object implements by forwarding to its inner VorObject.
// Copies placed on pages are report objects too, so the page store holds them as
// page items.
class IVorObject : public vb::Object, public VorPageItem, public automation::BudgetedObject
{
public:
    enum class Kind
    {
        Field,
        RTF,
        Shape
    };

    virtual Kind kind() const = 0;
    // The inner object, made on first use (also after Destroy).
    virtual VorObject& VorObj() = 0;
    const VorObject& VorObj() const { return const_cast<IVorObject*>(this)->VorObj(); }

    virtual bool IsPointIn(qint32 X, qint32 Y, bool fpIsShape);
    virtual void LoadNew(const xml::Node& dNode, bool fpRestoreState) = 0;
    // The object's element of the file (with fpDefaults the defaults' element), built
    // within the bound of the script that asked for it, as VorObject::SaveNew.
    QString SaveNew(const IVorObject& opDefObj, bool fpDefaults);
    // The same element added to `out`, charged to out's budget as it grows.
    virtual void saveTo(automation::BudgetedText& out, const IVorObject& opDefObj,
                        bool fpDefaults) = 0;
    // The budget is the inner object's: one for both.
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget) override
    {
        VorObj().setMemoryBudget(std::move(budget));
    }
    const std::shared_ptr<automation::MemoryBudget>& memoryBudget() const
    {
        return VorObj().memoryBudget();
    }
    // Raises 13 when the target is of another class (after copying the common state).
    virtual void DupplicateTo(IVorObject& target, bool fpCopyName) = 0;
    void Destroy() override = 0;
    // A fresh object of the same class (the copy a page takes, or a defaults reference).
    virtual std::shared_ptr<IVorObject> create() const = 0;

    // Draws the object on the designer canvas. This common part draws the handles and
    // sets the pen; shapes draw themselves, fields and rich text come with the designer.
    virtual void Draw(bool fpDrawSelection, bool fpRefreshCanvas);
    // Draws the object on a device at its position. This common part sets the pen and
    // brush; shapes draw themselves, fields and rich text come with their layout.
    void PrintTo(gdi::DrawingDevice& destination, qint32& printX, qint32& printY) override;
    VorPageItem::Kind itemKind() const override;

    // Forwarders used throughout.
    QString Name() const { return VorObj().Name; }
    void setName(const QString& n) { VorObj().setName(n); }
    qint32 Selected() const { return VorObj().Selected(); }
    void setSelected(qint32 v) { VorObj().setSelected(v); }
    qint32 Left() const { return VorObj().Left(); }
    qint32 Top() const { return VorObj().Top(); }
    qint32 Right() const { return VorObj().Right(); }
    qint32 Bottom() const { return VorObj().Bottom(); }
    qint32 Width() const { return VorObj().Width(); }
    qint32 Height() const { return VorObj().Height(); }
    qint32 Index() const { return VorObj().Index; }
    // Visible as a Byte: raises 6 outside 0..255.
    quint8 Visible() const;
    void setVisible(quint8 v) { VorObj().Visible = v; }
    VorSection* ParentSection() const { return VorObj().ParentSection; }
    // Raises 91 when the object has no section.
    Vorbook* ParentReport() const;
};

using IVorObjectPtr = std::shared_ptr<IVorObject>;
