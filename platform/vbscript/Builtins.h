#pragma once

#include "platform/vb/Variant.h"
#include "platform/vbscript/RunLimits.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <span>

namespace vbs {

// What the built-ins keep from one call to the next (the Rnd sequence) and the
// engine's limits, which a built-in working through a huge input checks as it goes;
// each engine has its own.
struct BuiltinState
{
    explicit BuiltinState(std::shared_ptr<RunLimits> runLimits = nullptr)
        : limits(std::move(runLimits))
    {}
    // Raises StopError once the run is interrupted.
    void checkInterrupt() const
    {
        if (limits)
            limits->checkInterrupt();
    }
    // Before a built-in makes a value of that many bytes: raises "Out of memory" (7) when
    // it would not fit beside what the run's values hold, so a statement never holds
    // more than the bound while it builds.
    void reserve(qint64 bytes) const
    {
        if (limits)
            limits->memory().reserve(bytes);
    }

    quint32 rndSeed = 0x50000;
    std::shared_ptr<RunLimits> limits;
};

// One built-in function of the script language. The interpreter checks the argument
// count against minArgs/maxArgs (maxArgs -1: any number) and raises 450 itself; the
// function sees the arguments given, an omitted one in the middle as Missing.
struct Builtin
{
    enum Flags : quint8
    {
        Plain = 0,
        // Gives no value (Randomize): using it in an expression raises 13.
        NoValue = 1,
        // A conversion (CInt ...): called as a statement, its value is lost, which the
        // language reports as 458.
        ValueOnly = 2,
    };
    const char* name;
    int minArgs;
    int maxArgs;
    vb::Variant (*call)(BuiltinState& state, std::span<vb::Variant> args);
    quint8 flags = Plain;
};

// The built-in function of that name, compared without regard to case; nullptr when
// there is none. Eval, Execute, ExecuteGlobal and GetRef belong to the interpreter.
const Builtin* findBuiltin(const QString& name);

// The value of a built-in constant (vbCrLf, vbTextCompare, vbSunday ...), compared
// without regard to case; false when there is none.
bool findConstant(const QString& name, vb::Variant* value);

// Every built-in function and constant name, for the script editor's lists.
std::span<const Builtin> builtins();
QStringList constantNames();

// An omitted optional argument (the value vb::missingArgument makes).
using vb::isMissingArgument;
using vb::missingArgument;

// Registers the classes scripts may create by name ("VBScript.RegExp"). Safe to call
// more than once; the script control calls it before the first run.
void registerScriptClasses();
// CreateObject for scripts: only the classes scripts may create; others raise 429.
vb::Variant createScriptObject(const QString& progId);

} // namespace vbs
