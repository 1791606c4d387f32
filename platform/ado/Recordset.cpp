#include "platform/ado/Recordset.h"

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Native.h"
#include "platform/ado/Session.h"
#include "platform/ado/SqlLexer.h"
#include "platform/automation/Enumerate.h"
#include "platform/vb/Text.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace ado {

namespace {

QString src(const char* member)
{
    return QLatin1String(member);
}

QString queryError(const QSqlQuery& q, const Session& session)
{
    return session.errorText(q.lastError());
}

bool balanced(const QString& s)
{
    int depth = 0;
    for (QChar c : s) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    return depth == 0;
}

// A query whose only condition makes it return no row ("... WHERE 1=2", possibly
// followed by GROUP BY or ORDER BY) is described without being run. Only plain select
// lists over one query qualify: an aggregate over no rows still returns one row, and
// a "1=2" inside a subquery or in one part of a UNION says nothing about the whole.
bool isEmptyResultQuery(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*select\b(.*)\bwhere\s+1\s*=\s*2\s*((?:group\s+by\b|order\s+by\b).*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return false;
    static const QRegularExpression compound(
        QStringLiteral(R"(\b(where|union|except|intersect)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = m.captured(1);
    if (head.contains(QLatin1Char('(')) || head.contains(QLatin1Char(')')) ||
        head.contains(compound))
        return false;
    return balanced(m.captured(2));
}

// Runs `sql` on `query` as it is written, within `timeout` seconds (0: no limit).
bool runStatement(QSqlQuery& query, const Session& session, const QString& sql, int timeout,
                  bool* timedOut)
{
    *timedOut = false;
    if (session.isSQLite()) {
        if (timeout <= 0)
            return query.exec(sql);
        native::SqliteDeadline deadline(session.database(), timeout);
        const bool ran = query.exec(sql);
        *timedOut = !ran && deadline.expired();
        return ran;
    }
    // The driver gives each statement it makes the connection's time-out; where the
    // driver has none, or the server no longer answers, the session's bound ends it.
    native::odbcSetQueryTimeout(session.database(), timeout);
    const Session::QueryBound bound(session, timeout);
    const bool ran = query.exec(sql);
    *timedOut = !ran && bound.expired();
    return ran;
}

// Reads the rows left in a query, converted once, column after column, within `timeout`
// seconds (0: no limit); false when the query failed on the way (`timedOut` when the
// bound ended it).
bool readRows(QSqlQuery& query, const Session& session, int timeout, const std::vector<int>& types,
              CellStore& cells, qint64& rows, bool* timedOut)
{
    const Session::QueryBound bound(session, timeout);
    const int n = int(types.size());
    while (query.next()) {
        for (int c = 0; c < n; ++c)
            cells.push_back(valueFromDatabase(query.value(c), types[std::size_t(c)]));
        ++rows;
    }
    const bool failed = query.lastError().isValid();
    *timedOut = failed && bound.expired();
    return !failed;
}

// Rows a streamed cursor keeps behind its position: the report's walk looks one row
// ahead and steps back one; a few more cost nothing.
constexpr qint64 StreamLookBack = 4;

} // namespace

// A field or the field collection handed to a script holds its recordset as well as
// itself: a chained `OpenRS(...).Fields(0).Value` drops the recordset at once, and
// the field must still read it. The object is held on its own too, so a recordset
// that is closed or reopened leaves it detached (3704), never freed. Only a
// recordset owned by a shared pointer can be held; one on the stack hands out the
// object alone.
namespace {
template <class T>
std::shared_ptr<T> keepingRecordset(const Recordset* recordset, std::shared_ptr<T> object)
{
    std::shared_ptr<const Recordset> owner =
        recordset ? recordset->weak_from_this().lock() : nullptr;
    if (!owner)
        return object;
    struct Both
    {
        std::shared_ptr<T> object;
        std::shared_ptr<const Recordset> recordset;
    };
    T* raw = object.get();
    return std::shared_ptr<T>(std::make_shared<Both>(Both{std::move(object), std::move(owner)}),
                              raw);
}
} // namespace

// ---------------------------------------------------------------------------- Field

Recordset& Field::recordset(const char* member) const
{
    if (!m_recordset)
        throw error(err::ObjectClosed, src(member));
    return *m_recordset;
}

vb::Variant Field::value() const
{
    // The path of reading loops: on a current record, read it straight.
    if (const Recordset* r = m_recordset) {
        if (r->m_mode == Recordset::Mode::Forward && r->m_onRow)
            return r->forwardValue(m_index);
        if (r->m_mode == Recordset::Mode::Client && r->m_pos >= 0 && r->m_pos < r->m_rowCount)
            return r->cell(m_index);
    }
    Recordset& rs = recordset("Field.Value");
    rs.checkCurrent("Field.Value");
    return rs.cell(m_index);
}

void Field::setValue(const vb::Variant& value)
{
    Recordset& rs = recordset("Field.Value");
    rs.checkOpen("Field.Value");
    if (!rs.m_editable)
        throw error(err::NotCapable, QStringLiteral("Field.Value"),
                    QStringLiteral("Current Recordset does not support updating. This may be a "
                                   "limitation of the provider, or of the selected locktype."));
    rs.checkCurrent("Field.Value");
    try {
        rs.setCell(m_index, valueForField(value, m_info));
    } catch (vb::Error& e) {
        // VB's conversion errors carry no source of their own.
        if (e.source().isEmpty())
            e.setSource(QStringLiteral("Field.Value"));
        throw;
    }
}

qint32 Field::actualSize() const
{
    const vb::Variant v = value();
    if (v.isNull() || v.isEmpty())
        return 0;
    if (v.isString())
        return qint32(v.string().size());
    if (v.isArray())
        return v.array() ? qint32(v.array()->data.size()) : 0;
    const int fixed = fixedSize(m_info.type);
    return fixed > 0 ? fixed : qint32(vb::toText(v).size());
}

vb::Variant Field::getChunk(qint32 size)
{
    if (size < 0)
        throw error(err::ArgumentsWrong, QStringLiteral("Field.GetChunk"));
    Recordset& rs = recordset("Field.GetChunk");
    rs.checkCurrent("Field.GetChunk");
    vb::Variant v = rs.cell(m_index);
    if (v.isNull())
        return v;
    // A move (even back to the same record) starts the value from its beginning again.
    const quint64 serial = rs.moveSerial();
    if (serial != m_chunkSerial) {
        m_chunkSerial = serial;
        m_chunkOffset = 0;
    }
    // The piece is charged to the bound of the script that asked for it before it is
    // made; the value it comes from is not copied.
    automation::MemoryCharge made(rs.memoryBudget());
    if (v.isArray()) {
        const std::vector<vb::Variant> empty;
        const std::vector<vb::Variant>& bytes = v.array() ? v.array()->data : empty;
        const qint64 total = qint64(bytes.size());
        if (m_chunkOffset > 0 && m_chunkOffset >= total)
            return vb::Variant::null();
        const qint64 count = std::clamp<qint64>(total - m_chunkOffset, 0, size);
        made.add(count * qint64(sizeof(vb::Variant)) + automation::AllocationOverhead);
        QByteArray piece(count, Qt::Uninitialized);
        for (qint64 i = 0; i < count; ++i)
            piece[i] = char(vb::toByte(bytes[std::size_t(m_chunkOffset + i)]));
        m_chunkOffset += piece.size();
        return byteArray(piece);
    }
    if (!v.isString() && !isTextType(m_info.type))
        throw error(err::ArgumentsWrong, QStringLiteral("Field.GetChunk"));
    const QString text = vb::toText(v);
    if (m_chunkOffset > 0 && m_chunkOffset >= text.size())
        return vb::Variant::null();
    made.add(automation::textBytes(std::clamp<qsizetype>(text.size() - m_chunkOffset, 0, size)));
    const QString piece = text.mid(m_chunkOffset, size);
    m_chunkOffset += piece.size();
    return vb::Variant(piece);
}

void Field::setDefinedSize(qint32 size)
{
    Recordset& rs = recordset("Field.DefinedSize");
    if (rs.m_mode != Recordset::Mode::Closed)
        throw error(err::NotAllowedInContext, QStringLiteral("Field.DefinedSize"));
    m_info.definedSize = size;
}

void Field::setPrecision(int precision)
{
    Recordset& rs = recordset("Field.Precision");
    if (rs.m_mode != Recordset::Mode::Closed)
        throw error(err::NotAllowedInContext, QStringLiteral("Field.Precision"));
    m_info.precision = precision;
}

void Field::setNumericScale(int scale)
{
    Recordset& rs = recordset("Field.NumericScale");
    if (rs.m_mode != Recordset::Mode::Closed)
        throw error(err::NotAllowedInContext, QStringLiteral("Field.NumericScale"));
    m_info.numericScale = scale;
}

namespace {

// Precision and scale read as a Byte, as the type library gives them.
quint8 fieldPrecision(Field& f)
{
    return quint8(qBound(0, f.precision(), 255));
}

quint8 fieldNumericScale(Field& f)
{
    return quint8(qBound(0, f.numericScale(), 255));
}

} // namespace

const automation::MemberTable& Field::members()
{
    using M = automation::Members<Field>;
    using automation::Param;
    static const automation::MemberTable table(
        QStringLiteral("Field"),
        {
            M::get<&Field::value>("Value"),
            M::let<&Field::setValue>("Value"),
            M::get<&Field::name>("Name"),
            M::get<&Field::type>("Type", {}, "DataTypeEnum"),
            M::get<&Field::definedSize>("DefinedSize"),
            M::let<&Field::setDefinedSize>("DefinedSize"),
            M::get<&fieldPrecision>("Precision"),
            M::let<&Field::setPrecision>("Precision", {Param("value").as("Byte")}),
            M::get<&fieldNumericScale>("NumericScale"),
            M::let<&Field::setNumericScale>("NumericScale", {Param("value").as("Byte")}),
            M::get<&Field::attributes>("Attributes"),
            M::get<&Field::actualSize>("ActualSize"),
            automation::builds(M::method<&Field::getChunk>("GetChunk", {"Length"})),
            // An assignment is stored at once (Update has nothing left to write), so
            // the value before changes and the stored one are the value itself.
            M::get<&Field::value>("OriginalValue"),
            M::get<&Field::value>("UnderlyingValue"),
        },
        QStringLiteral("Value"), nullptr, memberRules);
    return table;
}

// ---------------------------------------------------------------------------- Fields

int Fields::indexOf(const QString& name) const
{
    return m_index.value(vb::foldCase(name), -1);
}

Field& Fields::item(int index) const
{
    if (index < 0 || index >= count())
        throw error(err::ItemNotFound, QStringLiteral("Fields.Item"));
    return *m_fields[std::size_t(index)];
}

Field& Fields::item(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw error(err::ItemNotFound, QStringLiteral("Fields.Item"));
    return *m_fields[std::size_t(i)];
}

int Fields::position(const vb::Variant& index) const
{
    int i = -1;
    if (index.isNumber())
        i = vb::toLong(index);
    else if (index.isString())
        i = indexOf(index.string());
    if (i < 0 || i >= count())
        throw error(err::ItemNotFound, QStringLiteral("Fields.Item"));
    return i;
}

std::shared_ptr<Field> Fields::itemRef(const vb::Variant& index) const
{
    return keepingRecordset(m_recordset, m_fields[std::size_t(position(index))]);
}

Field& Fields::item(const vb::Variant& index) const
{
    return *m_fields[std::size_t(position(index))];
}

void Fields::append(const QString& name, int type, qint32 definedSize, int attributes)
{
    const QString source = QStringLiteral("Fields.Append");
    if (!m_recordset)
        throw error(err::ObjectClosed, source);
    if (m_recordset->m_mode != Recordset::Mode::Closed)
        throw error(err::NotAllowedInContext, source);
    if (!m_recordset->m_fabricated && count() > 0) {
        // The columns of an earlier query give way to a recordset built by hand.
        reset({});
    }
    if (!isKnownType(type) || definedSize < 0)
        throw error(err::ArgumentsWrong, source);
    if (indexOf(name) >= 0)
        throw error(err::AlreadyInCollection, source);
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = definedSize;
    f.attributes = attributes == adFldUnspecified ? 0 : attributes;
    f = completeField(f);
    // The field with its count block, its slot and index entry and its name twice.
    m_charge.add(qint64(sizeof(Field)) + 16 + qint64(sizeof(void*)) + 64 +
                 2 * automation::textBytes(name.size()));
    auto field = std::make_shared<Field>();
    field->m_info = f;
    field->m_index = count();
    field->m_recordset = m_recordset;
    vb::reserveOneMore(m_fields);
    m_index.insert(vb::foldCase(name), count());
    m_fields.push_back(std::move(field));
    m_recordset->m_fabricated = true;
}

void Fields::reset(const std::vector<FieldInfo>& infos)
{
    detach();
    m_fields.clear();
    m_index.clear();
    m_charge.clear();
    for (const FieldInfo& info : infos) {
        auto field = std::make_shared<Field>();
        field->m_info = info;
        field->m_index = count();
        field->m_recordset = m_recordset;
        const QString key = vb::foldCase(info.name);
        if (!m_index.contains(key))
            m_index.insert(key, count());
        m_fields.push_back(std::move(field));
    }
}

void Fields::detach()
{
    for (auto& f : m_fields)
        f->m_recordset = nullptr;
}

QVector<vb::Variant> Fields::items() const
{
    return automation::objectValues(m_fields, [this](const std::shared_ptr<Field>& f) {
        return keepingRecordset(m_recordset, f);
    });
}

namespace {

void appendField(Fields& f, const vb::Variant& name, qint32 type, qint32 definedSize, qint32 attrib,
                 const vb::Variant& fieldValue)
{
    // Only a record's fields take a value here; a recordset's start Null on each row.
    Q_UNUSED(fieldValue);
    f.append(vb::toText(name), type, definedSize, attrib);
}

// Refresh has nothing to do: the collection always shows the recordset's fields.
void refreshFields(Fields&) {}

} // namespace

const automation::MemberTable& Fields::members()
{
    using M = automation::Members<Fields>;
    using automation::optional;
    using automation::Param;
    static const automation::MemberTable table(
        QStringLiteral("Fields"),
        {
            M::get<&Fields::count>("Count"),
            M::get<&Fields::itemRef>("Item", {"Index"}, "Field"),
            automation::adds(M::method<&appendField>(
                "Append", {Param("Name").as("String"), Param("Type").as("DataTypeEnum"),
                           optional("DefinedSize", vb::Variant::fromLong(0)),
                           optional("Attrib", vb::Variant::fromLong(adFldUnspecified))
                               .as("FieldAttributeEnum"),
                           optional("FieldValue")})),
            M::method<&refreshFields>("Refresh"),
        },
        // rs("x") = v and rs.Fields("x") = v assign the field's Value.
        QStringLiteral("Item"), M::enumerator<&Fields::items>(),
        {.countArguments = memberRules.countArguments, .assignThroughItems = true});
    return table;
}

// ---------------------------------------------------------------------------- Recordset

std::shared_ptr<Fields> Recordset::fieldsRef() const
{
    return keepingRecordset(this, m_fields);
}

const std::shared_ptr<automation::MemoryBudget>& Recordset::memoryBudget() const
{
    return m_fields->m_charge.budget();
}

void Recordset::setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget)
{
    if (!budget || m_fields->m_charge.budget())
        return;
    m_fields->m_charge = automation::MemoryCharge(budget);
    m_cells.setMemoryBudget(std::move(budget));
}

Recordset::Recordset() : m_fields(std::make_shared<Fields>())
{
    m_fields->m_recordset = this;
}

Recordset::~Recordset()
{
    m_fields->detach();
    m_fields->m_recordset = nullptr;
    dropQuery();
}

void Recordset::dropQuery()
{
    if (!m_query)
        return;
    // A driver may wait on its server as it lets go of a statement (what the server has
    // still to send is read or cancelled).
    const Session::QueryBound bound(*m_session, m_timeout);
    m_query.reset();
}

vb::Variant Recordset::forwardValue(int column) const
{
    // A driver may read a value from its server as it is asked for it.
    const Session::QueryBound bound(*m_session, m_timeout);
    const QVariant value = m_query->value(column);
    if (!value.isValid() && bound.expired())
        throw error(err::CommandError, QStringLiteral("Field.Value"), queryTimeoutText());
    return valueFromDatabase(value, m_fields->m_fields[std::size_t(column)]->m_info.type);
}

void Recordset::checkOpen(const char* member) const
{
    if (m_mode == Mode::Closed)
        throw error(err::ObjectClosed, src(member));
}

void Recordset::checkCurrent(const char* member) const
{
    checkOpen(member);
    if (bof() || eof())
        throw error(err::NoCurrentRecord, src(member));
}

bool Recordset::bof() const
{
    checkOpen("Recordset.BOF");
    if (m_mode == Mode::Forward)
        return !m_onRow && m_rowNumber == 0;
    return m_rowCount == 0 || m_pos < 0;
}

bool Recordset::eof() const
{
    checkOpen("Recordset.EOF");
    if (m_mode == Mode::Forward)
        return !m_onRow;
    return m_rowCount == 0 || m_pos >= m_rowCount;
}

quint64 Recordset::moveSerial() const
{
    return m_moves;
}

vb::Variant Recordset::cell(int column) const
{
    if (m_mode == Mode::Forward)
        return forwardValue(column);
    if (m_streaming)
        return m_window[std::size_t((m_pos - m_windowFirst) * m_fields->count() + column)];
    return m_cells[std::size_t(m_pos * m_fields->count() + column)];
}

void Recordset::setCell(int column, const vb::Variant& value)
{
    m_cells[std::size_t(m_pos * m_fields->count() + column)] = value;
}

vb::Variant Recordset::value(int index) const
{
    return m_fields->item(index).value();
}

vb::Variant Recordset::value(const QString& name) const
{
    return m_fields->item(name).value();
}

void Recordset::setCursorLocation(int location)
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.CursorLocation"));
    if (location != adUseServer && location != adUseClient)
        throw error(err::ArgumentsWrong, QStringLiteral("Recordset.CursorLocation"));
    m_cursorLocation = location;
}

void Recordset::setCursorType(int type)
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.CursorType"));
    if (type < adOpenUnspecified || type > adOpenStatic)
        throw error(err::ArgumentsWrong, QStringLiteral("Recordset.CursorType"));
    m_cursorType = type;
}

