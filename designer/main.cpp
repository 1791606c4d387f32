// The designer program: start-up. Builds what the windows are handed (the composition
// root of the program), shows the splash, and opens the main window on the report the
// command line names.
#include "common/ErrorReport.h"
#include "designer/AutomationWindow.h"
#include "designer/DesignerServices.h"
#include "designer/StartUp.h"
#include "designer/frmSplash.h"
#include "designer/frmVorlane.h"
#include "dialogs/frmScriptEditor.h"
#include "platform/vb/TemporaryFiles.h"
#include "widgets/DialogKit.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

int main(int argc, char** argv)
{
    // First: a signal that ends the program removes the named new files of its saves.
    vb::ProgramSaves saves;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VorlaneDesigner"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlane"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    // Every window the designer opens is as wide as its title.
    dialogkit::fitEveryTitle(app);
    // The program's one script window writes text files too.
    frmScriptEditor::shared()->setTemporaryFiles(&saves.files());

    {
        frmSplash splash;
        splash.show();
        QCoreApplication::processEvents();
        QThread::msleep(2000);
    }
    initLocaleSeparators();

    const StartCommand start = ParseCommandLine(RawCommandLine(QApplication::arguments()));
    // The field defaults live in the main window; new fields and query fields read them
    // there.
    frmVorlane* mainWindow = nullptr;
    DesignerServices services = designerServices(
        [&mainWindow]() -> const DataTypeDefaults* {
            return mainWindow ? &mainWindow->defaults() : nullptr;
        },
        &saves.files());
    frmVorlane window(std::move(services));
    mainWindow = &window;
    // Started for automation clients: the main window is made but not shown; each
    // client's Designer shows it when it asks.
    if (start.automation)
        return serveAutomation(app, window);
    window.show();
    if (!start.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = start.file] { window.OpenReport(file); });
    return app.exec();
}
