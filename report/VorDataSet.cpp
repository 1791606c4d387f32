/*
 * Runs a group's named queries and reads their columns. Each VorData opens one recordset from its
 * expanded query text and tracks a 1-based record position. It can also push one-row copies of its
 * current record onto a stack, and Fields reads from that stack instead of the live recordset
 * while a copy is in use. VorDataSet keeps the queries in a collection and opens, closes and steps
 * them together against one shared position, so a shorter query stays at EOF while longer ones go
 * on. It also resolves "column!query" references and remembers them per name. Queries must be
 * added before any set-wide call, since those raise on an empty set.
 */
#include "report/VorDataSet.h"

#include "common/Helpers.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/Logging.h"
#include "report/Placeholders.h"
#include "report/RecordSource.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"

#include <QRegularExpression>

namespace {

// Names a query and a data set remember the columns of.
constexpr qsizetype MaxReferences = 4096;

// Every error this code raises for an empty set, a missing cache or a set with no more rows
// carries the automation base code, with the member as its source.
vb::Error dataError(const QString& source, const char* description)
{
    return vb::Error(vb::err::AutomationBase, source, QString::fromLatin1(description));
}

// Numbers and numeric text become integers so they select a field by index: the text "3" becomes
// 3, while "Amount" comes back unchanged as a name.
vb::Variant fieldIndex(const vb::Variant& index)
{
    if (index.isNumber() || (index.isString() && vb::isNumeric(index)))
        return vb::Variant::fromInteger(vb::toInteger(index));
    return index;
}

// A number picks a field by 0-based position; anything else is converted to text and looked up by
// name.
ado::Field& fieldOf(ado::Recordset& rs, const vb::Variant& index)
{
    if (index.isNumber())
        return rs.fields().item(int(vb::toInteger(index)));
    return rs.fields().item(vb::toText(index));
}

// The walk reads a group's rows as it goes; a step back further than the recordset keeps
// runs the query again (see ado::Recordset), so only a plain SELECT, which reads and
// changes nothing, is streamed.
bool rerunnable(const QString& sql)
{
    // Matches select as a whole word at the start, after optional blanks and in any case: "
    // SELECT a" matches, while "selected" and a query starting with WITH do not, so those are not
    // streamed.
    static const QRegularExpression select(QStringLiteral(R"(^\s*select\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch();
}

} // namespace

// ---- VorData ---------------------------------------------------------------

VorData::~VorData()
{
    Destroy();
}

// Every member that needs the recordset goes through here, so calling one while closed raises
// error 91 with that member named in the source, such as "VorData.MoveNext".
ado::Recordset& VorData::live(const char* member) const
{
    if (!m_rs)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet,
                                 QStringLiteral("VorData.") + QLatin1String(member));
    return *m_rs;
}

bool VorData::BOF() const
{
    if (UseCache())
        return false;
    return live("BOF").bof();
}

bool VorData::EOF_() const
{
    if (UseCache())
        return false;
    return live("EOF").eof();
}

ado::Field& VorData::column(ado::Recordset& rs, const vb::Variant& index) const
{
    if (!index.isString())
        return fieldOf(rs, index);
    const QString& name = index.string();
    ado::Fields& fields = rs.fields();
    // A remembered position is trusted only while it is still below the field count and the field
    // there still carries the name found before; a recordset reopened with other columns falls
    // through to a fresh lookup.
    if (const auto found = m_columns.constFind(name);
        found != m_columns.cend() && found->first < fields.count()) {
        ado::Field& field = fields.item(found->first);
        if (field.name() == found->second)
            return field;
    }
    ado::Field& field = fields.item(name); // raises for an unknown column
    // Names spelt in ever new ways (case) do not grow the index past a bound.
    if (m_columns.size() >= MaxReferences)
        m_columns.clear();
    // The asked name is the key, and the field's own name is stored beside its position for the
    // check above. The copies on the cache stack use this same map, which works because PushRecord
    // builds them in the live recordset's field order.
    m_columns.insert(name, {fields.indexOf(name), field.name()});
    return field;
}

vb::Variant VorData::Fields(const vb::Variant& vpIndex) const
{
    // Numbers are made integers so fieldOf treats them as a position; numeric text stays text and
    // is looked up as a name, unlike in VorDataSet::Fields.
    const vb::Variant index =
        vpIndex.isNumber() ? vb::Variant::fromInteger(vb::toInteger(vpIndex)) : vpIndex;
    if (UseCache()) {
        // The copy in use is the one setUseCache chose, which was the top of the stack at that
        // moment.
        const CachedRecord& copy = m_cache.at(std::size_t(m_inUse));
        // A copy pushed without a current record reads as empty text. If it was pushed while no
        // recordset was open, rs is null and the column is not even checked.
        if (!copy.hasRecord) {
            if (copy.rs)
                column(*copy.rs, index); // an unknown column still fails
            return QString();
        }
        return column(*copy.rs, index).value();
    }
    return column(live("Fields"), index).value();
}

void VorData::Destroy()
{
    try {
        CloseRS();
    } catch (const vb::Error& e) {
        // The data is let go either way.
        qCDebug(lcModel) << "closing the record set failed:" << e.what();
    }
    // With ParentList cleared, a later OpenRS finds no report and raises 91.
    sQuery.clear();
    ParentList = nullptr;
}

void VorData::OpenRS(bool fpForSchemaAccess)
{
    // The earlier recordset is closed first, so the position is back at 0 even if opening fails
    // below.
    CloseRS();
    VorGroup* group = ParentList ? ParentList->ParentGroup : nullptr;
    Vorbook* report = group ? group->ParentReport() : nullptr;
    if (!report)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet, QStringLiteral("VorData.OpenRS"));
    // Connected before the query is expanded, which quotes as the database reads SQL. A
    // connection that fails here is not tried again for the query: a server that never
    // answers costs the run its ConnectionTimeout once.
    if (!report->dbData(true) && report->sXmlDataSource.isEmpty() && report->connectFailure()) {
        // For schema reading the failed connection is swallowed and m_rs stays null, so members
        // that need a recordset raise 91 afterwards.
        if (fpForSchemaAccess)
            return;
        throw report->connectFailure()->reraisedFrom(QStringLiteral("Vorbook.OpenRS->"));
    }
    std::shared_ptr<ado::Recordset> rs;
    if (fpForSchemaAccess) {
        try {
            // Schema access runs the raw query text, not expanded, wrapped by
            // MakeEmptyResultQuery; any failure leaves the data closed instead of raising.
            rs = report->OpenRS(MakeEmptyResultQuery(sQuery), ado::adOpenKeyset,
                                ado::adLockReadOnly);
        } catch (const vb::Error&) {
            return;
        } catch (const std::exception&) {
            return;
        }
    } else {
        quint8 state = 0;
        // The query a script opens is charged to its bound as it is expanded.
        const QString sql =
            ExpandFieldText(*report, *group, sQuery, true, state, ParentList->memoryBudget());
        // Whether the recordset may stream is decided from the expanded text, not from sQuery.
        rs = report->OpenGroupRS(sql, rerunnable(sql));
    }
    m_rs = std::move(rs);
    // Position 1 means the first record is current; an empty result starts at 0.
    m_position = m_rs->bof() ? 0 : 1;
}