void Recordset::setLockType(int type)
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.LockType"));
    if (type < adLockUnspecified || type > adLockBatchOptimistic)
        throw error(err::ArgumentsWrong, QStringLiteral("Recordset.LockType"));
    m_lockType = type;
}

void Recordset::setSource(const QString& source)
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.Source"));
    m_source = source;
}

void Recordset::fetchForward()
{
    const Session::QueryBound bound(*m_session, m_timeout);
    m_onRow = m_query->next();
    if (m_onRow) {
        ++m_rowNumber;
    } else if (m_query->lastError().isValid()) {
        const QString text =
            bound.expired() ? queryTimeoutText() : queryError(*m_query, *m_session);
        throw error(err::CommandError, QStringLiteral("Recordset.MoveNext"), text);
    }
}

void Recordset::fetchStreamed(const char* member)
{
    const Session::QueryBound bound(*m_session, m_timeout);
    if (m_query->next()) {
        const int n = m_fields->count();
        for (int c = 0; c < n; ++c)
            m_window.push_back(valueFromDatabase(m_query->value(c),
                                                 m_fields->m_fields[std::size_t(c)]->m_info.type));
        ++m_rowCount;
        // Rows further behind than the walk steps back are let go.
        while (m_windowFirst < m_pos - StreamLookBack) {
            m_window.erase(m_window.begin(), m_window.begin() + n);
            ++m_windowFirst;
        }
        return;
    }
    m_streamDone = true;
    if (m_query->lastError().isValid())
        throw error(err::CommandError, src(member),
                    bound.expired() ? queryTimeoutText() : queryError(*m_query, *m_session));
}

