#include "platform/ado/SqlLexer.h"

#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Provider.h"
#include "platform/vb/Text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ado {

namespace {

bool containsText(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32 || c.isSpace();
}

bool isAsciiLetter(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(char16_t u)
{
    return u >= '0' && u <= '9';
}

// PostgreSQL: a dollar quote's tag is an identifier without "$".
bool isTagChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(u) || u == '_' || u >= 0x80 || (!first && isDigit(u));
}

// Oracle's q'...': the bracket that opens the string is closed by its pair.
QChar closerOf(QChar open)
{
    switch (open.unicode()) {
    case '[':
        return u']';
    case '{':
        return u'}';
    case '(':
        return u')';
    case '<':
        return u'>';
    default:
        return open;
    }
}

QString doubled(QStringView value, QChar c)
{
    QString out;
    out.reserve(value.size() + 2);
    for (QChar v : value) {
        out += v;
        if (v == c)
            out += v;
    }
    return out;
}

} // namespace

SqlSyntax SqlSyntax::of(SqlDialect dialect)
{
    return {dialect, dialect == SqlDialect::MySQL};
}

SqlDialect sqlDialectOfDbms(const QString& dbmsName)
{
    if (containsText(dbmsName, "sqlite"))
        return SqlDialect::SQLite;
    if (containsText(dbmsName, "postgres"))
        return SqlDialect::PostgreSQL;
    if (containsText(dbmsName, "mysql") || containsText(dbmsName, "mariadb"))
        return SqlDialect::MySQL;
    if (containsText(dbmsName, "oracle"))
        return SqlDialect::Oracle;
    if (containsText(dbmsName, "sql server") || containsText(dbmsName, "adaptive server") ||
        containsText(dbmsName, "sybase"))
        return SqlDialect::SqlServer;
    if (containsText(dbmsName, "jet") || containsText(dbmsName, "access") ||
        containsText(dbmsName, "mdb"))
        return SqlDialect::Access;
    return SqlDialect::Generic;
}

SqlDialect sqlDialectOfConnectionString(const QString& connectionString)
{
    return sqlDialectOfConnectionString(ConnectionString::parse(connectionString));
}

SqlDialect sqlDialectOfConnectionString(const ConnectionString& cs)
{
    const QString family = providerFamily(cs.value(QStringLiteral("Provider")), cs);
    if (family == QLatin1String("SQLite"))
        return SqlDialect::SQLite;
    if (family == QLatin1String("SQLOLEDB"))
        return SqlDialect::SqlServer;
    if (family == QLatin1String("Microsoft.Jet.OLEDB"))
        return SqlDialect::Access;
    if (family == QLatin1String("MSDAORA"))
        return SqlDialect::Oracle;
    if (family != QLatin1String("MSDASQL"))
        return SqlDialect::Generic;
    // An ODBC driver says by its name what it reaches; a data source name does not.
    const ConnectionString extended =
        ConnectionString::parse(cs.value(QStringLiteral("Extended Properties")));
    const QString driver =
        cs.value(QStringLiteral("Driver"), extended.value(QStringLiteral("Driver")));
    if (containsText(driver, "postgres") || containsText(driver, "psql"))
        return SqlDialect::PostgreSQL;
    if (containsText(driver, "tds") || containsText(driver, "sql server"))
        return SqlDialect::SqlServer;
    return sqlDialectOfDbms(driver);
}

QString sqlDialectName(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Generic:
        return QStringLiteral("generic SQL");
    case SqlDialect::SQLite:
        return QStringLiteral("SQLite");
    case SqlDialect::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case SqlDialect::MySQL:
        return QStringLiteral("MySQL");
    case SqlDialect::Oracle:
        return QStringLiteral("Oracle");
    case SqlDialect::SqlServer:
        return QStringLiteral("SQL Server");
    case SqlDialect::Access:
        return QStringLiteral("Access");
    }
    return {};
}

SqlLexer::SqlLexer(SqlSyntax syntax) : m_syntax(syntax) {}

