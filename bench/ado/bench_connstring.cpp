// Reads long connection strings: 20,000 keys, and strings of 1 MB and more, each key
// distinct (the worst case for finding a repeated key), and prints the seconds one
// parse takes (best of three runs).
//
//   bench_connstring [megabytes ...]
#include "platform/ado/ConnectionString.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

QString keys(qsizetype count, qsizetype bytes)
{
    QString text;
    for (qsizetype i = 0; (count < 0 || i < count) && (bytes < 0 || text.size() < bytes); ++i)
        text += QStringLiteral("Key%1=v%1;").arg(i);
    return text;
}

void measure(const char* name, const QString& text)
{
    double best = 1e9;
    int pairs = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        pairs = ado::ConnectionString::parse(text).count();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    std::fputs(qPrintable(QString::asprintf("%-12s %9lld chars %8d keys %9.4f s\n", name,
                                            qlonglong(text.size()), pairs, best)),
               stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<double> megabytes;
    for (int i = 1; i < argc; ++i)
        megabytes << QString::fromLocal8Bit(argv[i]).toDouble();
    if (megabytes.isEmpty())
        megabytes = {1};
    measure("20,000 keys", keys(20000, -1));
    for (const double mb : megabytes) {
        const QByteArray name = QByteArray::number(mb) + " MB";
        measure(name.constData(), keys(-1, qsizetype(mb * 1024 * 1024)));
    }
    return 0;
}
