#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

namespace dialogkit {

// Whether `name` holds "*" or "?": a pattern for a file list's filter, which stands for
// other names and is never given to a file.
bool hasWildcard(const QString& name);

// The file dialog of every window of the programs (Open, Save As, Print to PDF, the
// script window's Read and Write, the rich text's file, the source-control database, the
// Access file, Vorpane's Open). It is always Qt's own dialog, as the rules below hold only
// there: its name box never starts with a pattern ("*.txt" belongs in the filter, which
// shows it already); a dialog that saves takes no name holding "*" or "?", saying why and
// staying open; a dialog that opens changes no file (makeOpenDialog).
class FileDialog : public QFileDialog
{
    Q_OBJECT
public:
    enum Purpose
    {
        Open,
        Save
    };
    FileDialog(QWidget* owner, Purpose purpose, const QString& title = QString(),
               const QString& filter = QString());

    // Starts in `folder` (none: Qt's choice) with `name` in the name box, unless it is a
    // pattern.
    void startIn(const QString& folder, const QString& name = QString());
    // Starts at `start`: a folder, or a file (its folder, its name in the name box); a
    // pattern ("*.txt", "reports/*.vor") gives its folder alone. A relative one is taken
    // from the current folder.
    void startAt(const QString& start);

    // Shows the dialog; the chosen file, empty when cancelled.
    QString run();

    // The message a save refuses `name` with.
    static QString wildcardRefusal(const QString& name);

public Q_SLOTS:
    void accept() override;
};

// Makes `dialog` one that opens an existing file and changes none: its list renames,
// deletes and makes nothing (F2, Delete and its context menu do not reach the files).
void makeOpenDialog(QFileDialog* dialog);

// The existing file chosen in such a dialog, titled `title`, starting at `start` (as
// FileDialog::startAt) and showing `filter`; empty when cancelled.
QString openFileName(QWidget* owner, const QString& title, const QString& start,
                     const QString& filter);

// The file to write chosen in a FileDialog that saves, titled `title`, starting at
// `start` (as FileDialog::startAt) and showing `filter`; empty when cancelled. Replacing a
// file that exists is asked first.
QString saveFileName(QWidget* owner, const QString& title, const QString& start,
                     const QString& filter);

} // namespace dialogkit