void Recordset::readAllRows(const char* member)
{
    // The rows before the window are gone: the query runs again and every row is kept.
    rerun(member);
    std::vector<int> types;
    for (const auto& f : m_fields->m_fields)
        types.push_back(f->m_info.type);
    m_window.clear();
    m_windowFirst = 0;
    m_cells.clear();
    m_rowCount = 0;
    bool timedOut = false;
    if (!readRows(*m_query, *m_session, m_timeout, types, m_cells, m_rowCount, &timedOut)) {
        const QString text = timedOut ? queryTimeoutText() : queryError(*m_query, *m_session);
        close();
        throw error(err::CommandError, src(member), text);
    }
    m_streaming = false;
    dropQuery();
    m_session.reset();
    m_pos = std::min(m_pos, m_rowCount);
}

void Recordset::rerun(const char* member)
{
    bool timedOut = false;
    if (!runStatement(*m_query, *m_session, m_executed, m_timeout, &timedOut))
        throw error(err::CommandError, src(member),
                    timedOut ? queryTimeoutText() : queryError(*m_query, *m_session));
}

void Recordset::execForward(const char* member)
{
    rerun(member);
    m_rowNumber = 0;
    fetchForward();
}

void Recordset::open(const QString& source, Connection& connection, int cursorType, int lockType,
                     int options)
{
    Q_UNUSED(options);
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.Open"));
    if (!connection.session())
        throw error(err::ConnectionInvalid, QStringLiteral("Recordset.Open"));
    try {
        openOn(connection.session(), &connection, source, cursorType, lockType);
    } catch (const vb::Error& e) {
        connection.recordError(e);
        throw;
    }
}

