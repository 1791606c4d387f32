/*
 * Holds one level of a report's chain of groups. Each group owns a data set, up to three sections
 * (a body, or a header and footer around the sub-group it owns) and the settings its XML element
 * stores. Groups link only downward through m_subGroup, so a parent is found by walking the chain
 * from the report's first group, and teardown hands each sub-group back to the caller instead of
 * recursing. saveTo writes a group's element with its sections and nested group inside it. LoadNew
 * reads the same element, accepting older spellings, refusing elements that disagree with the ones
 * it takes, and building the section layout and the chain below from what it finds.
 */
#include "report/VorGroup.h"

#include "common/Helpers.h"
#include "common/XmlText.h"
#include "objects/VorField.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/Logging.h"
#include "report/ReportFileElements.h"
#include "report/VorDataSet.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

QString GroupNameProblem(const Vorbook& report, const QString& name, const VorGroup* renamed)
{
    // Returns empty text for an acceptable name; otherwise it returns the first problem found,
    // checking the general rule, then the length limit, then a clash.
    if (QString problem = ValidateName(name); !problem.isEmpty())
        return problem;
    if (name.size() > GroupNameMaxLength)
        return QStringLiteral("Name cannot be longer than %1 characters").arg(GroupNameMaxLength);
    // Clashes are found case-insensitively along the whole chain, skipping the group being
    // renamed, so a group may rename itself from "Orders" to "ORDERS".
    const QString wanted = vb::lcase(name);
    for (const VorGroup* g = report.FirstGroup(); g; g = g->SubGroup())
        if (g != renamed && vb::lcase(g->Name()) == wanted)
            return QStringLiteral("Group '") + g->Name() + QStringLiteral("' already exists");
    return QString();
}

// The data set is created with the group and points back at it; VorData::OpenRS follows that link
// to find the report.
VorGroup::VorGroup() : m_dataSet(std::make_unique<VorDataSet>())
{
    m_dataSet->ParentGroup = this;
    InitDefaults();
}

VorGroup::~VorGroup()
{
    // Tear the rest of the chain down one group at a time.
    std::unique_ptr<VorGroup> next = Destroy();
    // Destroy hands back the sub-group with this group's link to it already moved out. Each group
    // freed by this loop therefore has nothing below it, and the destructors never nest deeply.
    while (next)
        next = next->Destroy();
}

void VorGroup::InitDefaults()
{
    // Zero is the value saveTo leaves out, so a group with these defaults saves without the
    // elements.
    DataSourceType = 0;
    CrossTabType = 0;
    m_groupByFields.clear();
    // Stale column values must not outlive the fields they belonged to.
    m_groupByValues.reset();
    CrossTabRowsField.clear();
    CrossTabColsField.clear();
    CrossTabCellsField.clear();
    Script.clear();
    PreScript.clear();
}

void VorGroup::setParentReport(Vorbook* report)
{
    m_report = report;
    // Only this group's own sections are repointed; the sub-group keeps its own report link.
    if (m_body)
        m_body->ParentReport = report;
    if (m_header)
        m_header->ParentReport = report;
    if (m_footer)
        m_footer->ParentReport = report;
}

VorGroup* VorGroup::ParentGroup() const
{
    // The first group has no parent. Otherwise the chain is walked from the top, which costs more
    // the deeper the group is, and a group not found in the chain gets null.
    if (!m_report || m_report->FirstGroup() == this)
        return nullptr;
    for (VorGroup* g = m_report->FirstGroup(); g; g = g->SubGroup()) {
        if (g->SubGroup() == this)
            return g;
    }
    return nullptr;
}

qint32 VorGroup::SubGroupCount() const
{
    // A group without a sub-group reports 0.
    return m_subGroup ? m_subGroup->GroupCounter() : 0;
}

QString VorGroup::QueryString(const vb::Variant& index) const
{
    // A non-empty numeric index, including text such as "2", becomes an integer and selects the
    // query by 1-based position; other values select it by name.
    const vb::Variant key = vb::isNumeric(index) && !index.isEmpty()
                                ? vb::Variant::fromInteger(vb::toInteger(index))
                                : index;
    return m_dataSet->GetData(key)->sQuery;
}

void VorGroup::setQueryString(const vb::Variant& index, const QString& sql)
{
    // Uses the same key rules as QueryString. Only the stored text changes; an open recordset is
    // not reopened here.
    const vb::Variant key = vb::isNumeric(index) && !index.isEmpty()
                                ? vb::Variant::fromInteger(vb::toInteger(index))
                                : index;
    m_dataSet->GetData(key)->sQuery = sql;
}