void VorData::MoveFirst()
{
    ado::Recordset& rs = live("MoveFirst");
    // Only an empty recordset stays put: one that was stepped back before its first
    // record still has rows to go to.
    if (!(rs.bof() && rs.eof())) {
        rs.moveFirst();
        m_position = 1;
    } else {
        m_position = 0;
    }
}

void VorData::MoveNext()
{
    live("MoveNext").moveNext();
    // The position follows every call without checking where the recordset ended.
    // VorDataSet::MoveNext relies on it growing past the set's position to know this query has
    // caught up.
    ++m_position;
}

void VorData::MovePrevious()
{
    live("MovePrevious").movePrevious();
    --m_position;
}

bool VorData::IsLastData()
{
    ado::Recordset& rs = live("IsLastData");
    // Already past the end counts as last. Otherwise the recordset steps one ahead and back again
    // on the live calls, so the record stays where it was and m_position is never changed here.
    if (rs.eof())
        return true;
    rs.moveNext();
    const bool last = rs.eof();
    rs.movePrevious();
    return last;
}

void VorData::CloseRS()
{
    // The position is reset first and the recordset moved out before it is closed, so a close that
    // raises still leaves the data closed at position 0.
    m_position = 0;
    if (m_rs) {
        std::shared_ptr<ado::Recordset> rs = std::move(m_rs);
        if (rs->state() == ado::adStateOpen)
            rs->close();
    }
}

