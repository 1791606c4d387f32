/*
 * Expands the @name@, [column] and {field} placeholders of report texts and fits each value to
 * where it lands. One scanner, scan, finds open/close pairs, writes the text between them to a
 * LiteralTracker and puts each replacement through it. ExpandFieldText chains the special, column
 * and field passes, each reading the previous pass's output. evalSpecial resolves built-in tokens
 * and report parameters, and raises the caller's state to 2 when a token waits for a later pass or
 * depends on the page. LiteralTracker hands SQL to the SQL writer and follows VBScript literals
 * itself; SubstituteParameters is a separate SQL pass over parameters only.
 */
#include "report/Placeholders.h"

#include "objects/VorField.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/RecordSource.h"
#include "report/ReportParameters.h"
#include "report/ReportServices.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"

#include <QDateTime>
#include <utility>

namespace {

// The report's services may supply the page number and count; without those callbacks the report's
// own values are used.
qint32 pageNumber(const Vorbook& report)
{
    const auto& number = report.services().pageNumber;
    return number ? number(report) : report.CurrentPageNumber();
}

qint32 pageCount(const Vorbook& report)
{
    const auto& count = report.services().pageCount;
    return count ? count(report) : report.TotalPageCount();
}

// Placeholder errors all carry the Automation base number, with the function name as their source.
vb::Error placeholderError(const char* source, const QString& description)
{
    return vb::Error(vb::err::AutomationBase, QString::fromLatin1(source), description);
}

// The scanner shared by the three forms. `valueOf(name, insideQuotes, asWritten)` gives
// the replacement; insideQuotes tells that the placeholder stands inside a quoted
// literal of the text before it, where the value is fitted to stay, and asWritten that
// a number there is read back as one (LiteralTracker::numbersAsWritten).
template <typename ValueOf>
QString scan(const QString& text, QChar open, QChar close, LiteralTracker& where, ValueOf&& valueOf)
{
    // A view of what is left, so that a text of many placeholders is not copied for
    // each; of a reference of its own (no copy of the characters), as working out a
    // value may change the text it came from, a field's value say.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const QString held = text;
    QStringView rest = held;
    for (;;) {
        const qsizetype o = rest.indexOf(open);
        if (o < 0)
            break;
        // The close is looked for after the open, so with "@" as both, "@a@b@" yields the name "a"
        // and goes on from "b@".
        const qsizetype c = rest.indexOf(close, o + 1);
        // An open without a close ends the scan, and the rest is written unchanged.
        if (c < 0)
            break;
        where.write(rest.left(o));
        const QString name = rest.mid(o + 1, c - o - 1).toString();
        rest = rest.mid(c + 1);
        // next, the first character after the close, lets the tracker tell, for SQL, whether the
        // value stands inside a quoted string.
        const QChar next = rest.isEmpty() ? QChar() : rest.at(0);
        // An empty name, as in "@@", puts nothing: both delimiters are dropped.
        if (!name.isEmpty())
            where.put(valueOf(name, where.insideLiteral(next), where.numbersAsWritten()), next);
        // A tail shorter than three characters is written unscanned; three is the least a named
        // placeholder takes, as in "[a]".
        if (rest.size() < 3)
            break;
    }
    where.write(rest);
    return where.take();
}

// Walks the chain from the first group: the expanding group and the groups around it
// can be named, those inside it cannot. Null when not found.
VorGroup* findGroup(Vorbook& report, VorGroup& group, const QString& name)
{
    // The walk follows SubGroup from the first group and stops after the expanding one. With
    // groups A, B, C nested in that order and B expanding, A and B can be found but C cannot.
    for (VorGroup* g = report.FirstGroup(); g; g = g->SubGroup()) {
        if (vb::equalsText(g->Name(), name))
            return g;
        if (g == &group)
            break;
    }
    return nullptr;
}

// Only the first dot splits: "g.a.b" gives the group "g" and the name "a.b"; without a dot there
// is no group.
void splitReference(const QString& reference, QString& groupName, QString& name)
{
    const qsizetype dot = reference.indexOf(u'.');
    if (dot < 0) {
        groupName.clear();
        name = reference;
    } else {
        groupName = reference.left(dot);
        name = reference.mid(dot + 1);
    }
}

// A token that cannot be resolved yet is written back between @ signs, for a later pass to expand.
QString deferred(const QString& token)
{
    return u'@' + token + u'@';
}

vb::Variant nowDate()
{
    return vb::Variant(vb::dateFromDateTime(QDateTime::currentDateTime()));
}

vb::Variant todayDate()
{
    // Today at midnight, so printdate carries no time of day.
    return vb::Variant(vb::dateFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

QString evalSpecial(Vorbook& report, VorGroup& group, const QString& token, quint8& state,
                    bool sqlContext, bool fFinal, bool fRepeat, bool insideQuotes,
                    bool numbersAsWritten)
{
    // The name runs from "SUMOF(" to the first ")", or to the end when there is none:
    // "SUMOF(Total)" gives "Total". Outside a repeat pass (state 0) the token is written back as
    // "@sumof(Total)@". On a repeat, a group without sums gives "0" and a sum it does not hold
    // gives the empty text.
    if (token.startsWith(QStringLiteral("SUMOF("), Qt::CaseInsensitive)) {
        QString name = token.mid(6);
        const qsizetype paren = name.indexOf(u')');
        if (paren >= 0)
            name = name.left(paren);
        state = 2;
        if (!fRepeat)
            return QStringLiteral("@sumof(") + name + QStringLiteral(")@");
        if (!group.FieldSums)
            return QStringLiteral("0");
        const auto item = group.FieldSums->Item(vb::Variant(name));
        if (!item || item->Index() == -1)
            return {};
        return numbersAsWritten ? vb::invariantText(item->Value()) : vb::toText(item->Value());
    }
    if (vb::equalsText(token, QStringLiteral("pagenumber"))) {
        state = 2;
        // The page number marks the text as page-dependent (state 2) even on the final pass, where
        // its value is written.
        return fFinal ? QString::number(pageNumber(report)) : deferred(token);
    }
    if (vb::equalsText(token, QStringLiteral("pagecount"))) {
        // On the final pass the count is written and state is left alone; on any earlier pass it
        // is deferred.
        if (fFinal)
            return QString::number(pageCount(report));
        state = 2;
        return deferred(token);
    }
    if (vb::equalsText(token, QStringLiteral("printdate"))) {
        if (sqlContext)
            return SqlDateLiteral(report.DBType(), todayDate(), QString());
        // The backslashes keep the slashes literal, so the date reads dd/mm/yyyy whatever the
        // locale's date separator; in SQL the database's date literal is used instead.
        return vb::Format(todayDate(), QStringLiteral("dd\\/mm\\/yyyy"));
    }
    if (vb::equalsText(token, QStringLiteral("printtime"))) {
        if (sqlContext)
            return SqlDateLiteral(report.DBType(), nowDate(), QString());
        return vb::Format(nowDate(), QStringLiteral("hh:mm:ss"));
    }
    if (vb::equalsText(token, QStringLiteral("printdatetime"))) {
        if (sqlContext)
            return SqlDateLiteral(report.DBType(), nowDate(), QString());
        return vb::Format(nowDate(), QStringLiteral("dd\\/mm\\/yyyy hh\\:mm\\:ss"));
    }
    if (vb::equalsText(token, QStringLiteral("subgroupcount"))) {
        state = 2;
        // The subgroup count is only written on a repeat pass; on the first pass it is deferred.
        return fRepeat ? QString::number(group.SubGroupCount()) : deferred(token);
    }
    // "groupcounter" and "counter" are the same value and never change state.
    if (vb::equalsText(token, QStringLiteral("groupcounter")) ||
        vb::equalsText(token, QStringLiteral("counter")))
        return QString::number(group.GroupCounter());

    // Any other token must be a report parameter; an unknown one raises an error naming the token
    // and the group.
    const ReportParameterDefPtr param = report.Parameters().Item(vb::Variant(token));
    if (!param)
        throw placeholderError("ParseQueryFields", QStringLiteral("Parameter '") + token +
                                                       QStringLiteral("' not defined in Group:'") +
                                                       group.Name() + QStringLiteral("'"));
    QString value = param->Value();
    if (!sqlContext) {
        // A number an expression reads as code goes in with ".", as in SQL.
        double d = 0;
        // For example, a number parameter whose value parses as 1.5 goes in as "1.5" where the
        // expression reads code; any other value, or one in text, goes in as stored.
        if (numbersAsWritten && param->DataType() == u"N" && vb::parseNumber(value, &d))
            return vb::invariantNumberText(d);
        return value;
    }
    // In SQL the value is shaped by its data type, and insideQuotes decides what an empty number
    // becomes.
    return SqlParameterValue(report.DBType(), param->DataType(), value, insideQuotes);
}

} // namespace

void LiteralTracker::chargeSql(qsizetype characters)
{
    m_taken.add(2 * automation::textBytes(characters) - 2 * automation::AllocationOverhead);
}

void LiteralTracker::write(QStringView text)
{
    // SQL text is charged first, then handed to the SQL writer, which does its own lexing; other
    // text is appended and fed to the VBScript tracking.
    if (m_language == TextLanguage::Sql) {
        chargeSql(text.size());
        m_sql.write(text);
        return;
    }
    m_text.append(text);
    feed(text);
}

void LiteralTracker::put(const QString& value, QChar next)
{
    if (m_language == TextLanguage::Sql) {
        // Every quote of the value may be doubled where it lands.
        chargeSql(2 * value.size() + 2);
        m_sql.put(value, next);
        return;
    }
    QString v = value;
    // Plain text takes the value as it is.
    if (m_language == TextLanguage::VBScript) {
        switch (m_where) {
        case Where::Code:
            break;
        case Where::Literal:
            v.replace(u'"', QStringLiteral("\"\""));
            break;
        case Where::LineComment:
            v.replace(u'\n', u' ');
            v.replace(u'\r', u' ');
            break;
        case Where::DateLiteral:
            v.remove(u'#');
            break;
        }
    }
    // The fitted value goes through write and so through feed: in Code, a value holding a quote
    // moves the tracking into Literal for the text that follows.
    write(v);
}

QString LiteralTracker::take()
{
    if (m_language == TextLanguage::Sql)
        return m_sql.finish();
    return m_text.take(m_taken);
}

void LiteralTracker::feed(QStringView text)
{
    // For plain and SQL text m_where stays at Code.
    if (m_language != TextLanguage::VBScript)
        return;
    for (QChar c : text) {
        switch (m_where) {
        case Where::Code:
            if (c == u'"')
                m_where = Where::Literal;
            else if (c == u'\'')
                m_where = Where::LineComment;
            else if (c == u'#')
                m_where = Where::DateLiteral;
            break;
        case Where::Literal:
            // A doubled quote closes and opens again: the same place.
            if (c == u'"')
                m_where = Where::Code;
            break;
        case Where::LineComment:
            // Either line-end character ends a comment, so a CR LF pair ends it at the CR.
            if (c == u'\n' || c == u'\r')
                m_where = Where::Code;
            break;
        case Where::DateLiteral:
            if (c == u'#')
                m_where = Where::Code;
            break;
        }
    }
}

bool LiteralTracker::numbersAsWritten() const
{
    switch (m_language) {
    case TextLanguage::Sql:
        return true;
    case TextLanguage::VBScript:
        return m_where == Where::Code;
    case TextLanguage::Plain:
        break;
    }
    return false;
}

bool LiteralTracker::insideLiteral(QChar next) const
{
    switch (m_language) {
    case TextLanguage::Sql:
        return m_sql.lexer().quotedString(next);
    case TextLanguage::VBScript:
        return m_where == Where::Literal;
    case TextLanguage::Plain:
        break;
    }
    return false;
}

QString SqlParameterValue(const QString& dbType, const QString& dataType, const QString& value,
                          bool insideQuotes)
{
    // The type is read from its first letter in any case: "date", "D" and "DateTime" are all
    // dates.
    const QString type = vb::ucase(dataType);
    if (type.startsWith(u'D')) {
        vb::Variant date;
        vb::Date d;
        // An empty or unparsable date leaves the Variant empty when it goes to SqlDateLiteral.
        if (!value.isEmpty() && vb::parseDate(value, &d))
            date = vb::Variant(d);
        return SqlDateLiteral(dbType, date, QString());
    }
    if (type.startsWith(u'N')) {
        double d = 0;
        if (!value.isEmpty() && vb::parseNumber(value, &d))
            return vb::invariantNumberText(d);
        // An empty or unparsable number becomes NULL in open SQL but nothing inside quotes.
        return insideQuotes ? QString() : QStringLiteral("NULL");
    }
    if (type.startsWith(u'B'))
        return vb::val(value) == 0 ? QStringLiteral("0") : QStringLiteral("1");
    return value;
}

QString SubstituteParameters(const QString& sql, const ParameterLookup& lookup,
                             const QString& dbType, ado::SqlSyntax syntax)
{
    LiteralTracker where(TextLanguage::Sql, syntax);
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = sql.indexOf(u'@', from);
        const qsizetype q = p < 0 ? -1 : sql.indexOf(u'@', p + 1);
        // An unpaired @ ends the loop, and the rest is written unchanged.
        if (q < 0)
            break;
        where.write(QStringView(sql).mid(from, p - from));
        const QChar next = q + 1 < sql.size() ? sql.at(q + 1) : QChar();
        // The name between the two @ signs is looked up; an unknown one puts nothing, so "@x@"
        // just disappears.
        if (const auto found = lookup(sql.mid(p + 1, q - p - 1)))
            where.put(
                SqlParameterValue(dbType, found->dataType, found->value, where.insideLiteral(next)),
                next);
        // Scanning goes on in the original SQL after the closing @, so any @ inside a value is
        // never read as a placeholder.
        from = q + 1;
    }
    where.write(QStringView(sql).mid(from));
    return where.take();
}

QString ExpandFieldText(Vorbook& report, VorGroup& group, const QString& text, bool sqlContext,
                        quint8& state, const std::shared_ptr<automation::MemoryBudget>& budget)
{
    // Outside SQL the text is treated as plain, with no VBScript literal tracking.
    const TextLanguage language = sqlContext ? TextLanguage::Sql : TextLanguage::Plain;
    const ado::SqlSyntax syntax = sqlContext ? report.sqlSyntax() : ado::SqlSyntax();
    QString s = ExpandSpecialValues(report, group, text, language, state, budget);
    // Charged again while the passes below read it, as it was while it was made.
    automation::MemoryCharge first(budget);
    first.add(automation::textBytes(s.capacity()));
    // Each pass gets its own tracker, as a tracker follows the one text it writes and keeps what
    // it has charged.
    LiteralTracker columns(language, syntax, budget);
    s = ExpandQueryFields(report, group, s, columns);
    // The hold on the first text is released before the field pass, once the column pass has made
    // its own text.
    first.clear();
    LiteralTracker fields(language, syntax, budget);
    return ExpandReportFieldValues(report, group, s, fields);
}

// On entry, state 1 is the final pass and 1 or 2 a repeat. state is then reset to 1, and each
// deferred or page-dependent token raises it to 2. State 0 with "@pagecount@" yields "@pagecount@"
// and state 2, while state 1 yields the count and leaves state at 1.
QString ExpandSpecialValues(Vorbook& report, VorGroup& group, const QString& text,
                            TextLanguage language, quint8& state,
                            const std::shared_ptr<automation::MemoryBudget>& budget)
{
    const bool fFinal = state == 1;
    const bool fRepeat = state > 0;
    const bool sqlContext = language == TextLanguage::Sql;
    state = 1;
    LiteralTracker where(language, sqlContext ? report.sqlSyntax() : ado::SqlSyntax(), budget);
    return scan(text, u'@', u'@', where, [&](const QString& name, bool inside, bool asWritten) {
        return evalSpecial(report, group, name, state, sqlContext, fFinal, fRepeat, inside,
                           asWritten);
    });
}

// A single token, taken as outside any quoted literal; state is not reset first, only raised to 2
// by the token.
QString EvalSpecialValue(Vorbook& report, VorGroup& group, const QString& token, quint8& state,
                         bool sqlContext, bool fFinal, bool fRepeat, bool numbersAsWritten)
{
    return evalSpecial(report, group, token, state, sqlContext, fFinal, fRepeat, false,
                       numbersAsWritten);
}

QString ExpandQueryFields(Vorbook& report, VorGroup& group, const QString& text,
                          LiteralTracker& where)
{
    // The tracker alone fits column values to where they land; numbersAsWritten decides how a
    // number reads.
    return scan(text, u'[', u']', where, [&](const QString& name, bool, bool asWritten) {
        return ParseQueryFields(report, group, name, asWritten);
    });
}

QString ParseQueryFields(Vorbook& report, VorGroup& group, const QString& reference,
                         bool numbersAsWritten)
{
    // An empty reference gives the empty text.
    if (reference.isEmpty())
        return {};
    QString groupName, column;
    splitReference(reference, groupName, column);
    VorGroup* chosen = &group;
    if (!groupName.isEmpty()) {
        chosen = findGroup(report, group, groupName);
        if (!chosen)
            throw placeholderError("ParseQueryFields", QStringLiteral("Group '") + groupName +
                                                           QStringLiteral("' not defined in ") +
                                                           group.Name() +
                                                           QStringLiteral(" group query."));
    }
    VorDataSet* rs = chosen->rsGroup();
    // An empty column, as in "[Orders.]", or a chosen group without a record set raises an error
    // naming the group.
    if (column.isEmpty() || !rs)
        throw placeholderError("ParseQueryFields",
                               QStringLiteral("Field '") + column +
                                   QStringLiteral("' not defined in: \r\nGroup: '") +
                                   chosen->Name() + QStringLiteral("'"));
    try {
        const vb::Variant value = rs->Fields(vb::Variant(column), vb::Variant::fromLong(1));
        return numbersAsWritten ? vb::invariantText(value) : vb::toText(value);
    } catch (const vb::Error&) {
        // A column the record set cannot give stays in the text as written.
        return u'[' + reference + u']';
    }
}

QString ExpandReportFieldValues(Vorbook& report, VorGroup& group, const QString& text,
                                LiteralTracker& where)
{
    // Field values go in as their formatted text; quotes and literals are still fitted by the
    // tracker.
    return scan(text, u'{', u'}', where, [&](const QString& name, bool, bool) {
        return ParseReportFieldValue(report, group, name);
    });
}

QString ParseReportFieldValue(Vorbook& report, VorGroup& group, const QString& reference)
{
    if (reference.isEmpty())
        return {};
    QString groupName, name;
    splitReference(reference, groupName, name);
    VorGroup* chosen = &group;
    if (!groupName.isEmpty()) {
        chosen = findGroup(report, group, groupName);
        if (!chosen)
            throw placeholderError("ParseReportFieldValue",
                                   QStringLiteral("Group '") + groupName +
                                       QStringLiteral("' not defined in query of group ") +
                                       group.Name() + QStringLiteral("."));
    }
    // A name is required; the field is looked up in the chosen group, and a missing one raises an
    // error naming the group.
    std::shared_ptr<VorField> field = name.isEmpty() ? nullptr : chosen->Fields(vb::Variant(name));
    if (!field)
        throw placeholderError("ParseReportFieldValue",
                               QStringLiteral("Field '") + name +
                                   QStringLiteral("' not defined in: \r\nGroup: '") +
                                   chosen->Name() + QStringLiteral("'"));
    return field->FormattedValue();
}
