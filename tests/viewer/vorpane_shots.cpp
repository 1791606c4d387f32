// Opens a report in Vorpane's window, as the program does, and saves what the user
// sees: the first page, the page scrolled down with the wheel and then turned, the
// first page zoomed in, and the last page. The window title of each is printed, as
// the pictures show only the window's inside.
#include "common/ErrorReport.h"
#include "preview/frmPreview.h"
#include "viewer/VorpaneServices.h"
#include "viewer/frmViewer.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
}

bool save(QWidget& w, const QString& path)
{
    settle();
    const bool ok = w.grab().save(path);
    std::printf("%s %s (title: %s)\n", ok ? "saved" : "could not save", qPrintable(path),
                qPrintable(w.windowTitle()));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorpane_shots REPORT OUTPUT-PREFIX\n");
        return 2;
    }
    QApplication::setApplicationName(frmViewer::programName());
    initLocaleSeparators();

    // Nobody answers message boxes here: write them down and close them.
    int messages = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&messages] {
        if (auto* box = qobject_cast<frmMesajBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "message: %s: %s\n", qPrintable(box->windowTitle()),
                         qPrintable(box->messageLabel()->text()));
            ++messages;
            box->buttons().first()->click();
        }
    });
    closer.start(20);

    const QString report = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    // Wired as the program wires it, but with the engine's PDF-file printer only: the
    // pictures do not depend on the machine's printers.
    ViewerServices services = vorpaneServices();
    services.printers = nullptr;
    // At the size the program opens with.
    frmViewer window(nullptr, std::move(services));
    window.show();
    settle();
    window.OpenFile(report);
    frmPreview* preview = window.Viewer1->preview();
    if (!preview->report() || messages > 0) {
        std::fprintf(stderr, "the report was not shown\n");
        save(window, prefix + QStringLiteral("-error.png"));
        return 1;
    }
    bool ok = save(window, prefix + QStringLiteral("-first.png"));
    for (int notch = 0; notch < 10; ++notch) {
        QWheelEvent down(QPointF(100, 100), preview->pbCanvas->mapToGlobal(QPointF(100, 100)),
                         QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                         false);
        QApplication::sendEvent(preview->pbCanvas, &down);
    }
    QTest::keyClick(preview, Qt::Key_PageDown);
    ok = save(window, prefix + QStringLiteral("-scrolled.png")) && ok;
    QTest::keyClick(preview, Qt::Key_Home);
    QTest::keyClick(preview, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(preview, Qt::Key_Plus, Qt::KeypadModifier);
    ok = save(window, prefix + QStringLiteral("-zoomed.png")) && ok;
    QTest::keyClick(preview, Qt::Key_Asterisk, Qt::KeypadModifier);
    QTest::keyClick(preview, Qt::Key_End);
    ok = save(window, prefix + QStringLiteral("-last.png")) && ok;
    const bool shownWithoutMessages = messages == 0;
    // A file that does not open: the window stays with its menu and the toolbar.
    window.OpenFile(QDir(QDir::tempPath()).filePath(QStringLiteral("no-such-report.vor")));
    ok = save(window, prefix + QStringLiteral("-failed.png")) && ok;
    return ok && shownWithoutMessages ? 0 : 1;
}
