/*
 * Reads and writes the text of simple SELECT statements without parsing SQL. The scanner quotedEnd
 * skips single-quoted literals and bracket or double-quoted names, and the public functions build
 * on it to normalise blanks, find keywords, split a SELECT into its list, table, where and order
 * by, and edit comma lists. SqlName leaves a plain, unreserved word alone when the dialect reads
 * it back unchanged, and quotes it otherwise; UnquoteSqlName and SameSqlName undo and compare that
 * form. SplitSelect runs NormalizeSqlSpaces first because FindSqlKeyword matches exactly one blank
 * on each side of a keyword.
 */
#include "report/SqlText.h"

#include "objects/TurkishText.h"
#include "platform/vb/Text.h"

#include <QSet>

#include <algorithm>

namespace {

bool isSqlSpace(QChar c)
{
    // Every control character counts as whitespace along with the blank, so tab (9), LF (10) and
    // CR (13) all do.
    return c.unicode() <= 32;
}

bool opensQuoted(QChar c)
{
    // A single quote opens a literal; "[" and '"' open quoted names.
    return c == u'\'' || c == u'[' || c == u'"';
}

// Index of the character that closes the literal or quoted name opening at `open`
// ("'", "[" or '"'): the next "'", "]" or '"' that is not doubled ("''", "]]" and '""'
// stand for one character); -1 when it stays open.
qsizetype quotedEnd(const QString& s, qsizetype open)
{
    // Only "[" has a different closer; the two quote characters close themselves.
    const QChar close = s.at(open) == u'[' ? QChar(u']') : s.at(open);
    qsizetype from = open + 1;
    for (;;) {
        const qsizetype q = s.indexOf(close, from);
        if (q < 0)
            return -1;
        // A doubled closer stands for one character, so the search resumes past both. In "'it''s'"
        // with open 0, the quote at 3 is followed by another, the search resumes at 5, and 6 is
        // returned.
        if (q + 1 < s.size() && s.at(q + 1) == close) {
            from = q + 2;
            continue;
        }
        return q;
    }
}

// Words a name may not be written as without quotes, by dialect: the reserved words
// of the databases the reports run on. One more quoted name costs nothing; one too
// few breaks the query.
bool isReserved(const QString& word, SqlDialect dialect)
{
    using List = std::initializer_list<const char*>;
    // Merges several lists into one lookup set; a word in more than one list, such as "collate",
    // is kept once.
    const auto set = [](std::initializer_list<List> lists) {
        QSet<QString> words;
        for (const List& list : lists) {
            for (const char* w : list)
                words.insert(QString::fromLatin1(w));
        }
        return words;
    };
    // clang-format off
    // Reserved in standard SQL and everywhere.
    static const List common{
        "add", "all", "alter", "and", "any", "as", "asc", "between", "by", "case", "check",
        "column", "constraint", "create", "cross", "current", "current_date", "current_time",
        "current_timestamp", "current_user", "default", "delete", "desc", "distinct", "drop",
        "else", "end", "except", "exists", "false", "fetch", "for", "foreign", "from", "full",
        "grant", "group", "having", "in", "index", "inner", "insert", "intersect", "into", "is",
        "join", "key", "left", "like", "limit", "not", "null", "on", "or", "order", "outer",
        "primary", "references", "right", "select", "session_user", "set", "some", "table",
        "then", "to", "top", "true", "union", "unique", "update", "user", "using", "values",
        "view", "when", "where", "with"};
    static const List tsql{
        "authorization", "backup", "begin", "break", "browse", "bulk", "cascade",
        "checkpoint", "close", "clustered", "coalesce", "collate", "commit", "compute",
        "contains", "containstable", "continue", "convert", "cursor", "database", "date",
        "dbcc", "deallocate", "declare", "deny", "disk", "distributed", "double", "dump",
        "errlvl", "escape", "exec", "execute", "exit", "external", "file", "fillfactor",
        "freetext", "freetexttable", "function", "goto", "holdlock", "identity",
        "identity_insert", "identitycol", "if", "kill", "lineno", "load", "merge",
        "national", "nocheck", "nonclustered", "nullif", "of", "off", "offsets", "open",
        "opendatasource", "openquery", "openrowset", "openxml", "option", "over", "percent",
        "pivot", "plan", "precision", "print", "proc", "procedure", "public", "raiserror",
        "read", "readtext", "reconfigure", "replication", "restore", "restrict", "return",
        "revert", "revoke", "rollback", "rowcount", "rowguidcol", "rule", "save", "schema",
        "securityaudit", "setuser", "shutdown", "statistics", "system_user", "tablesample",
        "textsize", "tran", "transaction", "trigger", "truncate", "tsequal", "unpivot",
        "updatetext", "use", "varying", "waitfor", "while", "within", "writetext"};
    static const List sqlite{"autoincrement", "collate", "commit", "deferrable", "escape",
                             "glob", "indexed", "isnull", "match", "nothing", "notnull",
                             "regexp", "returning", "transaction"};
    static const List postgres{
        "analyse", "analyze", "array", "asymmetric", "authorization", "binary", "both",
        "cast", "collate", "collation", "concurrently", "current_catalog", "current_role",
        "current_schema", "deferrable", "do", "freeze", "ilike", "initially", "isnull",
        "lateral", "leading", "localtime", "localtimestamp", "natural", "notnull", "offset",
        "only", "overlaps", "placing", "returning", "similar", "symmetric", "tablesample",
        "trailing", "variadic", "verbose", "window"};
    static const List oracle{
        "access", "audit", "char", "cluster", "comment", "compress", "connect", "date",
        "decimal", "exclusive", "file", "float", "identified", "immediate", "increment",
        "initial", "integer", "level", "lock", "long", "maxextents", "minus", "mlslabel",
        "mode", "modify", "noaudit", "nocompress", "nowait", "number", "of", "offline",
        "online", "option", "pctfree", "prior", "public", "raw", "rename", "resource",
        "revoke", "row", "rowid", "rownum", "rows", "session", "share", "size", "smallint",
        "start", "successful", "synonym", "sysdate", "trigger", "uid", "validate",
        "varchar", "varchar2", "whenever"};
    // clang-format on
    static const QSet<QString> brackets = set({common, tsql});
    // Each function-local static set is built once, on the first call, and reused by every later
    // call.
    static const QSet<QString> sqliteWords = set({common, sqlite});
    static const QSet<QString> postgresWords = set({common, postgres});
    static const QSet<QString> oracleWords = set({common, oracle});
    // The lists are lower case, so "Select" and "SELECT" both match "select".
    const QString lower = word.toLower();
    switch (dialect) {
    case SqlDialect::SQLite:
        return sqliteWords.contains(lower);
    case SqlDialect::PostgreSQL:
        return postgresWords.contains(lower);
    case SqlDialect::Oracle:
        return oracleWords.contains(lower);
    case SqlDialect::Generic:
    case SqlDialect::MySQL:
    case SqlDialect::SqlServer:
    case SqlDialect::Access:
        break;
    }
    // Generic, MySQL, SQL Server and Access all share the set of the common and T-SQL words.
    return brackets.contains(lower);
}

// Letters, digits and "_" only, not starting with a digit; ASCII only, so that no
// database reads it as anything else.
bool isPlainWord(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        // A digit is accepted anywhere but at position 0, and any other character rejects the
        // name: "a1" passes, while "1a", "a-b" and a non-ASCII letter fail.
        if (!letter && (i == 0 || c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

bool hasAsciiUpper(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

bool hasAsciiLower(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// Whether the database reads `name` written without quotes as this very name.
bool readsAsItself(const QString& name, SqlDialect dialect)
{
    if (!isPlainWord(name) || isReserved(name, dialect))
        return false;
    switch (dialect) {
    case SqlDialect::PostgreSQL:
        // For PostgreSQL, "Name" would be read as "name", so only a name with no upper-case letter
        // stays unquoted.
        return !hasAsciiUpper(name); // folded to lower case
    case SqlDialect::Oracle:
        // For Oracle, "NAME" stays plain, while "Name" and "_X" are quoted.
        return !hasAsciiLower(name) && name.at(0) != u'_'; // folded to upper case
    default:
        break; // names compare without regard to case
    }
    return true;
}

QString quoted(const QString& name, QChar open, QChar close)
{
    QString inner = name;
    // Doubling the closer keeps it from ending the quote: "a]b" in brackets becomes "[a]]b]".
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

} // namespace

QString NormalizeSqlSpaces(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (opensQuoted(c)) {
            const qsizetype end = quotedEnd(sql, i);
            // A quote left open, or one closing on the last character, ends the scan with the rest
            // copied verbatim.
            if (end < 0 || end == n - 1) {
                out += sql.mid(i);
                break;
            }
            out += sql.mid(i, end - i + 1);
            i = end + 1;
        } else if (isSqlSpace(c)) {
            // A run of whitespace becomes one blank unless it reaches the end. A leading run still
            // gives a leading blank: "  a\t\tb  " becomes " a b".
            while (i < n && isSqlSpace(sql.at(i)))
                ++i;
            if (i < n)
                out += u' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

qsizetype FindSqlKeyword(const QString& sql, const QString& keyword, qsizetype* after)
{
    if (after)
        *after = 0;
    // The keyword must have a blank on both sides, so a keyword at the very start or end of the
    // text is never found.
    const QString pattern = u' ' + keyword + u' ';
    const qsizetype k = pattern.size();
    // When the text is shorter than the pattern, last is negative, the loop never runs, and 0 is
    // returned.
    const qsizetype last = sql.size() - k; // 0-based last start
    qsizetype i = 0;
    while (i <= last) {
        if (opensQuoted(sql.at(i))) {
            const qsizetype end = quotedEnd(sql, i);
            // A literal left open, or one ending too late for the pattern to fit after it, means
            // no match at all.
            if (end < 0 || end >= last)
                return 0;
            i = end + 1; // a quoted text right after this one is skipped as well
            continue;
        }
        // In "a from b" the pattern " from " (6 characters) matches at index 1. The result is 2,
        // the 1-based position of its leading blank, and after is 1+6+1 = 8, the 1-based position
        // of "b".
        if (QStringView(sql).mid(i, k).compare(pattern, Qt::CaseInsensitive) == 0) {
            if (after)
                *after = i + k + 1;
            return i + 1;
        }
        ++i;
    }
    return 0;
}

SelectParts SplitSelect(QString& sql)
{
    SelectParts parts;
    sql = NormalizeSqlSpaces(sql);
    // Text not starting with "select " leaves every part empty.
    if (!sql.startsWith(QLatin1String("select "), Qt::CaseInsensitive))
        return parts;
    // rest starts with the field list, so the blank before "from" is found. A SELECT with an empty
    // list, such as "select from t", finds no FROM.
    QString rest = sql.mid(7);
    qsizetype after = 0;
    const qsizetype from = FindSqlKeyword(rest, QStringLiteral("from"), &after);
    if (from == 0)
        return parts;
    // from-1 counts the characters before the blank ahead of FROM, and after-1 is the index of the
    // first character past FROM's trailing blank.
    parts.fields = vb::trimBlanks(rest.left(from - 1));
    rest = rest.mid(after - 1);

    qsizetype i = 0;
    // Leading blanks and commas before the table name are skipped.
    while (i < rest.size() && (rest.at(i) == u' ' || rest.at(i) == u','))
        ++i;
    qsizetype j = i;
    // The table ends at the first blank or comma outside a bracket or double-quoted name, so "[My
    // Table] t" gives "[My Table]". A name left open takes the rest of the text.
    while (j < rest.size() && rest.at(j) != u' ' && rest.at(j) != u',') {
        if (rest.at(j) == u'[' || rest.at(j) == u'"') {
            const qsizetype end = quotedEnd(rest, j);
            j = end < 0 ? rest.size() : end + 1;
        } else {
            ++j;
        }
    }
    parts.table = rest.mid(i, j - i);
    // Without a table, only fields is filled.
    if (parts.table.isEmpty())
        return parts;

    // Everything after " order by " becomes orderBy, and the text keeps what comes before it.
    const auto takeOrderBy = [&](QString& text) {
        qsizetype next = 0;
        const qsizetype at = FindSqlKeyword(text, QStringLiteral("order by"), &next);
        if (at == 0)
            return false;
        parts.orderBy = vb::trimBlanks(text.mid(next - 1));
        text = vb::trimBlanks(text.left(at - 1));
        return true;
    };
    // With a WHERE, the ORDER BY is taken out of the where text. Without one, it is searched for
    // in the tail that starts with the table, and that tail is not stored.
    const qsizetype where = FindSqlKeyword(rest, QStringLiteral("where"), &after);
    if (where != 0) {
        parts.where = vb::trimBlanks(rest.mid(after - 1));
        takeOrderBy(parts.where);
    } else {
        takeOrderBy(rest);
    }
    return parts;
}

QString PopCommaItem(QString& list)
{
    list = vb::trimBlanks(list);
    QString result;
    // Empty elements are skipped: ", b ,c" first drops the leading comma, then yields "b" and
    // leaves "c".
    while (result.isEmpty() && !list.isEmpty()) {
        const qsizetype p = list.indexOf(u',');
        if (p < 0) {
            result = list;
            list.clear();
            break;
        }
        if (p > 0)
            result = vb::rtrimBlanks(list.left(p));
        list = vb::ltrimBlanks(list.mid(p + 1));
    }
    return result;
}

void EditCommaList(QString& list, const QString& item, const QString& replacement)
{
    // Only a whole element between commas matches, with exact case and blanks: "a,b ,c" has no
    // element "b".
    const QString inner = u',' + item + u',';
    const qsizetype at = list.indexOf(inner);
    if (at >= 0) {
        // Removing a middle element keeps one comma: "a,b,c" without "b" gives "a,c".
        list.replace(at, inner.size(),
                     replacement.isEmpty() ? QStringLiteral(",") : u',' + replacement + u',');
    } else if (list.startsWith(item + u',')) {
        list = (replacement.isEmpty() ? QString() : replacement + u',') + list.mid(item.size() + 1);
    } else if (list.endsWith(u',' + item)) {
        list = list.left(list.size() - item.size() - 1) +
               (replacement.isEmpty() ? QString() : u',' + replacement);
    } else if (list == item) {
        list = replacement;
    }
}

void RemoveCommaItem(QString& list, const QString& item)
{
    EditCommaList(list, item, QString());
}

bool MatchFieldAliasPart(const QString& entry, QString& column, QString& display)
{
    // "expression AS alias": the alias may be written quoted or not.
    const QString lower = TurkishLowerCase(entry);
    // The last " as " wins, so in "cast(x as int) as n" the alias is "n". An entry starting with "
    // as " is not read as having an alias.
    const qsizetype as = lower.lastIndexOf(QLatin1String(" as "));
    if (as > 0) {
        const QString alias = vb::trimBlanks(entry.mid(as + 4));
        const QString expression = vb::trimBlanks(entry.left(as));
        // On a match, display takes the unquoted column and column takes the expression.
        if (!expression.isEmpty() && SameSqlName(alias, column)) {
            display = UnquoteSqlName(column);
            column = expression;
            return true;
        }
    }
    // Without a matching alias, the whole entry must itself be the column.
    return SameSqlName(entry, column);
}

bool MatchFieldAlias(const QString& selectList, QString& column, QString& display,
                     SqlDialect dialect)
{
    // The default display has its first character in upper case: "name" gives "Name". It is set
    // before the "*" check, so a "*" list gets it too.
    display = column.isEmpty() ? column : column.left(1).toUpper() + column.mid(1);
    if (selectList == u"*")
        return true;
    // column keeps its written form even when no entry matches.
    column = SqlName(column, dialect);
    QString rest = selectList;
    for (QString entry = PopCommaItem(rest); !entry.isEmpty(); entry = PopCommaItem(rest)) {
        if (MatchFieldAliasPart(entry, column, display))
            return true;
    }
    return false;
}

QString SqlName(const QString& name, SqlDialect dialect)
{
    if (readsAsItself(name, dialect))
        return name;
    switch (dialect) {
    case SqlDialect::PostgreSQL:
    case SqlDialect::Oracle:
        return quoted(name, u'"', u'"');
    case SqlDialect::SQLite:
        // Brackets cannot hold a "]" in SQLite, so such a name is double-quoted.
        if (name.contains(u']'))
            return quoted(name, u'"', u'"');
        break;
    default:
        break;
    }
    // On SQL Server, "order" gives "[order]" and "my col" gives "[my col]".
    return quoted(name, u'[', u']');
}

QString UnquoteSqlName(const QString& name)
{
    // Only text that is exactly one quoted name is unquoted: in "[a].[b]" the first "]" is not the
    // last character, so the text stays. Single quotes are left as they are.
    if (name.size() < 2 || (name.front() != u'[' && name.front() != u'"') ||
        quotedEnd(name, 0) != name.size() - 1)
        return name;
    const QChar close = name.back();
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QString(2, close), QString(close));
    return inner;
}

bool SameSqlName(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    const auto same = [cs](const QString& x, const QString& y) {
        return cs == Qt::CaseSensitive ? x == y : vb::equalsText(x, y);
    };
    // Either side may be the name itself or its quoted form.
    const QString ua = UnquoteSqlName(a);
    const QString ub = UnquoteSqlName(b);
    // The mixed comparisons let a name whose raw text holds brackets match its own quoted form:
    // "[[x]]]" unquotes to "[x]" and so matches "[x]".
    return same(ua, ub) || same(ua, b) || same(a, ub);
}

QString SqlNameWithoutOwner(const QString& name)
{
    qsizetype point = -1;
    qsizetype i = 0;
    while (i < name.size()) {
        const QChar c = name.at(i);
        // A point inside a bracket or double-quoted name is skipped, so "[dbo.x]" has no owner.
        if (c == u'[' || c == u'"') {
            const qsizetype end = quotedEnd(name, i);
            // A quote left open stops the scan, and a point found before it still counts.
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        // The last point wins: "db.dbo.t" gives "t".
        if (c == u'.')
            point = i;
        ++i;
    }
    return point < 0 ? name : name.mid(point + 1);
}