void Recordset::open(const QString& source, const QString& connectionString, int cursorType,
                     int lockType, int options)
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.Open"));
    Connection connection;
    connection.open(connectionString);
    open(source, connection, cursorType, lockType, options);
}

void Recordset::open()
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.Open"));
    if (!m_fabricated || m_fields->count() == 0)
        throw error(err::NotAllowedInContext, QStringLiteral("Recordset.Open"));
    ++m_moves;
    m_mode = Mode::Client;
    m_editable = true;
    m_cursorLocation = adUseClient;
    m_cursorType = adOpenStatic;
    m_lockType = adLockBatchOptimistic;
    m_source.clear();
    m_cells.clear();
    m_rowCount = 0;
    m_pos = -1;
}

void Recordset::openRows(const std::vector<FieldInfo>& fields, std::vector<vb::Variant> cells)
{
    if (m_mode != Mode::Closed)
        throw error(err::ObjectOpen, QStringLiteral("Recordset.Open"));
    ++m_moves;
    m_fabricated = false;
    m_fields->reset(fields);
    m_cells.clear();
    for (vb::Variant& v : cells)
        m_cells.push_back(std::move(v));
    m_rowCount = fields.empty() ? 0 : qint64(m_cells.size() / fields.size());
    m_pos = m_rowCount > 0 ? 0 : -1;
    m_mode = Mode::Client;
    m_editable = false;
    m_cursorLocation = adUseClient;
    m_cursorType = adOpenStatic;
    m_lockType = adLockReadOnly;
}

