// Times a script adding items to each list of a report it can reach (the parameters,
// the report's variables, a section's menus, a list of the report, a data set's
// queries) at growing counts. Adding is a step of constant time: the time an item takes
// stays the same however many the list holds.
//
//   bench_lists [count ...]            (10,000, 20,000, 40,000 and 80,000 unless given)
//
// Each line gives the list, the count, the seconds the whole loop took and the
// microseconds an item.

#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <functional>

namespace {

struct List
{
    const char* name;
    // The object the script adds to, and the statement that adds item i.
    std::function<vb::Variant(Vorbook&)> object;
    const char* add;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vb::setLocale(vb::Locale::english());
    QTextStream out(stdout);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {10000, 20000, 40000, 80000};

    const List lists[] = {
        {"Parameters.Add", [](Vorbook& r) { return vb::Variant::fromBorrowed(&r.Parameters()); },
         "L.Add \"p\" & i, \"\", \"T\", \"\", \"\", False, True"},
        {"Variables.Add",
         [](Vorbook&) { return vb::Variant::fromObject(std::make_shared<PropertyCache>()); },
         "L.Add \"v\" & i, i"},
        {"Menus.Add",
         [](Vorbook& r) { return vb::Variant::fromBorrowed(&r.FirstGroup()->Body()->Menus()); },
         "L.Add \"T\", \"m\" & i, \"\", \"\", 0"},
        {"VorList.AddItem",
         [](Vorbook&) { return vb::Variant::fromObject(std::make_shared<VorList>()); },
         "L.AddItem \"n\" & i"},
        {"GroupDataSet.AddData",
         [](Vorbook& r) { return vb::Variant::fromBorrowed(&r.FirstGroup()->GroupDataSet()); },
         "L.AddData \"q\" & i, \"SELECT 1\""},
    };
    for (const List& list : lists) {
        for (const int count : counts) {
            Vorbook report;
            report.InitNewReport();
            VorGroup* group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
            group->setBody(std::make_unique<VorSection>());
            vbs::ScriptControl sc;
            sc.AddObject(QStringLiteral("L"), list.object(report));
            const QString code = QStringLiteral("For i = 1 To %1\n%2\nNext")
                                     .arg(count)
                                     .arg(QString::fromLatin1(list.add));
            QElapsedTimer timer;
            timer.start();
            sc.AddCode(code);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            out << QStringLiteral("%1  %2 items  %3 s  %4 us an item\n")
                       .arg(QString::fromLatin1(list.name), -22)
                       .arg(count, 6)
                       .arg(seconds, 0, 'f', 3)
                       .arg(seconds * 1e6 / count, 0, 'f', 2);
            out.flush();
            sc.Reset();
            report.ClearReport();
        }
    }
    return 0;
}
