#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the designer at start.
struct StartCommand
{
    // "-Embedding", "/Linking", ...: serve automation clients, no window.
    bool automation = false;
    // The report to open; empty for none.
    QString file;
};

// The command line as one text: the arguments after the program's own, joined by
// blanks (so a path with blanks needs no quotes).
QString RawCommandLine(const QStringList& arguments);
// The whole command line "-" or "/" followed by "Embedding" or "Linking", in any case,
// starts the automation service; otherwise one leading and one trailing double quote
// are dropped and the rest names the report to open.
StartCommand ParseCommandLine(const QString& commandLine);
