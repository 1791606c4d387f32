#include "report/SqlText.h"

#include "common/Helpers.h"
#include "objects/TurkishText.h"
#include "platform/vb/Text.h"

#include <QSet>

namespace {

bool isSqlSpace(QChar c)
{
    return c.unicode() <= 32;
}

// Index of the quote that closes the literal opening at `open` ("''" does not
// close it); -1 when it stays open.
qsizetype literalEnd(const QString& s, qsizetype open)
{
    qsizetype from = open + 1;
    for (;;) {
        const qsizetype q = s.indexOf(u'\'', from);
        if (q < 0)
            return -1;
        if (q + 1 < s.size() && s.at(q + 1) == u'\'') {
            from = q + 2;
            continue;
        }
        return q;
    }
}

// Words a name may not be written as without brackets.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w :
             {"add",      "all",       "alter",  "and",    "any",     "as",       "asc",
              "between",  "by",        "case",   "check",  "column",  "constraint",
              "create",   "cross",     "current", "default", "delete", "desc",    "distinct",
              "drop",     "else",      "end",    "except", "exists",  "foreign",  "from",
              "full",     "group",     "having", "in",     "index",   "inner",    "insert",
              "intersect", "into",     "is",     "join",   "key",     "left",     "like",
              "limit",    "not",       "null",   "on",     "or",      "order",    "outer",
              "primary",  "references", "right", "select", "set",     "table",    "then",
              "to",       "top",       "union",  "unique", "update",  "user",     "using",
              "values",   "view",      "when",   "where",  "with"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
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
        if (c == u'\'' || c == u'[') {
            const qsizetype end = c == u'\'' ? literalEnd(sql, i) : sql.indexOf(u']', i + 1);
            if (end < 0 || end == n - 1) {
                out += sql.mid(i);
                break;
            }
            out += sql.mid(i, end - i + 1);
            i = end + 1;
        } else if (isSqlSpace(c)) {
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
    const QString pattern = u' ' + keyword + u' ';
    const qsizetype k = pattern.size();
    const qsizetype last = sql.size() - k; // 0-based last start
    for (qsizetype i = 0; i <= last; ++i) {
        if (sql.at(i) == u'\'' || sql.at(i) == u'[') {
            const qsizetype end =
                sql.at(i) == u'\'' ? literalEnd(sql, i) : sql.indexOf(u']', i + 1);
            if (end < 0 || end >= last)
                return 0;
            i = end + 1;
        }
        if (QStringView(sql).mid(i, k).compare(pattern, Qt::CaseInsensitive) == 0) {
            if (after)
                *after = i + k + 1;
            return i + 1;
        }
    }
    return 0;
}

SelectParts SplitSelect(QString& sql)
{
    SelectParts parts;
    sql = NormalizeSqlSpaces(sql);
    if (!sql.startsWith(QLatin1String("select "), Qt::CaseInsensitive))
        return parts;
    QString rest = sql.mid(7);
    qsizetype after = 0;
    const qsizetype from = FindSqlKeyword(rest, QStringLiteral("from"), &after);
    if (from == 0)
        return parts;
    parts.fields = vb::trimBlanks(rest.left(from - 1));
    rest = rest.mid(after - 1);

    qsizetype i = 0;
    while (i < rest.size() && (rest.at(i) == u' ' || rest.at(i) == u','))
        ++i;
    qsizetype j = i;
    bool inBrackets = false;
    for (; j < rest.size(); ++j) {
        const QChar c = rest.at(j);
        if (c == u'[')
            inBrackets = true;
        else if (c == u']')
            inBrackets = false;
        else if (!inBrackets && (c == u' ' || c == u','))
            break;
    }
    parts.table = rest.mid(i, j - i);
    if (parts.table.isEmpty())
        return parts;

    const auto takeOrderBy = [&](QString& text) {
        qsizetype next = 0;
        const qsizetype at = FindSqlKeyword(text, QStringLiteral("order by"), &next);
        if (at == 0)
            return false;
        parts.orderBy = vb::trimBlanks(text.mid(next - 1));
        text = vb::trimBlanks(text.left(at - 1));
        return true;
    };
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
    const QString inner = u',' + item + u',';
    const qsizetype at = list.indexOf(inner);
    if (at >= 0) {
        list.replace(at, inner.size(),
                     replacement.isEmpty() ? QStringLiteral(",") : u',' + replacement + u',');
    } else if (list.startsWith(item + u',')) {
        list = (replacement.isEmpty() ? QString() : replacement + u',') +
               list.mid(item.size() + 1);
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
    // "expression AS alias": the alias may be written with or without brackets.
    const QString lower = TurkishLowerCase(entry);
    const qsizetype as = lower.lastIndexOf(QLatin1String(" as "));
    if (as > 0) {
        const QString alias = vb::trimBlanks(entry.mid(as + 4));
        const QString expression = vb::trimBlanks(entry.left(as));
        if (!expression.isEmpty() && SameSqlName(alias, column)) {
            display = UnbracketSqlName(column);
            column = expression;
            return true;
        }
    }
    return SameSqlName(entry, column);
}

bool MatchFieldAlias(const QString& selectList, QString& column, QString& display)
{
    display = column.isEmpty() ? column : column.left(1).toUpper() + column.mid(1);
    if (selectList == u"*")
        return true;
    column = SqlName(column);
    QString rest = selectList;
    for (QString entry = PopCommaItem(rest); !entry.isEmpty(); entry = PopCommaItem(rest)) {
        if (MatchFieldAliasPart(entry, column, display))
            return true;
    }
    return false;
}

QString SqlName(const QString& name)
{
    if (name.startsWith(u'[') && name.endsWith(u']') && name.size() >= 2)
        return name; // already written as a name
    if (ValidateName(name).isEmpty() && !reservedWords().contains(name.toLower()))
        return name;
    QString inner = name;
    inner.replace(u']', QStringLiteral("]]"));
    return u'[' + inner + u']';
}

QString UnbracketSqlName(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(u'[') || !name.endsWith(u']'))
        return name;
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QStringLiteral("]]"), QStringLiteral("]"));
    return inner;
}

bool SameSqlName(const QString& a, const QString& b)
{
    return vb::equalsText(UnbracketSqlName(a), UnbracketSqlName(b));
}

QString SqlNameWithoutOwner(const QString& name)
{
    bool inBrackets = false;
    qsizetype point = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'[')
            inBrackets = true;
        else if (c == u']')
            inBrackets = false;
        else if (c == u'.' && !inBrackets)
            point = i;
    }
    return point < 0 ? name : name.mid(point + 1);
}
