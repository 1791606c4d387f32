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

} // namespace

QString decodeReportFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const QByteArray enc = declaredEncoding(bytes);
    if (enc.isEmpty() || enc == "windows-1254" || enc == "cp1254" || enc == "x-cp1254")
        return vb::decode1254(bytes);
    if (enc == "utf-8" || enc == "utf8")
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
    return vb::encode1254(text, vb::Unmappable::XmlCharRef);
}
