#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <utility>
#include <vector>

// SQL text read the way the database of a connection reads it: where its strings,
// quoted names and comments begin and end, where one statement ends. Used to place a
// value into SQL text so that it stays where it is put, and to run one statement only.
namespace ado {

class ConnectionString;

// The databases whose SQL is read apart. Generic is one not recognised: standard SQL
// quoting, and values placed into strings escaped for the backslash as well.
enum class SqlDialect : quint8
{
    Generic,
    SQLite,
    PostgreSQL,
    MySQL,
    Oracle,
    SqlServer,
    Access,
};
constexpr int SqlDialectCount = 7;

struct SqlSyntax
{
    SqlDialect dialect = SqlDialect::Generic;
    // A backslash escapes the next character in a plain '...' string (and in a
    // "..." string of MySQL): MySQL by default, PostgreSQL with
    // standard_conforming_strings off.
    bool backslashEscapes = false;

    // The syntax a database of that dialect has unless configured otherwise.
    static SqlSyntax of(SqlDialect dialect);
    bool operator==(const SqlSyntax&) const = default;
};

// The dialect of a database by the name it gives itself ("DBMS Name"); Generic for a
// name not recognised.
SqlDialect sqlDialectOfDbms(const QString& dbmsName);
// The dialect a connection string leads to, by its provider or ODBC driver name;
// Generic when it does not tell.
SqlDialect sqlDialectOfConnectionString(const ConnectionString& cs);
SqlDialect sqlDialectOfConnectionString(const QString& connectionString);
QString sqlDialectName(SqlDialect dialect);

// Where a character of SQL text stands.
enum class SqlPlace : quint8
{
    Code,
    String,       // a string literal: '...', E'...', $tag$...$tag$, q'[...]', MySQL "..."
    Name,         // a quoted name: "...", [...], `...`
    LineComment,  // -- (MySQL also #) to the end of the line
    BlockComment, // /* ... */ (nested in PostgreSQL and SQL Server)
    DateLiteral,  // Access: #...#
};

// Reads SQL text as it is written, piece after piece, and tells where the next
// character lands and how a value must be written there to stay there.
class SqlLexer
{
public:
    explicit SqlLexer(SqlSyntax syntax = {});

    const SqlSyntax& syntax() const { return m_syntax; }
    void feed(QStringView text);

    // Where the next character lands. Text that only the next character decides
    // counts as ended: after "'a'" a string is closed ("''" would go on with it), after
    // "-" the code goes on.
    SqlPlace place() const;
    // Goes up by one with every string, quoted name, comment and date begun: the same
    // number before and after some text means the text stayed inside the one open.
    // (PostgreSQL: the rest of a string continued on a later line counts as begun.)
    quint64 region() const { return m_region; }
    // Inside a '...' string (any of its kinds), a dollar-quoted string or a quoted
    // name: where it began, at its opening quote or at the first "$" of its
    // delimiter (a string continued on a later line began at its first part); -1
    // elsewhere.
    qsizetype openedAt() const;
    // Inside a dollar-quoted string: its delimiter ("$tag$"); empty elsewhere.
    QStringView dollarDelimiter() const;
    // Inside PostgreSQL's U&'...' string or U&"..." name, which read an escape
    // character that a UESCAPE clause after them may name.
    bool unicodeEscapes() const;

    // `value` written so that, put next, it stays where place() is: in a string its
    // quote (and where the string takes backslash escapes, the backslash) doubled, a
    // "$" that would end a dollar-quoted string or a "'" that would end an Oracle
    // q'[...]' string left out (and so is the value's end where `next` would end the
    // string with it: "]" before "'" in q'[...]'); in a quoted name its closing character (and in
    // U&"...", the backslash) doubled; in a line comment no line end, in a block
    // comment "*" and "/" spaced out; in an Access date no "#". In code it stays as it
    // is, a fragment of the SQL - unless `next`, the character the text goes on with
    // after the value, is the quote that the text so far ends with: a value written
    // between two quotes is escaped as the content of that string whatever the text
    // before it looks like.
    // This is what the text so far tells. SqlWriter also reads the text after a value,
    // and writes one exactly where only that text tells how (dollar quotes, U&).
    QString fit(QStringView value, QChar next = QChar()) const;
    // Whether a value put next (followed by `next`) is escaped as the content of a
    // string: place() is String, or the value is written between two quotes.
    bool quotedString(QChar next = QChar()) const;
    // Inside a dollar-quoted or q'...' string, which have no escape: `written` put next
    // ends with characters that begin the string's closing delimiter (a "$" and the
    // start of the tag, q'[...]''s "]"), and `next` after it would go on with that one
    // (end the string there, or go on with the delimiter begun).
    bool closingGoesOn(QStringView written, QChar next) const;
    // How much of `written`, put next, comes before those characters: all of it when it
    // ends with none.
    qsizetype closingFree(QStringView written) const;

