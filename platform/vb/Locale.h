#pragma once

#include <QLocale>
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
    // Month and day names, and the first day of the week, come from this locale; so
    // do the conventions of the Qt widgets that show numbers and dates (a spin box, a
    // date box's calendar), which are given it.
    QLocale names = QLocale(QLocale::English, QLocale::UnitedStates);

    static Locale fromQLocale(const QLocale& locale);
    // English (United States) conventions, fixed.
    static Locale english();
    // Turkish conventions, fixed: "," decimal, "." thousands, dd.MM.yyyy, HH:mm:ss.
    static Locale turkish();
};

const Locale& locale();
void setLocale(const Locale& locale);

} // namespace vb
