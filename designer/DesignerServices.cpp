#include "designer/DesignerServices.h"

#include "objects/ObjectClipboard.h"
#include "platform/print/SystemPrinters.h"
#include "report/ReportServices.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace {
const QString ReportFilter = QStringLiteral("Report Files (*.vor);;XML Files (*.xml)");

QString withExtension(QString path)
{
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vor");
    return path;
}
} // namespace

DesignerServices designerServices(std::function<QString()> newFieldFormat)
{
    auto reports = std::make_shared<ReportServices>();
    reports->fontChooser = FontChooserDialog::chooser();
    reports->messagePresenter = MessageBoxPresenter();
    reports->newFieldTextFormat = std::move(newFieldFormat);
    DesignerServices s;
    s.reports = std::move(reports);
    s.clipboard = std::make_shared<ObjectClipboard>();
    s.printers = std::make_shared<print::SystemPrinterCatalogue>();
    s.openFileName = [](QWidget* owner, const QString& initial) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), initial, ReportFilter);
    };
    s.saveFileName = [](QWidget* owner, const QString& initial) {
        // The dialog asks before it replaces a file.
        return withExtension(
            QFileDialog::getSaveFileName(owner, QStringLiteral("Save As"), initial, ReportFilter));
    };
    s.inputBox = [](QWidget* owner, const QString& prompt, const QString& title) {
        return QInputDialog::getText(owner, title, prompt);
    };
    return s;
}
