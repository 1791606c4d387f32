/*
 * Keeps a report's parameters as an ordered list of shared definitions, each normalising its value
 * by a one-letter data type, and writes and reads them as XML. Add, Rename, Remove and the moves
 * all go through the list, which marks its name index stale whenever names or order may have
 * changed. findName rebuilds that index lazily, so the first definition of a name in list order
 * wins. Each added definition records what was charged for it, and Remove, Clear and swap reset
 * that record. LoadNew reads both PARAMETER and PARAM elements, while saveTo writes only PARAM.
 */
#include "report/ReportParameters.h"

#include "common/Helpers.h"
#include "common/XmlText.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/Logging.h"

#include <algorithm>
#include <utility>

namespace {
// Error number raised by Add and Rename when the name is already taken.
const int kDuplicate = 50000;

QString trimmed(const QString& s)
{
    return vb::trimBlanks(s);
}

bool isDateText(const QString& s)
{
    vb::Date d;
    // Only whether the text parses as a date matters; the parsed date itself is dropped.
    return vb::parseDate(s, &d);
}

} // namespace

void ReportParameterDef::setDataType(const QString& value)
{
    // Only the trimmed first character counts, case ignored, so "number" and " n" both become N;
    // anything else, empty included, falls back to text.
    const QString t = vb::ucase(trimmed(value).left(1));
    if (t == u"T" || t == u"N" || t == u"D" || t == u"B")
        m_dataType = t;
    else
        m_dataType = QStringLiteral("T");
}

void ReportParameterDef::setValue(const QString& value)
{
    if (m_dataType == u"D") {
        // A date that does not parse is stored empty; one that parses keeps its trimmed text, not
        // a reformatted date.
        m_value = isDateText(value) ? trimmed(value) : QString();
    } else if (m_dataType == u"B") {
        // Every value that val reads as non-zero becomes 1, so only a zero reading keeps 0.
        m_value = vb::val(value) == 0 ? QStringLiteral("0") : QStringLiteral("1");
    } else if (m_dataType == u"N") {
        // Read in the user's notation and kept in a form no locale changes, so "12,5"
        // stays twelve and a half in the prompt, the text and SQL.
        double d = 0;
        // A number that does not parse in the user's notation is stored empty rather than kept as
        // typed.
        m_value = vb::parseNumber(trimmed(value), &d) ? vb::invariantNumberText(d) : QString();
    } else {
        // Text is kept as given, untrimmed.
        m_value = value;
    }
}

void ReportParameterDef::loadValue(const QString& value)
{
    // A number is stored with "." (earlier versions wrote a decimal comma under a comma
    // locale): read so, the file means the same on every desktop. A text that is no
    // stored number is none, whatever the reading desktop would make of it.
    double d = 0;
    if (m_dataType == u"N")
        m_value = vb::parseStoredNumber(value, &d) ? vb::invariantNumberText(d) : QString();
    else if (m_dataType == u"B")
        m_value = vb::storedVal(value) == 0 ? QStringLiteral("0") : QStringLiteral("1");
    else
        setValue(value);
}

std::optional<double> ReportParameterDef::numberValue()
{
    // A blank value is cleared here as a side effect, so later reads see empty rather than
    // whitespace.
    if (trimmed(m_value).isEmpty()) {
        m_value.clear();
        return std::nullopt;
    }
    // A value stored under another type is read as that type had it written.
    double d = 0;
    // Tried in order: the invariant form that setValue and loadValue store, then the user's
    // notation, then val as a last resort, so a non-blank value always yields a number.
    if (!vb::parseInvariantNumber(m_value, &d) && !vb::parseNumber(m_value, &d))
        d = vb::val(m_value);
    return d;
}

QString ReportParameterDef::storedValue()
{
    // Only numbers differ between stored and shown form; the other types are saved as Value
    // normalises them.
    if (m_dataType != u"N")
        return Value();
    const std::optional<double> d = numberValue();
    // With a value of twelve and a half, this gives "12.5" whatever the locale, while Value gives
    // doubleText's rendering of the same number.
    return d ? vb::invariantNumberText(*d) : QString();
}