void SqlLexer::feed(QStringView text)
{
    for (QChar c : text) {
        step(c);
        m_last = c;
        ++m_pos;
    }
}

bool SqlLexer::identChar(QChar c) const
{
    const char16_t u = c.unicode();
    if (isAsciiLetter(u) || isDigit(u) || u == '_' || u == '$' || u >= 0x80)
        return true;
    return u == '#' &&
           (m_syntax.dialect == SqlDialect::Oracle || m_syntax.dialect == SqlDialect::SqlServer);
}

bool SqlLexer::wordIs(const char* word) const
{
    const int n = int(qstrlen(word));
    if (m_wordLength != n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (m_word[i].toLower() != QLatin1Char(word[i]))
            return false;
    }
    return true;
}

void SqlLexer::content(qsizetype at)
{
    if (m_content)
        return;
    m_content = true;
    if (m_done >= 1 && m_secondAt < 0)
        m_secondAt = at;
}

void SqlLexer::beginRegion(St state)
{
    m_st = state;
    ++m_region;
    m_wordLength = 0;
}

void SqlLexer::beginString(QChar quote, bool escapes, bool unicode)
{
    m_quote = quote;
    m_escapes = escapes;
    m_unicode = unicode;
    m_quoteAt = m_pos;
    beginRegion(St::String);
}

void SqlLexer::beginName(QChar close, bool unicode)
{
    m_quote = close;
    m_unicode = unicode;
    m_quoteAt = m_pos;
    beginRegion(St::Name);
}

void SqlLexer::code(QChar c)
{
    const SqlDialect d = m_syntax.dialect;
    switch (c.unicode()) {
    case '\'':
        content(m_pos);
        if (d == SqlDialect::PostgreSQL && wordIs("e")) {
            beginString(c, true, false);
        } else if (d == SqlDialect::Oracle && (wordIs("q") || wordIs("nq"))) {
            m_quoteAt = m_pos;
            beginRegion(St::QStart);
        } else {
            beginString(c, m_syntax.backslashEscapes, false);
        }
        return;
    case '"':
        content(m_pos);
        if (d == SqlDialect::MySQL)
            beginString(c, m_syntax.backslashEscapes, false);
        else if (d == SqlDialect::Access)
            beginString(c, false, false);
        else
            beginName(c);
        return;
    case '`':
        if (d == SqlDialect::SQLite || d == SqlDialect::MySQL || d == SqlDialect::Access ||
            d == SqlDialect::Generic) {
            content(m_pos);
            beginName(c);
            return;
        }
        break;
    case '[':
        if (d == SqlDialect::SQLite || d == SqlDialect::SqlServer || d == SqlDialect::Access ||
            d == SqlDialect::Generic) {
            content(m_pos);
            beginName(u']');
            return;
        }
        break;
    case '-':
    case '/':
        // Access SQL has no comments: "--" is two minus signs there.
        if (d == SqlDialect::Access)
            break;
        m_st = c == u'-' ? St::Dash : St::Slash;
        m_pendingAt = m_pos;
        m_wordLength = 0;
        return;
    case '#':
        if (d == SqlDialect::MySQL) {
            beginRegion(St::LineComment);
            return;
        }
        if (d == SqlDialect::Access) {
            content(m_pos);
            beginRegion(St::Date);
            return;
        }
        break;
    case '$':
        // Inside a word "$" belongs to it; "$1" is a parameter, "$tag$" a quote.
        if (d == SqlDialect::PostgreSQL && m_wordLength == 0) {
            m_st = St::Dollar;
            m_delimiter = QStringLiteral("$");
            m_pendingAt = m_pos;
            return;
        }
        break;
    case '&':
        if (d == SqlDialect::PostgreSQL && wordIs("u")) {
            m_st = St::UAmp;
            m_pendingAt = m_pos;
            m_wordLength = 0;
            return;
        }
        break;
    case '*':
        if (m_inVersion) {
            m_st = St::VersionStar;
            m_pendingAt = m_pos;
            m_wordLength = 0;
            return;
        }
        break;
    case ';':
        m_wordLength = 0;
        if (m_content) {
            m_content = false;
            if (++m_done == 1)
                m_firstEnd = m_pos;
        }
        return;
    default:
        break;
    }
    if (identChar(c)) {
        if (m_wordLength < 3)
            m_word[m_wordLength++] = c;
    } else {
        m_wordLength = 0;
    }
    if (!isBlank(c))
        content(m_pos);
}