void VorData::setUseCache(bool use)
{
    // Switching off always succeeds and leaves the stack as it is.
    if (!use) {
        m_inUse = -1;
        return;
    }
    if (m_cache.empty())
        throw dataError(QStringLiteral("Let VorData.UseCache"), "No cache available !");
    // Switching on reads the newest copy; with nothing pushed it raises instead.
    m_inUse = int(m_cache.size()) - 1;
}

void VorData::PushRecord()
{
    // Pushing ends any use of a copy, so reads go back to the live recordset until setUseCache
    // picks the new top.
    m_inUse = -1;
    // Every query of a set pushes, with or without a current record, so the stacks
    // of the set stay in step and a copy is never taken from another level.
    CachedRecord copy;
    if (m_rs) {
        auto rs = std::make_shared<ado::Recordset>();
        ado::Fields& source = m_rs->fields();
        for (int i = 0; i < source.count(); ++i) {
            const ado::Field& f = source.item(i);
            // Each column keeps its name, type, size, precision and scale but is made nullable, so
            // a null value can be copied in.
            rs->fields().append(f.name(), f.type(), f.definedSize(), ado::adFldIsNullable);
            ado::Field& target = rs->fields().item(i);
            target.setPrecision(f.precision());
            target.setNumericScale(f.numericScale());
        }
        rs->open();
        // Only a current record is copied; at BOF or EOF the copy has the columns but no row.
        if (!m_rs->bof() && !m_rs->eof()) {
            rs->addNew();
            for (int i = 0; i < source.count(); ++i)
                rs->fields().item(i).setValue(source.item(i).value());
            rs->update();
            copy.hasRecord = true;
        }
        copy.rs = std::move(rs);
    }
    m_cache.push_back(std::move(copy));
}

void VorData::PopRecord()
{
    if (m_cache.empty())
        throw dataError(QStringLiteral("VorData.PopRecord"), "No cache available !");
    m_inUse = -1;
    // The top copy is closed before it is dropped; the live recordset is not touched.
    if (m_cache.back().rs && m_cache.back().rs->state() == ado::adStateOpen)
        m_cache.back().rs->close();
    m_cache.pop_back();
}

void VorData::resetRunState()
{
    try {
        CloseRS();
    } catch (const vb::Error& e) {
        // The run starts without it either way.
        qCDebug(lcModel) << "closing the record set failed:" << e.what();
    }
    m_inUse = -1;
    for (CachedRecord& copy : m_cache) {
        if (copy.rs && copy.rs->state() == ado::adStateOpen)
            copy.rs->close();
    }
    m_cache.clear();
    // The column index is emptied too, since the next run may open recordsets with other columns.
    m_columns.clear();
}

// ---- VorDataSet ------------------------------------------------------------

VorDataSet::~VorDataSet()
{
    Destroy();
}

Vorbook* VorDataSet::ParentReport() const
{
    return ParentGroup ? ParentGroup->ParentReport() : nullptr;
}

QVector<vb::Variant> VorDataSet::enumerate()
{
    QVector<vb::Variant> out;
    // Queries come out in collection order, each wrapped as an object for the script to enumerate.
    for (const VorDataPtr& d : m_items)
        out.append(vb::Variant::fromObject(d));
    return out;
}

void VorDataSet::requireQuery(const char* member) const
{
    if (m_items.isEmpty())
        throw dataError(QStringLiteral("VorDataSet.") + QLatin1String(member),
                        "DataSet is empty !");
}

bool VorDataSet::BOF() const
{
    requireQuery("BOF");
    // The set is at BOF only when every query is; a single query not at BOF makes it false.
    for (const VorDataPtr& d : m_items)
        if (!d->BOF())
            return false;
    return true;
}

bool VorDataSet::EOF_() const
{
    requireQuery("EOF");
    // The set is at EOF only when every query has run out, so a shorter query at its end does not
    // end the set.
    for (const VorDataPtr& d : m_items)
        if (!d->EOF_())
            return false;
    return true;
}