void Recordset::openOn(const std::shared_ptr<Session>& session, Connection* connection,
                       const QString& source, int cursorType, int lockType)
{
    const QString where = QStringLiteral("Recordset.Open");
    if (source.trimmed().isEmpty())
        throw error(err::ArgumentsWrong, where);
    ++m_moves;
    const bool forward = cursorType == adOpenForwardOnly || cursorType == adOpenUnspecified;

    // One statement runs, as it is written: the driver gets the text itself, never
    // Qt's reading of placeholders in it (which takes a quote in a comment for a
    // string and ":30" in '10:30' for a parameter).
    const QString sql = singleStatement(source, session->sqlSyntax(), where);
    const int timeout = connection ? connection->commandTimeout() : 0;
    // A connection a bound cut answers nothing: the caller connects again.
    if (session->isDead())
        throw error(err::ConnectionInvalid, where);

    auto query = std::make_unique<QSqlQuery>(session->database());
    query->setForwardOnly(true);
    // Letting go of the statement on the way out is bounded as the rest (see dropQuery).
    const auto release = qScopeGuard([&] {
        if (!query)
            return;
        const Session::QueryBound bound(*session, timeout);
        query.reset();
    });
    std::vector<FieldInfo> infos;
    QList<native::ColumnDesc> columns;
    bool described = false;
    if (isEmptyResultQuery(sql)) {
        QString problem;
        bool timedOut = false;
        if (session->isSQLite()) {
            described = native::sqliteDescribeText(session->database(), sql, &columns, &problem);
        } else {
            const Session::QueryBound bound(*session, timeout);
            described =
                native::odbcDescribeText(session->database(), sql, timeout, &columns, &problem);
            timedOut = !described && bound.expired();
        }
        if (timedOut)
            throw error(err::CommandError, where, queryTimeoutText());
        if (!problem.isEmpty())
            throw error(err::CommandError, where, session->errorText(problem));
    }
    if (!described) {
        bool timedOut = false;
        if (!runStatement(*query, *session, sql, timeout, &timedOut)) {
            const QString text = timedOut ? queryTimeoutText() : queryError(*query, *session);
            // The PostgreSQL driver keeps the failed result until its cursor is closed.
            if (!session->isSQLite()) {
                const Session::QueryBound bound(*session, timeout);
                native::odbcCloseCursor(*query);
            }
            throw error(err::CommandError, where, text);
        }
        QString problem;
        if (session->isSQLite()) {
            native::sqliteDescribe(*query, &columns);
        } else {
            const Session::QueryBound bound(*session, timeout);
            if (!native::odbcDescribe(*query, &columns, &problem) && !problem.isEmpty())
                throw error(err::CommandError, where,
                            bound.expired() ? queryTimeoutText() : session->scrub(problem));
        }
    }
    for (const native::ColumnDesc& c : columns)
        infos.push_back(session->isSQLite() ? fieldFromSqlite(c) : fieldFromOdbc(c));
    if (infos.empty()) {
        // A statement that returns no rowset leaves the recordset closed.
        return;
    }

    m_fabricated = false;
    m_fields->reset(infos);
    m_source = source;
    m_executed = sql;
    m_timeout = timeout;
    m_lockType = lockType == adLockUnspecified ? adLockReadOnly : lockType;
    m_editable = false;
    m_cells.clear();
    m_rowCount = 0;
    m_pos = -1;
    m_onRow = false;
    m_rowNumber = 0;

    if (described) {
        m_mode = Mode::Client;
        m_cursorType = forward ? adOpenForwardOnly : adOpenStatic;
        return;
    }
    if (forward) {
        m_session = session;
        m_query = std::move(query);
        m_cursorType = adOpenForwardOnly;
        m_mode = Mode::Forward;
        try {
            fetchForward();
        } catch (...) {
            close();
            throw;
        }
        return;
    }

    if (m_streamRows) {
        // Client cursor read as it moves: the first row now.
        m_session = session;
        m_query = std::move(query);
        m_cursorType = adOpenStatic;
        m_mode = Mode::Client;
        m_streaming = true;
        try {
            fetchStreamed("Recordset.Open");
        } catch (...) {
            close();
            throw;
        }
        m_pos = m_rowCount > 0 ? 0 : -1;
        return;
    }

    // Client cursor: every row now, converted once.
    std::vector<int> types;
    types.reserve(infos.size());
    for (const FieldInfo& f : infos)
        types.push_back(f.type);
    bool timedOut = false;
    if (!readRows(*query, *session, timeout, types, m_cells, m_rowCount, &timedOut)) {
        const QString text = timedOut ? queryTimeoutText() : queryError(*query, *session);
        m_cells.clear();
        m_rowCount = 0;
        m_fields->reset({});
        throw error(err::CommandError, where, text);
    }
    m_cursorType = adOpenStatic;
    m_pos = m_rowCount > 0 ? 0 : -1;
    m_mode = Mode::Client;
}

