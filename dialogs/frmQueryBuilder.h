#pragma once

#include "dialogs/DialogHelpers.h"

#include <QDialog>

class QueryBuilder;
class Vorbook;

// "Query Builder": hosts the query builder and turns its result into one SQL text,
// "SELECT list FROM table [WHERE condition] [ORDER BY list]".
class frmQueryBuilder : public QDialog
{
    Q_OBJECT
public:
    explicit frmQueryBuilder(QWidget* parent = nullptr);

    // True when the builder connected and listed the tables (else it said why).
    bool Init(const QString& connection, const QString& query, int maxFields, int minFields);
    // The same over a report's connection, its database found as the report finds it and
    // each wait bounded by the report's time-outs.
    bool Init(const Vorbook& report, const QString& query, int maxFields, int minFields);
    void setAsk(DialogAsk ask);

    QueryBuilder* ctlQBuilder = nullptr;
    // The chosen SQL; "" when the user closed the builder without OK.
    QString sQuery;

private:
    void OKClicked(const QString& status);
    DialogAsk m_ask;
};

// Shows the builder over `parent` on the report's connection, starting from `sql`, with
// the field limits (0 none). The chosen SQL, or "" when the user chose none. For
// callers that checked the connection already.
QString BuildQuery(QWidget* parent, const Vorbook& report, const QString& sql, int maxFields,
                   int minFields, const DialogAsk& ask = {});

// "Report does not have a valid connection!", with why the report's last attempt to
// connect failed when it made one.
QString noConnectionMessage(const Vorbook& report);

// How the group, parameter definition and field dialogs build a query over the
// report's connection: says noConnectionMessage (titled
// `caption`) when the report has none; otherwise shows the builder over `parent`
// with the current SQL and the field limits (0 none). The chosen SQL, or "" when the
// user chose none (the caller keeps its text).
QString BuildReportQuery(Vorbook& report, QWidget* parent, const QString& caption,
                         const QString& sql, int maxFields, int minFields,
                         const DialogAsk& ask = {});
