#pragma once

#include <QLocale>
#include <QSize>
#include <QString>

namespace vb {

// The locale facts VB conversions depend on. The process holds one; it starts from
// the user's locale, and tests set it so results do not depend on the machine.
struct Locale
{
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    QString currencySymbol = QStringLiteral("$");
    // Qt date/time patterns of the short date and the long time, with "/" and ":"
    // standing for the separators above.
    QString shortDatePattern = QStringLiteral("M/d/yyyy");
    QString longTimePattern = QStringLiteral("h:mm:ss AP");
    QString amDesignator = QStringLiteral("AM");
    QString pmDesignator = QStringLiteral("PM");
    // Long date as a Qt pattern, for the long date formats.
    QString longDatePattern = QStringLiteral("dddd, MMMM d, yyyy");
    // Currency layouts: "¤" stands for the symbol, "n" for the number.
    QString currencyFormat = QStringLiteral("¤n");
    QString currencyNegativeFormat = QStringLiteral("(¤n)");
    // Month and day names come from this locale; so do the conventions of the Qt
    // widgets that show numbers and dates (a spin box, a date box's calendar), which
    // are given it.
    QLocale names = QLocale(QLocale::English, QLocale::UnitedStates);
    // The first day of the week: Format's and Weekday's "the locale's" (0).
    Qt::DayOfWeek firstDayOfWeek = Qt::Sunday;
    // The paper of the desktop's country, in whole millimetres, portrait: Letter
    // (216 x 279) where the country uses it, else A4 (210 x 297).
    QSize paperSize = QSize(216, 279);

    // The conventions of a Qt locale, category by category as Qt answers them; where
    // that is the C locale's, posix()'s (fromQLocale(QLocale::c()) == posix()).
    static Locale fromQLocale(const QLocale& locale);
    // English (United States) conventions, fixed.
    static Locale english();
    // Turkish conventions, fixed: "," decimal, "." thousands, dd.MM.yyyy, HH:mm:ss.
    static Locale turkish();
    // The conventions under the C and POSIX locales (C.UTF-8 as well), the locale of
    // services, cron jobs and CI. A complete set, fixed: "." before the fraction, ","
    // between the thousands; dates dd/MM/yyyy with "/", times HH:mm:ss with ":", AM and
    // PM; English month and day names, long dates "dddd, d MMMM yyyy"; no currency
    // symbol ("1,234.50", "-1,234.50"); the week starts on Monday; A4 paper.
    static Locale posix();

    bool operator==(const Locale&) const = default;
};

const Locale& locale();
void setLocale(const Locale& locale);

} // namespace vb
