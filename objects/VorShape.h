#pragma once

#include "platform/automation/MemberTable.h"

#include "objects/VorObject.h"

namespace automation {
class MemberTable;
}

// Lines, rectangles and circles.
class VorShape : public IVorObject, public automation::Described
{
public:
    VorShape();
    QString typeName() const override { return QStringLiteral("VorShape"); }

    // 0 none, 1 section height, 2 section width, 3 page height, 4 page width.
    qint32 ExtendTo = 0;
    // 0 line, 1 rectangle, 2 circle.
    qint32 ShapeType = 0;

    Kind kind() const override { return Kind::Shape; }
    VorObject& VorObj() override;
    using IVorObject::VorObj;
    void LoadNew(const xml::Node& dNode, bool fpRestoreState) override;
    void saveTo(automation::BudgetedText& out, const IVorObject& opDefObj,
                bool fpDefaults) override;
    void DupplicateTo(IVorObject& target, bool fpCopyName) override;
    void Destroy() override;
    std::shared_ptr<IVorObject> create() const override { return std::make_shared<VorShape>(); }

    // Draws the shape on the designer canvas, visible or not; while it is dragged, its
    // inverted outline.
    void Draw(bool fpDrawSelection, bool fpRefreshCanvas) override;
    // Draws the shape on a device at its (page) position, scaled by the report's zoom.
    void PrintTo(gdi::DrawingDevice& destination, qint32& PrintX, qint32& PrintY) override;
    // Places a page copy of the shape and extends a line as ExtendTo says.
    void PrintToCopy(VorShape& copy, qint32& PrintX, qint32& PrintY);
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

private:
    void ApplyShapeDefaults();
    std::unique_ptr<VorObject> m_inner;
};
