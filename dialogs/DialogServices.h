#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class ScriptEditor;
class Vorbook;
struct ObjectDialogServices;
struct ParameterDialogServices;

// What the report, group, section and field-default dialogs take from the program
// around them. standardDialogServices() gives the windowed program's set; tests give
// their own answers. Nothing here is installed process-wide: each dialog gets its set
// from the caller that opens it.
struct DialogServices
{
    // The program's message box: text, VB style (0 OK, 36 Yes/No with a question,
    // 48 OK with an exclamation, 64 OK with information), caption (empty for the
    // box's own). Returns the VB answer: 1 OK, 6 Yes, 7 No.
    std::function<int(QWidget* parent, const QString& text, int style, const QString& caption)>
        message;
    // Opens a page of the help.
    std::function<void(const QString& topic)> help;
    // The script window: shows `script` under `caption` over `parent` until the user is
    // done and writes back what they kept (trailing blanks removed); true when it
    // changed. Without one a double click in a script box does nothing.
    std::function<bool(QWidget* parent, const QString& caption, QString& script)> editScript;
    // The query builder: starts from the report's connection, an SQL text and the
    // limits on the number of columns; returns the built query, empty for no change.
    // Without one the query button does nothing after the connection check.
    std::function<QString(QWidget* parent, const Vorbook& report, const QString& sql, int minFields,
                          int maxFields)>
        queryBuilder;
    // The connection dialog: starts from a connection string; returns the built
    // string, empty for no change.
    std::function<QString(QWidget* parent, const QString& connection)> connectionBuilder;
    // The colour dialog; nothing when the user cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& start)> chooseColor;
    // The installed printers' device names, in the platform's order.
    std::function<QStringList()> printerNames;
};

// The windowed program's set: the program's message box, the help window, one
// connection dialog kept for every later use of this set, the platform's colour
// dialog, the program's one script window, the query builder, and no printers.
DialogServices standardDialogServices();

// The object property dialogs' and the parameter dialogs' sets taken from one dialog
// set, so that every dialog of a program shares its message box, help and colour
// dialog. The field dialog builds its query of one column and its value with the
// value builder.
ObjectDialogServices objectDialogServices(const DialogServices& services);
ParameterDialogServices parameterDialogServices(const DialogServices& services);

// Calls the message box of the set, or the program's when the set has none.
int dialogMessage(const DialogServices& services, QWidget* parent, const QString& text, int style,
                  const QString& caption = QString());
void dialogHelp(const DialogServices& services, const QString& topic);

// A double click in a script box: edits its script in the script window over `parent`
// and puts back what the user kept.
void editInScriptWindow(const DialogServices& services, QWidget* parent, const QString& caption,
                        ScriptEditor* box);
