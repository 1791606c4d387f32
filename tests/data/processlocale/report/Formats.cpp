// Fixture of the locale check: more of the C and C++ libraries' conversions, and Qt's
// that call them. Each line below but the last ones converts by the process's locale.
QString more(double d, const wchar_t* wide, char** out)
{
    asprintf(out, "%.2f", d);
    ::vasprintf(out, "%.2f", nullptr);
    char buf[32];
    qsnprintf(buf, sizeof buf, "%.2f", d);
    wchar_t wbuf[32];
    std::swprintf(wbuf, 32, L"%.2f", d);
    const double back = std::wcstod(wide, nullptr);
    const QLocale user = QLocale{};
    const std::string s = std::format("{:L}", d) + std::format("{0:.2Lf}", back);
    return QString::fromStdString(s) + user.name() + buf;
}

QString stillAllowed(double d)
{
    // Qt's own asprintf is the C locale's; a format field without L is too.
    return QString::asprintf("%.2f", d) + QString::fromStdString(std::format("{:.2f}", d));
}