void SqlLexer::step(QChar c)
{
    const SqlDialect d = m_syntax.dialect;
    // A state that only the next character decides hands that character on to the
    // state it settles in: the loop goes round again.
    for (;;) {
        if (m_continuation != Continuation::None && continuesString(c))
            return;
        switch (m_st) {
        case St::Code:
            code(c);
            return;
        case St::Dash:
            if (c == u'-') {
                if (d == SqlDialect::MySQL)
                    m_st = St::DashDash;
                else
                    beginRegion(St::LineComment);
                return;
            }
            m_st = St::Code;
            content(m_pendingAt);
            continue;
        case St::DashDash:
            // MySQL: "--" starts a comment only before a blank or a control character.
            if (c.unicode() <= 32 || c.category() == QChar::Other_Control) {
                beginRegion(St::LineComment);
                continue;
            }
            if (c == u'-') {
                m_pendingAt = m_pos - 1;
                return; // the last two are "--" again
            }
            m_st = St::Code;
            content(m_pendingAt);
            continue;
        case St::Slash:
            if (c == u'*') {
                m_depth = 1;
                beginRegion(d == SqlDialect::MySQL ? St::BlockOpen : St::Block);
                return;
            }
            m_st = St::Code;
            content(m_pendingAt);
            continue;
        case St::BlockOpen:
        case St::BlockOpenM:
            if (c == u'!') {
                m_st = St::Code;
                m_depth = 0;
                m_inVersion = true;
                content(m_pendingAt);
                return;
            }
            if (c == u'M' && m_st == St::BlockOpen) {
                m_st = St::BlockOpenM;
                return;
            }
            m_st = St::Block;
            continue;
        case St::Dollar:
            if (c == u'$') {
                m_delimiter += c;
                m_match = 0;
                m_quoteAt = m_pendingAt;
                content(m_pendingAt);
                beginRegion(St::DollarString);
                return;
            }
            if (isTagChar(c, m_delimiter.size() == 1)) {
                m_delimiter += c;
                return;
            }
            // No dollar quote: a "$" and maybe a word, as code.
            m_st = St::Code;
            content(m_pendingAt);
            m_wordLength = m_delimiter.size() > 1 ? 3 : 0;
            continue;
        case St::UAmp:
            if (c == u'\'') {
                content(m_pendingAt);
                beginString(c, false, true);
                return;
            }
            if (c == u'"') {
                content(m_pendingAt);
                beginName(c, true);
                return;
            }
            m_st = St::Code;
            content(m_pendingAt);
            continue;
        case St::VersionStar:
            if (c == u'/') {
                m_st = St::Code;
                m_inVersion = false;
                return;
            }
            m_st = St::Code;
            content(m_pendingAt);
            continue;
        case St::String:
            if (m_escapes && c == u'\\')
                m_st = St::StringEscape;
            else if (c == m_quote)
                m_st = St::StringQuote;
            return;
        case St::StringEscape:
            m_st = St::String;
            return;
        case St::StringQuote:
            if (c == m_quote) {
                m_st = St::String; // a doubled quote: the string goes on
                return;
            }
            m_st = St::Code;
            if (d == SqlDialect::PostgreSQL && m_quote == u'\'')
                m_continuation = Continuation::SameLine;
            continue;
        case St::DollarString:
            // "$" stands only at the ends of the delimiter: a "$" that does not go on
            // with it starts it anew.
            if (c == m_delimiter.at(m_match)) {
                if (++m_match == m_delimiter.size())
                    m_st = St::Code;
            } else {
                m_match = c == u'$' ? 1 : 0;
            }
            return;
        case St::QStart:
            m_quote = closerOf(c);
            m_st = St::QString;
            return;
        case St::QString:
            if (c == m_quote)
                m_st = St::QClose;
            return;
        case St::QClose:
            if (c == u'\'')
                m_st = St::Code;
            else if (c != m_quote)
                m_st = St::QString;
            return;
        case St::Name:
            if (c == m_quote)
                m_st = St::NameQuote;
            return;
        case St::NameQuote:
            if (c == m_quote) {
                m_st = St::Name;
                return;
            }
            m_st = St::Code;
            continue;
        case St::LineComment:
            if (c == u'\n' ||
                (c == u'\r' && (d == SqlDialect::PostgreSQL || d == SqlDialect::SqlServer ||
                                d == SqlDialect::Generic)))
                m_st = St::Code;
            return;
        case St::Block:
            if (c == u'*')
                m_st = St::BlockStar;
            else if (c == u'/' && (d == SqlDialect::PostgreSQL || d == SqlDialect::SqlServer))
                m_st = St::BlockSlash;
            return;
        case St::BlockStar:
            if (c == u'/') {
                if (--m_depth <= 0) {
                    m_depth = 0;
                    m_st = St::Code;
                } else {
                    m_st = St::Block;
                }
            } else if (c != u'*') {
                m_st = St::Block;
            }
            return;
        case St::BlockSlash:
            if (c == u'*') {
                ++m_depth;
                m_st = St::Block;
                return;
            }
            m_st = St::Block;
            continue;
        case St::Date:
            if (c == u'#')
                m_st = St::Code;
            return;
        }
        return;
    }
}

