#include "objects/VorFieldValue.h"

#include "objects/VorField.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/gdi/Picture.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ReadFile.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/Placeholders.h"
#include "report/ReportRuntime.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The placeholder expansion on behalf of the field's group; a field outside any group
// has nothing to expand against.
QString expandFieldText(Vorbook& report, VorGroup* group, const QString& text, bool sql,
                        quint8& state, const std::shared_ptr<automation::MemoryBudget>& budget)
{
    if (group)
        return ExpandFieldText(report, *group, text, sql, state, budget);
    state = 1;
    return text;
}

QString evalSpecialValue(Vorbook& report, VorGroup* group, const QString& token, quint8& state,
                         bool sql, bool final, bool repeat, bool numbersAsWritten)
{
    if (group)
        return EvalSpecialValue(report, *group, token, state, sql, final, repeat, numbersAsWritten);
    return QLatin1Char('@') + token + QLatin1Char('@');
}

QString expandSpecialValues(Vorbook& report, VorGroup* group, const QString& text,
                            TextLanguage language, quint8& state,
                            const std::shared_ptr<automation::MemoryBudget>& budget = {})
{
    if (group)
        return ExpandSpecialValues(report, *group, text, language, state, budget);
    state = 1;
    return text;
}

// The column and field passes over one piece of the value; each tracker follows what
// its pass has written so far.
QString expandColumnsAndFields(Vorbook& report, VorGroup* group, const QString& text,
                               LiteralTracker& columns, LiteralTracker& fields)
{
    if (group)
        return ExpandReportFieldValues(report, *group,
                                       ExpandQueryFields(report, *group, text, columns), fields);
    return text;
}

VorGroup* groupOf(const VorField& field)
{
    VorSection* s = field.ParentSection();
    return s ? s->ParentGroup : nullptr;
}

// A token the expansion wrote back because its value is not known yet ("@pagecount@").
bool isWrittenBack(const QString& v)
{
    return v.size() >= 2 && v.startsWith(QLatin1Char('@')) && v.endsWith(QLatin1Char('@'));
}

} // namespace

// ------------------------------------------------------------------------ query value

QString FieldQueryValue(ado::Connection* connection, const QString& sql)
{
    if (!connection)
        return QString();
    try {
        ado::Recordset rs;
        rs.open(sql, *connection, ado::adOpenStatic, ado::adLockReadOnly, -1);
        QString value;
        if (!rs.eof() && rs.fields().count() > 0) {
            ado::Field& f = rs.fields().item(0);
            if (f.attributes() & ado::adFldLong) {
                const vb::Variant chunk = f.getChunk(f.actualSize());
                if (chunk.isArray() && chunk.array()) {
                    // Bytes into a text, two to a character, as a byte array becomes one.
                    QByteArray bytes;
                    for (const vb::Variant& b : chunk.array()->data)
                        bytes.append(char(vb::toByte(b)));
                    if (bytes.size() % 2)
                        bytes.append('\0');
                    value = QString(reinterpret_cast<const QChar*>(bytes.constData()),
                                    bytes.size() / 2);
                } else {
                    value = vb::toText(chunk);
                }
            } else {
                value = vb::toText(f.value());
            }
        }
        rs.close();
        return value;
    } catch (const vb::Error&) {
        return QString();
    }
}

// ---------------------------------------------------------------------- picture files

std::shared_ptr<gdi::Picture> LoadFieldPicture(const QString& path)
{
    // Outside data names the file: only a regular file of bounded size is read.
    std::optional<QByteArray> bytes = vb::readRegularFile(path, MaxFieldPictureBytes);
    if (!bytes || bytes->isEmpty())
        return nullptr;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_shared<gdi::Picture>(std::move(image));
}

// ------------------------------------------------------------------ value computation

void VorField::setCalcValue(const QString& value)
{
    m_calcValue = value;
    m_valueState = 1;
    m_parts.clear();
}

QString VorField::CalculateValue()
{
    Vorbook* report = VorObj().report();
    if (!report || !report->fPrinting())
        return m_calcValue;
    if (m_valueState == 1)
        return m_calcValue;
    if (m_valueState == 2)
        return finishValue(*report);

    m_valueState = 1;
    switch (FieldType) {
    case fieldtype::Constant:
        m_calcValue = m_value;
        break;
    case fieldtype::Query: {
        quint8 state = 0;
        const QString sql =
            expandFieldText(*report, groupOf(*this), m_value, true, state, VorObj().memoryBudget());
        m_calcValue = FieldQueryValue(report->dbData(false), sql);
        break;
    }
    case fieldtype::Variable:
        if (columnsValue(*report))
            break;
        [[fallthrough]];
    case fieldtype::Expression:
    case fieldtype::Picture:
        m_valueState = 0;
        expandValue(*report);
        if (FieldType == 3 && m_valueState < 2)
            m_calcValue = evaluateExpression(*report, m_calcValue);
        break;
    default:
        break;
    }
    RaiseAddinCalculateValue();
    if (m_valueState != 2)
        return m_calcValue;
    return finishValue(*report);
}

