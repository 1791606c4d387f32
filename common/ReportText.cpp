#include "common/ReportText.h"

#include "platform/vb/Codec1254.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The encoding the XML declaration names, as written, and where its name starts.
struct Declared
{
    bool named = false; // the declaration has an encoding, empty or not
    QByteArray name;
    qsizetype at = 0;
};

Declared declaredName(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression re(
        QStringLiteral("\\sencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
    if (!m.hasMatch())
        return {};
    const int group = m.capturedStart(1) >= 0 ? 1 : 2;
    return {true, m.captured(group).toLatin1(), m.capturedStart(group)};
}

// The encoding named in the XML declaration, lower-cased; empty when none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    return declaredName(bytes).name.toLower();
}

bool isUtf8Name(const QByteArray& encoding)
{
    return encoding == "utf-8" || encoding == "utf8";
}

bool is1254Name(const QByteArray& encoding)
{
    return encoding.isEmpty() || encoding == "windows-1254" || encoding == "cp1254" ||
           encoding == "x-cp1254";
}

// No encoding has a name this long: one that has is not looked for.
constexpr qsizetype LongestEncodingName = 64;

// The name as a message shows it: printable ASCII, at most 40 characters.
QString shownName(const QByteArray& name)
{
    constexpr qsizetype shown = 40;
    QString out;
    for (const char c : name.first(qMin(name.size(), shown)))
        out += c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QChar(u'?');
    if (name.size() > shown)
        out += QChar(0x2026); // …
    return out;
}

// " (line L, column C)" of a byte offset, as the parser counts: lines and columns in
// bytes from 1.
QString bytePosition(QByteArrayView bytes, qsizetype offset)
{
    const QByteArrayView before = bytes.first(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
}

// Where the first sequence stands that the named encoding cannot read (one cut short
// at the end of the text included), or -1. The line is found a line at a time; within
// it the bytes are read one at a time, and the sequence starts after the last byte
// that gave a character before the decoder stopped making sense of them.
qsizetype firstUndecodable(const QByteArray& name, QByteArrayView bytes)
{
    {
        // (A decoder decodes only when its result is taken.)
        QStringDecoder whole(name.constData(), QStringConverter::Flag::Stateless);
        [[maybe_unused]] const QString text = whole.decode(bytes);
        if (!whole.hasError())
            return -1;
    }
    QStringDecoder lines(name.constData());
    qsizetype start = 0;
    qsizetype end = 0;
    while (end < bytes.size()) {
        start = end;
        const qsizetype newline = bytes.indexOf('\n', start);
        end = newline < 0 ? bytes.size() : newline + 1;
        [[maybe_unused]] const QString line = lines.decode(bytes.sliced(start, end - start));
        if (lines.hasError())
            break;
    }
    QStringDecoder each(name.constData());
    [[maybe_unused]] const QString before = each.decode(bytes.first(start));
    qsizetype boundary = start;
    for (qsizetype i = start; i < end; ++i) {
        const QString out = each.decode(bytes.sliced(i, 1));
        if (each.hasError())
            return boundary;
        if (!out.isEmpty())
            boundary = i + 1;
    }
    return boundary;
}

// Where the first byte that does not belong to well-formed UTF-8 stands, or -1. As
// Qt's decoder: no overlong forms, no surrogates, nothing above U+10FFFF.
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = uchar(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        uchar low = 0x80, high = 0xBF; // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n)
                return i;
            const auto c = uchar(bytes[i + k]);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return i;
        }
        i += more + 1;
    }
    return -1;
}

// A file that starts with the byte-order mark of UTF-16 or UTF-32, as XML allows.
struct WideBom
{
    QStringConverter::Encoding encoding;
    qsizetype size;   // of the mark
    qsizetype unit;   // bytes of a code unit
    const char* name; // for the user
};

std::optional<WideBom> wideBom(const QByteArray& bytes)
{
    // UTF-32LE's mark starts as UTF-16LE's does, so it is looked for first.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return WideBom{QStringConverter::Utf32LE, 4, 4, "UTF-32"};
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return WideBom{QStringConverter::Utf32BE, 4, 4, "UTF-32"};
    if (bytes.startsWith("\xFF\xFE"))
        return WideBom{QStringConverter::Utf16LE, 2, 2, "UTF-16"};
    if (bytes.startsWith("\xFE\xFF"))
        return WideBom{QStringConverter::Utf16BE, 2, 2, "UTF-16"};
    return std::nullopt;
}

