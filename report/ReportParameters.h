#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"
#include "platform/vb/HashTable.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"

#include <memory>
#include <optional>
#include <vector>

class PropertyCache;
namespace automation {
class MemberTable;
}
class ReportParameters;

// One report parameter: name, caption, type, value and the prompt's settings.
class ReportParameterDef : public vb::Object, public automation::Described
{
public:
    QString typeName() const override { return QStringLiteral("ReportParameterDef"); }

    // Renamed through its list (Rename, setName), which keeps the list's index of names.
    QString Name;
    QString Caption;
    bool Required = false;
    bool Visible = true;
    std::shared_ptr<PropertyCache> ExtentedProperties;

    // "T" text, "N" number, "D" date, "B" yes/no.
    const QString& DataType() const { return m_dataType; }
    void setDataType(const QString& value);

    // Normalised by DataType on assignment and on reading. A number is given and
    // taken in the user's notation (vb::locale()).
    QString Value();
    void setValue(const QString& value);
    // The value as the report file holds it: a number with "." whatever the locale.
    // loadValue reads a number (and a yes/no) as the file stores it, the same on every
    // desktop (vb::parseStoredNumber); a number that is no stored number is empty.
    QString storedValue();
    void loadValue(const QString& value);

    // The prompt's choices; empty for dates and yes/no.
    QString Values() const;
    void setValues(const QString& value);

    // Renames without the check Rename makes (scripts may give two the same name).
    void setName(const QString& name);

    std::shared_ptr<ReportParameterDef> PrevParam() const;
    std::shared_ptr<ReportParameterDef> NextParam() const;
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

private:
    friend class ReportParameters;
    // A number's value; none when it is empty.
    std::optional<double> numberValue();
    QString m_dataType = QStringLiteral("T");
    QString m_value;
    QString m_values;
    ReportParameters* m_list = nullptr;
    qint64 m_charged = 0; // what its list charged for it
};

using ReportParameterDefPtr = std::shared_ptr<ReportParameterDef>;

// The report's parameters in prompt order. Found by name through an index, so adding
// one is a step of constant time. Once a script reached the list, what it adds is
// charged to that script engine's bound.
class ReportParameters : public vb::Object,
                         public automation::Described,
                         public automation::BudgetedList
{
public:
    ~ReportParameters() override;
    QString typeName() const override { return QStringLiteral("ReportParameters"); }

    int Count() const { return int(m_params.size()); }
    ReportParameterDefPtr FirstParam() const;
    ReportParameterDefPtr LastParam() const;

    // Raises 50000 "Parameter name must be unique!" for a name Item finds.
    ReportParameterDefPtr Add(const QString& spName, const QString& spValue,
                              const QString& spDataType, const QString& spCaption,
                              const QString& spValues, bool fpRequired, bool fpVisible);
    // Raises 50000 "Duplicate parameter name not allowed !" for a name Item finds.
    void Rename(const ReportParameterDefPtr& param, const QString& NewName);
    void Remove(const ReportParameterDefPtr& param);
    void MoveUp(const ReportParameterDefPtr& param);
    void MoveDown(const ReportParameterDefPtr& param);
    void Clear();
    // Exchanges the parameters of two lists (a report taking over a loaded one).
    void swap(ReportParameters& other);
    int CountVisible(bool fpVisible) const;
    // By 1-based position when the index reads as a number, else by name (case
    // ignored); null when absent.
    ReportParameterDefPtr Item(const vb::Variant& vpIndex) const;

    // The PARAMS element (empty without parameters), built within the bound of the
    // script that asked for it: raises "Out of memory" (7) where it would pass it.
    QString SaveNew();
    // The same element added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out) const;
    void LoadNew(const xml::Node& dNode);
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

private:
    friend class ReportParameterDef;
    int indexOf(const ReportParameterDef* p) const;
    ReportParameterDefPtr findName(const QString& name) const;
    static QString nameKey(const QString& name);
    std::vector<ReportParameterDefPtr> m_params;
    // Folded name -> the first parameter of that name, in list order; rebuilt when a
    // rename, a removal or a move may have made it wrong.
    mutable vb::HashMap<QString, ReportParameterDefPtr> m_names;
    mutable bool m_namesStale = false;
};

// One entry of a parameter's literal list: the value stored and the caption shown.
struct ParameterListEntry
{
    QString value;
    QString caption;
};
// A literal list (Values not starting with "@"): one entry per non-blank line (CR LF
// or LF), split
// at its first ":" (else at its first "=") into value and caption, both trimmed; a
// line with neither is a caption with an empty value.
std::vector<ParameterListEntry> ParseParameterList(const QString& values);
