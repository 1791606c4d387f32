#include "report/VorGroup.h"

#include "common/Helpers.h"
#include "common/XmlText.h"
#include "objects/VorField.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/Logging.h"
#include "report/VorDataSet.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

QString GroupNameProblem(const Vorbook& report, const QString& name, const VorGroup* renamed)
{
    if (QString problem = ValidateName(name); !problem.isEmpty())
        return problem;
    if (name.size() > GroupNameMaxLength)
        return QStringLiteral("Name cannot be longer than %1 characters").arg(GroupNameMaxLength);
    const QString wanted = vb::lcase(name);
    for (const VorGroup* g = report.FirstGroup(); g; g = g->SubGroup())
        if (g != renamed && vb::lcase(g->Name()) == wanted)
            return QStringLiteral("Group '") + g->Name() + QStringLiteral("' already exists");
    return QString();
}

VorGroup::VorGroup() : m_dataSet(std::make_unique<VorDataSet>())
{
    m_dataSet->ParentGroup = this;
    InitDefaults();
}

VorGroup::~VorGroup()
{
    // Tear the rest of the chain down one group at a time.
    std::unique_ptr<VorGroup> next = Destroy();
    while (next)
        next = next->Destroy();
}

void VorGroup::InitDefaults()
{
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
    if (m_body)
        m_body->ParentReport = report;
    if (m_header)
        m_header->ParentReport = report;
    if (m_footer)
        m_footer->ParentReport = report;
}

VorGroup* VorGroup::ParentGroup() const
{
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
    return m_subGroup ? m_subGroup->GroupCounter() : 0;
}

QString VorGroup::QueryString(const vb::Variant& index) const
{
    const vb::Variant key = vb::isNumeric(index) && !index.isEmpty()
                                ? vb::Variant::fromInteger(vb::toInteger(index))
                                : index;
    return m_dataSet->GetData(key)->sQuery;
}

void VorGroup::setQueryString(const vb::Variant& index, const QString& sql)
{
    const vb::Variant key = vb::isNumeric(index) && !index.isEmpty()
                                ? vb::Variant::fromInteger(vb::toInteger(index))
                                : index;
    m_dataSet->GetData(key)->sQuery = sql;
}

void VorGroup::setSection(std::unique_ptr<VorSection>& slot, std::unique_ptr<VorSection> s,
                          qint32 type)
{
    if (s && s.get() == slot.get()) {
        (void)s.release();
        return;
    }
    // Stored pages hold copies that point at the section being replaced.
    if (slot && m_report)
        m_report->ClearPages();
    if (!s) {
        if (slot) {
            slot->Destroy();
            slot.reset();
        }
        return;
    }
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
    if (!m_groupByValues)
        m_groupByValues = std::make_shared<PropertyCache>();
    return *m_groupByValues;
}

void VorGroup::setGroupByFields(const QString& text)
{
    const QString value = vb::trimBlanks(text);
    if (value == m_groupByFields)
        return;
    m_groupByFields.clear();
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
    XmlAppendElement(out, QStringLiteral("GROUP"), QString(), false);
    auto text = [&](const char* tag, const QString& v) {
        XmlAppendElement(out, QString::fromLatin1(tag), v, true);
    };
    auto num = [&](const char* tag, qint32 v) {
        XmlAppendElement(out, QString::fromLatin1(tag), vb::Variant::fromLong(v), true);
    };
    text("Name", m_name);
    if (DataSourceType != 0)
        num("DataSourceType", DataSourceType);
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
    if (!m_body) {
        if (m_header)
            m_header->saveTo(out);
        if (m_footer)
            m_footer->saveTo(out);
    } else {
        m_body->saveTo(out);
    }
    if (m_subGroup)
        m_subGroup->saveTo(out);
    XmlAppendElement(out, QStringLiteral("/GROUP"), QString(), false);
}

namespace {

// A group holds a body, or a header and a footer around one nested group; one of each
// at most. A section or group the chain has no place for would be dropped here and
// missing from the next save, so the file is refused naming it.
void checkGroupChildren(const xml::Node& group, const QString& name)
{
    const QString quoted = u'"' + name + u'"';
    const bool hasBody = !group.selectSingleNode(QStringLiteral("BODY")).isNull();
    bool seenBody = false, seenHeader = false, seenFooter = false, seenGroup = false;
    for (const xml::Node& child : group.childNodes()) {
        if (!child.isElement())
            continue;
        const QString tag = child.nodeName();
        bool* seen = nullptr;
        if (tag == u"BODY")
            seen = &seenBody;
        else if (tag == u"HEADER")
            seen = &seenHeader;
        else if (tag == u"FOOTER")
            seen = &seenFooter;
        else if (tag == u"GROUP")
            seen = &seenGroup;
        else
            continue;
        if (hasBody && tag == u"GROUP")
            XmlRefuseElement(child, QStringLiteral("group %1 has a BODY, and a group with a body "
                                                   "holds no group inside it")
                                        .arg(quoted));
        if (hasBody && tag != u"BODY")
            XmlRefuseElement(child, QStringLiteral("group %1 has a BODY, and a group with a body "
                                                   "has no header or footer")
                                        .arg(quoted));
        if (*seen)
            XmlRefuseElement(
                child,
                tag == u"GROUP"
                    ? QStringLiteral("group %1 holds one group inside it already").arg(quoted)
                    : QStringLiteral("group %1 has one already").arg(quoted));
        *seen = true;
    }
}

} // namespace

