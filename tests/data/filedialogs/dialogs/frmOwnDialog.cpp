// A window that makes Qt's file dialog itself: the check names both uses, and not this
// comment's QFileDialog.
#include <QFileDialog>

QString chooseFile(QWidget* owner)
{
    return QFileDialog::getSaveFileName(owner, QString(), QStringLiteral("*.txt"));
}