void VorGroup::setSection(std::unique_ptr<VorSection>& slot, std::unique_ptr<VorSection> s,
                          qint32 type)
{
    // Passing the section that is already in the slot leaves it in place, and release keeps the
    // second owner from deleting it.
    if (s && s.get() == slot.get()) {
        (void)s.release();
        return;
    }
    // Stored pages hold copies that point at the section being replaced.
    if (slot && m_report)
        m_report->ClearPages();
    // A null section destroys and removes the one in the slot.
    if (!s) {
        if (slot) {
            slot->Destroy();
            slot.reset();
        }
        return;
    }
    // Type 0 is the header, 1 the body and 2 the footer, as the setters below pass them; every
    // header that is set is made to keep together.
    s->SectionType = type;
    if (type == 0)
        s->setKeepTogether(1);
    s->ParentGroup = this;
    s->ParentReport = m_report;
    slot = std::move(s);
}

void VorGroup::setHeader(std::unique_ptr<VorSection> s)
{
    setSection(m_header, std::move(s), 0);
}
void VorGroup::setBody(std::unique_ptr<VorSection> s)
{
    setSection(m_body, std::move(s), 1);
}
void VorGroup::setFooter(std::unique_ptr<VorSection> s)
{
    setSection(m_footer, std::move(s), 2);
}

void VorGroup::makeSections()
{
    // With a sub-group, the level is framed by a fresh header and footer and has no body; an
    // innermost group gets only a fresh body. Replacing existing sections clears the report's
    // stored pages.
    if (m_subGroup) {
        setBody(nullptr);
        setHeader(std::make_unique<VorSection>());
        setFooter(std::make_unique<VorSection>());
    } else {
        setHeader(nullptr);
        setFooter(nullptr);
        setBody(std::make_unique<VorSection>());
    }
}

PropertyCache& VorGroup::GroupByValues()
{
    // Created on first use, because InitDefaults and Destroy drop it.
    if (!m_groupByValues)
        m_groupByValues = std::make_shared<PropertyCache>();
    return *m_groupByValues;
}

void VorGroup::setGroupByFields(const QString& text)
{
    // For example, " a , b " is trimmed to "a , b" and split on commas, and each piece is trimmed.
    // That adds a and b to the value cache and stores "a,b". A value equal to the stored one keeps
    // the cache.
    const QString value = vb::trimBlanks(text);
    if (value == m_groupByFields)
        return;
    m_groupByFields.clear();
    // A cache that holds entries is replaced by a fresh one, and an empty one is reused, so
    // entries for the old names never carry over.
    if (!m_groupByValues || m_groupByValues->Count() > 0)
        m_groupByValues = std::make_shared<PropertyCache>();
    if (value.isEmpty())
        return;
    QStringList names;
    for (const QString& piece : value.split(QLatin1Char(','))) {
        const QString name = vb::trimBlanks(piece);
        m_groupByValues->Add(name, QString(), QString(), QString());
        names << name;
    }
    m_groupByFields = names.join(QLatin1Char(','));
}

std::shared_ptr<VorField> VorGroup::Fields(const vb::Variant& FldName) const
{
    // Sections are searched in the order header, footer, body, and the first one with a field of
    // that name wins; sub-groups are not searched.
    for (VorSection* s : {m_header.get(), m_footer.get(), m_body.get()}) {
        if (!s)
            continue;
        if (auto f = s->Fields(FldName))
            return f;
    }
    return nullptr;
}

std::unique_ptr<VorGroup> VorGroup::Destroy()
{
    // Returns ownership of the sub-group instead of freeing it, so callers must loop as the
    // destructor does. The data set is cleared but kept.
    m_report = nullptr;
    m_groupByValues.reset();
    for (auto* slot : {&m_header, &m_footer, &m_body}) {
        if (*slot) {
            (*slot)->Destroy();
            slot->reset();
        }
    }
    m_rsGroup = nullptr;
    m_dataSet->Clear();
    return std::move(m_subGroup);
}

QString VorGroup::SaveNew()
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out);
    return out.take();
}