vb::Variant VorDataSet::Fields(const vb::Variant& vpIndex, const vb::Variant& vpDataIndex) const
{
    requireQuery("Fields");
    // A name asked of the first query (what the placeholders ask on every record) is
    // resolved once.
    const bool usual = vpIndex.isString() && vpDataIndex.isNumber() && vb::toLong(vpDataIndex) == 1;
    if (usual) {
        if (const auto found = m_references.constFind(vpIndex.string());
            found != m_references.cend())
            return fieldsOf(found->first, found->second);
    }
    vb::Variant column = vpIndex;
    vb::Variant query = vpDataIndex;
    // A non-numeric name may carry its own query after '!', which overrides vpDataIndex. For
    // example, "Amount!orders" reads column Amount of the query named orders, and "Amount!2" reads
    // it from the second query once fieldIndex makes "2" a number.
    if (!vb::isNumeric(vpIndex)) {
        const QString text = vb::toText(vpIndex);
        const qsizetype bang = text.indexOf(u'!');
        if (bang >= 0) {
            query = text.mid(bang + 1);
            column = text.left(bang);
        }
    }
    column = fieldIndex(column);
    query = fieldIndex(query);
    // An unknown query or column raises here, before anything is remembered.
    vb::Variant value = fieldsOf(column, query);
    // Only names that found a column are kept, and only so many: a script that asks by
    // ever new names does not grow the set.
    if (usual) {
        if (m_references.size() >= MaxReferences)
            m_references.clear();
        m_references.insert(vpIndex.string(), {column, query});
    }
    return value;
}

vb::Variant VorDataSet::fieldsOf(const vb::Variant& column, const vb::Variant& query) const
{
    const VorDataPtr data = GetData(query);
    // While the set reads copies, the column comes from the copy without any check for BOF or EOF.
    if (UseCache())
        return data->Fields(column);
    if (!data->EOF_() && !data->BOF())
        return data->Fields(column);
    // A query with no current record reads as empty text as long as another query of the set still
    // has one; only when none does is it an error.
    if (IsDataAvailable())
        return QString();
    throw dataError(QStringLiteral("VorDataSet.Fields"), "DataSet at BOF or EOF !");
}

void VorDataSet::Clear()
{
    // Each query's recordset is closed by Destroy before the collection is emptied.
    for (const VorDataPtr& d : m_items)
        d->Destroy();
    m_items = {};
    m_position = 0;
    unchargeAll();
}

void VorDataSet::Destroy()
{
    try {
        Clear();
    } catch (const vb::Error& e) {
        // The data set is let go either way.
        qCDebug(lcModel) << "clearing the data set failed:" << e.what();
    }
    ParentGroup = nullptr;
}

bool VorDataSet::IsDataAvailable() const
{
    requireQuery("IsDataAvailable");
    // True as soon as one query has a current record.
    for (const VorDataPtr& d : m_items)
        if (!d->BOF() && !d->EOF_())
            return true;
    return false;
}

bool VorDataSet::IsFirstData()
{
    requireQuery("IsFirstData");
    // Each query with a current record steps back to see whether it reaches BOF, then forward
    // again, so its position ends where it was. Queries already at BOF cannot disprove first.
    for (const VorDataPtr& d : m_items) {
        if (d->BOF())
            continue;
        d->MovePrevious();
        const bool bof = d->BOF();
        d->MoveNext();
        if (!bof)
            return false;
    }
    return true;
}

bool VorDataSet::IsLastData()
{
    requireQuery("IsLastData");
    // Each query looks ahead on its live recordset, and all of them must be on their last record
    // or past it.
    for (const VorDataPtr& d : m_items)
        if (!d->IsLastData())
            return false;
    return true;
}

void VorDataSet::OpenSet(bool fpForSchemaAccess)
{
    requireQuery("OpenSet");
    // Resolutions from an earlier opening are dropped, because column positions may differ now.
    m_references.clear();
    m_position = 0;
    for (const VorDataPtr& d : m_items) {
        d->OpenRS(fpForSchemaAccess);
        // The set starts at 1 if any query has a record, else at 0.
        m_position = std::max(m_position, d->Position());
    }
}

void VorDataSet::MoveFirst()
{
    requireQuery("MoveFirst");
    m_position = 0;
    for (const VorDataPtr& d : m_items) {
        d->MoveFirst();
        m_position = std::max(m_position, d->Position());
    }
}

