/*
 * Builds and tests a one-table SELECT in a widget whose lists fill from a database.
 * EstablishConnection must run first: it lists the tables, stores the connection string and
 * opener, and reads a given statement back; until then the controls stay disabled. Each later
 * database step opens its own connection through openConnection. Ticks and edits update the comma
 * lists m_fields and m_orderBy one entry at a time, and Compose rebuilds the shown statement from
 * them. m_busy marks changes the code makes itself, so the change handlers ignore them.
 */
#include "dialogs/QueryBuilder.h"

#include "common/ErrorReport.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/SqlText.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace ado;

namespace {

// Checkable lists let a key press start editing a row's text; the order-by list turns this off
// again after creation.
QTreeWidget* makeList(QWidget* parent, const char* name, bool checkable)
{
    QTreeWidget* list = dialogkit::listView(parent, name, 1);
    list->setEditTriggers(checkable ? QAbstractItemView::EditKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    return list;
}

// The tag in Qt::UserRole is the name as SQL writes it, which the lists search and the statement
// uses; the shown text may differ. Setting Unchecked on a checkable row is what makes its box
// appear.
QTreeWidgetItem* addRow(QTreeWidget* list, const QString& text, const QString& tag, bool checkable,
                        bool editable = false)
{
    auto* row = new QTreeWidgetItem(list, QStringList{text});
    row->setData(0, Qt::UserRole, tag);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable) {
        flags |= Qt::ItemIsUserCheckable;
        row->setCheckState(0, Qt::Unchecked);
    }
    if (editable)
        flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
    return row;
}

// A null row gives an empty string, so TableName is "" when nothing is selected.
QString tagOf(const QTreeWidgetItem* row)
{
    return row ? row->data(0, Qt::UserRole).toString() : QString();
}

// Joins with a bare comma: "" then "a" gives "a", then "b" gives "a,b".
void appendItem(QString& list, const QString& item)
{
    if (!list.isEmpty())
        list += u',';
    list += item;
}

// A column name as the list shows it: its first character in capitals.
QString displayText(const QString& name)
{
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

// Remembers a field row's text and tick, to tell a tick from an edit of its text.
constexpr int TextRole = Qt::UserRole + 1;
constexpr int TickRole = Qt::UserRole + 2;

// Runs after each change the code accepts, so the next itemChanged can be compared against it.
void remember(QTreeWidgetItem* row)
{
    // Setting data emits itemChanged; blocking signals keeps the stored values from reaching
    // fieldChanged as a new change.
    QSignalBlocker block(row->treeWidget());
    row->setData(0, TextRole, row->text(0));
    row->setData(0, TickRole, row->checkState(0) == Qt::Checked);
}

} // namespace

// Builds the widgets and their grid, wires each signal to its handler, and ends with initialise,
// which leaves every list and button disabled until a connection is established.
QueryBuilder::QueryBuilder(QWidget* parent) : QWidget(parent)
{
    txtConnection = dialogkit::lineEdit(this, "txtConnection");
    txtConnection->setReadOnly(true);
    lvwTables = makeList(this, "lvwTables", false);
    chkUserFilter =
        dialogkit::checkBox(QStringLiteral("Filter By Catalog:"), this, "chkUserFilter");
    chkUserFilter->hide();
    lvwFields = makeList(this, "lvwFields", true);
    chkAll = dialogkit::checkBox(QStringLiteral("Check All"), this, "chkAll");
    chkSelectAll = dialogkit::checkBox(QStringLiteral("&Select All"), this, "chkSelectAll");
    txtWhere = dialogkit::lineEdit(this, "txtWhere");
    lvwOrderBy = makeList(this, "lvwOrderBy", true);
    lvwOrderBy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    txtQuery = dialogkit::textBox(this, "txtQuery");
    txtQuery->setReadOnly(true);
    txtQuery->setFont(QFont(QStringLiteral("Courier New")));
    txtQuery->setFixedHeight(txtQuery->fontMetrics().lineSpacing() * 4 + 12);
    cmdOK = dialogkit::button(QStringLiteral("&OK"), this, "cmdOK");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), this, "cmdClose");

    const auto labelled = [this](const QString& caption, QWidget* buddy) {
        return dialogkit::buddyLabel(caption, buddy, this);
    };
    auto* grid = new QGridLayout(this);
    grid->addWidget(labelled(QStringLiteral("Current Connection:"), txtConnection), 0, 0, 1, 3);
    grid->addWidget(txtConnection, 1, 0, 1, 3);
    grid->addWidget(labelled(QStringLiteral("&Tables"), lvwTables), 2, 0);
    grid->addWidget(labelled(QStringLiteral("&Fields"), lvwFields), 2, 1);
    grid->addWidget(labelled(QStringLiteral("&Order By"), lvwOrderBy), 2, 2);
    grid->addWidget(lvwTables, 3, 0);
    grid->addWidget(lvwFields, 3, 1);
    grid->addWidget(lvwOrderBy, 3, 2);
    grid->addWidget(chkUserFilter, 4, 0);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(chkAll);
    ticks->addWidget(chkSelectAll);
    ticks->addStretch();
    grid->addLayout(ticks, 4, 1, 1, 2);
    grid->addWidget(labelled(QStringLiteral("&Where"), txtWhere), 5, 0, 1, 3);
    grid->addWidget(txtWhere, 6, 0, 1, 3);
    grid->addWidget(labelled(QStringLiteral("&Query"), txtQuery), 7, 0, 1, 3);
    grid->addWidget(txtQuery, 8, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 9, 0, 1, 3);
    grid->setRowStretch(3, 1);

    // A row is taken once it is selected: a mouse press makes it current before it
    // selects it, so the current row alone is not yet the table the user picked.
    connect(lvwTables, &QTreeWidget::itemSelectionChanged, this,
            [this] { tableClicked(selectedTable()); });
    // itemChanged fires for tick and text changes alike; fieldChanged tells them apart by the
    // values remember stored.
    connect(lvwFields, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row) { fieldChanged(row); });
    connect(lvwOrderBy, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* row) { orderByChanged(row); });
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAll_Click(); });
    connect(chkSelectAll, &QCheckBox::toggled, this, [this] { chkSelectAll_Click(); });
    connect(chkUserFilter, &QCheckBox::clicked, this, [this] { chkUserFilter_Click(); });
    connect(txtWhere, &QLineEdit::textChanged, this, [this] { Compose(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QueryBuilder::CloseClicked);
    initialise();
}

QueryBuilder::~QueryBuilder() = default;

// Empties lists, text and counters and disables the controls; the connection string, opener and
// owner filter are left as they are.
void QueryBuilder::initialise()
{
    Caption = QStringLiteral("Query Builder");
    m_owner.clear();
    m_fields.clear();
    m_orderBy.clear();
    m_shownTable.clear();
    m_maxFields = m_minFields = m_fieldCount = 0;
    // m_busy covers the unticking, so the toggled signal of chkSelectAll does not recompose.
    m_busy = true;
    lvwTables->clear();
    lvwFields->clear();
    lvwOrderBy->clear();
    txtQuery->clear();
    chkAll->setChecked(false);
    chkAll->setText(QStringLiteral("Check All"));
    chkSelectAll->setChecked(false);
    m_busy = false;
    for (QWidget* w : {static_cast<QWidget*>(chkAll), static_cast<QWidget*>(chkSelectAll),
                       static_cast<QWidget*>(lvwTables), static_cast<QWidget*>(lvwFields),
                       static_cast<QWidget*>(lvwOrderBy), static_cast<QWidget*>(cmdOK)})
        w->setEnabled(false);
}

QString QueryBuilder::holderCaption() const
{
    return window() ? window()->windowTitle() : Caption;
}

void QueryBuilder::errorReport(const QString& caption, const vb::Error& e)
{
    ReportError(QString(), caption, true, e,
                [this](const QString& text, int style, const QString& title) {
                    askUser(m_ask, text, style, title);
                });
}

QString QueryBuilder::Connection() const
{
    return m_connection;
}

QString QueryBuilder::Query() const
{
    return m_select.isEmpty() ? QString() : NormalizeSqlSpaces(m_select);
}

QString QueryBuilder::Where() const
{
    return vb::trimBlanks(NormalizeSqlSpaces(txtWhere->text()));
}

QTreeWidgetItem* QueryBuilder::selectedTable() const
{
    const QList<QTreeWidgetItem*> rows = lvwTables->selectedItems();
    return rows.isEmpty() ? nullptr : rows.constFirst();
}

QString QueryBuilder::TableName() const
{
    return tagOf(selectedTable());
}

QTreeWidgetItem* QueryBuilder::Tables(const QString& name) const
{
    return FindListViewItem(lvwTables, name, true, false, false);
}

QTreeWidgetItem* QueryBuilder::Fields(const QString& name) const
{
    return FindListViewItem(lvwFields, name, true, false, false);
}

// Uses the opener stored by EstablishConnection, so later connections find the database as the
// first one did; without one, a plain open.
void QueryBuilder::openConnection(ado::Connection& conn) const
{
    if (m_open)
        m_open(conn, Connection());
    else
        conn.open(Connection());
}

// Opens, resets, reads dialect and owner, lists tables, and only then stores the connection and
// restores the given statement.
void QueryBuilder::EstablishConnection(const QString& connection, const QString& query,
                                       int maxFields, int minFields, ConnectionOpener open)
{
    const QString text = vb::trimBlanks(connection);
    if (text.isEmpty())
        return;
    const dialogkit::WaitCursor wait;
    ado::Connection conn;
    try {
        if (open)
            open(conn, text);
        else
            conn.open(text);
    } catch (const vb::Error& e) {
        // A failed open is reported before initialise runs, so lists from an earlier connection
        // stay as they were.
        errorReport(holderCaption(), e);
        return;
    }
    try {
        initialise();
        m_ownerFilter = false;
        try {
            // The DBMS name picks how sqlName quotes names; any failure reading it falls back to
            // the generic dialect.
            m_dialect =
                ado::sqlDialectOfDbms(vb::toText(conn.property(QStringLiteral("DBMS Name"))));
        } catch (const vb::Error&) {
            m_dialect = SqlDialect::Generic;
        }
        try {
            m_owner = vb::toText(conn.property(QStringLiteral("User Name")));
        } catch (const vb::Error&) {
            m_owner.clear();
        }
        if (!m_owner.isEmpty()) {
            // Only for Oracle is the user name kept, quoted, and used to filter the table list;
            // the checkbox starts ticked and shows the name.
            if (Vorbook::DetectDbType(&conn) == u"ORACLE") {
                m_owner = sqlName(m_owner);
                m_ownerFilter = true;
                chkUserFilter->setChecked(true);
                chkUserFilter->setText(QStringLiteral("Filter by User: ") + m_owner);
                chkUserFilter->show();
            } else {
                m_owner.clear();
            }
        }
        // A failed listing ends here with its message already shown; m_connection and m_open are
        // then not replaced.
        if (!LoadTables(conn))
            return;
        m_connection = text;
        m_open = std::move(open);
        // Shown without its password; the string itself is kept for the connections.
        txtConnection->setText(ado::ConnectionString::parse(text).toDisplayString());
        if (maxFields > 0)
            m_maxFields = maxFields;
        // A minimum above the maximum is cut to it: max 3, min 5 gives min 3. Values of 0 or less
        // keep the 0 set by initialise.
        if (minFields > 0)
            m_minFields = m_maxFields > 0 ? qMin(minFields, m_maxFields) : minFields;

        QString sql = query;
        SelectParts parts;
        if (!sql.isEmpty()) {
            // SplitSelect splits the given statement into its table, columns, WHERE and ORDER BY;
            // the WHERE goes straight into its box.
            parts = SplitSelect(sql);
            txtWhere->setText(parts.where);
        }
        if (!parts.table.isEmpty()) {
            // A known table is rewritten in the list's own form; an unknown one drops the table
            // and the ORDER BY, so no ticks are restored.
            if (QTreeWidgetItem* row = selectTableRow(parts.table)) {
                parts.table = tagOf(row);
            } else {
                parts.table.clear();
                parts.orderBy.clear();
            }
        }
        // Selecting the row may already have shown its columns through the selection signal; this
        // call then stops at the m_shownTable check.
        if (QTreeWidgetItem* row = selectedTable())
            tableClicked(row);
        if (lvwFields->topLevelItemCount() > 0 && !parts.table.isEmpty())
            restoreTicks(conn, parts);
        if (lvwOrderBy->topLevelItemCount() > 0 && !parts.orderBy.isEmpty()) {
            m_busy = true; // ticked here, not by the user
            // While m_busy is set, orderByChanged ignores any tick change, so appendItem here
            // records each matched column once.
            for (QString e = PopCommaItem(parts.orderBy); !e.isEmpty();
                 e = PopCommaItem(parts.orderBy)) {
                // The row's own form goes into the list; "a DESC" matches no row.
                if (QTreeWidgetItem* row = FindListViewItem(lvwOrderBy, e, true, false, true))
                    appendItem(m_orderBy, tagOf(row));
            }
            m_busy = false;
        }
        conn.close();
        if (!parts.table.isEmpty())
            Compose();
    } catch (const vb::Error& e) {
        errorReport(QStringLiteral("Query Builder"), e);
    }
}

// Ticks the columns of the given statement. The query with "where 1=2" returns no rows, only the
// columns the statement names, in its order.
void QueryBuilder::restoreTicks(ado::Connection& conn, const SelectParts& parts)
{
    ado::Recordset rs;
    try {
        rs.setCursorLocation(adUseClient);
        rs.open(QStringLiteral("select ") + parts.fields + QStringLiteral(" from ") + parts.table +
                    QStringLiteral(" where 1=2"),
                conn, adOpenStatic, adLockReadOnly);
    } catch (const vb::Error& e) {
        errorReport(holderCaption(), e);
        return;
    }
    // A statement of every column, with or without "*", comes back as "SELECT *".
    if (rs.fields().count() < lvwFields->topLevelItemCount() || fUseFieldCapsInQuery) {
        m_busy = true;
        // Example: a table of 5 columns and "select a, b" gives 2 columns, so a and b are ticked;
        // "select *" gives 5 and, without captions, ticks none, so Compose writes "*".
        for (int c = 0; c < rs.fields().count(); ++c) {
            // Stops once the maximum is reached; later columns are left unticked.
            if (m_maxFields >= 1 && m_fieldCount >= m_maxFields)
                break;
            QString name = rs.fields().item(c).name();
            QString display;
            // Columns MatchFieldAlias cannot tie to the statement's list are skipped; it also
            // supplies the text to show.
            if (!MatchFieldAlias(parts.fields, name, display, m_dialect))
                continue;
            QTreeWidgetItem* row = FindListViewItem(lvwFields, name, true, false, true);
            // A column with no row of its own is added ticked with its shown text; a known row
            // keeps its tag and takes the shown text.
            if (!row) {
                row = addRow(lvwFields, display, name, true, true);
                row->setCheckState(0, Qt::Checked);
            } else {
                name = tagOf(row);
                row->setText(0, display);
            }
            remember(row);
            ++m_fieldCount;
            appendItem(m_fields, name);
            if (fUseFieldCapsInQuery && !display.isEmpty() && display != name)
                m_fields += QStringLiteral(" AS ") + sqlName(display);
        }
        m_busy = false;
    }
    rs.close();
}

// Fills the table list from the schema rowset; false after telling the user it could not, true
// otherwise.
bool QueryBuilder::LoadTables(ado::Connection& connection)
{
    QString remembered;
    m_busy = true;
    // On a reload the selected table is remembered and reselected at the end; the column lists are
    // emptied meanwhile.
    if (lvwTables->topLevelItemCount() > 0) {
        remembered = TableName();
        lvwFields->clear();
        lvwOrderBy->clear();
        m_shownTable.clear();
        lvwFields->setEnabled(false);
    }
    lvwTables->clear();
    lvwTables->setEnabled(false);
    m_busy = false;

    std::shared_ptr<ado::Recordset> rs;
    // Why the list failed when the database can give one (it did not answer in time, the
    // connection broke): said rather than that it cannot.
    QString reason;
    try {
        // The four restrictions of adSchemaTables are catalogue, schema, name and type; only the
        // schema is set, to the owner without quotes, when the owner filter is on.
        rs = connection.openSchema(
            adSchemaTables,
            m_ownerFilter ? QStringList{QString(), UnquoteSqlName(m_owner), QString(), QString()}
                          : QStringList{});
    } catch (const vb::Error& e) {
        rs.reset();
        // NotCapable counts as no support and gets the plain message with style 64; any other
        // error's description is shown as the reason, with style 48.
        if (e.number() != ado::err::NotCapable)
            reason = e.description();
    }
    if (!rs) {
        const QString unable = QStringLiteral(
            "Unable to retrieve the list of the tables\r\nWrite your query manually");
        askUser(m_ask,
                reason.isEmpty() ? QStringLiteral("DB does not support OpenSchema\r\n") + unable
                                 : messageWithReason(unable, reason),
                reason.isEmpty() ? 64 : 48, Caption);
        return false;
    }
    // A rowset with no rows at all stops here; one holding only system tables passes and leaves
    // the list empty.
    if (rs->eof()) {
        rs->close();
        askUser(m_ask,
                QStringLiteral("DB does not contain any tables\r\nImpossible to build a query"), 48,
                Caption);
        return false;
    }
    lvwTables->setEnabled(true);
    for (; !rs->eof(); rs->moveNext()) {
        const QString type = vb::toText(rs->value(QStringLiteral("TABLE_TYPE")));
        if (type != u"TABLE" && type != u"VIEW")
            continue; // system tables and other kinds
        // Names from the catalogue are names, never SQL: always written by SqlName.
        QString name = sqlName(vb::toText(rs->value(QStringLiteral("TABLE_NAME"))));
        const QString schema = vb::toText(rs->value(QStringLiteral("TABLE_SCHEMA")));
        // Without the filter a schema prefixes the name: schema hr and table emp give
        // sqlName("hr") + "." + sqlName("emp").
        if (!schema.isEmpty() && !m_ownerFilter)
            name = sqlName(schema) + u'.' + name;
        addRow(lvwTables, name, name, false);
    }
    rs->close();
    if (!remembered.isEmpty()) {
        if (QTreeWidgetItem* row = selectTableRow(remembered)) {
            lvwTables->scrollToItem(row);
            tableClicked(row);
        }
    }
    return true;
}

// Example: with the owner filter on, "HR.EMP" finds no row of that name but matches the row "EMP"
// once both lose their owner; the first match wins.
QTreeWidgetItem* QueryBuilder::selectTableRow(const QString& name)
{
    if (QTreeWidgetItem* row = FindListViewItem(lvwTables, name, true, true, false))
        return row;
    // Named with an owner the list leaves out, or without one the list writes (the
    // owner filter decides): the table is found by its own name.
    const QString bare = SqlNameWithoutOwner(name);
    for (int i = 0; i < lvwTables->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvwTables->topLevelItem(i);
        if (SameSqlName(SqlNameWithoutOwner(tagOf(row)), bare)) {
            lvwTables->setCurrentItem(row);
            row->setSelected(true);
            return row;
        }
    }
    return nullptr;
}

// Loads a table's columns into both column lists, clearing the ticks, statement and counts of the
// table shown before; does nothing without a connection or for the table already shown.
void QueryBuilder::tableClicked(QTreeWidgetItem* row)
{
    if (!row || m_busy)
        return;
    lvwTables->scrollToItem(row);
    if (Connection().isEmpty() || m_shownTable == tagOf(row))
        return;
    m_shownTable = tagOf(row);
    m_busy = true;
    txtQuery->clear();
    m_select.clear();
    lvwFields->clear();
    lvwOrderBy->clear();
    m_fieldCount = 0;
    m_fields.clear();
    m_orderBy.clear();
    chkAll->setChecked(false);
    chkAll->setText(QStringLiteral("Check All"));
    chkSelectAll->setChecked(false);
    m_busy = false;

    ado::Connection conn;
    ado::Recordset rs;
    try {
        openConnection(conn);
        rs.setCursorLocation(adUseClient);
        rs.open(QStringLiteral("select * from ") + m_shownTable + QStringLiteral(" where 1=2"),
                conn, adOpenStatic, adLockReadOnly);
        m_busy = true;
        for (int c = 0; c < rs.fields().count(); ++c) {
            const QString column = rs.fields().item(c).name();
            // The field row shows the column capitalised, the order-by row shows it unchanged;
            // both carry the quoted name as tag.
            const QString name = sqlName(column);
            remember(addRow(lvwFields, displayText(column), name, true, true));
            addRow(lvwOrderBy, column, name, true);
        }
        m_busy = false;
        const bool any = lvwFields->topLevelItemCount() > 0;
        chkAll->setEnabled(any);
        lvwFields->setEnabled(any);
        lvwOrderBy->setEnabled(any);
        chkSelectAll->setEnabled(any && m_maxFields == 0);
        Compose();
    } catch (const vb::Error& e) {
        // m_busy is reset here because an error can leave the loop midway; the lists keep the rows
        // added so far.
        m_busy = false;
        errorReport(holderCaption(), e);
    }
    try {
        rs.close();
        conn.close();
    } catch (const vb::Error&) {
    }
}

// The entry a ticked row adds to m_fields. With captions on, tag first_name and text First_name
// give "first_name AS " plus sqlName("First_name"); equal or empty text gives the tag alone.
QString QueryBuilder::selectEntry(const QTreeWidgetItem* row, const QString& text) const
{
    const QString tag = tagOf(row);
    if (fUseFieldCapsInQuery && !text.isEmpty() && text != tag)
        return tag + QStringLiteral(" AS ") + sqlName(text);
    return tag;
}

void QueryBuilder::fieldChanged(QTreeWidgetItem* row)
{
    if (m_busy)
        return;
    const QString before = row->data(0, TextRole).toString();
    const bool wasTicked = row->data(0, TickRole).toBool();
    const bool ticked = row->checkState(0) == Qt::Checked;
    if (row->text(0) != before) {
        fieldTextEdited(row, before);
        return;
    }
    if (ticked == wasTicked)
        return;
    m_busy = true;
    // The entry is built from the row's current text, which equals the remembered text here, so an
    // untick removes exactly what the tick added.
    const QString entry = selectEntry(row, row->text(0));
    if (ticked) {
        if (m_maxFields >= 1 && m_fieldCount == m_maxFields) {
            // At the maximum the tick is undone; m_busy keeps that change from re-entering.
            row->setCheckState(0, Qt::Unchecked); // the tick is refused
        } else {
            ++m_fieldCount;
            appendItem(m_fields, entry);
        }
    } else {
        --m_fieldCount;
        RemoveCommaItem(m_fields, entry);
    }
    remember(row);
    Compose();
    m_busy = false;
}

// With captions in the query, an empty or unchanged text is put back, and a new one replaces the
// row's entry in m_fields ("a AS Old" becomes "a AS New"). Without captions only the trimmed text
// is kept, since the entry is the tag alone.
void QueryBuilder::fieldTextEdited(QTreeWidgetItem* row, const QString& before)
{
    m_busy = true;
    const QString text = vb::trimBlanks(row->text(0));
    if (fUseFieldCapsInQuery) {
        if (text.isEmpty() || text == before) {
            row->setText(0, before); // refused
        } else {
            EditCommaList(m_fields, selectEntry(row, before), selectEntry(row, text));
            row->setText(0, text);
        }
    } else {
        row->setText(0, text);
    }
    remember(row);
    m_busy = false;
    Compose();
}

// Ticking appends and unticking removes, so the ORDER BY follows tick order: ticking b then a
// gives "b,a".
void QueryBuilder::orderByChanged(QTreeWidgetItem* row)
{
    if (m_busy)
        return;
    if (row->checkState(0) == Qt::Checked)
        appendItem(m_orderBy, tagOf(row));
    else
        RemoveCommaItem(m_orderBy, tagOf(row));
    Compose();
}

// clicked fires after the box changed, so isChecked is the new state. Unticking clears every tick;
// ticking adds unticked rows in list order up to the maximum, keeping earlier ticks first: max 2
// with c ticked gives "c,a".
void QueryBuilder::chkAll_Click()
{
    if (lvwFields->topLevelItemCount() == 0)
        return;
    m_busy = true;
    if (!chkAll->isChecked()) {
        m_fields.clear();
        m_fieldCount = 0;
        chkAll->setText(QStringLiteral("Check All"));
        for (int i = 0; i < lvwFields->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lvwFields->topLevelItem(i);
            row->setCheckState(0, Qt::Unchecked);
            remember(row);
        }
    } else {
        chkAll->setText(QStringLiteral("Uncheck All"));
        for (int i = 0; i < lvwFields->topLevelItemCount(); ++i) {
            if (m_maxFields > 0 && m_fieldCount == m_maxFields)
                break;
            QTreeWidgetItem* row = lvwFields->topLevelItem(i);
            if (row->checkState(0) == Qt::Checked)
                continue;
            row->setCheckState(0, Qt::Checked);
            remember(row);
            ++m_fieldCount;
            appendItem(m_fields, selectEntry(row, row->text(0)));
        }
    }
    Compose();
    m_busy = false;
}

// Select All writes "*" and disables per-column ticks; m_fields stays, so unticking brings the
// ticked list back.
void QueryBuilder::chkSelectAll_Click()
{
    if (m_busy)
        return;
    chkAll->setEnabled(!chkSelectAll->isChecked());
    lvwFields->setEnabled(chkAll->isEnabled());
    Compose();
}

// Relists the tables with or without the owner restriction; LoadTables shows its own messages, and
// errors it throws are dropped.
void QueryBuilder::chkUserFilter_Click()
{
    m_ownerFilter = chkUserFilter->isChecked();
    ado::Connection conn;
    try {
        openConnection(conn);
    } catch (const vb::Error& e) {
        errorReport(holderCaption(), e);
        return;
    }
    try {
        LoadTables(conn);
    } catch (const vb::Error&) {
    }
    conn.close();
}

// Looks up the name only as given; selectTableRow's fallback without the owner is not used.
void QueryBuilder::SelectTable(const QString& name)
{
    if (lvwTables->topLevelItemCount() == 0)
        return;
    if (QTreeWidgetItem* row = FindListViewItem(lvwTables, name, true, true, false)) {
        lvwTables->scrollToItem(row);
        tableClicked(row);
    }
}

// Needs a selected table that has columns; "*" is written when no column is ticked or Select All
// is on. Fields "a,b", table T and order "a" show "SELECT a,b\r\nFROM T\r\nORDER BY a", while
// m_select keeps only the first two lines.
void QueryBuilder::Compose()
{
    QTreeWidgetItem* table = selectedTable();
    m_select.clear();
    if (table && lvwFields->topLevelItemCount() > 0) {
        const bool star = m_fields.isEmpty() || chkSelectAll->isChecked();
        m_select = QStringLiteral("SELECT ") + (star ? QStringLiteral("*") : m_fields) +
                   QStringLiteral("\r\nFROM ") + tagOf(table);
    }
    if (m_select.isEmpty()) {
        txtQuery->clear();
        cmdOK->setEnabled(false);
        return;
    }
    QString text = m_select;
    if (!m_orderBy.isEmpty())
        text += QStringLiteral("\r\nORDER BY ") + m_orderBy;
    txtQuery->setText(text);
    // OK needs the column count within the limits: with min 1 and max 3, two ticks enable it,
    // while "*" on five columns counts 5 and disables it. Without a maximum it is enabled.
    const int n = chkSelectAll->isChecked() || m_fields.isEmpty() ? lvwFields->topLevelItemCount()
                                                                  : m_fieldCount;
    cmdOK->setEnabled(m_maxFields < 1 || (m_minFields <= n && n <= m_maxFields));
}

// Opens the statement forward-only and read-only to test it, then reports the outcome through
// OKClicked.
void QueryBuilder::cmdOK_Click()
{
    // The statement is tried as shown, with its ORDER BY but without the WHERE text.
    try {
        ado::Connection conn;
        openConnection(conn);
        ado::Recordset rs;
        rs.setCursorLocation(adUseClient);
        rs.open(txtQuery->text(), conn, adOpenForwardOnly, adLockReadOnly);
        rs.close();
        conn.close();
    } catch (const vb::Error& e) {
        Q_EMIT OKClicked(QStringLiteral("Error ") + QString::number(e.number()) +
                         QStringLiteral(": ") + e.description());
        return;
    }
    Q_EMIT OKClicked(QString());
}