QString ReportParameterDef::Value()
{
    if (m_dataType == u"D") {
        const QString t = trimmed(m_value);
        // Checked again on reading because the type may have changed after the value was set.
        return isDateText(t) ? t : QString();
    }
    if (m_dataType == u"B")
        return vb::val(m_value) == 0 ? QStringLiteral("0") : QStringLiteral("1");
    if (m_dataType == u"N") {
        const std::optional<double> d = numberValue();
        return d ? vb::doubleText(*d) : QString();
    }
    return m_value;
}

QString ReportParameterDef::Values() const
{
    // Choices set under another type are kept in m_values but hidden while the type is date or
    // yes/no.
    if (m_dataType == u"D" || m_dataType == u"B")
        return {};
    return m_values;
}

void ReportParameterDef::setValues(const QString& value)
{
    m_values = TrimAll(value);
}

void ReportParameterDef::setName(const QString& name)
{
    Name = name;
    // Skips the uniqueness check, so duplicates can exist; the index then finds the earlier one in
    // list order.
    if (m_list)
        m_list->m_namesStale = true;
}

ReportParameterDefPtr ReportParameterDef::PrevParam() const
{
    if (!m_list)
        return nullptr;
    const int i = m_list->indexOf(this);
    // Null for the first entry, and also when the list no longer holds this definition.
    return i > 0 ? m_list->m_params[i - 1] : nullptr;
}

ReportParameterDefPtr ReportParameterDef::NextParam() const
{
    if (!m_list)
        return nullptr;
    const int i = m_list->indexOf(this);
    return i >= 0 && i + 1 < m_list->Count() ? m_list->m_params[i + 1] : nullptr;
}

ReportParameters::~ReportParameters()
{
    // Detaches every definition so one still shared elsewhere no longer points at this list.
    Clear();
}

int ReportParameters::indexOf(const ReportParameterDef* p) const
{
    for (int i = 0; i < Count(); ++i) {
        // Matched by pointer identity, not by name.
        if (m_params[i].get() == p)
            return i;
    }
    return -1;
}

ReportParameterDefPtr ReportParameters::FirstParam() const
{
    return m_params.empty() ? nullptr : m_params.front();
}

ReportParameterDefPtr ReportParameters::LastParam() const
{
    return m_params.empty() ? nullptr : m_params.back();
}

ReportParameterDefPtr ReportParameters::Item(const vb::Variant& vpIndex) const
{
    if (m_params.empty())
        return nullptr;
    try {
        // A numeric index is a 1-based position: with three parameters, 1 gives the first, while 0
        // and 4 give null.
        if (vb::isNumeric(vpIndex)) {
            const qint32 pos = vb::toLong(vpIndex);
            if (pos < 1 || pos > Count())
                return nullptr;
            return m_params[pos - 1];
        }
        return findName(vb::toText(vpIndex));
    } catch (const vb::Error& e) {
        // An index that is neither a position nor a name finds nothing.
        qCDebug(lcModel) << "no parameter for that index:" << e.what();
    }
    return nullptr;
}

QString ReportParameters::nameKey(const QString& name)
{
    // Upper-cased and then case-folded, so P1 and p1 share one key.
    return vb::foldCase(vb::ucase(name));
}

ReportParameterDefPtr ReportParameters::findName(const QString& name) const
{
    // Rebuilt in list order, inserting only the first definition of each key, so the index agrees
    // with a front-to-back search.
    if (m_namesStale) {
        m_names.clear();
        m_namesStale = false;
        try {
            for (const auto& p : m_params) {
                const QString key = nameKey(p->Name);
                if (!m_names.contains(key))
                    m_names.insert(key, p);
            }
        } catch (...) {
            m_namesStale = true; // built again at the next look-up
            throw;
        }
    }
    return m_names.value(nameKey(name));
}

