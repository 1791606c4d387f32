#pragma once

#include "platform/ado/SqlLexer.h"
#include "platform/automation/MemoryBudget.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class VorGroup;
class Vorbook;

// Placeholders in query texts, field texts and rich text:
//   @name@            a built-in variable or a report parameter
//   [column]          a column of a group's current record ([group.column])
//   {field}           another field's formatted value ({group.field})
// "@pagenumber@" and "@pagecount@" are the report's page number and count (or what its
// services say they are).
// `state` is the caller's calculation state: in 0 first pass, 1 final pass, 2 repeat
// at print time; out 1 when everything was resolved, 2 when a token was deferred or
// depends on the page.
//
// In SQL context (the queries of a data set) values never change what the SQL does:
// a value that lands inside a quoted literal of the SQL text has its single quotes
// doubled; number parameters go in as numbers with "." (NULL when they are none),
// date parameters as the database's date literal, yes/no parameters as 0 or 1. A
// placeholder outside quotes stays a text fragment, which report authors rely on.
// The same holds for a field expression (VBScript): a value inside a string literal
// has its double quotes doubled. A number (a number parameter, a column's number, a
// sum) placed where the SQL or the expression reads it as a number is written with "."
// (LiteralTracker::numbersAsWritten); in text it shows in the user's notation.

// The language of a text whose placeholders are expanded.
enum class TextLanguage
{
    Plain,
    Sql,
    VBScript
};

// Writes a text out, read the way its language is lexed, so that each value put into
// it is fitted to where it lands and stays there. SQL is read as the connection's
// database reads it and written by ado::SqlWriter (its strings, quoted names and
// comments; a value reaches the query exactly as it is, where the text after it tells
// how, as in PostgreSQL's dollar quotes and U&'...' strings); a value between two
// quotes of the SQL text is escaped as a string's content whatever the text before it
// looks like. VBScript: inside a "..." literal " is doubled, inside a #date# literal #
// is left out, inside a ' comment line ends become blanks. Outside those a value goes
// in as it stands: a fragment of the text.
// With a budget (a text a script asked for, a field's value say), what it writes is
// charged to the budget before it is written, and stays charged until the tracker
// goes, the texts taken from it included: a text that would pass the script's bound
// raises "Out of memory" (7) before it is built.
class LiteralTracker
{
public:
    explicit LiteralTracker(TextLanguage language, ado::SqlSyntax syntax = {},
                            std::shared_ptr<automation::MemoryBudget> budget = {})
        : m_language(language), m_text(budget), m_taken(std::move(budget)), m_sql(syntax)
    {}
    TextLanguage language() const { return m_language; }
    // Text written as it stands.
    void write(QStringView text);
    // A value written so that it stays where it lands; `next` is the character the
    // text goes on with after it.
    void put(const QString& value, QChar next = QChar());
    // Whether a value put next is written as the content of a string literal.
    bool insideLiteral(QChar next = QChar()) const;
    // Whether a number put next is read back as a number, and so is written with "."
    // whatever the locale: anywhere in SQL, and in VBScript outside its literals and
    // comments. Elsewhere a number is text for the reader, in the user's notation.
    bool numbersAsWritten() const;
    // What was written since the last take(). An SQL text is taken whole: taking it
    // settles the values that waited for the text after them, and a new text begins.
    QString take();

private:
    enum class Where
    {
        Code,
        Literal,
        LineComment,
        DateLiteral
    };
    void feed(QStringView text);

    // Before `characters` more go to the SQL writer: charged twice, as the writer keeps
    // the text it reads beside the one it finishes.
    void chargeSql(qsizetype characters);

    TextLanguage m_language;
    Where m_where = Where::Code;      // VBScript
    automation::BudgetedText m_text;  // VBScript and plain text
    automation::MemoryCharge m_taken; // what the texts taken and the SQL written took
    ado::SqlWriter m_sql;
};

// A parameter's value as it goes into SQL: a date as the database's date literal
// (NULL when none), a number with "." (NULL outside quotes, nothing inside them when
// it is none), yes/no as 0 or 1, text as it is.
QString SqlParameterValue(const QString& dbType, const QString& dataType, const QString& value,
                          bool insideQuotes);

// "@name@" in an SQL text replaced by that parameter's value (SqlParameterValue, then
// fitted to where it lands like every placeholder in SQL); a name the lookup does not
// know gives the empty text. Replacements are not scanned again.
struct ParameterText
{
    QString dataType;
    QString value;
};
using ParameterLookup = std::function<std::optional<ParameterText>(const QString& name)>;
QString SubstituteParameters(const QString& sql, const ParameterLookup& lookup,
                             const QString& dbType, ado::SqlSyntax syntax = {});

// With a budget, the texts made are charged to it as LiteralTracker charges them.
QString ExpandFieldText(Vorbook& report, VorGroup& group, const QString& text, bool sqlContext,
                        quint8& state,
                        const std::shared_ptr<automation::MemoryBudget>& budget = {});
QString ExpandSpecialValues(Vorbook& report, VorGroup& group, const QString& text,
                            TextLanguage language, quint8& state,
                            const std::shared_ptr<automation::MemoryBudget>& budget = {});
QString EvalSpecialValue(Vorbook& report, VorGroup& group, const QString& token, quint8& state,
                         bool sqlContext, bool fFinal, bool fRepeat, bool numbersAsWritten = false);
// The column and field passes on a text, or on a piece of one: `where` follows the
// text written so far and is left after this piece.
QString ExpandQueryFields(Vorbook& report, VorGroup& group, const QString& text,
                          LiteralTracker& where);
QString ParseQueryFields(Vorbook& report, VorGroup& group, const QString& reference,
                         bool numbersAsWritten = false);
QString ExpandReportFieldValues(Vorbook& report, VorGroup& group, const QString& text,
                                LiteralTracker& where);
QString ParseReportFieldValue(Vorbook& report, VorGroup& group, const QString& reference);
