#include "widgets/FileDialogs.h"

#include <QFileDialog>

namespace dialogkit {

void makeOpenDialog(QFileDialog* dialog)
{
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Without it Qt's dialog renames a file on F2 and deletes one on Delete: a dialog
    // that only opens must not change what it lists.
    dialog->setOption(QFileDialog::ReadOnly);
}

QString openFileName(QWidget* owner, const QString& title, const QString& start,
                     const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, title, start, filter, nullptr,
                                        QFileDialog::ReadOnly);
}

} // namespace dialogkit
