#include "common/ErrorReport.h"
#include "platform/print/SystemPrinters.h"
#include "preview/PreviewEngine.h"
#include "viewer/frmViewer.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(frmViewer::programName());
    initLocaleSeparators();
    InstallMessageBoxPresenter();
    installVorbookPreviewEngine();

    // Vorpane prints on the print system's printers as well as to PDF files.
    frmViewer window(nullptr, std::make_shared<print::SystemPrinterCatalogue>());
    window.showMaximized();
    const QString path = frmViewer::commandLine(QApplication::arguments());
    QTimer::singleShot(0, &window, [&window, path] { window.OpenFile(path); });
    return app.exec();
}
