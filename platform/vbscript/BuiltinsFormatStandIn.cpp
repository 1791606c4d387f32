/*
 * Formats numbers and dates as text. plain rounds the absolute value half-even to the digits asked
 * for, groups the whole part with the locale's thousand separator and joins the fraction with the
 * locale's decimal separator; sign then adds a minus or parentheses. Null input gives an empty
 * string.
 */
#include "platform/vbscript/BuiltinsFormatStandIn.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"

#include <QLocale>
#include <cmath>

namespace vbs::detail::standin {

namespace {

QString plain(double d, int digits, int leadingDigit, int parens, int group, bool* negative)
{
    // A negative digit count, the default -1, means two decimal places.
    if (digits < 0)
        digits = 2;
    const double scale = std::pow(10.0, digits);
    const double r = vb::roundHalfEven(std::fabs(d) * scale) / scale;
    *negative = d < 0 && r != 0;
    QString s = QString::number(r, 'f', digits);
    QString whole = s.section(QLatin1Char('.'), 0, 0);
    const QString frac = s.section(QLatin1Char('.'), 1);
    if (group != 0) {
        // Grouping works from the right: "1234567" gets a separator at 4 and then at 1, giving
        // 1,234,567 with the locale's separator.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, vb::locale().thousandSeparator);
    }
    // With leadingDigit 0, 0.5 becomes .50; a zero with no decimals keeps its 0.
    if (leadingDigit == 0 && whole == QLatin1String("0") && digits > 0)
        whole.clear();
    QString out = frac.isEmpty() ? whole : whole + vb::locale().decimalSeparator + frac;
    (void)parens;
    return out;
}

QString sign(const QString& body, bool negative, int parens)
{
    if (!negative)
        return body;
    // Parentheses only for -1; the default -2 and 0 both give a minus.
    if (parens == -1)
        return QLatin1Char('(') + body + QLatin1Char(')');
    return QLatin1Char('-') + body;
}

} // namespace

QString FormatNumber(const vb::Variant& v, int digits, int leadingDigit, int parens, int group)
{
    if (v.isNull())
        return QString();
    bool negative = false;
    const QString body = plain(vb::toDouble(v), digits, leadingDigit, parens, group, &negative);
    return sign(body, negative, parens);
}

QString FormatCurrency(const vb::Variant& v, int digits, int leadingDigit, int parens, int group)
{
    if (v.isNull())
        return QString();
    bool negative = false;
    const QString body = plain(vb::toDouble(v), digits, leadingDigit, parens, group, &negative);
    // The currency symbol sits inside the sign, so the minus or the parentheses come before it.
    return sign(vb::locale().currencySymbol + body, negative, parens);
}

QString FormatPercent(const vb::Variant& v, int digits, int leadingDigit, int parens, int group)
{
    if (v.isNull())
        return QString();
    bool negative = false;
    // Scaled by 100 before rounding, so 0.1234 with one digit gives 12.3%.
    const QString body =
        plain(vb::toDouble(v) * 100, digits, leadingDigit, parens, group, &negative);
    return sign(body + QLatin1Char('%'), negative, parens);
}

QString FormatDateTime(const vb::Variant& v, int namedFormat)
{
    if (v.isNull())
        return QString();
    const vb::Date d = vb::toDate(v);
    const QDateTime dt = vb::dateToDateTime(d);
    // 1 is the long date, 2 keeps only the date, 3 only the time of day, 4 hours and minutes in
    // 24-hour form, and anything else the full date and time.
    switch (namedFormat) {
    case 1:
        return QLocale().toString(dt.date(), QLocale::LongFormat);
    case 2:
        return vb::dateText(vb::Date{std::trunc(d.serial)});
    case 3:
        return vb::dateText(vb::Date{std::fabs(d.serial - std::trunc(d.serial))});
    case 4:
        return dt.time().toString(QStringLiteral("HH:mm"));
    default:
        return vb::dateText(d);
    }
}

} // namespace vbs::detail::standin
