/*
 * Turns the program's arguments into one text, then that text into a start command: the automation
 * switch, or a report path with its outer quotes taken off.
 */
#include "designer/StartUp.h"

QString RawCommandLine(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

StartCommand ParseCommandLine(const QString& commandLine)
{
    StartCommand c;
    QString s = commandLine;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'/')) {
        const QString word = s.mid(1);
        // The whole rest must match, so "-Embedding extra" is no switch and becomes the file name.
        if (word.compare(QStringLiteral("Embedding"), Qt::CaseInsensitive) == 0 ||
            word.compare(QStringLiteral("Linking"), Qt::CaseInsensitive) == 0) {
            c.automation = true;
            return c;
        }
    }
    if (s.startsWith(u'"'))
        s.remove(0, 1);
    if (s.endsWith(u'"'))
        s.chop(1);
    c.file = s;
    return c;
}
