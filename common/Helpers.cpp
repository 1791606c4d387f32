#include "common/Helpers.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"

namespace {

// One of the 26 letters of the Latin alphabet, capital or small, as it stands: no other
// letter is one, not even one whose other case is (the Turkish dotted capital I, the
// Kelvin sign), so that a name's letters do not hang on a case mapping.
bool isNameLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A character as a name's message shows it: in lower case, unless that would make it
// one of the letters a name may hold (the dotted capital I, the Kelvin sign), and with
// the other half of a surrogate pair.
QString shownChar(const QString& name, qsizetype i)
{
    if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
        return name.mid(i, 2);
    const QString lower = vb::lcase(QString(name.at(i)));
    return lower.size() == 1 && isNameLetter(lower.at(0)) ? QString(name.at(i)) : lower;
}

} // namespace

QString ValidateName(const QString& name, const QString& extraChars)
{
    if (name.isEmpty())
        return QStringLiteral("Name cannot be blank");
    const QChar first = name.at(0);
    if (!isNameLetter(first) && first != u'_')
        return QStringLiteral("Name must begin with a letter or underscore");
    const QString extras = vb::lcase(extraChars);
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (isNameLetter(c) || (c >= u'0' && c <= u'9') || c == u'_')
            continue;
        const QString shown = shownChar(name, i);
        if (extraChars.contains(c) || (shown.size() == 1 && extras.contains(shown)))
            continue;
        return QStringLiteral("Name contains illegal character (") + shown + QLatin1Char(')');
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
