/*
 * Checks UTF-16 text against the characters XML allows: finding the first offending code unit,
 * removing every such unit, and naming one with its line and column.
 */
#include "platform/xml/XmlChars.h"

namespace xml {

qsizetype firstNonXmlChar(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        // A well-formed surrogate pair passes as one character; a lone surrogate falls through and
        // is reported.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // U+FFFE, U+FFFF and controls other than tab, LF and CR fail.
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c < 0xFFFE))
            continue;
        return i;
    }
    return -1;
}

QString xmlCharsOnly(QStringView text, qsizetype* leftOut)
{
    QString kept;
    qsizetype from = 0;
    qsizetype dropped = 0;
    // Each pass copies the run before the next offending unit and skips that unit: for "a",
    // U+0001, "b" it keeps "a", then finds none in "b", giving "ab" with one dropped.
    while (from <= text.size()) {
        const qsizetype bad = firstNonXmlChar(text.sliced(from));
        if (bad < 0)
            break;
        if (dropped == 0)
            kept.reserve(text.size() - 1);
        kept += text.sliced(from, bad);
        from += bad + 1;
        ++dropped;
    }
    if (leftOut)
        *leftOut = dropped;
    if (dropped == 0)
        return text.toString();
    kept += text.sliced(from);
    return kept;
}

QString invalidCharText(QStringView text, qsizetype offset, const QString& where)
{
    const char16_t c = text.at(offset).unicode();
    QString name = c == 0 ? QStringLiteral("NUL")
                          : QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    if (!where.isEmpty())
        name += QStringLiteral(" in ") + where;
    const QStringView before = text.first(offset);
    const qsizetype line = before.count(u'\n') + 1;
    // One-based column in UTF-16 units: offset 5 with the last newline at 2 gives column 3.
    const qsizetype column = offset - (before.lastIndexOf(u'\n') + 1) + 1;
    return QStringLiteral("Invalid character %1 (line %2, column %3)")
        .arg(name)
        .arg(line)
        .arg(column);
}

} // namespace xml
