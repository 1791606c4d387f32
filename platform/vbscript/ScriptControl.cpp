/*
 * Compiles text through the shared EngineState and runs it inside guarded(), which pins the
 * current Module, opens a RunLimits::Run and turns every failure into both a thrown vb::Error and
 * a filled ScriptError. Syntax errors take the separate compiled()/compileFailed() path, which
 * records line, column and source line before anything runs. Where an allocation failed, the
 * memory reserve is released first, so the error texts can still be built. Reset swaps in a fresh
 * Module, and also a fresh symbol table once it grows past kMaxSymbols; a run still holding the
 * old module tears it down when it ends.
 */
#include "platform/vbscript/ScriptControl.h"

#include "platform/vb/Text.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Logging.h"
#include "platform/vbscript/Parser.h"

#include <new>

namespace vbs {

namespace {
// Source given to syntax errors, apart from runtimeErrorSource(), which failures during a run get.
const QString kCompileSource = QStringLiteral("VBScript compilation error");

// Names an engine may intern before a Reset starts it on a fresh table (and drops the
// compiled texts that use the old one).
constexpr std::size_t kMaxSymbols = 200'000;

QString lineOf(const QString& text, int line)
{
    // A throwaway Unit holding the text, so a compile error's line is cut out by Unit::lineText,
    // the same way a run error's line is.
    Unit u;
    u.source = text;
    return u.lineText(line);
}
} // namespace

void ScriptError::Clear()
{
    *this = ScriptError();
}

ScriptControl::ScriptControl()
    : m_limits(std::make_shared<RunLimits>()),
      m_engine(std::make_shared<EngineState>(std::make_shared<SymbolTable>(),
                                             std::make_shared<BuiltinState>(m_limits), m_limits)),
      m_module(std::make_shared<Module>(m_engine))
{}

ScriptControl::~ScriptControl()
{
    // A run still in progress holds a second reference, and teardown is then not done here.
    if (m_module.use_count() == 1)
        m_module->teardown();
}

void ScriptControl::SetLanguage(const QString& language)
{
    if (!vb::equalsText(language, QStringLiteral("VBScript")))
        throw vb::Error::runtime(vb::err::InvalidProcedureCall);
    // The stored name is always this spelling, whatever spelling equalsText accepted.
    m_language = QStringLiteral("VBScript");
}

void ScriptControl::SetRestricted(bool restricted)
{
    // An unchanged setting returns before Reset, so the module and its code stay.
    if (restricted == m_restricted)
        return;
    m_restricted = restricted;
    Reset();
}

void ScriptControl::Reset()
{
    m_error.Clear();
    // A pristine module with the wanted restriction is kept; only the error was cleared.
    if (m_module->pristine() && m_module->restricted == m_restricted)
        return;
    // A run still in progress keeps its module; only a module nobody runs is torn down
    // here (which lets Class_Terminate run while the module is whole).
    if (m_module.use_count() == 1) {
        clearTerminateFailure();
        m_module->teardown();
        m_limits->memory().sweep();
    }
    try {
        // Past 200,000 interned names, the next Reset starts a new EngineState with an empty table
        // but the same built-ins; m_recent is cleared because its cached numbers belong to the old
        // table.
        if (m_engine->symbols().size() > kMaxSymbols) {
            m_engine = std::make_shared<EngineState>(std::make_shared<SymbolTable>(),
                                                     m_engine->sharedBuiltins(), m_limits);
            m_recent.clear();
        }
        m_module = std::make_shared<Module>(m_engine);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    // Reached only with a new module, since outOfMemory() throws.
    m_module->restricted = m_restricted;
    // A Class_Terminate the teardown ran was stopped: the run it belongs to fails here.
    try {
        // Raised after the new module is in place, so the control stays usable; the error is
        // recorded with the run-time source.
        raisePendingTerminateFailure(true);
    } catch (const vb::Error& e) {
        m_error.m_number = e.number();
        m_error.m_source = runtimeErrorSource();
        m_error.m_description = e.description();
        throw;
    }
}

void ScriptControl::Interrupt()
{
    m_limits->interrupt();
}

void ScriptControl::ClearInterrupt()
{
    m_limits->clearInterrupt();
}

void ScriptControl::SetStepLimit(quint64 steps)
{
    m_limits->setStepLimit(steps);
}

void ScriptControl::SetMemoryLimit(qint64 bytes)
{
    m_limits->memory().setLimit(bytes);
}

qint64 ScriptControl::MemoryLimit() const
{
    return m_limits->memory().limit();
}

std::shared_ptr<automation::MemoryBudget> ScriptControl::ObjectBudget() const
{
    // Aliasing constructor: the pointer shares ownership of m_limits, so the budget outlives the
    // control while a host keeps it.
    return std::shared_ptr<automation::MemoryBudget>(m_limits, &m_limits->objectBudget());
}

int ScriptControl::symbolFor(const QString& name, bool intern)
{
    // The last 32 names, compared as written: "Foo" and "foo" take two entries for one symbol. A
    // miss by find() (-1) is not cached, and the oldest entry goes first.
    for (const RecentName& r : m_recent)
        if (r.name == name)
            return r.sym;
    const QString folded = name.toLower();
    SymbolTable& symbols = m_engine->symbols();
    const int sym = intern ? symbols.intern(folded) : symbols.find(folded);
    if (sym >= 0) {
        if (m_recent.size() >= 32)
            m_recent.erase(m_recent.begin());
        m_recent.push_back({name, sym});
    }
    return sym;
}

void ScriptControl::requireUnrestricted() const
{
    // Raised by AddCode, AddObject and Run when restricted; Eval and CheckCode do not call it.
    if (m_restricted)
        throw vb::Error::runtime(70);
}

void ScriptControl::failed(const vb::Error& e)
{
    m_error.Clear();
    m_error.m_number = e.number();
    // A source the error brought is kept; line and column stay 0 after Clear().
    m_error.m_source = e.source().isEmpty() ? runtimeErrorSource() : e.source();
    m_error.m_description = e.description();
    throw vb::Error(m_error.m_number, m_error.m_source, m_error.m_description);
}

template <typename F>
std::shared_ptr<const Unit> ScriptControl::compiled(const QString& text, F&& compile)
{
    try {
        // Each catch below calls a [[noreturn]] function, so none falls out of the function.
        return compile();
    } catch (const CompileError& e) {
        compileFailed(e.number, e.line, e.col, text);
    } catch (const vb::Error& e) {
        failed(e); // the code does not fit the bound on what the engine holds
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

void ScriptControl::outOfMemory()
{
    // Released before failed() builds its strings, so those allocations have room.
    m_limits->memory().releaseReserve();
    failed(vb::Error::runtime(vb::err::OutOfMemory));
}

void ScriptControl::compileFailed(int number, int line, int column, const QString& text)
{
    // No Clear() first: every field is written here.
    m_error.m_number = number;
    m_error.m_source = kCompileSource;
    m_error.m_description = vb::Error::standardDescription(number);
    m_error.m_line = line;
    m_error.m_column = column;
    m_error.m_text = lineOf(text, line);
    throw vb::Error(number, m_error.m_source, m_error.m_description);
}

template <typename F> vb::Variant ScriptControl::guarded(F&& body)
{
    m_error.Clear();
    // The copy pins the module: a Reset during the body only replaces m_module.
    std::shared_ptr<Module> module = m_module; // this run keeps its module
    // Only the outermost Run resets the step count and takes the reserve back.
    RunLimits::Run run(*m_limits);
    // A Reset during the run (through a host call) left the module to this run: the
    // last one out tears it down, so its Class_Terminate code runs.
    struct Retire
    {
        const ScriptControl& control;
        std::shared_ptr<Module>& module;
        ~Retire()
        {
            // retire is declared after run, so it is destroyed first: the teardown happens while
            // this run still counts as running.
            if (module != control.m_module && module.use_count() == 1)
                module->teardown();
        }
    } retire{*this, module};
    Context ctx(module);
    vb::Error failure;
    QString name;
    // Cleared so only a Class_Terminate failure from this body is raised after it.
    clearTerminateFailure();
    try {
        vb::Variant r = body(ctx);
        // A body that returned still fails when a Class_Terminate it caused was stopped.
        raisePendingTerminateFailure();
        m_error.Clear();
        return r;
    } catch (const vb::Error& e) {
        failure = e;
        // The name goes into the description: Run("Foo") with no such procedure gives 35 with ":
        // 'Foo'".
        if (const auto* named = dynamic_cast<const NamedError*>(&e))
            name = named->name();
    } catch (const std::bad_alloc&) {
        m_limits->memory().releaseReserve();
        failure = vb::Error::runtime(vb::err::OutOfMemory);
    } catch (const std::exception&) {
        // Any other standard exception becomes 51.
        failure = vb::Error(51, QString(), vb::Error::standardDescription(51));
    }
    m_error.Clear();
    m_error.m_number = failure.number();
    m_error.m_source = failure.source().isEmpty() ? runtimeErrorSource() : failure.source();
    m_error.m_description = failure.description().isEmpty()
                                ? vb::Error::standardDescription(failure.number())
                                : failure.description();
    // Position only when the context noted one; otherwise Line() and Column() stay 0.
    if (ctx.positioned) {
        m_error.m_line = ctx.errLine;
        m_error.m_column = ctx.errCol;
    }
    // The texts below are made now; out of memory, the error goes without them.
    try {
        if (!name.isEmpty())
            m_error.m_description += QStringLiteral(": '") + name + QLatin1Char('\'');
        if (ctx.positioned && ctx.errUnit)
            m_error.m_text = ctx.errUnit->lineText(ctx.errLine);
    } catch (const std::bad_alloc&) {
        m_limits->memory().releaseReserve();
        qCWarning(lcVbscript) << "error" << m_error.m_number << "reported without its line text";
    }
    // Thrown without the position; callers read it from Error().
    throw vb::Error(m_error.m_number, m_error.m_source, m_error.m_description);
}

void ScriptControl::AddCode(const QString& code)
{
    m_error.Clear();
    requireUnrestricted();
    // Compiled before guarded(), so a syntax error opens no run. Linking and the top-level code
    // then share one run.
    const std::shared_ptr<const Unit> unit = compiled(code, [&] { return m_engine->code(code); });
    guarded([&](Context& ctx) {
        ctx.module->link(unit);
        runUnitCode(ctx, *unit, nullptr);
        return vb::Variant();
    });
}

void ScriptControl::CheckCode(const QString& code)
{
    m_error.Clear();
    (void)compiled(code, [&] { return m_engine->code(code); });
}

void ScriptControl::ExecuteStatement(const QString& statement)
{
    // Same path as AddCode: compiled, linked and run at once.
    AddCode(statement);
}

void ScriptControl::AddObject(const QString& name, const vb::Variant& object, bool membersVisible)
{
    m_error.Clear();
    requireUnrestricted();
    // Nothing, or a value that is no object, raises 424.
    if (!object.isObject() || object.object().isNothing())
        throw vb::Error::runtime(vb::err::ObjectRequired);
    try {
        // Inside the try, so a failed intern becomes 7. Names are compared by symbol, so names
        // that differ only in case count as duplicates.
        const int sym = symbolFor(name, true);
        for (const HostItem& h : m_module->hosts)
            if (h.sym == sym)
                throw vb::Error::runtime(vb::err::KeyAlreadyAssociated);
        HostItem item;
        item.name = name;
        item.sym = sym;
        item.value = object;
        item.membersVisible = membersVisible;
        if (vb::Object* o = object.object().get())
            item.typeSym = symbolFor(QLatin1Char('\x1f') + o->typeName(), true);
        m_module->hosts.push_back(std::move(item));
        ++m_module->gen;
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

vb::Variant ScriptControl::Run(const QString& procedureName, std::span<vb::Variant> args)
{
    requireUnrestricted();
    return guarded([&](Context& ctx) {
        // find() does not intern: an unknown name gives -1, matches nothing, and raises 35.
        const auto it = ctx.module->names.constFind(symbolFor(procedureName, false));
        if (it == ctx.module->names.cend() || it->kind != BindKind::Proc)
            throw NamedError(35, procedureName);
        // Pointers into the caller's span, so ByRef writes reach the caller's values.
        std::vector<vb::Variant*> ptrs;
        ptrs.reserve(args.size());
        for (vb::Variant& a : args)
            ptrs.push_back(&a);
        return callProcedure(ctx, *static_cast<const Procedure*>(it->ptr), nullptr, ptrs);
    });
}

vb::Variant ScriptControl::Eval(const QString& expression)
{
    m_error.Clear();
    const std::shared_ptr<const Unit> unit =
        compiled(expression, [&] { return m_engine->expression(expression); });
    return guarded([&](Context& ctx) {
        Frame fr(ctx, unit.get());
        try {
            try {
                return unit->expression->eval(fr);
            } catch (const std::bad_alloc&) {
                // An allocation that failed anyway is the expression's "Out of memory".
                m_limits->memory().releaseReserve();
                throw vb::Error::runtime(vb::err::OutOfMemory);
            }
        } catch (const vb::Error&) {
            // The expression's own start is noted, so Error() gets a line and column even for a
            // failure with no statement.
            ctx.notePosition(unit.get(), unit->expression->line, unit->expression->col);
            throw;
        }
    });
}

} // namespace vbs
