#include "widgets/FileDialogs.h"

#include "widgets/MessageBox.h"

#include <QFileInfo>
#include <QLineEdit>

namespace dialogkit {

bool hasWildcard(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

FileDialog::FileDialog(QWidget* owner, Purpose purpose, const QString& title, const QString& filter)
    : QFileDialog(owner, title)
{
    // The desktop's own dialog would neither keep the list read-only nor let a name be
    // refused with the dialog still open.
    setOption(QFileDialog::DontUseNativeDialog);
    if (!filter.isEmpty())
        setNameFilter(filter);
    if (purpose == Open) {
        makeOpenDialog(this);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }
}

void FileDialog::startIn(const QString& folder, const QString& name)
{
    if (!folder.isEmpty())
        setDirectory(folder);
    if (!name.isEmpty() && !hasWildcard(name))
        selectFile(name);
}

void FileDialog::startAt(const QString& start)
{
    if (start.isEmpty())
        return;
    const QFileInfo info(start);
    if (info.isDir())
        startIn(info.absoluteFilePath());
    else
        startIn(info.absolutePath(), info.fileName());
}

QString FileDialog::run()
{
    if (exec() != QDialog::Accepted)
        return QString();
    return selectedFiles().value(0);
}

QString FileDialog::wildcardRefusal(const QString& name)
{
    return QStringLiteral("\"%1\" is a pattern, not a file name: a file's name cannot hold "
                          "* or ?.")
        .arg(name);
}

void FileDialog::accept()
{
    // "*.txt" typed (or left) in the name box would be written as a file of that name.
    if (acceptMode() == QFileDialog::AcceptSave) {
        const QString name = QFileInfo(selectedFiles().value(0)).fileName();
        if (hasWildcard(name)) {
            ShowMessage(wildcardRefusal(name), MsgStyle::Exclamation, windowTitle(), this);
            if (auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                box->setFocus(Qt::OtherFocusReason);
                box->selectAll();
            }
            return;
        }
    }
    QFileDialog::accept();
}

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
    FileDialog dialog(owner, FileDialog::Open, title, filter);
    dialog.startAt(start);
    return dialog.run();
}

QString saveFileName(QWidget* owner, const QString& title, const QString& start,
                     const QString& filter)
{
    FileDialog dialog(owner, FileDialog::Save, title, filter);
    dialog.startAt(start);
    return dialog.run();
}

} // namespace dialogkit