void Recordset::close()
{
    checkOpen("Recordset.Close");
    ++m_moves;
    dropQuery();
    m_session.reset();
    m_cells.clear();
    m_rowCount = 0;
    m_pos = -1;
    m_streaming = false;
    m_streamDone = false;
    m_window.clear();
    m_windowFirst = 0;
    m_onRow = false;
    m_rowNumber = 0;
    m_mode = Mode::Closed;
    m_editable = false;
    if (!m_fabricated)
        m_fields->reset({});
}

void Recordset::moveFirst()
{
    checkOpen("Recordset.MoveFirst");
    ++m_moves;
    if (bof() && eof())
        throw error(err::NoCurrentRecord, QStringLiteral("Recordset.MoveFirst"));
    if (m_mode == Mode::Forward) {
        // A forward-only cursor goes back to the start by running its query again.
        if (!(m_onRow && m_rowNumber == 1))
            execForward("Recordset.MoveFirst");
        return;
    }
    if (m_streaming && m_windowFirst > 0) {
        // The first row is gone: the query runs again and streams from the start.
        rerun("Recordset.MoveFirst");
        m_window.clear();
        m_windowFirst = 0;
        m_rowCount = 0;
        m_streamDone = false;
        m_pos = 0;
        fetchStreamed("Recordset.MoveFirst");
        return;
    }
    m_pos = 0;
}

