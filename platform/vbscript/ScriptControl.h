#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <memory>

namespace automation {
class MemoryBudget;
}
#include <span>

namespace vbs {

struct Module;
struct Unit;
class EngineState;
class RunLimits;

// The error of the last failed call on a ScriptControl, with its position.
class ScriptError
{
public:
    int Number() const { return m_number; }
    QString Source() const { return m_source; }
    QString Description() const { return m_description; }
    // 1-based line of the failing statement in the text it was added with; 0 when unknown.
    int Line() const { return m_line; }
    // 0-based position of the failing statement (or token) in that line.
    int Column() const { return m_column; }
    // The source line itself.
    QString Text() const { return m_text; }
    void Clear();

private:
    friend class ScriptControl;
    int m_number = 0;
    QString m_source;
    QString m_description;
    int m_line = 0;
    int m_column = 0;
    QString m_text;
};

// The script engine as the report uses it: add code and objects, run procedures,
// evaluate expressions, reset. Errors are raised as vb::Error and also kept in
// Error() with their position.
//
// Each call runs in its own execution context: a host call that leads to another
// Run, Eval or even Reset on the same control does not disturb the outer run, which
// keeps the code and objects it started with.
//
// Each control is an engine of its own: its symbol table, compiled texts and what it
// learnt about host objects stay with it, so two controls in one process (the
// designer's script editor and a print run) never see each other.
//
// How scripts reach host objects (vb::Object::invoke): reading a member, with or
// without arguments, is a PropertyGet; a call statement ("obj.Method a, b" or
// "Call obj.Method(a)") is a Method call; assignments are PropertyLet / PropertySet
// with the value last. Objects should therefore answer a method on PropertyGet too
// and a property get on Method, as automation objects do. Arguments that are plain
// script variables are written back after the call (ByRef). Names used without an
// object are looked up in this order: the script's own names, the added objects'
// names, the built-in functions and constants, then the members of the objects added
// with membersVisible, in the order they were added.
class ScriptControl
{
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    QString Language() const { return m_language; }
    // Only "VBScript" is known; other names raise 5.
    void SetLanguage(const QString& language);

    // Field expressions: no code, no objects, no object creation, no Execute or Eval.
    bool Restricted() const { return m_restricted; }
    void SetRestricted(bool restricted);

    void Reset();
    void AddCode(const QString& code);
    // Compiles the code without adding or running it: a syntax error is raised and kept
    // in Error() as AddCode raises it; otherwise nothing changes.
    void CheckCode(const QString& code);
    void AddObject(const QString& name, const vb::Variant& object, bool membersVisible = false);
    // Arguments are passed by reference: the procedure may change them.
    vb::Variant Run(const QString& procedureName, std::span<vb::Variant> args = {});
    vb::Variant Eval(const QString& expression);
    void ExecuteStatement(const QString& statement);

    // Stops the run in progress, and every later run, with error 18 until
    // ClearInterrupt(). The one member that may be called from another thread: a
    // watchdog or the preview's stop command interrupts a script that never ends.
    void Interrupt();
    void ClearInterrupt();
    // Loop rounds and procedure calls one Run, Eval or AddCode may take before it
    // stops with error 18; 0 (the default) is no limit.
    void SetStepLimit(quint64 steps);
    // The bytes this control's scripts may hold together (their values, variables,
    // compiled code and what the objects they create hold); past it a script fails with
    // "Out of memory" (7). 0 or less: a quarter of the machine's physical memory (the
    // default).
    void SetMemoryLimit(qint64 bytes);
    qint64 MemoryLimit() const;
    // The budget of the objects this control's scripts reach: what such an object makes
    // while one of its runs is in progress counts against the bound (see
    // automation::BudgetedObject). A host hands it to what it makes for its scripts.
    std::shared_ptr<automation::MemoryBudget> ObjectBudget() const;

    const ScriptError& Error() const { return m_error; }
    ScriptError& Error() { return m_error; }

private:
    template <typename F> vb::Variant guarded(F&& body);
    // Compiles with compile(); a syntax error, or code that does not fit the memory
    // bound, is raised and kept in Error().
    template <typename F> std::shared_ptr<const Unit> compiled(const QString& text, F&& compile);
    [[noreturn]] void compileFailed(int number, int line, int column, const QString& text);
    // Keeps an error that has no position in Error() and raises it.
    [[noreturn]] void failed(const vb::Error& e);
    // An allocation that failed: "Out of memory" (7), kept and raised as failed() does.
    [[noreturn]] void outOfMemory();
    void requireUnrestricted() const;
    // Symbol of a name as written (lower-cased first), remembered for the names a
    // host passes again and again (object names, type names, procedure names).
    int symbolFor(const QString& name, bool intern);

    struct RecentName
    {
        QString name;
        int sym;
    };
    std::vector<RecentName> m_recent;

    // Set once: Interrupt() reads it from other threads.
    const std::shared_ptr<RunLimits> m_limits;
    std::shared_ptr<EngineState> m_engine;
    std::shared_ptr<Module> m_module;
    ScriptError m_error;
    QString m_language = QStringLiteral("VBScript");
    bool m_restricted = false;
};

} // namespace vbs
