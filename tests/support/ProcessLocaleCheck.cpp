// Linked into a test that runs once more under a desktop's locale (vor_add_test's
// LOCALES): the run proves something only when the process really is in that locale.
// A locale the machine has not generated leaves the C library at "C" without a word,
// so the test stops at once and says what is missing.
#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <clocale>
#include <cstdlib>

namespace {

void checkProcessLocale()
{
    const QByteArray wanted = qgetenv("VOR_TEST_LOCALE");
    if (wanted.isEmpty())
        return;
    // QCoreApplication has set the C library's locale from the environment by now.
    const QByteArray numeric = std::setlocale(LC_NUMERIC, nullptr); // process-locale: checked
    const QByteArray time = std::setlocale(LC_TIME, nullptr);       // process-locale: checked
    const QLocale qt = QLocale::system();                           // process-locale: checked
    const QByteArray language = QLocale::languageToCode(qt.language()).toLatin1() + '_';
    if (numeric == wanted && time == wanted && wanted.startsWith(language))
        return;
    QTextStream(stderr) << "the test runs under " << wanted << ", but the process's locale is "
                        << numeric << " (Qt's: " << qt.name()
                        << "): the locale is not installed; scripts/install-deps.sh generates it\n";
    std::exit(1);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(checkProcessLocale)
