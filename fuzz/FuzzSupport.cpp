#include "fuzz/FuzzSupport.h"

#include "platform/protect/Protect.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace fuzz {

void setUpEnvironment()
{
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
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FUZZ FAILURE: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace fuzz