QString decodeWide(const WideBom& bom, QByteArrayView text)
{
    // The mark is gone already: a second one is a character of the text.
    QStringDecoder decoder(bom.encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(text);
}

// Where the first code unit that is no character stands (a lone surrogate, a value
// above U+10FFFF, a unit cut short at the end), in bytes after the mark; -1 when none.
qsizetype firstInvalidWide(const WideBom& bom, QByteArrayView text)
{
    const bool little =
        bom.encoding == QStringConverter::Utf16LE || bom.encoding == QStringConverter::Utf32LE;
    auto unitAt = [&](qsizetype i) {
        quint32 v = 0;
        for (qsizetype k = 0; k < bom.unit; ++k) {
            const auto b = quint32(uchar(text[i + (little ? bom.unit - 1 - k : k)]));
            v = (v << 8) | b;
        }
        return v;
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + bom.unit > n)
            return i;
        const quint32 u = unitAt(i);
        if (bom.unit == 4) {
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
                return i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return i;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 4 > n)
                return i;
            const quint32 low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return i;
            i += 2;
        }
        i += bom.unit;
    }
    return -1;
}

} // namespace

std::optional<QString> decodeReportFile(const QByteArray& bytes, QString* error)
{
    if (const std::optional<WideBom> wide = wideBom(bytes)) {
        const QByteArrayView text = QByteArrayView(bytes).sliced(wide->size);
        if (const qsizetype bad = firstInvalidWide(*wide, text); bad >= 0) {
            // Counted as the parser counts what it reads: lines from 1, columns in bytes
            // of UTF-8 from 1.
            const QString before = decodeWide(*wide, text.first(bad));
            const qsizetype line = before.count(u'\n') + 1;
            const qsizetype column =
                QStringView(before).sliced(before.lastIndexOf(u'\n') + 1).toUtf8().size() + 1;
            if (error)
                *error = QStringLiteral("Text that is not %1 in a file marked %1 "
                                        "(line %2, column %3)")
                             .arg(QLatin1String(wide->name))
                             .arg(line)
                             .arg(column);
            return std::nullopt;
        }
        return decodeWide(*wide, text);
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const Declared declared = bom ? Declared{} : declaredName(bytes);
    const QByteArray encoding = declared.name.toLower();
    if (declared.named &&
        (encoding.isEmpty() || (!is1254Name(encoding) && !isUtf8Name(encoding)))) {
        // Read in another code page, the text would come out wrong and the next save
        // would keep it so: an encoding we cannot read, or text that is not in it, is
        // refused.
        const bool known = !encoding.isEmpty() && encoding.size() <= LongestEncodingName &&
                           QStringDecoder(encoding.constData()).isValid();
        if (!known) {
            if (error)
                *error = QStringLiteral("Unknown encoding \"%1\" in the XML declaration")
                             .arg(shownName(declared.name)) +
                         bytePosition(bytes, declared.at);
            return std::nullopt;
        }
        if (const qsizetype bad = firstUndecodable(encoding, bytes); bad >= 0) {
            if (error)
                *error = QStringLiteral("Text that is not %1 in a file declared %1")
                             .arg(shownName(declared.name)) +
                         bytePosition(bytes, bad);
            return std::nullopt;
        }
    }
    if (bom || isUtf8Name(encoding)) {
        const QByteArrayView text = QByteArrayView(bytes).sliced(bom ? 3 : 0);
        const qsizetype bad = firstInvalidUtf8(text);
        if (bad >= 0) {
            if (error)
                *error = QStringLiteral("Text that is not UTF-8 in a file declared UTF-8") +
                         bytePosition(text, bad);
            return std::nullopt;
        }
    }
    return decodeReportFile(bytes);
}

QString decodeReportFile(const QByteArray& bytes)
{
    if (const std::optional<WideBom> wide = wideBom(bytes))
        return decodeWide(*wide, QByteArrayView(bytes).sliced(wide->size));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const QByteArray enc = declaredEncoding(bytes);
    if (is1254Name(enc) || enc.size() > LongestEncodingName)
        return vb::decode1254(bytes);
    if (isUtf8Name(enc))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(enc.constData());
    if (decoder.isValid()) {
        QString s = decoder.decode(bytes);
        if (!decoder.hasError())
            return s;
    }
    // An encoding we cannot read: the report format's own code page.
    return vb::decode1254(bytes);
}

QByteArray encodeReportFile(const QString& text)
{
    // A lone surrogate is no character: no reference to it loads again, so it is
    // written as the replacement character and the file loads.
    QString xmlText;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            if (xmlText.isEmpty())
                xmlText = text;
            xmlText[i] = QChar::ReplacementCharacter;
        }
    }
    return vb::encode1254(xmlText.isEmpty() ? text : xmlText, vb::Unmappable::XmlCharRef);
}
