// Fixture of the locale check: each line below but the last ones converts by the
// process's locale.
#include <sstream>

QString faults(double d, const char* text, QWidget* w)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", d);
    const double back = std::strtod(text, nullptr);
    const double again = atof(text);
    const std::string s = std::to_string(d);
    std::ostringstream out;
    std::strftime(buf, sizeof buf, "%x", nullptr);
    std::setlocale(LC_NUMERIC, "");
    const QString a = QLocale().toString(d);
    const QString b = QLocale::system().toString(d);
    QLocale user;
    const QString c = w->locale().toString(d);
    const QString e = QStringLiteral("%L1").arg(d);
    return a + b + c + e + user.toString(back + again) + QString::fromStdString(s);
}

QString allowed(double d)
{
    // Qt's conversions are the C locale's; vb::locale() is the runtime's conventions.
    const QString a = QString::asprintf("%.2f", d) + QString::number(d);
    const QString b = vb::locale().decimalSeparator + QLocale::c().toString(d);
    const QLocale user = QLocale(); // process-locale: the paper size only
    return a + b + QLocale(QLocale::Turkish).toString(d);
}