// The language of the value's text: an expression's values must stay where they land.
TextLanguage VorField::valueLanguage() const
{
    return FieldType == fieldtype::Expression ? TextLanguage::VBScript : TextLanguage::Plain;
}

// Expands the designed text: every "@" token on its own, scanned as the special-value
// expansion scans, then columns and field references in the text between the tokens.
// Tokens that wait for a later pass stay apart, so the later passes read only them.
void VorField::expandValue(Vorbook& report)
{
    VorGroup* group = groupOf(*this);
    const quint8 incoming = m_valueState;
    const bool final = incoming == 1;
    const bool repeat = incoming > 0;
    quint8 state = 1;
    m_valueState = 1; // as the expansion leaves it when a token fails

    // What a script asks for is charged to its bound as it is made (LiteralTracker).
    const std::shared_ptr<automation::MemoryBudget>& budget = VorObj().memoryBudget();
    std::vector<ValuePart> parts;
    LiteralTracker tokens(valueLanguage(), {}, budget), columns(valueLanguage(), {}, budget),
        fields(valueLanguage(), {}, budget);
    auto flush = [&] {
        const QString literal = tokens.take();
        if (!literal.isEmpty())
            parts.push_back(
                {expandColumnsAndFields(report, group, literal, columns, fields), false});
    };

    // A view of what is left, so that a value of many tokens is not copied for each.
    const QString value = m_value;
    QStringView rest = value;
    for (;;) {
        const qsizetype open = rest.indexOf(QLatin1Char('@'));
        if (open < 0)
            break;
        const qsizetype close = rest.indexOf(QLatin1Char('@'), open + 1);
        if (close < 0)
            break;
        tokens.write(rest.left(open));
        const QString name = rest.mid(open + 1, close - open - 1).toString();
        rest = rest.mid(close + 1);
        if (!name.isEmpty()) {
            quint8 tokenState = 1;
            const QString v = evalSpecialValue(report, group, name, tokenState, false, final,
                                               repeat, tokens.numbersAsWritten());
            if (tokenState == 2)
                state = 2;
            if (tokenState == 2 && isWrittenBack(v)) {
                flush();
                parts.push_back({v.mid(1, v.size() - 2), true});
            } else {
                tokens.put(v);
            }
        }
        if (rest.size() < 3)
            break;
    }
    tokens.write(rest);
    flush();

    m_parts = std::move(parts);
    automation::BudgetedText joined(budget);
    for (const ValuePart& p : m_parts) {
        if (p.deferred)
            joined.append(u"@");
        joined.append(p.text);
        if (p.deferred)
            joined.append(u"@");
    }
    m_calcValue = joined.take();
    m_valueState = state;
    if (state != 2)
        m_parts.clear();
}

// The value of a plain text whose only placeholders are column references, from its
// pieces cut once. False, with nothing changed, where the full expansion must run: the
// text holds other placeholders, or a column's value holds a "{" the field pass would
// read. The pieces are cut as the column pass scans, so both give the same text.
bool VorField::columnsValue(Vorbook& report)
{
    VorGroup* group = groupOf(*this);
    if (!group)
        return false;
    if (!m_piecesCut || m_piecesOf != m_value) {
        m_piecesOf = m_value;
        m_piecesCut = true;
        m_pieces.clear();
        m_piecesFit = !m_value.contains(QLatin1Char('@')) && !m_value.contains(QLatin1Char('{'));
        QStringView rest = m_value;
        for (;;) {
            const qsizetype open = rest.indexOf(QLatin1Char('['));
            if (open < 0)
                break;
            const qsizetype close = rest.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0)
                break;
            if (open > 0)
                m_pieces.push_back({rest.left(open).toString(), false});
            if (close > open + 1)
                m_pieces.push_back({rest.mid(open + 1, close - open - 1).toString(), true});
            rest = rest.mid(close + 1);
            if (rest.size() < 3)
                break;
        }
        if (!rest.isEmpty())
            m_pieces.push_back({rest.toString(), false});
    }
    if (!m_piecesFit)
        return false;
    automation::BudgetedText value(VorObj().memoryBudget());
    for (const ColumnPiece& piece : m_pieces) {
        if (!piece.column) {
            value.append(piece.text);
            continue;
        }
        const QString v = ParseQueryFields(report, *group, piece.text);
        if (v.contains(QLatin1Char('{')))
            return false;
        value.append(v);
    }
    m_parts.clear();
    m_calcValue = value.take();
    return true;
}

// True when the kept pieces still make up the calculated value (nothing replaced it).
bool VorField::partsMatch() const
{
    if (m_parts.empty())
        return false;
    qsizetype at = 0;
    for (const ValuePart& p : m_parts) {
        if (p.deferred) {
            if (m_calcValue.mid(at, p.text.size() + 2) !=
                QLatin1Char('@') + p.text + QLatin1Char('@'))
                return false;
            at += p.text.size() + 2;
        } else {
            if (QStringView(m_calcValue).mid(at, p.text.size()) != p.text)
                return false;
            at += p.text.size();
        }
    }
    return at == m_calcValue.size();
}