// PostgreSQL reads a '...' string that follows the closing quote of another, across
// blanks and line comments that hold a line end, as the rest of that string: read the
// way its first part is (E'...' with backslash escapes, U&'...' with its escape
// character). True when `c` begins that rest.
bool SqlLexer::continuesString(QChar c)
{
    const char16_t u = c.unicode();
    const bool lineEnd = u == '\n' || u == '\r';
    switch (m_st) {
    case St::Code:
        if (lineEnd) {
            m_continuation = Continuation::NextLine;
            return false;
        }
        if (u == ' ' || u == '\t' || u == '\f' || u == '-' ||
            (u == '\v' && m_continuation == Continuation::NextLine))
            return false;
        if (u == '\'' && m_continuation == Continuation::NextLine) {
            // The same string goes on: its quote, escapes and start stay.
            m_continuation = Continuation::None;
            beginRegion(St::String);
            return true;
        }
        break;
    case St::Dash:
        if (u == '-')
            return false;
        break;
    case St::LineComment:
        if (lineEnd)
            m_continuation = Continuation::NextLine;
        return false;
    default:
        break;
    }
    m_continuation = Continuation::None;
    return false;
}

void SqlLexer::resolvePending()
{
    switch (m_st) {
    case St::Dash:
    case St::Slash:
    case St::Dollar:
    case St::UAmp:
    case St::VersionStar:
        m_st = St::Code;
        content(m_pendingAt);
        break;
    case St::DashDash:
        // "--" at the very end is a comment of nothing.
        beginRegion(St::LineComment);
        break;
    case St::BlockOpen:
    case St::BlockOpenM:
        m_st = St::Block;
        break;
    case St::StringQuote:
    case St::NameQuote:
        m_st = St::Code;
        break;
    default:
        break;
    }
}

void SqlLexer::finish()
{
    resolvePending();
}

qsizetype SqlLexer::openedAt() const
{
    switch (m_st) {
    case St::String:
    case St::StringEscape:
    case St::DollarString:
    case St::QStart:
    case St::QString:
    case St::QClose:
    case St::Name:
        return m_quoteAt;
    default:
        return -1;
    }
}

QStringView SqlLexer::dollarDelimiter() const
{
    return m_st == St::DollarString ? QStringView(m_delimiter) : QStringView();
}

bool SqlLexer::unicodeEscapes() const
{
    return m_unicode && (m_st == St::String || m_st == St::Name);
}

