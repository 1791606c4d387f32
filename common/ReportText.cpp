#include "common/ReportText.h"

#include "platform/vb/Codec1254.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The encoding named in the XML declaration, lower-cased; empty when none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression re(
        QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

bool isUtf8Name(const QByteArray& encoding)
{
    return encoding == "utf-8" || encoding == "utf8";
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

} // namespace

std::optional<QString> decodeReportFile(const QByteArray& bytes, QString* error)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom || isUtf8Name(declaredEncoding(bytes))) {
        const QByteArrayView text = QByteArrayView(bytes).sliced(bom ? 3 : 0);
        const qsizetype bad = firstInvalidUtf8(text);
        if (bad >= 0) {
            // Counted as the parser counts: lines from 1, columns in bytes from 1.
            const QByteArrayView before = text.first(bad);
            const qsizetype line = before.count('\n') + 1;
            const qsizetype column = bad - (before.lastIndexOf('\n') + 1) + 1;
            if (error)
                *error = QStringLiteral("Text that is not UTF-8 in a file declared UTF-8 "
                                        "(line %1, column %2)")
                             .arg(line)
                             .arg(column);
            return std::nullopt;
        }
    }
    return decodeReportFile(bytes);
}

QString decodeReportFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const QByteArray enc = declaredEncoding(bytes);
    if (enc.isEmpty() || enc == "windows-1254" || enc == "cp1254" || enc == "x-cp1254")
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
