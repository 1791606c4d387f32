#include "common/XmlText.h"

#include "common/ErrorReport.h"
#include "common/Logging.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString dateValueText(vb::Date d)
{
    const QDateTime dt = vb::dateToDateTime(d);
    QString pattern = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    pattern.replace(QLatin1Char('/'), vb::locale().dateSeparator);
    pattern.replace(QLatin1Char(':'), vb::locale().timeSeparator);
    return QLocale::c().toString(dt, pattern);
}

// "~amp;" stands for "&" in the program's files: it is written as "&amp;" too, so a
// value holding it reads back with "&" there.
constexpr QStringView TildeAmp = u"~amp;";

} // namespace

QString XmlValueText(const vb::Variant& value)
{
    if (value.isBool())
        return std::get<bool>(value.storage()) ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDate())
        return dateValueText(std::get<vb::Date>(value.storage()));
    return vb::toString(value);
}

qsizetype XmlLineLength(const QString& tag, QStringView text, bool fClose)
{
    qsizetype length = 1 + tag.size() + 1 + text.size() + 2; // <tag>text CR LF
    if (fClose)
        length += 2 + tag.size() + 1; // </tag>
    for (const QChar c : text) {
        if (c == u'&')
            length += 4; // &amp;
        else if (c == u'<' || c == u'>')
            length += 3; // &lt; &gt;
    }
    return length;
}

void XmlWriteLine(QString& out, const QString& tag, QStringView text, bool fClose)
{
    out += u'<';
    out += tag;
    out += u'>';
    qsizetype plain = 0; // where the run of characters written as they are starts
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QStringView entity;
        qsizetype skip = 1;
        if (c == u'&') {
            entity = u"&amp;";
        } else if (c == u'<') {
            entity = u"&lt;";
        } else if (c == u'>') {
            entity = u"&gt;";
        } else if (c == u'~' && text.sliced(i).startsWith(TildeAmp)) {
            entity = u"&amp;";
            skip = TildeAmp.size();
        } else {
            continue;
        }
        out += text.sliced(plain, i - plain);
        out += entity;
        i += skip - 1;
        plain = i + 1;
    }
    out += text.sliced(plain);
    if (fClose) {
        out += u"</";
        out += tag;
        out += u'>';
    }
    out += u"\r\n";
}

QString XmlElement(const QString& tag, const vb::Variant& value, bool fClose)
{
    const QString text = XmlValueText(value);
    QString line;
    line.reserve(XmlLineLength(tag, text, fClose));
    XmlWriteLine(line, tag, text, fClose);
    return line;
}

vb::Variant XmlNodeText(const xml::Node& node, const QString& path, const vb::Variant& def,
                        bool lfToCrLf)
{
    vb::Variant result = def;
    try {
        // The whole text of the element, as the DOM gives it: every text and CDATA piece
        // of it and of the elements inside it, in order. A comment, a processing
        // instruction or a second CDATA section in a value never cuts it short.
        const xml::Node found = node.selectSingleNode(path);
        if (!found.isNull() && !found.firstChild().isNull())
            result = found.text();
    } catch (const vb::Error& e) {
        // A path the document cannot answer reads as a missing element: the default.
        qCDebug(lcCommon) << "path" << path << "not read:" << e.what();
    }
    if (lfToCrLf) {
        try {
            QString s = vb::toString(result);
            s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            result = vb::Variant(s);
        } catch (const vb::Error& e) {
            // A default without text (Null, an object) is returned as it is.
            qCDebug(lcCommon) << "value of" << path << "kept as it is:" << e.what();
        }
    }
    return result;
}

namespace {

// Why a value element's text cannot be taken: an overflow as out of range, a type
// mismatch as no number, anything else by its description; with the text and where the
// element stands.
[[noreturn]] void raiseForValue(const xml::Node& element, const vb::Error& error)
{
    const QString tag = element.nodeName();
    // The text as a message shows it: a long one (a query) cut short.
    constexpr qsizetype Shown = 64;
    QString text = vb::trimBlanks(element.text());
    if (text.size() > Shown)
        text = text.left(Shown) + QChar(0x2026);
    QString why;
    if (error.number() == vb::err::Overflow)
        why = QStringLiteral("%1 is out of range: %2").arg(tag, text);
    else if (error.number() == vb::err::TypeMismatch)
        why = QStringLiteral("%1 is not a number: %2").arg(tag, text);
    else
        why = QStringLiteral("%1 cannot be read: %2: %3").arg(tag, error.description(), text);
    throw vb::Error(error.number(), QString(), why + element.position());
}

// Whether the element holds elements of its own (a container, not a value).
bool holdsElements(const xml::Node& element)
{
    for (xml::Node c = element.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement())
            return true;
    return false;
}

} // namespace

void XmlNodeOutOfRange(const xml::Node& node, const QString& path, const vb::Error& error)
{
    xml::Node found;
    try {
        found = node.selectSingleNode(path);
    } catch (const vb::Error&) {
        throw error; // a path the document cannot answer names no element
    }
    if (found.isNull())
        throw error;
    raiseForValue(found, error);
}

qint32 XmlStoredLong(const vb::Variant& value)
{
    double d = 0;
    if (value.isString() && vb::parseStoredNumber(value.string(), &d))
        return vb::toLong(vb::Variant::fromDouble(d));
    return vb::toLong(value);
}

double XmlStoredNumber(const vb::Variant& value)
{
    return value.isNumber() ? vb::toDouble(value) : vb::storedVal(vb::toText(value));
}

bool XmlNodeExists(const xml::Node& node, const QString& path)
{
    try {
        return !node.selectSingleNode(path).isNull();
    } catch (const vb::Error&) {
        return false;
    }
}

void XmlRefuseElement(const xml::Node& element, const QString& why)
{
    throw vb::Error(vb::err::InvalidProcedureCall, QString(),
                    element.nodeName() + QStringLiteral(" cannot be kept: ") + why +
                        element.position());
}

bool XmlHasPosition(const QString& description)
{
    static const QRegularExpression at(QStringLiteral(" \\(line \\d+, column \\d+\\)$"));
    return at.match(description).hasMatch();
}

void XmlRaiseAt(const xml::Node& element, const vb::Error& error)
{
    if (element.isNull() || XmlHasPosition(error.description()))
        throw error;
    if (!holdsElements(element))
        raiseForValue(element, error);
    throw vb::Error(error.number(), QString(),
                    element.nodeName() + QStringLiteral(" cannot be read: ") + error.description() +
                        element.position());
}

double ParseNumber(const vb::Variant& value)
{
    return vb::val(vb::toString(value), ThousandSep(), DecimalSep());
}
