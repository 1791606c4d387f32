#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class ScriptBox;

// The script editor window as the property dialogs use it: prepared once with a
// caption and a script, then shown modally until the user is done. A program hands
// its one window to the dialogs through DialogServices.
class ScriptWindow
{
public:
    virtual ~ScriptWindow() = default;
    virtual void Init(const QString& caption, const QString& script, bool readOnlyTags) = 0;
    // Shows the window modally; returns how it ended (iSaveStatus): 0 nothing to copy
    // back, 1 copy back and stop, 2 or more copy back and show again.
    virtual int showModal(QWidget* parent) = 0;
    // The window's text, and emptying it when a dialog is done with it.
    virtual QString code() const = 0;
    virtual void clearCode() = 0;
};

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
    // The script editor window; without one a double click in a script box does nothing.
    std::shared_ptr<ScriptWindow> scriptWindow;
    // The query builder: starts from a connection string, an SQL text and the limits on
    // the number of columns; returns the built query, empty for no change. Without one
    // the query button does nothing after the connection check.
    std::function<QString(QWidget* parent, const QString& connection, const QString& sql,
                          int minFields, int maxFields)>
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
// dialog, no printers, no script window and no query builder (their windows come
// from elsewhere and are added by the program).
DialogServices standardDialogServices();

// Calls the message box of the set, or the program's when the set has none.
int dialogMessage(const DialogServices& services, QWidget* parent, const QString& text, int style,
                  const QString& caption = QString());
void dialogHelp(const DialogServices& services, const QString& topic);

// A double click in a script box: shows the script window over `parent` until the user
// is done, copying its text (trailing blanks removed) back into the box whenever it
// asks to; then empties the window.
void editInScriptWindow(const DialogServices& services, QWidget* parent, const QString& caption,
                        ScriptBox* box);
