/*
 * Prepares the process a fuzz target runs in and reports what breaks in it. setUpEnvironment
 * points settings, cache and the protection key at one temporary folder kept for the whole run,
 * and startGuiApplication makes the single application object after it. firstDifference and fail
 * turn a broken check into a short message and end the process.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/protect/Protect.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

namespace fuzz {

void setUpEnvironment()
{
    // Static, so the folder outlives this call and stays for the whole process.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("FONTCONFIG_FILE", VOR_FUZZ_FONT_CONF);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    protect::setKeyFolder(home.filePath(QStringLiteral("key")));
}

void startGuiApplication()
{
    // QGuiApplication keeps references to argc and argv, so they must outlive it; being static
    // gives that.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

QString firstDifference(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(u'\n');
    const QStringList b = actual.split(u'\n');
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const auto lineOf = [](const QStringList& lines, qsizetype n) {
        return n < lines.size() ? lines[n] : QStringLiteral("(end of text)");
    };
    return QStringLiteral("line %1\nexpected: %2\nactual:   %3")
        .arg(i + 1)
        .arg(lineOf(a, i), lineOf(b, i));
}

void fail(const char* what, const QString& detail)
{
    // Control characters (a NUL above all, which would end the printed text) shown as
    // escapes, so the detail is printed whole.
    QString shown;
    for (const QChar c : detail) {
        // A newline stays as it is so the detail keeps its lines; a NUL becomes "\x00".
        if (c.unicode() < 0x20 && c != u'\n')
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    std::fputs(qPrintable(QString::asprintf("FUZZ FAILURE: %s\n%s\n", what, qPrintable(shown))),
               stderr);
    std::abort();
}

} // namespace fuzz
