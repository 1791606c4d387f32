#include "platform/vb/Locale.h"

namespace vb {

namespace {
Locale& current()
{
    // The one place the runtime takes its conventions from the user's locale.
    static Locale l = Locale::fromQLocale(QLocale::system()); // process-locale: read once
    return l;
}
} // namespace

Locale Locale::fromQLocale(const QLocale& q)
{
    Locale l;
    l.decimalSeparator = q.decimalPoint();
    l.thousandSeparator = q.groupSeparator();
    l.currencySymbol = q.currencySymbol();
    l.amDesignator = q.amText();
    l.pmDesignator = q.pmText();
    const QString shortDate = q.dateFormat(QLocale::ShortFormat);
    // The separator is the first character of the pattern that is not a field letter.
    l.dateSeparator = QStringLiteral("/");
    for (QChar c : shortDate) {
        if (!c.isLetter()) {
            l.dateSeparator = QString(c);
            break;
        }
    }
    // Short dates keep four-digit years, as VB shows them.
    QString pattern = shortDate;
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    pattern.replace(l.dateSeparator, QLatin1String("/"));
    l.shortDatePattern = pattern;
    QString time = q.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t')).replace(QLatin1String("  "), QLatin1String(" "));
    l.longTimePattern = time.trimmed();
    l.timeSeparator = QStringLiteral(":");
    l.longDatePattern = q.dateFormat(QLocale::LongFormat);
    // Where the symbol and the number stand, read off a sample amount.
    const QString sign = QStringLiteral("¤");
    const QString one = q.toString(1.0, 'f', 2);
    l.currencyFormat = q.toCurrencyString(1.0, sign, 2).replace(one, QStringLiteral("n"));
    l.currencyNegativeFormat = q.toCurrencyString(-1.0, sign, 2).replace(one, QStringLiteral("n"));
    l.names = q;
    return l;
}

Locale Locale::english()
{
    return Locale();
}

Locale Locale::turkish()
{
    Locale l;
    l.decimalSeparator = QStringLiteral(",");
    l.thousandSeparator = QStringLiteral(".");
    l.dateSeparator = QStringLiteral(".");
    l.timeSeparator = QStringLiteral(":");
    l.currencySymbol = QStringLiteral("TL");
    l.shortDatePattern = QStringLiteral("dd/MM/yyyy");
    l.longTimePattern = QStringLiteral("HH:mm:ss");
    l.amDesignator = QStringLiteral("ÖÖ");
    l.pmDesignator = QStringLiteral("ÖS");
    l.longDatePattern = QStringLiteral("d MMMM yyyy dddd");
    l.currencyFormat = QStringLiteral("n ¤");
    l.currencyNegativeFormat = QStringLiteral("-n ¤");
    l.names = QLocale(QLocale::Turkish, QLocale::Turkey);
    return l;
}

const Locale& locale()
{
    return current();
}

void setLocale(const Locale& l)
{
    current() = l;
}

} // namespace vb