    // The text fed so far ended (what only a next character would decide is decided).
    void finish();
    // Where the second statement with content begins (after a ";" that ends one),
    // -1 when there is none so far.
    qsizetype secondStatementAt() const { return m_secondAt; }
    // Where the ";" that ends the first statement with content is; -1 when none has.
    qsizetype firstStatementEnd() const { return m_firstEnd; }

private:
    enum class St : quint8
    {
        Code,
        Dash,        // "-" in code: a line comment when "-" follows
        DashDash,    // MySQL: "--", a line comment when a blank follows
        Slash,       // "/" in code: a block comment when "*" follows
        BlockOpen,   // MySQL: "/*" just read; "/*!" and "/*M!" hold code
        BlockOpenM,  // MySQL: "/*M"
        Dollar,      // PostgreSQL: "$" and a tag so far
        UAmp,        // PostgreSQL: "U&"
        VersionStar, // MySQL, in the code of "/*!...*/": "*" that may close it
        String,
        StringQuote,  // the closing quote, or the first of a doubled one
        StringEscape, // after a backslash that escapes
        DollarString,
        QStart, // Oracle: "q'", the opening delimiter next
        QString,
        QClose, // Oracle: the closing delimiter, "'" would end the string
        Name,
        NameQuote, // the closing character, or the first of a doubled one
        LineComment,
        Block,
        BlockStar,  // "*" in a block comment
        BlockSlash, // "/" in a block comment that nests
        Date,
    };

    void step(QChar c);
    void code(QChar c);
    void beginString(QChar quote, bool escapes, bool unicode);
    void beginName(QChar close, bool unicode = false);
    bool continuesString(QChar c);
    void beginRegion(St state);
    void content(qsizetype at);
    void resolvePending();
    bool wordIs(const char* word) const;
    bool identChar(QChar c) const;
    QString droppingClosers(QStringView value, QChar next) const;
    qsizetype closingLength() const;

    SqlSyntax m_syntax;
    St m_st = St::Code;
    // PostgreSQL: whether the string just closed may go on with a '...' part.
    enum class Continuation : quint8
    {
        None,
        SameLine, // not yet: a line end must come first
        NextLine, // a "'" would go on with it
    };

    QChar m_quote;            // the character that closes the open string or name
    bool m_escapes = false;   // the open string takes backslash escapes
    bool m_unicode = false;   // the open string or name is PostgreSQL's U&'...', U&"..."
    qsizetype m_quoteAt = -1; // where the open string or name began
    Continuation m_continuation = Continuation::None;
    QString m_delimiter;      // the open dollar-quoted string's "$tag$"
    qsizetype m_match = 0;    // how much of it the text ends with
    int m_depth = 0;          // block comments open
    bool m_inVersion = false; // MySQL: inside "/*!...*/"
    QChar m_word[3];          // the start of the word just read in code
    int m_wordLength = 0;     // its length, 3 for any longer
    quint64 m_region = 0;
    qsizetype m_pos = 0;
    qsizetype m_pendingAt = -1; // where the pending code began (Dash, Slash, ...)
    QChar m_last;               // the last character fed
    bool m_content = false;     // the current statement has content
    int m_done = 0;             // statements with content ended by ";"
    qsizetype m_firstEnd = -1;
    qsizetype m_secondAt = -1;
};

// SQL text written piece by piece: text as it stands, and values each written so that
// it stays where it lands (SqlLexer::fit) and reaches the database exactly as it is.
// Where only the text after a value tells how to write it, the value waits for that
// text, up to finish():
// - PostgreSQL's U&'...' strings and U&"..." names read an escape character, the one
//   a UESCAPE clause after them names, else the backslash: a value has that character
//   doubled (and the quote), nothing else.
// - A dollar-quoted string has no escape: a value goes in as it is, and where the
//   string's content would then hold its delimiter (the value holds it, or it and
//   the text around it make one up) the string is given a tag that nothing in its
//   content holds, at both ends; the database reads the same string. A delimiter
//   that a value put in code helped make is the SQL's own fragment and is never
//   changed: a value in that string is written at once, as SqlLexer::fit says.
// Where a string has no escape (dollar quotes, Oracle's q'[...]'), the end of a value
// that begins the string's closing delimiter is held back until the text after it
// shows whether it would end the string there: then it is left out.
class SqlWriter
{
public:
    explicit SqlWriter(SqlSyntax syntax = {});

    // Where the text written so far ends; a value waiting counts as written.
    const SqlLexer& lexer() const { return m_lexer; }
    void write(QStringView text);
    // `value` put next; `next` is the character the text goes on with after it.
    void put(QStringView value, QChar next = QChar());
    // The text written, every value settled as the text after it tells; the writer
    // starts a new text.
    QString finish();

private:
    // A dollar-quoted string, U&'...' string or U&"..." name that values were put in.
    struct Quoted
    {
        qsizetype at;       // where it began (SqlLexer::openedAt)
        qsizetype end = -1; // after its last closing quote; -1 while it is open
        QString delimiter;  // a dollar quote's; empty for U&
    };
    // A value put there, written at `at` in place of `size` characters of the text.
    struct Waiting
    {
        qsizetype at;
        qsizetype size;
        QString value;
        std::size_t quoted;
    };

    void feed(QStringView text);
    std::size_t quotedHere(QStringView delimiter);
    bool writtenByValue(qsizetype at, qsizetype size) const;

    SqlLexer m_lexer;
    QString m_text; // as the lexer read it: a value waiting in a dollar quote as blanks
    std::vector<Quoted> m_quoted;
    std::vector<Waiting> m_waiting;
    // Where values put in code were written: [from, to) of the text.
    std::vector<std::pair<qsizetype, qsizetype>> m_fragments;
    QString m_held; // the end of a value held back (not yet in m_text)
};

// Where the second statement of `sql` begins; -1 when it holds one statement or none.
// What follows a ";" is a statement unless it is only blanks, comments and ";".
qsizetype secondStatementAt(QStringView sql, SqlSyntax syntax);
// The one statement `sql` holds, without a closing ";" and the blanks and comments
// after it. A second statement is refused with error 80040E14 from `source` saying so
// (and showing its start): nothing may run.
QString singleStatement(const QString& sql, SqlSyntax syntax, const QString& source);

} // namespace ado
