#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"

#include "platform/vb/Collection.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"

#include <memory>

class PropertyCache;
class VorDataSet;
class VorField;
class VorSection;
class Vorbook;
namespace automation {
class MemberTable;
}

// One level of the report's group chain: a header, its sub-group and a footer, or,
// for the innermost group, one body. It keeps the budget of the script engine that
// first reaches it, for the texts it builds for scripts.
class VorGroup : public vb::Object, public automation::Described, public automation::BudgetHolder
{
public:
    VorGroup();
    ~VorGroup() override;
    QString typeName() const override { return QStringLiteral("VorGroup"); }

    QString PreScript;
    QString Script;
    qint32 DataSourceType = 0;
    std::shared_ptr<PropertyCache> FieldSums;
    qint32 CrossTabType = 0;
    QString CrossTabCellsField;
    QString CrossTabRowsField;
    QString CrossTabColsField;
    qint32 CrossTabCurrentRow = 0;
    std::shared_ptr<PropertyCache> CrossTabRowHeaders;
    std::shared_ptr<PropertyCache> CrossTabColHeaders;

    const QString& Name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }

    Vorbook* ParentReport() const { return m_report; }
    void setParentReport(Vorbook* report);
    VorGroup* ParentGroup() const;

    VorGroup* SubGroup() const { return m_subGroup.get(); }
    // Relinks the chain; the report's InsertNewGroup and DeleteGroup use these.
    void SetSubGroup(std::unique_ptr<VorGroup> group) { m_subGroup = std::move(group); }
    std::unique_ptr<VorGroup> TakeSubGroup() { return std::move(m_subGroup); }
    qint32 SubGroupCount() const;
    qint32 GroupCounter() const { return m_groupCounter; }
    bool EndOfData() const { return m_endOfData; }

    VorDataSet& GroupDataSet() { return *m_dataSet; }
    VorDataSet* rsGroup() const { return m_rsGroup; }
    QString QueryString(const vb::Variant& index) const;
    void setQueryString(const vb::Variant& index, const QString& sql);
    bool IsCrossTab() const { return CrossTabType != 0 || DataSourceType == 3; }

    VorSection* Header() const { return m_header.get(); }
    VorSection* Body() const { return m_body.get(); }
    VorSection* Footer() const { return m_footer.get(); }
    // Null destroys the held section; another section is prepared and takes its place.
    void setHeader(std::unique_ptr<VorSection> s);
    void setBody(std::unique_ptr<VorSection> s);
    void setFooter(std::unique_ptr<VorSection> s);
    // Gives the group new, empty sections for its place in the chain: a header and a
    // footer around its sub-group, or, as the group that ends the chain, a body. Sections
    // its place has no use for are destroyed. Every group the report makes gets its
    // sections here, so a chain always ends in a body.
    void makeSections();

    const QString& GroupByFields() const { return m_groupByFields; }
    void setGroupByFields(const QString& text);
    PropertyCache& GroupByValues();

    std::shared_ptr<VorField> Fields(const vb::Variant& FldName) const;
    void SectionVisibilityChanged(qint32 ipSectionType);

    void InitDefaults();
    // Returns the former sub-group so the report can tear the chain down.
    std::unique_ptr<VorGroup> Destroy();

    void LoadNew(const xml::Node& dNode, bool fpRestoreState);
    // The element, built within the bound of the script that asked for it: raises
    // "Out of memory" (7) where it would pass it.
    QString SaveNew();
    // The same element added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out);
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

    // Printing
    using CrossTabColumns = vb::Collection<std::shared_ptr<PropertyCache>>;
    std::shared_ptr<CrossTabColumns> CrossTabValues;
    qint32 FooterReserve() const { return m_footerReserve; }
    void PrintTo();
    bool IsLastData();
    bool IsLastBodyData() const;
    void NewPage();
    void ChildIsPrintingAlignedFooter(qint32& ipFooterStart);
    VorSection* FindNextSection(VorSection* hdr);
    void InitAddins();
    // Back to how a run finds the group, its data and its sections (see
    // Vorbook::resetRunState).
    void resetRunState();
    // Data
    // The data set the group reads while it prints: its own or its parent's.
    void setRsGroup(VorDataSet* set) { m_rsGroup = set; }

private:
    void setSection(std::unique_ptr<VorSection>& slot, std::unique_ptr<VorSection> s, qint32 type);
    // The reader's end of a chain whose last group holds a header and a footer but
    // no nested group: the new sub-group gets a name of its own and a body.
    void endChainBelow();

    QString m_name;
    Vorbook* m_report = nullptr;
    std::unique_ptr<VorGroup> m_subGroup;
    std::unique_ptr<VorDataSet> m_dataSet;
    VorDataSet* m_rsGroup = nullptr;
    qint32 m_groupCounter = 0;
    bool m_endOfData = false;
    QString m_groupByFields;
    std::shared_ptr<PropertyCache> m_groupByValues;
    std::unique_ptr<VorSection> m_header;
    std::unique_ptr<VorSection> m_body;
    std::unique_ptr<VorSection> m_footer;

    // Printing
    bool OpenGroupData();
    bool NextGroupRecord(bool fResetFields);
    void PrintNormal();
    bool ShowRecord(bool fPreScript);
    void ResetSectionFields();
    void ResetFieldSums();
    void PrintInstance();
    bool PrintHeader();
    bool PrintBody();
    bool PrintFooter();
    bool AdvancePast(VorSection* section);
    void ReserveRepeatedFooter();
    bool HeaderNeedsNewPage();
    bool AlignedHeaderNeedsNewPage();
    void PrintCrossTabColumns();
    void PrintCrossTabMatrix();
    void ReprintRepeated(VorSection* section, bool header);
    bool groupByBreaks();
    qint32 m_footerReserve = 0;
};

// The longest name a group takes.
constexpr qsizetype GroupNameMaxLength = 15;

// The one rule of a group's name, for every part of the program that names a group or
// tells of a name that breaks it: empty when `name` may name a group of `report`, else
// why not. The name rule of every name (ValidateName, no extra characters), at most
// GroupNameMaxLength characters, and no other group of the report of that name: groups
// are found by name without regard to case, so a second group of a name would never be
// found. `renamed` is the group the name is for, when it has one already.
QString GroupNameProblem(const Vorbook& report, const QString& name,
                         const VorGroup* renamed = nullptr);