void VorGroup::LoadNew(const xml::Node& dNode, bool fpRestoreState)
{
    auto text = [&](const char* tag, const QString& def, bool crlf = false) {
        return vb::toText(XmlNodeText(dNode, QString::fromLatin1(tag), def, crlf));
    };
    auto number = [&](const char* tag) {
        return XmlNodeNumber(dNode, QString::fromLatin1(tag), QString(), [](const vb::Variant& v) {
            return vb::toLong(vb::Variant(vb::roundHalfEven(XmlStoredNumber(v))));
        });
    };
    auto has = [&](const char* tag) { return XmlNodeExists(dNode, QString::fromLatin1(tag)); };

    m_name = text("Name", QString());
    if (fpRestoreState)
        InitDefaults();
    else
        checkGroupChildren(dNode, m_name);
    if (has("DataSourceType"))
        DataSourceType = number("DataSourceType");
    else if (number("UseQueryString") != 0)
        DataSourceType = 1;
    else if (number("UseParentRS") != 0)
        DataSourceType = 2;
    else if (number("UseParentCrossTabValues") != 0)
        DataSourceType = 3;
    else
        DataSourceType = 0;

    m_dataSet->Clear();
    if (has("QueryString")) {
        m_dataSet->AddData(QStringLiteral("main"), text("QueryString", QString(), true));
    } else if (has("DataCount")) {
        const qint32 n = number("DataCount");
        for (qint32 i = 1; i <= n; ++i) {
            const QString entry =
                text(QStringLiteral("Data%1").arg(i).toLatin1().constData(), QString(), true);
            const qsizetype dash = entry.indexOf(QLatin1Char('-'));
            if (dash < 0)
                throw vb::Error::runtime(vb::err::InvalidProcedureCall,
                                         QStringLiteral("VorGroup.LoadNew"));
            m_dataSet->AddData(entry.left(dash), entry.mid(dash + 1));
        }
    } else {
        for (const xml::Node& d : dNode.selectNodes(QStringLiteral("Data"))) {
            const QString sql =
                vb::toText(XmlNodeText(d, QStringLiteral("Query"), QString(), true));
            const QString name = vb::toText(XmlNodeText(d, QStringLiteral("Name"), QString()));
            m_dataSet->AddData(name, sql);
        }
    }

    Script = text("Script", Script, true);
    PreScript = text("PreScript", PreScript, true);
    setGroupByFields(text("GroupByFields", m_groupByFields, true));
    if (has("CrossTab"))
        CrossTabType = number("CrossTab");
    else if (has("CrossTabType"))
        CrossTabType = number("CrossTabType");
    else
        CrossTabType = 0;
    CrossTabType = qBound(0, CrossTabType, 2);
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
            auto sub = std::make_unique<VorGroup>();
            sub->setParentReport(m_report);
            m_subGroup = std::move(sub);
            makeSections();
        }
        if (m_header)
            m_header->LoadNew(header, fpRestoreState);
        if (m_footer)
            m_footer->LoadNew(footer, fpRestoreState);
        if (m_subGroup && !nested.isNull())
            m_subGroup->LoadNew(nested, fpRestoreState);
        else if (m_subGroup && !fpRestoreState)
            endChainBelow();
    } else {
        if (!fpRestoreState) {
            std::unique_ptr<VorGroup> next = std::move(m_subGroup);
            while (next)
                next = next->Destroy();
            makeSections();
        }
        if (m_body)
            m_body->LoadNew(body, fpRestoreState);
    }
}

void VorGroup::endChainBelow()
{
    // Named as a new report names the group of its body, once in the report.
    const QString base = QStringLiteral("MAIN");
    QString name = base;
    for (int n = 1; m_report && m_report->Groups(name); ++n)
        name = base + QString::number(n);
    m_subGroup->setName(name);
    m_subGroup->makeSections();
    qCDebug(lcModel).noquote() << "group" << m_name
                               << "holds a header and a footer but no body or nested group:"
                               << "group" << name << "with an empty body ends the chain";
}
