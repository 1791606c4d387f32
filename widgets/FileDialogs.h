#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace dialogkit {

// Makes `dialog` one that opens an existing file and changes none: its list renames,
// deletes and makes nothing (F2, Delete and its context menu do not reach the files).
void makeOpenDialog(QFileDialog* dialog);

// The existing file chosen in such a dialog, titled `title`, starting at `start` (a
// folder or a file) and showing `filter`; empty when cancelled.
QString openFileName(QWidget* owner, const QString& title, const QString& start,
                     const QString& filter);

} // namespace dialogkit
