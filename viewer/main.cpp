#include "common/ErrorReport.h"
#include "platform/vb/TemporaryFiles.h"
#include "viewer/VorpaneServices.h"
#include "viewer/frmViewer.h"
#include "widgets/DialogKit.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // First: a signal that ends the program removes the named new files of its saves.
    vb::ProgramSaves saves;
    QApplication app(argc, argv);
    QApplication::setApplicationName(frmViewer::programName());
    // Every window the viewer opens is as wide as its title.
    dialogkit::fitEveryTitle(app);
    initLocaleSeparators();

    frmViewer window(nullptr, vorpaneServices(&saves.files()));
    window.showMaximized();
    const QString path = frmViewer::commandLine(QApplication::arguments());
    QTimer::singleShot(0, &window, [&window, path] { window.OpenFile(path); });
    return app.exec();
}
