#include "viewer/frmViewer.h"

#include "platform/vb/Error.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QFileDialog>

frmViewer::frmViewer(QWidget* parent, ViewerServices services)
    : QWidget(parent), Viewer1(new Viewer(this, std::move(services)))
{
    setWindowTitle(QString());
    resize(592, 478); // 8880 x 7170 twips at 96 dpi
    // The embedded preview has no title bar of its own: its caption follows the path.
    connect(Viewer1, &Viewer::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(m_path + QStringLiteral(" - ") + caption);
    });
}

QString frmViewer::commandLine(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

void frmViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const float tppX = 1440.0f / float(qMax(1, logicalDpiX()));
    const float tppY = 1440.0f / float(qMax(1, logicalDpiY()));
    Viewer1->Move(0, 0, width() * tppX, height() * tppY);
}

void frmViewer::OpenFile(QString path)
{
    if (!path.isEmpty()) {
        if (path.startsWith(QLatin1Char('"')))
            path.remove(0, 1);
        if (path.endsWith(QLatin1Char('"')))
            path.chop(1);
    } else {
        QFileDialog dlg(this);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setNameFilters(
            {QStringLiteral("Report Files (*.vor)"), QStringLiteral("XML Files (*.xml)")});
        dlg.setDefaultSuffix(QStringLiteral("vor"));
        dlg.selectFile(QStringLiteral("*.vor"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().constFirst();
        if (path.isEmpty())
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_path = path;
    setWindowTitle(path);
    try {
        Viewer1->OpenReportFile(path);
        QApplication::restoreOverrideCursor();
    } catch (const vb::Error& err) {
        QApplication::restoreOverrideCursor();
        ShowMessage(err.description(), MsgStyle::Exclamation, programName());
    } catch (const std::exception& ex) {
        QApplication::restoreOverrideCursor();
        ShowMessage(QString::fromLocal8Bit(ex.what()), MsgStyle::Exclamation, programName());
    }
}