ReportParameterDefPtr ReportParameters::Add(const QString& spName, const QString& spValue,
                                            const QString& spDataType, const QString& spCaption,
                                            const QString& spValues, bool fpRequired,
                                            bool fpVisible)
{
    if (Item(spName))
        throw vb::Error(kDuplicate, QStringLiteral("Parameters.Add"),
                        QStringLiteral("Parameter name must be unique!"));
    auto p = std::make_shared<ReportParameterDef>();
    p->Name = spName;
    p->Caption = spCaption;
    p->setDataType(spDataType);
    p->setValue(spValue);
    p->setValues(spValues);
    p->Required = fpRequired;
    p->Visible = fpVisible;
    // The definition with its count block, its slot and index entry, its key and the
    // texts it made of what it was given.
    const QString key = nameKey(spName);
    // Charged before anything is inserted; if reserving or indexing then fails, the charge is
    // given back, leaving the budget as it was.
    p->m_charged = charge(
        qint64(sizeof(ReportParameterDef)) + 16 + 3 * 32 + automation::textBytes(key.size()) +
        automation::textBytes(p->m_value.size()) + automation::textBytes(p->m_values.size()));
    try {
        // Capacity is reserved before the index insert, so the push_back below cannot throw once
        // the index already holds the definition.
        vb::reserveOneMore(m_params);
        m_names.insert(key, p);
    } catch (...) {
        uncharge(p->m_charged);
        throw;
    }
    // Linked to the list only after every step that can fail has passed.
    p->m_list = this;
    m_params.push_back(p);
    return p;
}

void ReportParameters::Rename(const ReportParameterDefPtr& param, const QString& NewName)
{
    // A null definition or an unchanged name does nothing.
    if (!param || NewName == param->Name)
        return;
    // A new spelling of the same name (P1 to p1) is taken; a name another definition
    // has, in any case, is not.
    if (const ReportParameterDefPtr other = Item(NewName); other && other != param)
        throw vb::Error(kDuplicate, QStringLiteral("Parameters.Rename"),
                        QStringLiteral("Duplicate parameter name not allowed !"));
    param->setName(NewName);
}

void ReportParameters::Remove(const ReportParameterDefPtr& param)
{
    // A definition of another list, or one already removed, gives -1 and is ignored.
    const int i = param ? indexOf(param.get()) : -1;
    if (i < 0)
        return;
    m_params.erase(m_params.begin() + i);
    param->m_list = nullptr;
    // exchange zeroes the record, so the same definition is never uncharged twice.
    uncharge(std::exchange(param->m_charged, 0));
    // The index may still point at the removed definition, so it is rebuilt at the next look-up.
    m_namesStale = true;
}

void ReportParameters::MoveUp(const ReportParameterDefPtr& param)
{
    const int i = param ? indexOf(param.get()) : -1;
    if (i > 0) {
        std::swap(m_params[i - 1], m_params[i]);
        m_namesStale = true; // which of two of one name comes first
    }
}

void ReportParameters::MoveDown(const ReportParameterDefPtr& param)
{
    const int i = param ? indexOf(param.get()) : -1;
    if (i >= 0 && i + 1 < Count()) {
        std::swap(m_params[i], m_params[i + 1]);
        m_namesStale = true;
    }
}

void ReportParameters::Clear()
{
    for (auto& p : m_params) {
        p->m_list = nullptr;
        // unchargeAll below returns the charges in one step, so each record is only zeroed here.
        p->m_charged = 0;
    }
    m_params.clear();
    m_names.clear();
    m_namesStale = false;
    unchargeAll();
}

void ReportParameters::swap(ReportParameters& other)
{
    m_params.swap(other.m_params);
    for (auto& p : m_params) {
        p->m_list = this;
        p->m_charged = 0; // charged to the other list's budget, if any: it stays there
    }
    for (auto& p : other.m_params) {
        p->m_list = &other;
        p->m_charged = 0;
    }
    // Each index now describes the other list's definitions, so both are rebuilt.
    m_namesStale = true;
    other.m_namesStale = true;
}

int ReportParameters::CountVisible(bool fpVisible) const
{
    return int(std::count_if(m_params.begin(), m_params.end(),
                             [&](const auto& p) { return p->Visible == fpVisible; }));
}

QString ReportParameters::SaveNew()
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out);
    return out.take();
}