SqlPlace SqlLexer::place() const
{
    switch (m_st) {
    case St::String:
    case St::StringEscape:
    case St::DollarString:
    case St::QStart:
    case St::QString:
    case St::QClose:
        return SqlPlace::String;
    case St::Name:
        return SqlPlace::Name;
    case St::LineComment:
        return SqlPlace::LineComment;
    case St::BlockOpen:
    case St::BlockOpenM:
    case St::Block:
    case St::BlockStar:
    case St::BlockSlash:
        return SqlPlace::BlockComment;
    case St::Date:
        return SqlPlace::DateLiteral;
    default:
        return SqlPlace::Code;
    }
}

namespace {

// `value` as the content of a string closed by `quote`: the quote doubled, and the
// backslash where `backslash` says the string reads it as an escape.
QString escapedString(QStringView value, QChar quote, bool backslash)
{
    QString out;
    out.reserve(value.size() + 2);
    for (QChar v : value) {
        out += v;
        if (v == quote || (backslash && v == u'\\'))
            out += v;
    }
    return out;
}

} // namespace

QString SqlLexer::droppingClosers(QStringView value, QChar next) const
{
    // Neither a dollar-quoted nor a q'...' string has an escape: a character that would
    // end it is left out, the rest goes in as it is; so is an end that begins the
    // string's closing delimiter where `next` goes on with it.
    SqlLexer at = *this;
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        SqlLexer then = at;
        then.step(c);
        if (then.place() != SqlPlace::String || then.m_region != m_region)
            continue;
        at = then;
        out += c;
    }
    if (closingGoesOn(out, next))
        out.truncate(closingFree(out));
    return out;
}

qsizetype SqlLexer::closingLength() const
{
    switch (m_st) {
    case St::QClose:
        return 1;
    case St::DollarString:
        return m_match;
    default:
        return 0;
    }
}

qsizetype SqlLexer::closingFree(QStringView written) const
{
    SqlLexer at = *this;
    qsizetype free = 0;
    for (qsizetype i = 0; i < written.size(); ++i) {
        at.step(written[i]);
        if (at.closingLength() == 0)
            free = i + 1;
    }
    return free;
}

bool SqlLexer::closingGoesOn(QStringView written, QChar next) const
{
    if (next.isNull() || written.isEmpty())
        return false;
    SqlLexer at = *this;
    for (QChar c : written)
        at.step(c);
    const qsizetype begun = at.closingLength();
    if (begun == 0)
        return false;
    at.step(next);
    return at.place() != SqlPlace::String || at.m_region != m_region ||
           at.closingLength() == begun + 1;
}

bool SqlLexer::quotedString(QChar next) const
{
    if (place() == SqlPlace::String)
        return true;
    if (place() != SqlPlace::Code || next.isNull() || m_last != next)
        return false;
    return next == u'\'' || (next == u'"' && (m_syntax.dialect == SqlDialect::MySQL ||
                                              m_syntax.dialect == SqlDialect::Access));
}