void VorGroup::saveTo(automation::BudgetedText& out)
{
    // The element order here is the order LoadNew reads: name, source type, Data entries,
    // grouping, scripts, cross-tab settings, then the sections and the nested group before the
    // closing tag.
    XmlAppendElement(out, QStringLiteral("GROUP"), QString(), false);
    auto text = [&](const char* tag, const QString& v) {
        XmlAppendElement(out, QString::fromLatin1(tag), v, true);
    };
    auto num = [&](const char* tag, qint32 v) {
        XmlAppendElement(out, QString::fromLatin1(tag), vb::Variant::fromLong(v), true);
    };
    text("Name", m_name);
    // Defaults are left out: a source type or cross-tab type of 0 and any empty text.
    if (DataSourceType != 0)
        num("DataSourceType", DataSourceType);
    // Queries are written by 1-based position in the Data form, with Name and Query, whatever form
    // they were read from.
    for (int i = 1; i <= m_dataSet->Count(); ++i) {
        const auto data = m_dataSet->GetData(vb::Variant::fromLong(i));
        XmlAppendElement(out, QStringLiteral("Data"), QString(), false);
        text("Name", data->sName);
        text("Query", data->sQuery);
        XmlAppendElement(out, QStringLiteral("/Data"), QString(), false);
    }
    if (!m_groupByFields.isEmpty())
        text("GroupByFields", m_groupByFields);
    if (!Script.isEmpty())
        text("Script", Script);
    if (!PreScript.isEmpty())
        text("PreScript", PreScript);
    if (CrossTabType != 0)
        num("CrossTabType", CrossTabType);
    if (!CrossTabRowsField.isEmpty())
        text("CrossTabFieldRow", CrossTabRowsField);
    if (!CrossTabColsField.isEmpty())
        text("CrossTabFieldCol", CrossTabColsField);
    if (!CrossTabCellsField.isEmpty())
        text("CrossTabFieldItem", CrossTabCellsField);
    // A group with a body writes only the body; otherwise it writes its header and footer,
    // whichever of them exist.
    if (!m_body) {
        if (m_header)
            m_header->saveTo(out);
        if (m_footer)
            m_footer->saveTo(out);
    } else {
        m_body->saveTo(out);
    }
    // The sub-group is written inside this group's element, so the chain nests in the file.
    if (m_subGroup)
        m_subGroup->saveTo(out);
    XmlAppendElement(out, QStringLiteral("/GROUP"), QString(), false);
}

