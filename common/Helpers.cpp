#include "common/Helpers.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"

QString ValidateName(const QString& name, const QString& extraChars)
{
    if (name.isEmpty())
        return QStringLiteral("Name cannot be blank");
    const QString lower = vb::lcase(name);
    const QChar first = lower.at(0);
    if (!((first >= QLatin1Char('a') && first <= QLatin1Char('z')) || first == QLatin1Char('_')))
        return QStringLiteral("Name must begin with a letter or underscore");
    for (qsizetype i = 1; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (extraChars.contains(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_'))
            continue;
        return QStringLiteral("Name contains illegal character (") + c + QLatin1Char(')');
    }
    return QString();
}

QString TrimAll(const QString& text)
{
    const QString t = vb::trimBlanks(text);
    qsizetype a = 0;
    qsizetype b = t.size();
    while (a < b && t.at(a).unicode() <= 0x20)
        ++a;
    while (b > a && t.at(b - 1).unicode() <= 0x20)
        --b;
    return t.mid(a, b - a);
}

qint32 SnapToMillimetre(double twips)
{
    const double mm = vb::roundHalfEven(twips / TwipsPerMillimetre);
    return vb::toLong(vb::Variant(mm * TwipsPerMillimetre));
}

bool PointInRect(qint32 x, qint32 y, qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    return left < x && x < right && top < y && y < bottom;
}

float MillimetreToTwips(float millimetres)
{
    return float(double(millimetres) * TwipsPerMillimetre);
}