QString SqlLexer::fit(QStringView value, QChar next) const
{
    const bool generic = m_syntax.dialect == SqlDialect::Generic;
    switch (m_st) {
    case St::String:
        // A database not recognised may read a backslash as an escape: doubled.
        return escapedString(value, m_quote, m_escapes || m_unicode || generic);
    case St::StringEscape:
        // The text's own backslash escapes the value's first character.
        if (value.isEmpty())
            return {};
        return value.first(1).toString() + escapedString(value.mid(1), m_quote, true);
    case St::DollarString:
    case St::QStart:
    case St::QString:
    case St::QClose:
        return droppingClosers(value, next);
    case St::Name:
        // U&"..." reads a backslash as an escape (unless a UESCAPE clause after it
        // names another character: SqlWriter reads that far).
        return escapedString(value, m_quote, m_unicode);
    case St::LineComment: {
        QString v = value.toString();
        for (QChar& c : v) {
            if (vb::isLineBreak(c))
                c = u' ';
        }
        return v;
    }
    case St::BlockOpen:
    case St::BlockOpenM:
    case St::Block:
    case St::BlockStar:
    case St::BlockSlash: {
        // Spaced out, "*" and "/" can neither close this comment nor open one inside;
        // after MySQL's "/*" a blank keeps "!" from turning the comment into code.
        QString v = value.toString();
        v.replace(u'*', QStringLiteral(" * "));
        v.replace(u'/', QStringLiteral(" / "));
        if (m_st == St::BlockOpen || m_st == St::BlockOpenM)
            v.prepend(u' ');
        return v;
    }
    case St::Date: {
        QString v = value.toString();
        v.remove(u'#');
        return v;
    }
    default:
        break;
    }
    // In code: a fragment, unless it stands between two quotes.
    if (!next.isNull() && m_last == next) {
        if (next == u'\'')
            return escapedString(value, next, true);
        if (next == u'"')
            return escapedString(value, next, m_syntax.dialect == SqlDialect::MySQL || generic);
        if (next == u'`' &&
            (m_syntax.dialect == SqlDialect::SQLite || m_syntax.dialect == SqlDialect::MySQL ||
             m_syntax.dialect == SqlDialect::Access || generic))
            return doubled(value, next);
    }
    return value.toString();
}

namespace {

bool isPostgresBlank(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\v':
        return true;
    default:
        return false;
    }
}

// PostgreSQL: where the text goes on after the blanks and comments from `at` on.
qsizetype pastBlanks(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    while (at < n) {
        if (isPostgresBlank(text[at])) {
            ++at;
        } else if (text.mid(at, 2) == u"--") {
            while (at < n && text[at] != u'\n' && text[at] != u'\r')
                ++at;
        } else if (text.mid(at, 2) == u"/*") {
            at += 2;
            for (int depth = 1; at < n && depth > 0;) {
                if (text.mid(at, 2) == u"/*") {
                    ++depth;
                    at += 2;
                } else if (text.mid(at, 2) == u"*/") {
                    --depth;
                    at += 2;
                } else {
                    ++at;
                }
            }
        } else {
            break;
        }
    }
    return at;
}

// The content of the string literal at `at` ('...', E'...' or $tag$...$tag$), when it
// is read here; nothing otherwise.
std::optional<QString> stringAt(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    bool escapes = false;
    if (at + 1 < n && (text[at] == u'E' || text[at] == u'e') && text[at + 1] == u'\'') {
        escapes = true;
        ++at;
    }
    if (at < n && text[at] == u'\'') {
        QString content;
        for (qsizetype i = at + 1; i < n; ++i) {
            if (text[i] != u'\'') {
                content += text[i];
            } else if (i + 1 < n && text[i + 1] == u'\'') {
                content += text[i];
                ++i;
            } else {
                // An escape in an E'...' string is not read here.
                if (escapes && content.contains(u'\\'))
                    return std::nullopt;
                return content;
            }
        }
        return std::nullopt;
    }
    if (at < n && text[at] == u'$') {
        qsizetype tagEnd = at + 1;
        while (tagEnd < n && isTagChar(text[tagEnd], tagEnd == at + 1))
            ++tagEnd;
        if (tagEnd >= n || text[tagEnd] != u'$')
            return std::nullopt;
        const QStringView delimiter = text.mid(at, tagEnd + 1 - at);
        const qsizetype close = text.indexOf(delimiter, tagEnd + 1);
        if (close < 0)
            return std::nullopt;
        return text.mid(tagEnd + 1, close - tagEnd - 1).toString();
    }
    return std::nullopt;
}

