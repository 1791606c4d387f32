// vbsrun: runs a VBScript file through vbs::ScriptControl.
//
//   vbsrun script.vbs           runs the file ("-": standard input); Rec.Log "text"
//                               prints a line
//   vbsrun --eval "expression"  prints the value and its TypeName
//   --locale en_US|tr_TR        before either: the engine's locale (default en_US)
//   --memory-limit MIB          before either: the bound on what the run's script values
//                               hold together, in MiB (default: a quarter of the
//                               machine's memory)
//
// Errors print as "ERROR <number> <description> (line <n>, column <c>)" and the exit
// status is 1.

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/MemberTable.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <memory>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// The host object "Rec": Log prints its arguments on one line.
class Recorder : public automation::Dispatch<Recorder>
{
public:
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Recorder>;
        static const automation::MemberTable table(QStringLiteral("Recorder"),
                                                   {M::method<&Recorder::Log>("Log")});
        return table;
    }

    void Log(std::span<vb::Variant> args)
    {
        QStringList parts;
        for (const vb::Variant& a : args)
            parts << (a.isNull() ? QStringLiteral("Null") : vb::toText(a));
        out() << parts.join(QLatin1Char(' ')) << '\n';
        out().flush();
    }
};

QString typeNameOf(const vb::Variant& v)
{
    if (const vbs::Builtin* b = vbs::findBuiltin(QStringLiteral("TypeName"))) {
        vbs::BuiltinState state;
        vb::Variant arg = v;
        return vb::toString(b->call(state, std::span<vb::Variant>(&arg, 1)));
    }
    return QString::number(v.varType());
}

int fail(const vbs::ScriptControl& sc)
{
    const vbs::ScriptError& e = sc.Error();
    out() << "ERROR " << e.Number() << ' ' << e.Description() << " (line " << e.Line()
          << ", column " << e.Column() << ")\n";
    out().flush();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    vb::setLocale(vb::Locale::english());
    qint64 memoryLimit = 0;
    for (;;) {
        if (args.size() >= 3 && args[1] == QLatin1String("--locale")) {
            if (args[2] == QLatin1String("tr_TR"))
                vb::setLocale(vb::Locale::turkish());
            else if (args[2] != QLatin1String("en_US")) {
                QTextStream(stderr) << "unknown locale " << args[2] << '\n';
                return 2;
            }
        } else if (args.size() >= 3 && args[1] == QLatin1String("--memory-limit")) {
            bool ok = false;
            const qint64 mebibytes = args[2].toLongLong(&ok);
            if (!ok || mebibytes <= 0 || mebibytes > (qint64(1) << 40)) {
                QTextStream(stderr) << "bad memory limit " << args[2] << '\n';
                return 2;
            }
            memoryLimit = mebibytes * 1024 * 1024;
        } else {
            break;
        }
        args.remove(1, 2);
    }
    // Scripts create the same classes here as in the program.
    RegisterVorlanelibClasses();
    vbs::ScriptControl sc;
    sc.SetMemoryLimit(memoryLimit);
    if (args.size() == 3 && args[1] == QLatin1String("--eval")) {
        try {
            const vb::Variant v = sc.Eval(args[2]);
            const QString text = v.isNull()                    ? QStringLiteral("Null")
                                 : v.isObject() || v.isArray() ? QString()
                                                               : vb::toText(v);
            out() << text << " (" << typeNameOf(v) << ")\n";
            return 0;
        } catch (const vb::Error&) {
            return fail(sc);
        }
    }
    if (args.size() != 2) {
        QTextStream(stderr)
            << "usage: vbsrun [--locale en_US|tr_TR] [--memory-limit MIB] FILE.vbs|- | --eval "
               "EXPRESSION\n";
        return 2;
    }
    QFile file;
    const bool fromStdin = args[1] == QLatin1String("-");
    if (fromStdin)
        file.open(stdin, QIODevice::ReadOnly);
    else
        file.setFileName(args[1]);
    if (!fromStdin && !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot open " << args[1] << '\n';
        return 2;
    }
    const QString code = QString::fromUtf8(file.readAll());
    try {
        sc.AddObject(QStringLiteral("Rec"), vb::Variant::fromObject(std::make_shared<Recorder>()));
        sc.AddCode(code);
    } catch (const vb::Error&) {
        return fail(sc);
    }
    return 0;
}
