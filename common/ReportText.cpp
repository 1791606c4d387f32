#include "common/ReportText.h"

#include "platform/vb/Codec1254.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The encoding the XML declaration names, as written, and where its name starts.
struct Declared
{
    bool named = false; // the declaration has an encoding, empty or not
    QString name;
    qsizetype at = 0;
};

// The one reading of the XML declaration at the start of `head` (the file's text, or
// its bytes read as Latin-1): "<?xml", a blank, and up to "?>"; its encoding is the
// value of the encoding pseudo-attribute, as written.
Declared readDeclaration(QStringView head)
{
    if (!head.startsWith(u"<?xml") || head.size() < 6 || !QChar(head.at(5)).isSpace())
        return {};
    const qsizetype end = head.indexOf(u"?>");
    if (end < 0)
        return {};
    static const QRegularExpression re(
        QStringLiteral("\\sencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = re.match(head.first(end));
    if (!m.hasMatch())
        return {};
    const int group = m.capturedStart(1) >= 0 ? 1 : 2;
    return {true, m.captured(group), m.capturedStart(group)};
}

Declared declaredName(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("?>");
    return readDeclaration(QString::fromLatin1(end < 0 ? QByteArray() : bytes.left(end + 2)));
}

// The encodings the program knows, by the names a declaration may give them (told apart
// without regard to case, as XML wants, and otherwise exactly): a name is one of these
// or unknown, whatever a decoder would make of it.
enum class Family
{
    Cp1254, // the report format's own code page
    Utf8,
    Utf16,
    Utf16LE,
    Utf16BE,
    Utf32,
    Utf32LE,
    Utf32BE,
    Other // read by the decoder of that name
};

struct KnownEncoding
{
    const char* name;
    Family family;
};

constexpr KnownEncoding KnownEncodings[] = {
    {"windows-1254", Family::Cp1254}, {"cp1254", Family::Cp1254},
    {"x-cp1254", Family::Cp1254},     {"utf-8", Family::Utf8},
    {"utf8", Family::Utf8},           {"utf-16", Family::Utf16},
    {"utf-16le", Family::Utf16LE},    {"utf-16be", Family::Utf16BE},
    {"utf-32", Family::Utf32},        {"utf-32le", Family::Utf32LE},
    {"utf-32be", Family::Utf32BE},    {"us-ascii", Family::Other},
    {"iso-8859-1", Family::Other},    {"iso-8859-2", Family::Other},
    {"iso-8859-3", Family::Other},    {"iso-8859-4", Family::Other},
    {"iso-8859-5", Family::Other},    {"iso-8859-6", Family::Other},
    {"iso-8859-7", Family::Other},    {"iso-8859-8", Family::Other},
    {"iso-8859-9", Family::Other},    {"iso-8859-10", Family::Other},
    {"iso-8859-13", Family::Other},   {"iso-8859-14", Family::Other},
    {"iso-8859-15", Family::Other},   {"iso-8859-16", Family::Other},
    {"windows-1250", Family::Other},  {"windows-1251", Family::Other},
    {"windows-1252", Family::Other},  {"windows-1253", Family::Other},
    {"windows-1255", Family::Other},  {"windows-1256", Family::Other},
    {"windows-1257", Family::Other},  {"windows-1258", Family::Other},
    {"windows-874", Family::Other},   {"koi8-r", Family::Other},
    {"koi8-u", Family::Other},        {"shift_jis", Family::Other},
    {"euc-jp", Family::Other},        {"euc-kr", Family::Other},
    {"gbk", Family::Other},           {"gb18030", Family::Other},
    {"gb2312", Family::Other},        {"big5", Family::Other}};

const KnownEncoding* knownEncoding(const QString& name)
{
    for (const KnownEncoding& k : KnownEncodings)
        if (name.compare(QLatin1StringView(k.name), Qt::CaseInsensitive) == 0 &&
            name.size() == qsizetype(qstrlen(k.name)))
            return &k;
    return nullptr;
}

// The name as a message shows it: printable ASCII, at most 40 characters.
QString shownName(const QString& name)
{
    constexpr qsizetype shown = 40;
    QString out;
    for (const QChar c : QStringView(name).first(qMin(name.size(), shown)))
        out += c.unicode() >= 0x20 && c.unicode() < 0x7F ? c : QChar(u'?');
    if (name.size() > shown)
        out += QChar(0x2026); // …
    return out;
}

// " (line L, column C)" of a character offset in decoded text, as the parser counts:
// lines from 1, columns in bytes of UTF-8 from 1.
QString textPosition(QStringView text, qsizetype offset)
{
    const QStringView before = text.first(offset);
    const qsizetype line = before.count(u'\n') + 1;
    const qsizetype column = before.sliced(before.lastIndexOf(u'\n') + 1).toUtf8().size() + 1;
    return QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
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

// Whether a declared encoding is the one a byte-order mark says.
bool agrees(Family declared, QStringConverter::Encoding marked)
{
    switch (marked) {
    case QStringConverter::Utf8:
        return declared == Family::Utf8;
    case QStringConverter::Utf16LE:
        return declared == Family::Utf16 || declared == Family::Utf16LE;
    case QStringConverter::Utf16BE:
        return declared == Family::Utf16 || declared == Family::Utf16BE;
    case QStringConverter::Utf32LE:
        return declared == Family::Utf32 || declared == Family::Utf32LE;
    case QStringConverter::Utf32BE:
        return declared == Family::Utf32 || declared == Family::Utf32BE;
    default:
        return false;
    }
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
    auto refuse = [&](const QString& why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A byte-order mark says the encoding; a declaration beside it must name that one.
    QString text;
    QStringConverter::Encoding marked = QStringConverter::Utf8;
    const char* markName = "UTF-8";
    bool bom = false;
    if (const std::optional<WideBom> wide = wideBom(bytes)) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(wide->size);
        if (const qsizetype bad = firstInvalidWide(*wide, rest); bad >= 0) {
            // Counted as the parser counts what it reads: lines from 1, columns in bytes
            // of UTF-8 from 1.
            const QString before = decodeWide(*wide, rest.first(bad));
            return refuse(QStringLiteral("Text that is not %1 in a file marked %1")
                              .arg(QLatin1String(wide->name)) +
                          textPosition(before, before.size()));
        }
        text = decodeWide(*wide, rest);
        marked = wide->encoding;
        markName = wide->name;
        bom = true;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(3);
        if (const qsizetype bad = firstInvalidUtf8(rest); bad >= 0)
            return refuse(QStringLiteral("Text that is not UTF-8 in a file declared UTF-8") +
                          bytePosition(rest, bad));
        text = QString::fromUtf8(rest);
        bom = true;
    }
    if (bom) {
        const Declared declared = readDeclaration(text);
        if (!declared.named)
            return text;
        const QString at = textPosition(text, declared.at);
        const KnownEncoding* known = knownEncoding(declared.name);
        if (!known)
            return refuse(QStringLiteral("Unknown encoding \"%1\" in the XML declaration")
                              .arg(shownName(declared.name)) +
                          at);
        if (!agrees(known->family, marked))
            return refuse(QStringLiteral("The XML declaration names \"%1\", but the file starts "
                                         "with the byte-order mark of %2")
                              .arg(shownName(declared.name), QLatin1String(markName)) +
                          at);
        return text;
    }

    const Declared declared = declaredName(bytes);
    if (!declared.named)
        return vb::decode1254(bytes);
    const QString at = bytePosition(bytes, declared.at);
    const KnownEncoding* known = knownEncoding(declared.name);
    if (!known)
        return refuse(QStringLiteral("Unknown encoding \"%1\" in the XML declaration")
                          .arg(shownName(declared.name)) +
                      at);
    const QString notWritten =
        QStringLiteral("The XML declaration names \"%1\", but the file is not written in it")
            .arg(shownName(declared.name)) +
        at;
    switch (known->family) {
    case Family::Cp1254:
        return vb::decode1254(bytes);
    case Family::Utf8:
        if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0)
            return refuse(QStringLiteral("Text that is not UTF-8 in a file declared UTF-8") +
                          bytePosition(bytes, bad));
        return QString::fromUtf8(bytes);
    case Family::Other:
        break;
    default:
        // UTF-16 and UTF-32 files start with their byte-order mark; this one's declaration
        // is in single bytes.
        return refuse(notWritten);
    }
    // The declaration itself reads the same in the encoding it names, or the file is not
    // in that encoding at all.
    QStringDecoder head(known->name, QStringConverter::Flag::Stateless);
    const QByteArray declaration = bytes.left(bytes.indexOf("?>") + 2);
    if (!head.isValid() || QString(head.decode(declaration)) != QString::fromLatin1(declaration))
        return refuse(notWritten);
    if (const qsizetype bad = firstUndecodable(known->name, bytes); bad >= 0)
        return refuse(QStringLiteral("Text that is not %1 in a file declared %1")
                          .arg(shownName(declared.name)) +
                      bytePosition(bytes, bad));
    QStringDecoder decoder(known->name);
    return QString(decoder.decode(bytes));
}

QString decodeReportFile(const QByteArray& bytes)
{
    if (const std::optional<WideBom> wide = wideBom(bytes))
        return decodeWide(*wide, QByteArrayView(bytes).sliced(wide->size));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const Declared declared = declaredName(bytes);
    const KnownEncoding* known = declared.named ? knownEncoding(declared.name) : nullptr;
    if (known && known->family == Family::Utf8)
        return QString::fromUtf8(bytes);
    if (known && known->family == Family::Other) {
        QStringDecoder decoder(known->name);
        QString s = decoder.decode(bytes);
        if (decoder.isValid() && !decoder.hasError())
            return s;
    }
    // Without a declared encoding, or one this text is not in: the report format's own
    // code page.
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