// The escape character of the U&'...' string or U&"..." name that ends at `end`: the
// one the UESCAPE clause after it names, else the backslash (also when the clause does
// not name one character the way it is read here; the database then refuses it, or
// reads it as written).
QChar unicodeEscapeAfter(QStringView text, qsizetype end)
{
    const QChar backslash = u'\\';
    if (end < 0)
        return backslash;
    const qsizetype word = pastBlanks(text, end);
    qsizetype wordEnd = word;
    while (wordEnd < text.size() && isTagChar(text[wordEnd], false))
        ++wordEnd;
    // "$" goes on with a word too.
    if (wordEnd < text.size() && text[wordEnd] == u'$')
        return backslash;
    // A keyword: ASCII letters in either case.
    const QLatin1StringView keyword("uescape");
    if (wordEnd - word != keyword.size())
        return backslash;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        const char16_t u = text[word + i].unicode();
        if ((u | 0x20) != char16_t(keyword[i].unicode()))
            return backslash;
    }
    const std::optional<QString> escape = stringAt(text, pastBlanks(text, wordEnd));
    if (!escape || escape->size() != 1)
        return backslash;
    return escape->at(0);
}

// A dollar quote's delimiter that `content` does not end early: no "$" and the tag are
// in it. The tag given, else "v", then with a number after it.
QString freshDelimiter(const QString& content, QStringView delimiter)
{
    const QString tag = delimiter.size() > 2 ? delimiter.mid(1, delimiter.size() - 2).toString()
                                             : QStringLiteral("v");
    for (int n = 0;; ++n) {
        const QString start = u'$' + tag + (n > 0 ? QString::number(n) : QString());
        if (!content.contains(start))
            return start + u'$';
    }
}

// `value` in a U&'...' string or U&"..." name closed by `quote`: the quote and the
// escape character doubled.
QString unicodeEscaped(QStringView value, QChar quote, QChar escape)
{
    QString out;
    out.reserve(value.size() + 2);
    for (QChar v : value) {
        out += v;
        if (v == quote || v == escape)
            out += v;
    }
    return out;
}

} // namespace

SqlWriter::SqlWriter(SqlSyntax syntax) : m_lexer(syntax) {}

void SqlWriter::feed(QStringView text)
{
    for (const QChar& c : text) {
        const qsizetype was = m_lexer.openedAt();
        m_lexer.feed(QStringView(&c, 1));
        m_text += c;
        if (m_quoted.empty())
            continue;
        Quoted& q = m_quoted.back();
        const qsizetype now = m_lexer.openedAt();
        if (was == q.at && now != q.at)
            q.end = m_text.size(); // closed, for now: a doubled quote or a later part goes on
        else if (was != q.at && now == q.at)
            q.end = -1;
    }
}

std::size_t SqlWriter::quotedHere(QStringView delimiter)
{
    const qsizetype at = m_lexer.openedAt();
    if (m_quoted.empty() || m_quoted.back().at != at)
        m_quoted.push_back({at, -1, delimiter.toString()});
    return m_quoted.size() - 1;
}

bool SqlWriter::writtenByValue(qsizetype at, qsizetype size) const
{
    return std::any_of(m_fragments.begin(), m_fragments.end(),
                       [&](const auto& f) { return f.first < at + size && at < f.second; });
}

void SqlWriter::write(QStringView text)
{
    if (!m_held.isEmpty() && !text.isEmpty()) {
        // The text after a value's held end: the end is written unless the text goes
        // on with the closing delimiter it begins.
        if (!m_lexer.closingGoesOn(m_held, text.front()))
            feed(m_held);
        m_held.clear();
    }
    feed(text);
}

void SqlWriter::put(QStringView value, QChar next)
{
    const QStringView delimiter = m_lexer.dollarDelimiter();
    // Nothing put in a dollar quote or U& leaves the text as it is, also where it
    // goes on with a delimiter begun before (or with a value's end held back).
    if (value.isEmpty() && (!delimiter.isEmpty() || m_lexer.unicodeEscapes() || !m_held.isEmpty()))
        return;
    if (!delimiter.isEmpty() && !writtenByValue(m_lexer.openedAt(), delimiter.size())) {
        // The value's characters are no part of a delimiter: blanks stand for them
        // while the text is read, and finish() sees that the database reads it so.
        const std::size_t quoted = quotedHere(delimiter);
        m_waiting.push_back({m_text.size(), value.size(), value.toString(), quoted});
        feed(QString(value.size(), u' '));
        return;
    }
    if (m_lexer.unicodeEscapes()) {
        const std::size_t quoted = quotedHere({});
        m_waiting.push_back({m_text.size(), 0, value.toString(), quoted});
        return;
    }
    const bool code = m_lexer.place() == SqlPlace::Code;
    const qsizetype from = m_text.size();
    // A value's end held back goes on with this value, in the same string.
    const QString written = m_lexer.fit(QString(m_held + value), next);
    const qsizetype free = code ? written.size() : m_lexer.closingFree(written);
    feed(QStringView(written).first(free));
    m_held = written.mid(free);
    if (code && m_text.size() > from)
        m_fragments.emplace_back(from, m_text.size());
}

