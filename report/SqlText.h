#pragma once

#include "platform/ado/SqlLexer.h"

#include <QString>
#include <QtGlobal>

// Text rules the query builder reads a SELECT back with and keeps its select and
// ORDER BY lists by. They know single-quoted literals, quoted names ([name] with "]]"
// for "]", "name" with '""' for '"'), commas and blanks, and nothing else: no SQL
// parser. Positions are 1-based.

// Every run of whitespace (codes up to 32) outside literals and quoted names becomes
// one blank; a trailing run is dropped. Literals and names are copied as they are,
// also when one is left open (then the rest of the text is copied unchanged).
QString NormalizeSqlSpaces(const QString& sql);

// Where " keyword " (one blank either side, case ignored) starts outside literals
// and quoted names; 0 when nowhere. `after` gets the position after its trailing
// blank (0 when not found).
qsizetype FindSqlKeyword(const QString& sql, const QString& keyword, qsizetype* after = nullptr);

// The parts of a simple "SELECT list FROM table [WHERE c] [ORDER BY o]": what it
// cannot tell stays empty. `sql` becomes its normalised form.
struct SelectParts
{
    QString fields;
    QString table;
    QString where;
    QString orderBy;
};
SelectParts SplitSelect(QString& sql);

// The first non-empty element of a comma list, trimmed; the list loses it.
QString PopCommaItem(QString& list);
// Replaces the first whole element equal to `item` (exactly) by `replacement`; an
// empty replacement removes the element.
void EditCommaList(QString& list, const QString& item, const QString& replacement);
void RemoveCommaItem(QString& list, const QString& item);

// Names are written as the connection's database wants them (ado::SqlDialect):
//   SQL Server, Access and any database not known: [name], "]" doubled;
//   SQLite: [name]; "name" when it holds a "]", which SQLite cannot double in brackets;
//   PostgreSQL: "name", '"' doubled; a plain word is read in lower case;
//   Oracle: "name", '"' doubled; a plain word is read in upper case.
using ado::SqlDialect;

// Whether one select-list entry selects `column` ("expr AS column" or the column
// itself); on an alias `column` becomes the expression and `display` the alias.
bool MatchFieldAliasPart(const QString& entry, QString& column, QString& display);
// Whether a select list selects `column`; `display` gets the text to show for it and
// `column` the form the list writes it in (SqlName).
bool MatchFieldAlias(const QString& selectList, QString& column, QString& display,
                     SqlDialect dialect);

// A name as the query builder writes it: unchanged when it is a plain word the
// database reads back as the same name and no reserved word, else quoted as the
// dialect wants. `name` is always the name itself, never SQL: one that already looks
// quoted is quoted again.
QString SqlName(const QString& name, SqlDialect dialect);
// The name inside one quoted name that is the whole text ([a]]b] and "a]b" give a]b);
// any other text as it is.
QString UnquoteSqlName(const QString& name);
// Two names the same, quoted or not, case ignored unless `cs` says otherwise.
bool SameSqlName(const QString& a, const QString& b, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// "owner.table" without "owner."; a name without an owner unchanged. A point inside
// a quoted name belongs to the name.
QString SqlNameWithoutOwner(const QString& name);