void ReportParameters::saveTo(automation::BudgetedText& out) const
{
    // No parameters means no output at all, not even an empty PARAMS element.
    if (m_params.empty())
        return;
    XmlAppendElement(out, QStringLiteral("PARAMS"), QString(), false);
    int order = 0;
    for (const auto& p : m_params) {
        XmlAppendElement(out, QStringLiteral("PARAM"), QString(), false);
        // Order is written 1-based from the list position.
        XmlAppendElement(out, QStringLiteral("Order"), vb::Variant::fromLong(++order), true);
        XmlAppendElement(out, QStringLiteral("Name"), p->Name, true);
        if (!trimmed(p->Caption).isEmpty())
            XmlAppendElement(out, QStringLiteral("Caption"), p->Caption, true);
        // Uses storedValue, not Value, so numbers reach the file with ".".
        const QString value = p->storedValue();
        if (!trimmed(value).isEmpty())
            XmlAppendElement(out, QStringLiteral("Value"), value, true);
        const QString values = p->Values();
        if (!values.isEmpty())
            XmlAppendElement(out, QStringLiteral("Values"), values, true);
        // Type, Required and Visible are written only when they differ from T, not required and
        // visible.
        if (p->DataType() != u"T")
            XmlAppendElement(out, QStringLiteral("Type"), p->DataType(), true);
        if (p->Required)
            XmlAppendElement(out, QStringLiteral("Required"), vb::Variant::fromLong(1), true);
        if (!p->Visible)
            XmlAppendElement(out, QStringLiteral("Visible"), vb::Variant::fromLong(0), true);
        if (p->ExtentedProperties) {
            XmlAppendElement(out, QStringLiteral("ExtentedProperties"), QString(), false);
            p->ExtentedProperties->saveTo(out);
            XmlAppendElement(out, QStringLiteral("/ExtentedProperties"), QString(), false);
        }
        XmlAppendElement(out, QStringLiteral("/PARAM"), QString(), false);
    }
    XmlAppendElement(out, QStringLiteral("/PARAMS"), QString(), false);
}

void ReportParameters::LoadNew(const xml::Node& dNode)
{
    if (dNode.isNull())
        return;
    const QString empty;
    const QString text = QStringLiteral("T");
    auto str = [](const xml::Node& n, const char* path, const QString& def, bool crlf = false) {
        return vb::toText(XmlNodeText(n, QString::fromLatin1(path), def, crlf));
    };
    // What a definition cannot take (a name given twice) is refused naming its element.
    for (const xml::Node& n : dNode.selectNodes(QStringLiteral("PARAMETER"))) {
        XmlReadAt(n, [&] {
            // Added with an empty value first, then loadValue reads the stored text, so numbers
            // are parsed in file notation, not the user's.
            auto p = Add(str(n, "ParameterName", empty), QString(), str(n, "DataType", text),
                         str(n, "Caption", empty), QString(), false, true);
            p->loadValue(str(n, "ParameterValue", empty));
        });
    }
    for (const xml::Node& n : dNode.selectNodes(QStringLiteral("PARAM"))) {
        XmlReadAt(n, [&] {
            const QString required = str(n, "Required", empty);
            const QString visible = str(n, "Visible", empty);
            // A missing or blank Visible means visible; only a value reading as zero hides it.
            const bool fpVisible = trimmed(visible).isEmpty() || vb::storedVal(visible) != 0;
            auto p = Add(str(n, "Name", empty), QString(), str(n, "Type", text),
                         str(n, "Caption", empty, true), str(n, "Values", empty, true),
                         vb::storedVal(required) != 0, fpVisible);
            p->loadValue(str(n, "Value", empty, true));
            const xml::Node ext = n.selectSingleNode(QStringLiteral("ExtentedProperties"));
            if (ext.isNull()) {
                p->ExtentedProperties.reset();
            } else {
                p->ExtentedProperties = std::make_shared<PropertyCache>();
                p->ExtentedProperties->LoadNew(ext, true);
            }
        });
    }
}

std::vector<ParameterListEntry> ParseParameterList(const QString& values)
{
    std::vector<ParameterListEntry> entries;
    // Lines end in CR LF in stored files, in LF where a text box wrote them.
    const QStringList lines = TrimAll(values).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = TrimAll(raw);
        if (line.isEmpty())
            continue;
        // A colon takes precedence over an equals sign even when the equals comes first: "a=b:c"
        // gives value "a=b" and caption "c".
        qsizetype at = line.indexOf(u':');
        if (at < 0)
            at = line.indexOf(u'=');
        if (at < 0)
            entries.push_back({QString(), line});
        else
            entries.push_back({trimmed(line.left(at)), trimmed(line.mid(at + 1))});
    }
    return entries;
}
