#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"

#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <memory>

namespace vbs {

// The sub-matches of one match: the text of each capturing group, Empty for a group
// that took no part in the match.
class SubMatches : public automation::Dispatch<SubMatches>
{
public:
    explicit SubMatches(QVector<vb::Variant> groups) : m_groups(std::move(groups)) {}
    static const automation::MemberTable& members();

    qint32 Count() const { return qint32(m_groups.size()); }
    vb::Variant Item(qint32 index) const;
    QVector<vb::Variant> items() const { return m_groups; }

private:
    QVector<vb::Variant> m_groups;
};

// One match: Value (the default member), FirstIndex (0-based), Length, SubMatches.
class Match : public automation::Dispatch<Match>
{
public:
    Match(QString value, qint32 firstIndex, QVector<vb::Variant> groups);
    static const automation::MemberTable& members();

    QString Value() const { return m_value; }
    qint32 FirstIndex() const { return m_firstIndex; }
    qint32 Length() const { return qint32(m_value.size()); }
    std::shared_ptr<SubMatches> subMatches() const { return m_subMatches; }

private:
    QString m_value;
    qint32 m_firstIndex;
    std::shared_ptr<SubMatches> m_subMatches;
};

// The matches Execute found: Count, Item (0-based, the default member), For Each.
class MatchCollection : public automation::Dispatch<MatchCollection>
{
public:
    // `charge`: what the matches took from the budget of the engine whose script
    // created the regular expression, given back with the collection.
    explicit MatchCollection(QVector<vb::Variant> matches, automation::MemoryCharge charge = {})
        : m_matches(std::move(matches)), m_charge(std::move(charge))
    {}
    static const automation::MemberTable& members();

    qint32 Count() const { return qint32(m_matches.size()); }
    vb::Variant Item(qint32 index) const;
    QVector<vb::Variant> items() const { return m_matches; }

private:
    QVector<vb::Variant> m_matches;
    automation::MemoryCharge m_charge;
};

// The script language's regular expression object over QRegularExpression. Patterns
// use the script language's syntax; "\uXXXX" is accepted and "$" without Multiline
// matches only at the very end. A pattern that does not compile raises 5017 when used;
// a match that passes the engine's backtracking limit raises 28.
class RegExp : public automation::Dispatch<RegExp>, public automation::BudgetedObject
{
public:
    static const automation::MemberTable& members();

    // One a script created charges itself, its compiled pattern and its matches
    // (Execute can find millions) to the engine's bound: past it, the statement that
    // would hold more raises "Out of memory" (7).
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget) override;

    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    bool ignoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool on);
    bool global() const { return m_global; }
    void setGlobal(bool on) { m_global = on; }
    bool multiline() const { return m_multiline; }
    void setMultiline(bool on);

    bool Test(const QString& source);
    std::shared_ptr<MatchCollection> Execute(const QString& source);
    QString Replace(const QString& source, const QString& replacement);

private:
    const QRegularExpression& compiled();

    QString m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiline = false;
    bool m_dirty = true;
    QRegularExpression m_regex;
    std::shared_ptr<automation::MemoryBudget> m_budget;
    automation::MemoryCharge m_charge;        // the object itself
    automation::MemoryCharge m_patternCharge; // the compiled pattern
};

// Makes "VBScript.RegExp" creatable by name (New RegExp and CreateObject).
void registerRegExpClass();

} // namespace vbs
