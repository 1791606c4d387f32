/*
 * Reads and writes the dialogs' numbers: typed text through the engine locale, setting text in the
 * invariant form, with the whole-number, canonical and display forms built on read.
 */
#include "dialogs/DialogNumbers.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"

#include <cmath>
#include <limits>

namespace dialognumbers {

std::optional<double> read(const QString& text)
{
    const QString& thousands = vb::locale().thousandSeparator;
    // Any thousands separator in the text refuses it, unless the locale uses the same character
    // for decimals; e.g. with "," grouping and "." decimals, "1,500" gives nothing rather than
    // 1500.
    if (!thousands.isEmpty() && thousands != vb::locale().decimalSeparator &&
        text.contains(thousands))
        return std::nullopt;
    double d = 0;
    // Infinite or NaN results count as no number, so callers only ever get finite values.
    if (!vb::parseNumber(text, &d) || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint32> readWhole(const QString& text)
{
    const auto d = read(text);
    if (!d)
        return std::nullopt;
    const double r = vb::roundHalfEven(*d);
    // Checked after rounding: 2147483647.4 rounds to 2147483647 and fits, while 2147483647.6
    // rounds to 2147483648 and is refused.
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(r);
}

QString canonical(const QString& text)
{
    const auto d = read(text);
    return d ? vb::invariantNumberText(*d) : text;
}

double fromSetting(const QString& text, double def)
{
    if (text.trimmed().isEmpty())
        return def;
    double d = 0;
    if (vb::parseInvariantNumber(text.trimmed(), &d))
        return d;
    return vb::val(text);
}

QString display(double value)
{
    QString s = vb::invariantNumberText(value);
    // e.g. 210.6 under a locale with "," decimals shows as "210,6".
    s.replace(QLatin1Char('.'), vb::locale().decimalSeparator);
    return s;
}

} // namespace dialognumbers