void VorGroup::LoadNew(const xml::Node& dNode, bool fpRestoreState)
{
    // Each read falls back to the default passed when the element is absent. For the scripts and
    // cross-tab fields that default is the group's current value, which InitDefaults has cleared
    // when state is being restored.
    auto text = [&](const char* tag, const QString& def, bool crlf = false) {
        return vb::toText(XmlNodeText(dNode, QString::fromLatin1(tag), def, crlf));
    };
    auto number = [&](const char* tag) {
        // Stored numbers are rounded half to even before conversion, so 2.5 reads as 2 and 3.5 as
        // 4.
        return XmlNodeNumber(dNode, QString::fromLatin1(tag), QString(), [](const vb::Variant& v) {
            return vb::toLong(vb::Variant(vb::roundHalfEven(XmlStoredNumber(v))));
        });
    };
    auto has = [&](const char* tag) { return XmlNodeExists(dNode, QString::fromLatin1(tag)); };

    auto element = [&](const char* tag) {
        return dNode.selectSingleNode(QString::fromLatin1(tag));
    };
    m_name = text("Name", QString());
    // Restoring state starts from the defaults. Further down it also skips the consistency checks
    // and keeps the existing sections and sub-groups.
    if (fpRestoreState)
        InitDefaults();
    const QString quoted = QStringLiteral("group \"%1\"").arg(reportfile::shownText(m_name));

    // The data source: DataSourceType, else the first of the older flags that is set. An
    // older flag beside what is taken must say the same, or the next save would drop
    // what it says.
    const char* const olderFlags[] = {"UseQueryString", "UseParentRS", "UseParentCrossTabValues"};
    const char* sourceFrom = "DataSourceType";
    // DataSourceType wins when present. Without it, the first set flag among UseQueryString,
    // UseParentRS and UseParentCrossTabValues gives 1, 2 or 3; for example, only UseParentRS=1
    // gives 2.
    if (has("DataSourceType")) {
        DataSourceType = number("DataSourceType");
    } else {
        DataSourceType = 0;
        for (int k = 0; k < 3 && DataSourceType == 0; ++k) {
            if (number(olderFlags[k]) != 0) {
                DataSourceType = k + 1;
                sourceFrom = olderFlags[k];
            }
        }
    }
    for (int k = 0; k < 3 && !fpRestoreState; ++k) {
        // A flag that is present must be nonzero exactly when it names the chosen type. So
        // DataSourceType 2 beside UseQueryString=1 is refused, and so is DataSourceType 2 beside
        // UseParentRS=0.
        if (has(olderFlags[k]) && (number(olderFlags[k]) != 0) != (DataSourceType == k + 1))
            XmlRefuseElement(element(olderFlags[k]),
                             QStringLiteral("%1 takes its data source, %2, from %3")
                                 .arg(quoted)
                                 .arg(DataSourceType)
                                 .arg(QLatin1StringView(sourceFrom)));
    }

    // The queries, in the first of three forms the file has: QueryString, DataCount with
    // Data1 to DataN, or Data entries. What another form holds would be dropped.
    const char* queriesFrom = has("QueryString") ? "QueryString"
                              : has("DataCount") ? "DataCount"
                                                 : "Data";
    // Numbered DataN elements belong to the DataCount form only when no QueryString overrides it.
    const bool fromCount = has("DataCount") && !has("QueryString");
    const qint32 count = fromCount ? number("DataCount") : 0;
    if (!fpRestoreState) {
        // Every query element of another form is refused. With DataCount, Data1 to DataN are read
        // and only numbers beyond the count are refused, such as Data4 beside DataCount 3.
        for (const xml::Node& child : dNode.childNodes()) {
            if (!child.isElement())
                continue;
            const QString tag = child.nodeName();
            const qint32 numbered = reportfile::numberedData(tag);
            const bool query =
                tag == u"QueryString" || tag == u"DataCount" || tag == u"Data" || numbered > 0;
            if (!query || tag == QLatin1StringView(queriesFrom))
                continue;
            if (numbered > 0 && fromCount) {
                if (numbered > count)
                    XmlRefuseElement(child, count < 1 ? QStringLiteral("%1 reads no numbered Data: "
                                                                       "its DataCount is %2")
                                                            .arg(quoted)
                                                            .arg(count)
                                                      : QStringLiteral("%1 reads Data1 to Data%2, "
                                                                       "as its DataCount says")
                                                            .arg(quoted)
                                                            .arg(count));
                continue;
            }
            XmlRefuseElement(child, QStringLiteral("%1 takes its queries from %2")
                                        .arg(quoted, QLatin1StringView(queriesFrom)));
        }
    }

    // The queries are rebuilt from the file in every mode, dropping the ones held before.
    m_dataSet->Clear();
    if (has("QueryString")) {
        XmlReadAt(element("QueryString"), [&] {
            // A QueryString gives exactly one query, named main.
            m_dataSet->AddData(QStringLiteral("main"), text("QueryString", QString(), true));
        });
    } else if (has("DataCount")) {
        for (qint32 i = 1; i <= count; ++i) {
            const QByteArray tag = "Data" + QByteArray::number(i);
            const xml::Node entry = element(tag.constData());
            // Every counted entry must exist, and the error points at the position of the
            // DataCount element.
            if (entry.isNull())
                throw vb::Error(vb::err::InvalidProcedureCall, QString(),
                                QStringLiteral("DataCount cannot be read: %1 has no %2 of the %3 "
                                               "it counts")
                                        .arg(quoted, QLatin1StringView(tag))
                                        .arg(count) +
                                    element("DataCount").position());
            XmlReadAt(entry, [&] {
                const QString value = text(tag.constData(), QString(), true);
                // The value is split at the first dash, so "orders-SELECT a-b FROM t" names the
                // query orders with the text "SELECT a-b FROM t"; a value without a dash raises.
                const qsizetype dash = value.indexOf(QLatin1Char('-'));
                if (dash < 0)
                    throw vb::Error(vb::err::InvalidProcedureCall, QString(),
                                    QStringLiteral("no \"-\" between the query's name and its "
                                                   "text"));
                m_dataSet->AddData(value.left(dash), value.mid(dash + 1));
            });
        }
    } else {
        // Each Data entry's Name and Query children make one query; a missing Name gives empty
        // text, which AddData's name check then sees.
        for (const xml::Node& d : dNode.selectNodes(QStringLiteral("Data"))) {
            XmlReadAt(d, [&] {
                const QString sql =
                    vb::toText(XmlNodeText(d, QStringLiteral("Query"), QString(), true));
                const QString name = vb::toText(XmlNodeText(d, QStringLiteral("Name"), QString()));
                m_dataSet->AddData(name, sql);
            });
        }
    }

    Script = text("Script", Script, true);
    PreScript = text("PreScript", PreScript, true);
    // Goes through setGroupByFields, so the names are normalized and the value cache is rebuilt
    // when they differ.
    setGroupByFields(text("GroupByFields", m_groupByFields, true));
    // The cross-tab type: the older CrossTab, else CrossTabType; one beside the other
    // must say the same.
    if (has("CrossTab"))
        CrossTabType = number("CrossTab");
    else if (has("CrossTabType"))
        CrossTabType = number("CrossTabType");
    else
        CrossTabType = 0;
    // The older CrossTab wins, and the result is clamped to the range 0 to 2, so 5 reads as 2.
    CrossTabType = qBound(0, CrossTabType, 2);
    // CrossTabType beside CrossTab is compared after the same clamping. CrossTab 2 with
    // CrossTabType 7 passes, and CrossTab 1 with CrossTabType 5 is refused.
    if (!fpRestoreState && has("CrossTab") && has("CrossTabType") &&
        qBound(0, number("CrossTabType"), 2) != CrossTabType)
        XmlRefuseElement(element("CrossTabType"),
                         QStringLiteral("%1 takes its cross-tab type, %2, from CrossTab")
                             .arg(quoted)
                             .arg(CrossTabType));
    CrossTabRowsField = text("CrossTabFieldRow", CrossTabRowsField);
    CrossTabColsField = text("CrossTabFieldCol", CrossTabColsField);
    CrossTabCellsField = text("CrossTabFieldItem", CrossTabCellsField);

    const xml::Node body = dNode.selectSingleNode(QStringLiteral("BODY"));
    const xml::Node nested = dNode.selectSingleNode(QStringLiteral("GROUP"));
    const xml::Node header = dNode.selectSingleNode(QStringLiteral("HEADER"));
    const xml::Node footer = dNode.selectSingleNode(QStringLiteral("FOOTER"));
    // Without a body the group holds a header and a footer around a sub-group. When
    // the file has no nested group, the header and footer it has are kept and a new
    // group with an empty body ends the chain below them. A group with none of the
    // four is an innermost group with an empty body (a damaged file cannot make the
    // reader recurse forever).
    if (body.isNull() && !(nested.isNull() && header.isNull() && footer.isNull())) {
        if (!fpRestoreState) {
            // A fresh load replaces any existing sub-group chain with one new group, and the old
            // chain is freed through the destructor's loop. makeSections then gives this group a
            // fresh header and footer.
            auto sub = std::make_unique<VorGroup>();
            sub->setParentReport(m_report);
            m_subGroup = std::move(sub);
            makeSections();
        }
        if (m_header)
            XmlReadAt(header, [&] { m_header->LoadNew(header, fpRestoreState); });
        if (m_footer)
            XmlReadAt(footer, [&] { m_footer->LoadNew(footer, fpRestoreState); });
        // While restoring, a nested element is read only into a sub-group that already exists.
        if (m_subGroup && !nested.isNull())
            XmlReadAt(nested, [&] { m_subGroup->LoadNew(nested, fpRestoreState); });
        else if (m_subGroup && !fpRestoreState)
            endChainBelow();
    } else {
        if (!fpRestoreState) {
            // The old chain is freed one group at a time, so the following makeSections, finding
            // no sub-group, gives a body only.
            std::unique_ptr<VorGroup> next = std::move(m_subGroup);
            while (next)
                next = next->Destroy();
            makeSections();
        }
        if (m_body)
            XmlReadAt(body, [&] { m_body->LoadNew(body, fpRestoreState); });
    }
}

void VorGroup::endChainBelow()
{
    // Named as a new report names the group of its body, once in the report.
    const QString base = QStringLiteral("MAIN");
    // Tries MAIN, then MAIN1, MAIN2 and so on until the report has no group by that name; without
    // a report, MAIN is taken.
    QString name = base;
    for (int n = 1; m_report && m_report->Groups(name); ++n)
        name = base + QString::number(n);
    m_subGroup->setName(name);
    // The new group has no sub-group, so makeSections gives it just an empty body.
    m_subGroup->makeSections();
    qCDebug(lcModel).noquote() << "group" << m_name
                               << "holds a header and a footer but no body or nested group:"
                               << "group" << name << "with an empty body ends the chain";
}
