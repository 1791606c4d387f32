// Loads and saves report files with many objects in one section, to show that loading
// grows with the number of objects, not with its square. Two files per count: objects
// named as the designer names them (NewField, NewField2, ...), which each new object's
// unique name must step over, and objects with names of their own.
//
//   bench_load [--designer-names | --own-names] [objects ...]   (default 10000 20000 40000)
#include "report/Vorbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

QString reportText(int objects, bool designerNames)
{
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n"
                       "<REPORT>\r\n<GROUP>\r\n<Name>G</Name>\r\n<BODY>\r\n<OBJECTS>\r\n");
    for (int i = 1; i <= objects; ++i) {
        const QString name = designerNames ? (i == 1 ? QStringLiteral("NewField")
                                                     : QStringLiteral("NewField%1").arg(i))
                                           : QStringLiteral("Amount_%1").arg(i);
        text += QStringLiteral("<OBJECT>\r\n<Name>%1</Name>\r\n<X1>%2</X1>\r\n<Y1>1</Y1>\r\n"
                               "<X2>%3</X2>\r\n<Y2>5</Y2>\r\n<Value>v</Value>\r\n</OBJECT>\r\n")
                    .arg(name)
                    .arg(i % 150)
                    .arg(i % 150 + 10);
    }
    return text + QStringLiteral("</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    QList<bool> kinds = {true, false}; // designer's names, own names
    for (const QString& a : app.arguments().mid(1)) {
        if (a == u"--designer-names")
            kinds = {true};
        else if (a == u"--own-names")
            kinds = {false};
        else
            counts << a.toInt();
    }
    if (counts.isEmpty())
        counts = {10000, 20000, 40000};
    std::fputs(qPrintable(QString::asprintf("%-10s %-16s %10s %10s\n", "objects", "names",
                                            "load ms", "save ms")),
               stdout);
    for (int n : counts) {
        for (bool designerNames : kinds) {
            const QString text = reportText(n, designerNames);
            Vorbook report;
            QElapsedTimer t;
            t.start();
            QString why;
            if (!report.LoadNew(text, nullptr, false, &why)) {
                std::fputs(qPrintable(QString::asprintf("load failed: %s\n", qPrintable(why))),
                           stderr);
                return 1;
            }
            const qint64 load = t.restart();
            const QString saved = report.SaveNew();
            const qint64 save = t.elapsed();
            if (saved.isEmpty())
                return 1;
            std::fputs(qPrintable(QString::asprintf("%-10d %-16s %10lld %10lld\n", n,
                                                    designerNames ? "NewField, 2, ..." : "own",
                                                    load, save)),
                       stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}
