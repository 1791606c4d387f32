#pragma once

#include "dialogs/DialogHelpers.h"
#include "platform/vb/Error.h"
#include "report/SqlText.h"
#include "widgets/DialogKit.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace ado {
class Connection;
}

// Builds a simple SELECT over one table or view of a database without typing SQL:
// pick a table, tick columns, type a WHERE condition, tick ORDER BY columns. Shows
// the statement as it grows, tests it on OK, and reads an existing statement back
// into its lists. Names it writes are quoted when they need it, as the connection's
// database wants them (SqlName).
class QueryBuilder : public QWidget
{
    Q_OBJECT
public:
    explicit QueryBuilder(QWidget* parent = nullptr);
    ~QueryBuilder() override;

    // Title of the messages about the table list.
    QString Caption;
    // Write a field whose shown text differs from its column as "column AS text".
    bool fUseFieldCapsInQuery = false;

    // Opens a new connection on a connection string. For a report's string the report's
    // own way (frmQueryBuilder::Init): its folder for a database file named relative, its
    // time-outs.
    using ConnectionOpener =
        std::function<void(ado::Connection& connection, const QString& connectionString)>;
    // Connects, lists the tables and reads `query` back. Limits 0 mean none. Every
    // connection the builder opens is opened by `open`; without one, as a new Connection
    // opens.
    void EstablishConnection(const QString& connection, const QString& query, int maxFields,
                             int minFields, ConnectionOpener open = {});
    void SelectTable(const QString& name);

    QString Connection() const;
    // "SELECT list FROM table" on one line; "" without a table with columns.
    QString Query() const;
    QString Where() const;
    QString OrderBy() const { return m_orderBy; }
    QString TableName() const;
    QTreeWidgetItem* Tables(const QString& name) const;
    QTreeWidgetItem* Fields(const QString& name) const;

    void setAsk(DialogAsk ask) { m_ask = std::move(ask); }

    QLineEdit* txtConnection = nullptr; // the string in use, passwords hidden
    QTreeWidget* lvwTables = nullptr;
    QCheckBox* chkUserFilter = nullptr;
    QTreeWidget* lvwFields = nullptr;
    QCheckBox* chkAll = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QLineEdit* txtWhere = nullptr;
    QTreeWidget* lvwOrderBy = nullptr;
    dialogkit::TextBox* txtQuery = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

Q_SIGNALS:
    // "" when the statement opened, else "Error <number>: <description>".
    void OKClicked(const QString& status);
    void CloseClicked();

private:
    void initialise();
    bool LoadTables(ado::Connection& connection);
    // Selects the row of a table, found by its name as listed or without its owner.
    QTreeWidgetItem* selectTableRow(const QString& name);
    // The selected table row (the list selects one at most), nullptr for none.
    QTreeWidgetItem* selectedTable() const;
    void tableClicked(QTreeWidgetItem* row);
    void fieldChanged(QTreeWidgetItem* row);
    void orderByChanged(QTreeWidgetItem* row);
    void fieldTextEdited(QTreeWidgetItem* row, const QString& before);
    void chkAll_Click();
    void chkSelectAll_Click();
    void chkUserFilter_Click();
    void cmdOK_Click();
    void Compose();
    QString selectEntry(const QTreeWidgetItem* row, const QString& text) const;
    QString holderCaption() const;
    void errorReport(const QString& caption, const vb::Error& e);
    void restoreTicks(ado::Connection& conn, const SelectParts& parts);
    // Opens `conn` on the connection in use, finding its database as the first one did.
    void openConnection(ado::Connection& conn) const;
    QString sqlName(const QString& name) const { return SqlName(name, m_dialect); }

    QString m_connection; // the string in use, once the tables were listed
    ConnectionOpener m_open;
    SqlDialect m_dialect = SqlDialect::Generic;
    QString m_fields;
    QString m_orderBy;
    QString m_shownTable; // the table whose columns the field list shows
    QString m_select;     // the statement without ORDER BY
    int m_fieldCount = 0;
    int m_minFields = 0;
    int m_maxFields = 0;
    bool m_busy = false;
    QString m_owner;
    bool m_ownerFilter = false;
    DialogAsk m_ask;
};