void VorDataSet::MoveNext()
{
    requireQuery("MoveNext");
    bool moved = false;
    for (const VorDataPtr& d : m_items) {
        // Only queries not past the set position advance, each until its own position exceeds the
        // set's or it reaches EOF. Take A with three rows and B with one: from 1 both step to 2
        // and B is at EOF; from 2 only A steps to 3.
        if (d->EOF_() || d->Position() > m_position)
            continue;
        while (d->Position() <= m_position && !d->EOF_())
            d->MoveNext();
        moved = true;
    }
    // When no query could step, the set is at its end: this raises and leaves m_position as it
    // was.
    if (!moved)
        throw dataError(QStringLiteral("VorDataSet.MoveNext"), "DataSet already at EOF !");
    ++m_position;
}

void VorDataSet::MovePrevious()
{
    requireQuery("MovePrevious");
    bool moved = false;
    for (const VorDataPtr& d : m_items) {
        // This mirrors MoveNext. A query behind the set position, such as one left at EOF at 2
        // while the set is at 4, is not moved, so going back from 4 to 3 steps only the longer
        // query.
        if (d->BOF() || d->Position() < m_position)
            continue;
        while (d->Position() >= m_position && !d->BOF())
            d->MovePrevious();
        moved = true;
    }
    if (!moved)
        throw dataError(QStringLiteral("VorDataSet.MovePrevious"), "DataSet already at BOF !");
    --m_position;
}

void VorDataSet::CloseSet()
{
    requireQuery("CloseSet");
    m_position = 0;
    for (const VorDataPtr& d : m_items)
        d->CloseRS();
}

void VorDataSet::AddData(const QString& spName, const QString& spQuery)
{
    // The name is checked before anything is charged; an invalid one raises with the source
    // VorDataSet.AddItem.
    const QString message = ValidateName(spName, QString());
    if (!message.isEmpty())
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorDataSet.AddItem"), message);
    // The bytes are charged before the query is built and given back if building or adding it
    // fails, as it does for a duplicate name.
    const qint64 bytes = charge(entryBytes(spName, spQuery));
    try {
        auto data = std::make_shared<VorData>();
        data->sName = spName;
        data->sQuery = spQuery;
        data->ParentList = this;
        m_items.add(data, spName);
    } catch (...) {
        uncharge(bytes);
        throw;
    }
}

qint64 VorDataSet::entryBytes(const QString& name, const QString& query)
{
    // The query with its count block, its slot and index entry, its name (kept, as the
    // key and folded for the index) and its text.
    return qint64(sizeof(VorData)) + 16 + qint64(sizeof(QString)) + 8 + 64 +
           3 * automation::textBytes(name.size()) + automation::textBytes(query.size());
}

VorDataPtr VorDataSet::GetData(const vb::Variant& vpIndex) const
{
    // Numbers select by 1-based position through toLong; any other value is passed as text to the
    // name lookup.
    if (vpIndex.isNumber())
        return m_items.item(vb::toLong(vpIndex));
    return m_items.item(vb::toText(vpIndex));
}

void VorDataSet::RemoveData(const vb::Variant& vpIndex)
{
    // A name is turned into its position first, so the same slot is read, destroyed and removed.
    const int pos =
        vpIndex.isNumber() ? vb::toLong(vpIndex) : m_items.positionOf(vb::toText(vpIndex));
    const VorDataPtr data = m_items.item(pos);
    data->Destroy();
    m_items.remove(pos);
    uncharge(entryBytes(data->sName, data->sQuery));
}

bool VorDataSet::UseCache() const
{
    if (m_items.isEmpty())
        throw dataError(QStringLiteral("Get VorDataSet.UseCache"), "DataSet is empty !");
    // The first query's flag stands for the whole set, which setUseCache switches for every query.
    return m_items.item(1)->UseCache();
}

void VorDataSet::setUseCache(bool use)
{
    // A query with an empty stack raises, and the queries before it are left already switched.
    for (const VorDataPtr& d : m_items)
        d->setUseCache(use);
}

void VorDataSet::PushRecords()
{
    // Every query pushes together, and PopRecords pops them together, so all stacks keep the same
    // depth.
    for (const VorDataPtr& d : m_items)
        d->PushRecord();
}

void VorDataSet::PopRecords()
{
    for (const VorDataPtr& d : m_items)
        d->PopRecord();
}

void VorDataSet::resetRunState()
{
    for (const VorDataPtr& d : m_items)
        d->resetRunState();
    m_position = 0;
    // The name resolutions are dropped along with each query's column index.
    m_references.clear();
}