// The final pass over a value that waits for tokens: each waiting token resolved with
// what is known now. The stored value and state stay as they are. An expression is
// evaluated once its tokens are resolved.
QString VorField::finishValue(Vorbook& report)
{
    VorGroup* group = groupOf(*this);
    const std::shared_ptr<automation::MemoryBudget>& budget = VorObj().memoryBudget();
    QString text;
    if (partsMatch()) {
        LiteralTracker where(valueLanguage(), {}, budget);
        for (const ValuePart& p : m_parts) {
            if (p.deferred) {
                quint8 tokenState = 1;
                where.put(evalSpecialValue(report, group, p.text, tokenState, false, true, true,
                                           where.numbersAsWritten()));
            } else {
                where.write(p.text);
            }
        }
        text = where.take();
    } else {
        // Something else (an add-in) replaced the value: expand it as it stands.
        quint8 state = 1;
        text = expandSpecialValues(report, group, m_calcValue, valueLanguage(), state, budget);
    }
    if (FieldType != fieldtype::Expression)
        return text;
    try {
        return evaluateExpression(report, text);
    } catch (const vb::Error&) {
        // Reported once: from now on the instance shows the expression's text.
        m_parts.clear();
        m_valueState = 1;
        throw;
    }
}

// A field expression on its report's script control in restricted mode, after a reset,
// so it sees no script code and no objects. A failure raises the field's error and
// leaves the expression text as the calculated value.
QString VorField::evaluateExpression(Vorbook& report, const QString& expression)
{
    vbs::ScriptControl& engine = report.runtime().scriptControl();
    const bool wasRestricted = engine.Restricted();
    int number = 0;
    QString result;
    try {
        engine.Reset();
        engine.SetLanguage(QStringLiteral("VBScript"));
        engine.SetRestricted(true);
        engine.Reset();
        result = vb::toString(engine.Eval(expression));
    } catch (const vb::Error& e) {
        number = e.number() != 0 ? e.number() : vb::err::InvalidProcedureCall;
    }
    engine.SetRestricted(wasRestricted);
    engine.Reset();
    if (number != 0) {
        m_calcValue = expression;
        VorGroup* group = groupOf(*this);
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorField.CalculateValue"),
                        QStringLiteral("Error while calculating field value.\r\nField Name: ") +
                            Name() + QStringLiteral("\r\nGroup Name: ") +
                            (group ? group->Name() : QString()));
    }
    return result;
}

void VorField::RaiseAddinCalculateValue()
{
    if (Vorbook* report = VorObj().report())
        ::RaiseAddinCalculateValue(*report, VorObj().ExtentedProperties, m_calcValue);
}

void VorField::DeferToCopy(VorField& copy)
{
    Vorbook* report = VorObj().report();
    VorGroup* group = groupOf(*this);
    if (!report || !partsMatch()) {
        quint8 state = 2;
        copy.setValue(report
                          ? expandSpecialValues(*report, group, m_calcValue, valueLanguage(), state)
                          : m_calcValue);
        return;
    }
    // A repeated pass: sums and sub-group counts become text, page tokens wait. The
    // tracker follows the text, so that a number lands as the place it lands needs.
    std::vector<ValuePart> parts;
    LiteralTracker where(valueLanguage());
    for (const ValuePart& p : m_parts) {
        if (!p.deferred) {
            parts.push_back(p);
            where.write(p.text);
            continue;
        }
        quint8 tokenState = 1;
        const QString v = evalSpecialValue(*report, group, p.text, tokenState, false, false, true,
                                           where.numbersAsWritten());
        where.write(v);
        if (tokenState == 2 && isWrittenBack(v))
            parts.push_back({v.mid(1, v.size() - 2), true});
        else
            parts.push_back({v, false});
    }
    QString text;
    for (const ValuePart& p : parts)
        text += p.deferred ? QLatin1Char('@') + p.text + QLatin1Char('@') : p.text;
    copy.m_value = text;
    copy.m_calcValue = text;
    copy.m_parts = std::move(parts);
    // The copy finishes when it is asked for its value, even with no token left: an
    // expression is evaluated then.
    copy.m_valueState = 2;
}

void VorField::SaveState()
{
    m_savedValueState = m_valueState;
    m_savedCalcValue = m_calcValue;
    m_savedValue = m_value;
    m_savedParts = m_parts;
}

void VorField::RestoreState()
{
    if (m_savedValueState > 2)
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorField.RestoreState"),
                        QStringLiteral("Unable to restore state when it is not saved !"));
    m_valueState = m_savedValueState;
    m_calcValue = m_savedCalcValue;
    m_value = m_savedValue;
    m_parts = m_savedParts;
    m_savedValueState = 99;
}
