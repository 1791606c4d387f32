#include "platform/vb/Locale.h"

namespace vb {

namespace {
Locale& current()
{
    // The one place the runtime takes its conventions from the user's locale.
    static Locale l = Locale::fromQLocale(QLocale::system()); // process-locale: read once
    return l;
}

// The countries whose paper is Letter (the Unicode CLDR's list); every other uses A4.
bool usesLetter(QLocale::Territory t)
{
    switch (t) {
    case QLocale::Belize:
    case QLocale::Canada:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::CostaRica:
    case QLocale::ElSalvador:
    case QLocale::Guatemala:
    case QLocale::Mexico:
    case QLocale::Nicaragua:
    case QLocale::Panama:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
    case QLocale::UnitedStates:
    case QLocale::Venezuela:
        return true;
    default:
        return false;
    }
}

const QSize A4Paper(210, 297);
const QSize LetterPaper(216, 279);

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
    l.firstDayOfWeek = q.firstDayOfWeek();
    l.paperSize = usesLetter(q.territory()) ? LetterPaper : A4Paper;
    // Qt answers each category from its own variable (LC_NUMERIC, LC_TIME, ...). Where
    // that is C, Qt leaves some conventions blank (its short date is "d MMM yyyy", a
    // blank for the date separator) or unsaid (no currency symbol): the C set stands
    // for them.
    const Locale c = posix();
    if (shortDate == QLocale::c().dateFormat(QLocale::ShortFormat)) {
        l.dateSeparator = c.dateSeparator;
        l.shortDatePattern = c.shortDatePattern;
        l.longDatePattern = c.longDatePattern;
    }
    if (l.currencySymbol.isEmpty()) {
        l.currencyFormat = c.currencyFormat;
        l.currencyNegativeFormat = c.currencyNegativeFormat;
    }
    return l;
}

Locale Locale::english()
{
    return Locale();
}

Locale Locale::posix()
{
    Locale l;
    l.decimalSeparator = QStringLiteral(".");
    l.thousandSeparator = QStringLiteral(",");
    l.dateSeparator = QStringLiteral("/");
    l.timeSeparator = QStringLiteral(":");
    l.currencySymbol = QString();
    // Day before month, as dates were read and written under C before and as report
    // files write them.
    l.shortDatePattern = QStringLiteral("dd/MM/yyyy");
    l.longTimePattern = QStringLiteral("HH:mm:ss");
    l.amDesignator = QStringLiteral("AM");
    l.pmDesignator = QStringLiteral("PM");
    l.longDatePattern = QStringLiteral("dddd, d MMMM yyyy");
    l.currencyFormat = QStringLiteral("¤n");
    l.currencyNegativeFormat = QStringLiteral("-¤n");
    l.names = QLocale::c();
    l.firstDayOfWeek = Qt::Monday;
    l.paperSize = A4Paper;
    return l;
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
    l.firstDayOfWeek = Qt::Monday;
    l.paperSize = A4Paper;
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
