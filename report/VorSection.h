#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"

#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"

#include <memory>

class VorDataSet;
class VorField;
class VorGroup;
class VorObjects;
class VorRTF;
class VorSectionMenus;
class VorShape;
class Vorbook;
namespace automation {
class MemberTable;
}

// One band of a group: its header, body or footer. It keeps the budget of the script
// engine that first reaches it, for the texts it builds for scripts.
class VorSection : public vb::Object, public automation::Described, public automation::BudgetHolder
{
public:
    VorSection();
    ~VorSection() override;
    QString typeName() const override { return QStringLiteral("VorSection"); }

    qint32 SectionType = 1; // 0 header, 1 body, 2 footer
    qint32 Height = 25;
    QString PreScript;
    QString Script;
    qint32 IsAutoSize = 1;
    qint16 AutoSizeGap = 0;
    qint32 InterfaceID = -1;
    // Expires with the section. What names a section by identity (an undo entry of the
    // designer) keeps a weak reference to it and so knows when the section has gone.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }
    Vorbook* ParentReport = nullptr;
    VorGroup* ParentGroup = nullptr;
    VorDataSet* rsSection = nullptr;

    // Made on first use.
    VorObjects& VorObjs();
    VorSectionMenus& Menus();

    qint32 IsVisible() const { return m_visible; }
    void setIsVisible(qint32 v);
    qint32 Visible() const { return m_visible; }
    void setVisible(qint32 v) { setIsVisible(v); }
    qint32 IsAligned() const { return m_aligned; }
    void setIsAligned(qint32 v);
    qint32 ForceNewPage();
    void setForceNewPage(qint32 v);
    qint32 RepeatEveryPage();
    void setRepeatEveryPage(qint32 v);
    qint32 KeepTogether();
    void setKeepTogether(qint32 v);

    qint32 RepeatCount() const { return m_repeatCount; }
    // Below 2 stores 0 (and clears RepeatWidth); above 255 raises 6.
    void setRepeatCount(qint32 v);
    qint32 RepeatWidth() const { return m_repeatWidth; }
    // Below 1 stores 0 (and clears RepeatCount); above 32767 raises 6.
    void setRepeatWidth(qint32 v);
    // A horizontal repeat needs two copies at least and a distance between them; a
    // section without either prints, and continues, as one that does not repeat.
    bool IsRepeating() const { return m_repeatCount >= 2 && m_repeatWidth >= 1; }
    quint8 CurrentHorzRepeat() const { return m_currentHorzRepeat; }
    qint32 HorizontalPosition() const;
    bool NextHorizontalPosition();
    void ResetHorizontalPosition() { m_currentHorzRepeat = 0; }

    QString SectionTypeName() const;
    QString Name() const;
    qint16 FieldCount();
    qint16 RTFCount();
    qint16 ShapeCount();

    std::shared_ptr<VorField> Fields(const vb::Variant& vpIndex);
    std::shared_ptr<VorShape> Shapes(const vb::Variant& vpIndex);
    std::shared_ptr<VorRTF> RTFs(const vb::Variant& vpIndex);
    void CountObjects(qint16& ipFieldCount, qint16& ipRTFCount, qint16& ipLineCount,
                      qint16& ipRectCount, qint16& ipCircleCount);

    qint32 CalcHeight(qint32& ipMinHeight, qint32& ipMaxHeight);
    qint32 CalcMinHeight();

    // Adds the first "@sumof(...)@" name of each field's text to the group's sums.
    void RegisterSumFields();

    qint32 GetRunTimeSectionID() const { return m_runTimeSectionID; }
    void setRunTimeSectionID(qint32 id) { m_runTimeSectionID = id; }

    void LoadNew(const xml::Node& dNode, bool fpRestoreState);
    // The element, built within the bound of the script that asked for it: raises
    // "Out of memory" (7) where it would pass it.
    QString SaveNew();
    // The same element added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out);
    void Destroy();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

    // Printing
    void PrintTo(qint32& ipPageHeightUsed, bool& fDone);
    void ResumePrint(qint32& ipPageHeightUsed, bool& fDone);
    void RunSectionScript(bool fPreScript);
    void CalculateValues();
    void ResetFields();
    void CalcCrossValues(const QString& ForValue);
    // Adds this instance's field values to the sums of the group above; once per
    // instance, so a repeated header or footer printed again adds nothing.
    void AccumulateFieldSums();
    // A new instance starts: its values may be summed again.
    void ForgetAccumulatedSums() { m_sumsAccumulated = false; }
    // Back to how a run finds the section and its objects (see Vorbook::resetRunState).
    void resetRunState();

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    void resetForReload();
    std::unique_ptr<VorObjects> m_objs;
    std::unique_ptr<VorSectionMenus> m_menus;
    qint32 m_visible = 1;
    qint32 m_aligned = 0;
    qint32 m_forceNewPage = 0;
    qint32 m_repeatEveryPage = 0;
    qint32 m_keepTogether = 0;
    quint8 m_repeatCount = 1;
    qint16 m_repeatWidth = 0;
    quint8 m_currentHorzRepeat = 0;
    qint32 m_runTimeSectionID = 0;

    // Printing
    bool m_sumsAccumulated = false;
};