void Recordset::moveNext()
{
    checkOpen("Recordset.MoveNext");
    ++m_moves;
    if (eof())
        throw error(err::NoCurrentRecord, QStringLiteral("Recordset.MoveNext"));
    if (m_mode == Mode::Forward) {
        fetchForward();
        return;
    }
    ++m_pos;
    if (m_streaming && m_pos >= m_rowCount && !m_streamDone)
        fetchStreamed("Recordset.MoveNext");
}

void Recordset::movePrevious()
{
    checkOpen("Recordset.MovePrevious");
    ++m_moves;
    if (m_mode == Mode::Forward)
        throw error(err::NoBackwardFetch, QStringLiteral("Recordset.MovePrevious"));
    if (bof())
        throw error(err::NoCurrentRecord, QStringLiteral("Recordset.MovePrevious"));
    --m_pos;
    if (m_streaming && m_pos >= 0 && m_pos < m_windowFirst)
        readAllRows("Recordset.MovePrevious");
}

void Recordset::moveLast()
{
    checkOpen("Recordset.MoveLast");
    ++m_moves;
    if (m_mode == Mode::Forward)
        throw error(err::NoBackwardFetch, QStringLiteral("Recordset.MoveLast"));
    if (m_streaming)
        readAllRows("Recordset.MoveLast");
    if (m_rowCount == 0)
        throw error(err::NoCurrentRecord, QStringLiteral("Recordset.MoveLast"));
    m_pos = m_rowCount - 1;
}

qint64 Recordset::recordCount() const
{
    checkOpen("Recordset.RecordCount");
    // A streamed cursor counts by reading the rest; to its user it is a client cursor
    // that had every row from the start.
    if (m_streaming)
        const_cast<Recordset*>(this)->readAllRows("Recordset.RecordCount");
    return m_mode == Mode::Forward ? -1 : m_rowCount;
}

void Recordset::addNew()
{
    checkOpen("Recordset.AddNew");
    ++m_moves;
    if (!m_editable)
        throw error(err::NotCapable, QStringLiteral("Recordset.AddNew"),
                    QStringLiteral("Current Recordset does not support updating. This may be a "
                                   "limitation of the provider, or of the selected locktype."));
    for (int c = 0; c < m_fields->count(); ++c)
        m_cells.push_back(vb::Variant::null());
    ++m_rowCount;
    m_pos = m_rowCount - 1;
}

void Recordset::update()
{
    checkOpen("Recordset.Update");
    if (!m_editable)
        throw error(err::NotCapable, QStringLiteral("Recordset.Update"),
                    QStringLiteral("Current Recordset does not support updating. This may be a "
                                   "limitation of the provider, or of the selected locktype."));
    // Values are stored as they are assigned; there is nothing left to write.
}

