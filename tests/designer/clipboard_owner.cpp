// Holds the X clipboard for the real-input tests, as a program a user copied from does:
// `clipboard_owner MIME FILE [MIME FILE ...]` offers each file's bytes as that type on
// the clipboard of $DISPLAY, prints "ready" once the X server has made it the owner, and
// serves pastes until it is ended.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    auto* data = new QMimeData;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        QFile file(args.at(i + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(i + 1)));
            return 1;
        }
        data->setData(args.at(i), file.readAll());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    QElapsedTimer waited;
    waited.start();
    while (!clipboard->ownsClipboard() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    if (!clipboard->ownsClipboard()) {
        std::fprintf(stderr, "the X server did not make us the clipboard's owner\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
