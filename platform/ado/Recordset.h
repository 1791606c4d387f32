#pragma once

#include "platform/ado/Ado.h"
#include "platform/ado/TypeMap.h"
#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"
#include "platform/vb/HashTable.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QSqlQuery;

namespace ado {

class Connection;
class Fields;
class Recordset;
class Session;

// The values of a client cursor, row after row, kept in chunks so that growing
// never moves what is stored and a small recordset stays small.
class CellStore
{
public:
    void push_back(vb::Variant v)
    {
        // The cell and its text, charged before it is kept.
        m_charge.add(qint64(sizeof(vb::Variant)) +
                     (v.isString() ? automation::textBytes(v.string().size()) : 0));
        if (m_chunks.empty() || m_chunks.back().size() == ChunkSize) {
            // Past the first chunk the recordset is a big one: take whole chunks.
            m_chunks.emplace_back();
            if (m_chunks.size() > 1)
                m_chunks.back().reserve(ChunkSize);
        }
        m_chunks.back().push_back(std::move(v));
        ++m_size;
    }
    vb::Variant& operator[](std::size_t i)
    {
        return m_chunks[i >> ChunkShift][i & (ChunkSize - 1)];
    }
    const vb::Variant& operator[](std::size_t i) const
    {
        return m_chunks[i >> ChunkShift][i & (ChunkSize - 1)];
    }
    std::size_t size() const { return m_size; }
    void clear()
    {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_size = 0;
        m_charge.clear();
    }
    // What it keeps from now on is charged to that budget (see Recordset).
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget)
    {
        if (!m_charge.budget() && budget)
            m_charge = automation::MemoryCharge(std::move(budget));
    }

private:
    static constexpr std::size_t ChunkShift = 14;
    static constexpr std::size_t ChunkSize = std::size_t(1) << ChunkShift;
    std::vector<std::vector<vb::Variant>> m_chunks;
    std::size_t m_size = 0;
    automation::MemoryCharge m_charge;
};

// One column of a recordset. Its Value is the column of the current record; Value is
// the default member. A Field may be held longer than its recordset: it then answers
// 3704 (closed).
class Field : public automation::Dispatch<Field>
{
public:
    static const automation::MemberTable& members();

    const FieldInfo& info() const { return m_info; }
    QString name() const { return m_info.name; }
    int type() const { return m_info.type; }
    qint32 definedSize() const { return m_info.definedSize; }
    int precision() const { return m_info.precision; }
    int numericScale() const { return m_info.numericScale; }
    int attributes() const { return m_info.attributes; }
    // Size of the current value: characters of text, bytes of binary data, the byte
    // size of fixed types; 0 for Null.
    qint32 actualSize() const;

    vb::Variant value() const;
    // Fabricated recordsets only (3251 otherwise); converted to the field's type.
    void setValue(const vb::Variant& value);
    // The next `size` characters (text) or bytes (binary) of a long value, continuing
    // where the last call on this record stopped; Null when nothing is left.
    vb::Variant getChunk(qint32 size);

    // Before a fabricated recordset is opened (3219 afterwards).
    void setDefinedSize(qint32 size);
    void setPrecision(int precision);
    void setNumericScale(int scale);

private:
    friend class Fields;
    friend class Recordset;
    Recordset& recordset(const char* member) const;
    FieldInfo m_info;
    int m_index = 0;
    Recordset* m_recordset = nullptr;
    quint64 m_chunkSerial = ~quint64(0);
    qint64 m_chunkOffset = 0;
};

// The columns of a recordset, by 0-based index or by name (without regard to case).
class Fields : public automation::Dispatch<Fields>
{
public:
    static const automation::MemberTable& members();

    int count() const { return int(m_fields.size()); }
    // 3265 for an index or name that is not there.
    Field& item(int index) const;
    Field& item(const QString& name) const;
    Field& item(const vb::Variant& index) const;
    // The field as a script gets it: it keeps its recordset alive (see fieldsRef).
    std::shared_ptr<Field> itemRef(const vb::Variant& index) const;
    // -1 when there is no such name.
    int indexOf(const QString& name) const;
    // The fields in order, for For Each.
    QVector<vb::Variant> items() const;

    // Adds a column to a recordset that is not yet open (3219 when it is open, 3367
    // for a name already there, 3001 for an unknown type).
    void append(const QString& name, int type, qint32 definedSize = 0,
                int attributes = adFldUnspecified);

private:
    friend class Recordset;
    void reset(const std::vector<FieldInfo>& infos);
    void detach();
    int position(const vb::Variant& index) const;
    std::vector<std::shared_ptr<Field>> m_fields;
    vb::HashMap<QString, int> m_index;
    Recordset* m_recordset = nullptr;
    automation::MemoryCharge m_charge; // of the fields appended by hand
};