QString SqlWriter::finish()
{
    struct Edit
    {
        qsizetype at;
        qsizetype size;
        QString text;
    };
    feed(std::exchange(m_held, QString()));
    std::vector<Edit> edits;
    // The text from `from` to `to`, the values waiting there written as they are.
    const auto withValues = [&](qsizetype from, qsizetype to, std::size_t quoted) {
        QString out;
        qsizetype at = from;
        for (const Waiting& w : m_waiting) {
            if (w.quoted != quoted)
                continue;
            out += QStringView(m_text).mid(at, w.at - at);
            out += w.value;
            at = w.at + w.size;
        }
        out += QStringView(m_text).mid(at, to - at);
        return out;
    };
    std::vector<QChar> escapes(m_quoted.size());
    for (std::size_t i = 0; i < m_quoted.size(); ++i) {
        const Quoted& q = m_quoted[i];
        if (q.delimiter.isEmpty()) {
            escapes[i] = unicodeEscapeAfter(m_text, q.end);
            continue;
        }
        const qsizetype size = q.delimiter.size();
        const qsizetype to = q.end < 0 ? m_text.size() : q.end - size;
        const QString content = withValues(q.at + size, to, i);
        if (QString(content + q.delimiter).indexOf(q.delimiter) == content.size())
            continue; // the database ends it where the lexer did
        const QString delimiter = freshDelimiter(content, q.delimiter);
        edits.push_back({q.at, size, delimiter});
        if (q.end >= 0)
            edits.push_back({to, size, delimiter});
    }
    for (const Waiting& w : m_waiting) {
        const Quoted& q = m_quoted[w.quoted];
        edits.push_back({w.at, w.size,
                         q.delimiter.isEmpty()
                             ? unicodeEscaped(w.value, m_text.at(q.at), escapes[w.quoted])
                             : w.value});
    }
    // At one place what is only inserted goes first.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.at != b.at ? a.at < b.at : (a.size == 0 && b.size > 0);
    });
    QString out;
    qsizetype at = 0;
    for (const Edit& e : edits) {
        out += QStringView(m_text).mid(at, e.at - at);
        out += e.text;
        at = e.at + e.size;
    }
    out += QStringView(m_text).mid(at);
    *this = SqlWriter(m_lexer.syntax());
    return out;
}

qsizetype secondStatementAt(QStringView sql, SqlSyntax syntax)
{
    SqlLexer lexer(syntax);
    lexer.feed(sql);
    lexer.finish();
    return lexer.secondStatementAt();
}

QString singleStatement(const QString& sql, SqlSyntax syntax, const QString& source)
{
    SqlLexer lexer(syntax);
    lexer.feed(sql);
    lexer.finish();
    const qsizetype second = lexer.secondStatementAt();
    if (second >= 0) {
        QString shown = sql.mid(second).simplified();
        if (shown.size() > 60)
            shown = shown.left(60) + QStringLiteral("...");
        throw error(err::CommandError, source,
                    QStringLiteral("Only one SQL statement can run at a time: the text holds "
                                   "a second statement after \";\", so nothing was run "
                                   "(second statement: \"%1\").")
                        .arg(shown));
    }
    const qsizetype end = lexer.firstStatementEnd();
    return end >= 0 ? sql.left(end) : sql;
}

} // namespace ado
