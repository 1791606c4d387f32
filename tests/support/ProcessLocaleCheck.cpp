// Linked into a test that runs once more under a desktop's locale (vor_add_test's
// LOCALES): the run proves something only when the process really is in that locale.
// A locale the machine has not generated leaves the C library at "C" without a word,
// so the test stops at once and says what is missing; a test function that changes the
// locale fails the function after it (VOR_CHECK_PROCESS_LOCALE in ProcessLocaleCheck.h).
#include "tests/support/ProcessLocaleCheck.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <clocale>
#include <cstdlib>

namespace {

// The C library's name of a locale: glibc calls POSIX "C".
QByteArray libraryName(const QByteArray& locale)
{
    return locale == "POSIX" ? QByteArrayLiteral("C") : locale;
}

// The language Qt takes from it: "tr" for tr_TR.UTF-8, "C" for C, C.UTF-8 and POSIX.
QString languageOf(const QByteArray& locale)
{
    const QByteArray name = libraryName(locale);
    qsizetype end = name.indexOf('_');
    if (end < 0)
        end = name.indexOf('.');
    return QString::fromLatin1(end < 0 ? name : name.left(end));
}

struct Observed
{
    QByteArray library; // every category of the C library's locale
    QString qt;         // Qt's system locale
    QString language;   // its language code
};

Observed observe()
{
    Observed o;
    o.library = std::setlocale(LC_ALL, nullptr); // process-locale: checked
    const QLocale system = QLocale::system();    // process-locale: checked
    o.qt = system.name();
    o.language = QLocale::languageToCode(system.language());
    return o;
}

bool holds(const QByteArray& wanted, const Observed& o)
{
    return o.library == libraryName(wanted) && o.language == languageOf(wanted);
}

void checkProcessLocale()
{
    const QByteArray wanted = qgetenv("VOR_TEST_LOCALE");
    if (wanted.isEmpty())
        return;
    // QCoreApplication has set the C library's locale from the environment by now.
    const Observed o = observe();
    if (holds(wanted, o))
        return;
    QTextStream(stderr) << "the test runs under " << wanted << ", but the process's locale is "
                        << o.library << " (Qt's: " << o.qt
                        << "): the locale is not installed; scripts/install-deps.sh generates it\n";
    std::exit(1);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(checkProcessLocale)

namespace vortest {

QString processLocaleDrift()
{
    const QByteArray wanted = qgetenv("VOR_TEST_LOCALE");
    if (wanted.isEmpty())
        return {};
    const Observed o = observe();
    if (holds(wanted, o))
        return {};
    return QStringLiteral("the run was started under %1, but the process's locale is now %2 "
                          "(Qt's: %3): a test function before this one changed it and did not "
                          "set it back")
        .arg(QString::fromLatin1(wanted), QString::fromLatin1(o.library), o.qt);
}

} // namespace vortest