// The rows of a query, a schema rowset or a recordset built by hand.
//
// Client cursors (static and keyset, and fabricated recordsets) read every row into
// memory when opened and move both ways. A forward-only cursor streams: it holds one
// row at a time, so reading a million rows does not hold them all.
//
// A client cursor opened with streamRows set (the report's own walk over a group's
// query) reads its rows as it moves forward and keeps only the last few: it behaves as
// a client cursor in every other way. Stepping back further than it keeps, MoveLast
// and RecordCount run the query again and read every row, from then on.
class Recordset : public automation::Dispatch<Recordset>,
                  public std::enable_shared_from_this<Recordset>,
                  public automation::BudgetedObject
{
public:
    // Once a script reached the recordset (or the report opened it with its scripts'
    // budget), the rows it reads or adds while a script runs are charged, row by row,
    // to that script engine's bound: a query that would pass it fails with 7 as it
    // reads.
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget) override;

    Recordset();
    ~Recordset() override;

    static const automation::MemberTable& members();

    // Opens `source` (an SQL text) on a Connection or a connection string. A cursor
    // type of forward-only (the default) streams; static and keyset read every row.
    void open(const QString& source, Connection& connection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, int options = -1);
    void open(const QString& source, const QString& connectionString,
              int cursorType = adOpenForwardOnly, int lockType = adLockReadOnly, int options = -1);
    // Opens a fabricated recordset over the fields appended so far.
    void open();
    void close();

    int state() const { return m_mode == Mode::Closed ? adStateClosed : adStateOpen; }
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    // -1 for a forward-only cursor.
    qint64 recordCount() const;

    // Fabricated recordsets: a new row of Nulls becomes the current record.
    void addNew();
    void update();

    Fields& fields() { return *m_fields; }
    // The fields as a script gets them: while it holds them (or one of them), the
    // recordset stays alive, so `OpenRS(...).Fields(0).Value` reads a recordset that no
    // variable holds.
    std::shared_ptr<Fields> fieldsRef() const;
    // Shortcuts for fields().item(...).value().
    vb::Variant value(int index) const;
    vb::Variant value(const QString& name) const;

    // These four are set while closed (3705 when open); Open by member name takes the
    // last three for a source, cursor type or lock type it is not given.
    int cursorLocation() const { return m_cursorLocation; }
    void setCursorLocation(int location);
    int cursorType() const { return m_cursorType; }
    void setCursorType(int type);
    int lockType() const { return m_lockType; }
    void setLockType(int type);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    // Set while closed: a static or keyset cursor opened on a query reads rows as it
    // moves (see above). Not for scripts: the report sets it for its own walk.
    void setStreamRows(bool stream) { m_streamRows = stream; }
    // True while rows are read as the cursor moves (false once every row is read).
    bool streaming() const { return m_streaming; }

    // Used by Connection.OpenSchema: a static read-only recordset over given rows.
    void openRows(const std::vector<FieldInfo>& fields, std::vector<vb::Variant> cells);

private:
    friend class Field;
    friend class Fields;
    enum class Mode
    {
        Closed,
        Client,
        Forward
    };

    void openOn(const std::shared_ptr<Session>& session, Connection* connection,
                const QString& source, int cursorType, int lockType);
    void checkOpen(const char* member) const;
    void checkCurrent(const char* member) const;
    void fetchForward();
    // Runs the query again (the rows it gave are read from the start).
    void rerun(const char* member);
    void execForward(const char* member);
    // Streamed client cursor: reads the next row into the window, or marks the end.
    void fetchStreamed(const char* member);
    // Runs the query again and reads every row, keeping the position.
    void readAllRows(const char* member);
    quint64 moveSerial() const;
    // The budget of the script engine that reached the recordset, or none.
    const std::shared_ptr<automation::MemoryBudget>& memoryBudget() const;
    vb::Variant cell(int column) const;
    // Forward-only cursor: a column of the current row, read within the time-out.
    vb::Variant forwardValue(int column) const;
    // Lets go of the statement within the time-out.
    void dropQuery();
    void setCell(int column, const vb::Variant& value);

    std::shared_ptr<Session> m_session; // before m_query: the query goes first
    std::unique_ptr<QSqlQuery> m_query;
    std::shared_ptr<Fields> m_fields;
    Mode m_mode = Mode::Closed;
    bool m_fabricated = false;
    bool m_editable = false;
    int m_cursorLocation = adUseServer;
    int m_cursorType = adOpenForwardOnly;
    int m_lockType = adLockReadOnly;
    QString m_source;
    QString m_executed; // the statement as it runs, and its time-out, for running it again
    int m_timeout = 0;

    // Client cursor: the rows, column after column, and the position (-1 BOF, count EOF).
    CellStore m_cells;
    qint64 m_rowCount = 0;
    qint64 m_pos = -1;

    // Streamed client cursor: m_rowCount counts the rows read so far, m_window holds
    // the cells of the rows from m_windowFirst on.
    bool m_streamRows = false;
    bool m_streaming = false;
    bool m_streamDone = false;
    std::deque<vb::Variant> m_window;
    qint64 m_windowFirst = 0;

    // Forward-only cursor.
    bool m_onRow = false;
    qint64 m_rowNumber = 0;

    // Counts moves, so GetChunk knows when to start a value over.
    quint64 m_moves = 0;
};

} // namespace ado
