// A fuzz target's code run over files instead of under libFuzzer: the target's seeds
// and the minimised inputs of what fuzzing found (tests/data/fuzz/TARGET), as a test
// of every build. Arguments name more files or folders to run.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    QStringList paths{QStringLiteral(VOR_REPLAY_SEEDS), QStringLiteral(VOR_REPLAY_FINDINGS)};
    for (int i = 1; i < argc; ++i)
        paths << QString::fromLocal8Bit(argv[i]);
    int count = 0;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) // a target without findings yet
            continue;
        QStringList files{path};
        if (QFileInfo(path).isDir()) {
            files.clear();
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        }
        for (const QString& file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fputs(qPrintable(QString::asprintf("cannot read %s\n", qPrintable(file))),
                           stderr);
                return 1;
            }
            const QByteArray bytes = f.readAll();
            std::fputs(qPrintable(QString::asprintf("%s\n", qPrintable(file))), stderr);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   size_t(bytes.size()));
            ++count;
        }
    }
    std::fputs(qPrintable(QString::asprintf("%d inputs ran\n", count)), stdout);
    return count > 0 ? 0 : 1;
}