namespace {

vb::Variant collect(Recordset& rs, const vb::Variant& index)
{
    return rs.fields().item(index).value();
}

void letCollect(Recordset& rs, const vb::Variant& index, const vb::Variant& value)
{
    rs.fields().item(index).setValue(value);
}

qint32 recordCountOf(Recordset& rs)
{
    return qint32(rs.recordCount());
}

// AddNew and Update may name fields (a name or position, or an array of them) with
// their values (one value, or an array as long).
void assignFields(Recordset& rs, const vb::Variant& fieldList, const vb::Variant& values,
                  const QString& source)
{
    const bool noList = automation::isMissing(fieldList);
    if (noList && automation::isMissing(values))
        return;
    if (noList || automation::isMissing(values))
        throw error(err::ArgumentsWrong, source);
    if (!fieldList.isArray()) {
        rs.fields().item(fieldList).setValue(values);
        return;
    }
    const vb::ArrayPtr& names = fieldList.array();
    const vb::ArrayPtr& given = values.isArray() ? values.array() : vb::ArrayPtr();
    if (!names || !given || names->data.size() != given->data.size())
        throw error(err::ArgumentsWrong, source);
    for (std::size_t i = 0; i < names->data.size(); ++i)
        rs.fields().item(names->data[i]).setValue(given->data[i]);
}

void addNewWith(Recordset& rs, const vb::Variant& fieldList, const vb::Variant& values)
{
    rs.addNew();
    assignFields(rs, fieldList, values, QStringLiteral("Recordset.AddNew"));
}

void updateWith(Recordset& rs, const vb::Variant& fields, const vb::Variant& values)
{
    rs.update();
    assignFields(rs, fields, values, QStringLiteral("Recordset.Update"));
}

void letSource(Recordset& rs, const vb::Variant& value)
{
    rs.setSource(vb::toText(value));
}

// Without a source and a connection it opens a recordset built by hand; a source,
// cursor type or lock type not given comes from the properties of those names.
void openRecordset(Recordset& rs, const vb::Variant& source, const vb::Variant& activeConnection,
                   qint32 cursorType, qint32 lockType, qint32 options)
{
    const QString where = QStringLiteral("Recordset.Open");
    if (automation::isMissing(source) && automation::isMissing(activeConnection)) {
        rs.open();
        return;
    }
    const QString sql = automation::isMissing(source) ? rs.source() : vb::toText(source);
    if (cursorType == adOpenUnspecified)
        cursorType = rs.cursorType();
    if (lockType == adLockUnspecified)
        lockType = rs.lockType();
    if (automation::isMissing(activeConnection))
        throw error(err::ConnectionInvalid, where);
    if (activeConnection.isObject()) {
        auto* connection = dynamic_cast<Connection*>(activeConnection.object().get());
        if (!connection)
            throw error(err::ArgumentsWrong, where);
        rs.open(sql, *connection, cursorType, lockType, options);
    } else {
        rs.open(sql, vb::toText(activeConnection), cursorType, lockType, options);
    }
}

} // namespace

const automation::MemberTable& Recordset::members()
{
    using M = automation::Members<Recordset>;
    using automation::optional;
    using automation::Param;
    static const automation::MemberTable table(
        QStringLiteral("Recordset"),
        {
            M::get<&Recordset::fieldsRef>("Fields", {}, "Fields"),
            M::get<&collect>("Collect", {"Index"}),
            M::let<&letCollect>("Collect", {"Index"}),
            M::get<&Recordset::bof>("BOF"),
            M::get<&Recordset::eof>("EOF"),
            M::method<&Recordset::moveNext>("MoveNext"),
            M::method<&Recordset::movePrevious>("MovePrevious"),
            M::method<&Recordset::moveFirst>("MoveFirst"),
            M::method<&Recordset::moveLast>("MoveLast"),
            M::get<&Recordset::state>("State"),
            M::get<&recordCountOf>("RecordCount"),
            automation::adds(
                M::method<&addNewWith>("AddNew", {optional("FieldList"), optional("Values")})),
            M::method<&updateWith>("Update", {optional("Fields"), optional("Values")}),
            M::method<&Recordset::close>("Close"),
            M::get<&Recordset::cursorLocation>("CursorLocation", {}, "CursorLocationEnum"),
            M::let<&Recordset::setCursorLocation>("CursorLocation",
                                                  {Param("value").as("CursorLocationEnum")}),
            M::get<&Recordset::cursorType>("CursorType", {}, "CursorTypeEnum"),
            M::let<&Recordset::setCursorType>("CursorType", {Param("value").as("CursorTypeEnum")}),
            M::get<&Recordset::lockType>("LockType", {}, "LockTypeEnum"),
            M::let<&Recordset::setLockType>("LockType", {Param("value").as("LockTypeEnum")}),
            M::get<&Recordset::source>("Source"),
            M::let<&letSource>("Source", {Param("value").as("String")}),
            M::method<&openRecordset>(
                "Open",
                {optional("Source"), optional("ActiveConnection"),
                 optional("CursorType", vb::Variant::fromLong(adOpenUnspecified))
                     .as("CursorTypeEnum"),
                 optional("LockType", vb::Variant::fromLong(adLockUnspecified)).as("LockTypeEnum"),
                 optional("Options", vb::Variant::fromLong(-1))}),
        },
        QStringLiteral("Fields"), nullptr, memberRules);
    return table;
}

} // namespace ado
