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

    static Locale fromQLocale(const QLocale& locale);
    // English (United States) conventions, fixed.
    static Locale english();
    // Turkish conventions, fixed: "," decimal, "." thousands, dd.MM.yyyy, HH:mm:ss.
    static Locale turkish();
};

const Locale& locale();
void setLocale(const Locale& locale);

} // namespace vb
