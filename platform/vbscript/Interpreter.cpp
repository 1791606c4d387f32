/*
 * Runs parsed script trees. Expression nodes compute values, statement nodes run through
 * execBlock, and procedures, class members, Execute and Eval nest through callProcedure and
 * runUnitCode, each with a Frame of its own. A name the parser left unbound is resolved at run
 * time: first in the enclosing procedure of Execute or Eval code, then through a per-node cache of
 * Module::lookup, then by probing host objects, with the outcome memoized in the module's
 * hostNames. Arguments pass through ArgPack, which keeps variables by reference and writes array
 * elements back after the call. Values made, stored or handed to hosts are charged to the run's
 * ScriptMemory, and thread-local state tracks call depth and failures inside Class_Terminate until
 * a statement can raise them.
 */
#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Logging.h"
#include "platform/vbscript/Parser.h"

#include <new>
#include <typeinfo>
#include <utility>

namespace vbs {

using vb::CallType;

namespace {

// Bound on nested procedure calls, Execute and Eval on one thread; CallDepth raises 28 when a new
// level would pass it.
constexpr int kMaxDepth = 400;
// Current nesting on this thread; thread_local, so runs on different threads count apart.
thread_local int t_depth = 0;
// Running out of stack inside a Class_Terminate, or a run stopped while one runs,
// cannot be raised where it happens (in a destructor); the statement that released
// the object raises it instead, or the end of the run.
struct TerminateFailure
{
    // Error number of the pending failure; 0 means none is pending, which is what execBlock and
    // raisePendingTerminateFailure test.
    int number = 0;
    bool stopped = false; // a StopError: the run ends, On Error or not
    // Kept so a stop raised later carries the text the original StopError had.
    QString description;
};
// At most one pending failure per thread. noteTerminateFailure sets it from ~ClassInstance, and
// execBlock raises it after the statement that released the object.
thread_local TerminateFailure t_terminateFailure;

[[noreturn]] void raise(int number)
{
    throw vb::Error::runtime(number);
}

[[noreturn]] void raiseTerminateFailure()
{
    // The pending failure is cleared before it is thrown, so the next statement does not raise the
    // same failure again.
    const TerminateFailure failure = std::exchange(t_terminateFailure, TerminateFailure());
    if (failure.stopped)
        throw StopError(failure.number, QString(), failure.description);
    raise(failure.number);
}

// Nesting of procedure calls, Execute and Eval on this thread. A call holds its level
// until its locals are gone, because releasing them runs Class_Terminate, which may
// call further (even make a new instance of its own class).
class CallDepth
{
public:
    // The check comes before the increment, so a refused level leaves the count unchanged; the
    // destructor of an object whose constructor threw never runs. With t_depth at 399 the call
    // enters as level 400; the next one raises 28.
    CallDepth()
    {
        if (t_depth >= kMaxDepth)
            raise(28);
        ++t_depth;
    }
    ~CallDepth() { --t_depth; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
};

[[noreturn]] void raiseNamed(int number, const QString& name)
{
    throw NamedError(number, name);
}

// Only the number survives, as a runtime vb::Error, so execBlock's On Error handling treats a bad
// Eval or Execute text like any other failing statement.
[[noreturn]] void raiseCompile(const CompileError& e)
{
    throw vb::Error::runtime(e.number);
}

ScriptMemory& memoryOf(const Module& m)
{
    return m.engine->limits().memory();
}

// A value the statement made, counted against what the run's values may hold.
Variant tracked(const Module& m, Variant&& v)
{
    memoryOf(m).track(v);
    return std::move(v);
}

// What a new object a host hands a script costs at least, where it does not say: its
// block, its counts and the references it keeps.
constexpr qint64 HostObjectBytes = 256;

// The budget the objects scripts reach charge what they make to.
std::shared_ptr<automation::MemoryBudget> objectBudgetOf(const Module& m)
{
    // The aliasing constructor makes the budget pointer share ownership of the RunLimits, so an
    // object holding its budget keeps the limits alive even after the engine drops them.
    const std::shared_ptr<RunLimits>& limits = m.engine->sharedLimits();
    return std::shared_ptr<automation::MemoryBudget>(limits, &limits->objectBudget());
}

// An object a script reaches, through a host or as its own creation: one that makes
// values as scripts ask (items, rows, pages, matches) charges them to this engine's
// bound from now on.
void reached(const Module& m, vb::Object* o)
{
    // Only objects that derive from BudgetedObject take a budget; any other object passes
    // unchanged.
    if (auto* budgeted = dynamic_cast<automation::BudgetedObject*>(o))
        budgeted->setMemoryBudget(objectBudgetOf(m));
}

// What a host hands back: an object the script may keep and grow is charged as above,
// and a new object that nothing else holds is counted as what it costs at least.
Variant fromHost(const Module& m, Variant&& v)
{
    if (v.isObject()) {
        vb::Object* o = v.object().get();
        reached(m, o);
        // Only an owning reference that nothing else holds (use count 1), and that does not charge
        // its own budget, is counted at the minimum size. An object the host still holds, or one
        // that is only borrowed, is not counted here.
        if (o && v.object().isOwning() && v.object().useCount() == 1 &&
            !dynamic_cast<automation::BudgetedObject*>(o))
            memoryOf(m).trackObject(v.object().shared(), HostObjectBytes);
        return std::move(v);
    }
    // Anything that is not an object is counted like any other value the statement made.
    return tracked(m, std::move(v));
}

ClassInstance* asInstance(vb::Object* o)
{
    // typeid compares the exact dynamic type, so only ClassInstance itself counts as a script
    // instance; any other object goes through the host paths.
    return o && typeid(*o) == typeid(ClassInstance) ? static_cast<ClassInstance*>(o) : nullptr;
}

// Let / Set into a variable. Let values were already reduced to non-objects.
void storeValue(Variant& dst, Variant&& v, bool isSet)
{
    // Set needs an object. Let never reaches here with one, because letValue already reduced it.
    if (isSet && !v.isObject())
        raise(vb::err::ObjectRequired);
    dst = std::move(v);
}

Variant letValue(Variant&& v)
{
    // An object given to Let stands for its plain value, which ops::valueOf produces.
    if (v.isObject())
        return ops::valueOf(v);
    return std::move(v);
}

std::vector<qint32> indexesOf(std::span<const Variant> idx)
{
    std::vector<qint32> out;
    out.reserve(idx.size());
    for (const Variant& v : idx)
        out.push_back(vb::toLong(ops::valueOf(v)));
    return out;
}

Variant makeArray(const Module& m, std::span<const Variant> dims, bool fixedSize)
{
    auto a = std::make_shared<vb::Array>();
    std::size_t count = 1;
    for (const Variant& d : dims) {
        const qint32 upper = vb::toLong(ops::valueOf(d));
        // An upper bound of -1 gives a dimension with no elements; anything lower is refused.
        if (upper < -1)
            raise(vb::err::SubscriptOutOfRange);
        a->bounds.push_back({0, upper});
        // The element count is the product of (upper + 1) over the dimensions. For dims (2, 3)
        // that is 3 * 4 = 12. It is checked after every factor, so a product that grows too large
        // is refused before the next multiplication.
        count *= std::size_t(upper + 1);
        checkArrayLength(count);
    }
    // With no dimensions count is still 1, yet the array has no elements.
    const std::size_t elements = dims.empty() ? 0 : count;
    // The bound is charged before the vector allocates, so a size it refuses never allocates.
    memoryOf(m).reserve(qint64(elements) * qint64(sizeof(Variant)));
    a->data.resize(elements);
    a->fixedSize = fixedSize;
    memoryOf(m).trackArray(a, false);
    return Variant(std::move(a));
}

Variant emptyArray()
{
    // An array with no bounds, the value of "Dim a()".
    return Variant(std::make_shared<vb::Array>());
}

Variant indexValue(Context& ctx, const Variant& container, std::span<Variant> idx);
void storeIndexed(Context& ctx, Variant& container, std::span<Variant> idx, Variant&& v,
                  bool isSet);

// Evaluated arguments of one call. values holds the copies, and refs holds a variable's address,
// or null where the argument is no plain variable.
struct ArgPack
{
    std::vector<Variant> values;
    std::vector<Variant*> refs;

    // Array elements passed to a call: their value travels in `values` and is stored
    // back when the call is over (also when it failed), so ByRef reaches the element
    // without a pointer into the array that the callee could resize.
    struct Element
    {
        // Position of the argument in values.
        std::size_t arg;
        const Expr* expr;
        // The indexes are evaluated once, when the argument is evaluated, and reused to store the
        // value back.
        std::vector<Variant> indexes;
    };
    // The frame whose variables the elements belong to; set only when an element is recorded.
    Frame* frame = nullptr;
    std::vector<Element> elements;

    ArgPack() = default;
    ArgPack(const ArgPack&) = delete;
    ArgPack& operator=(const ArgPack&) = delete;
    // Each element's base is looked up again through its expression, because the variable may hold
    // another array after the call. Errors are swallowed because a destructor must not throw,
    // least of all while a failed call unwinds.
    ~ArgPack()
    {
        for (Element& e : elements) {
            try {
                if (Variant* base = e.expr->elementBase(*frame))
                    storeIndexed(frame->ctx, *base, e.indexes, std::move(values[e.arg]), false);
            } catch (...) {
                // The array changed shape meanwhile: the element is gone. The call has run.
                qCDebug(lcVbscript)
                    << "ByRef element not written back:" << vb::currentExceptionText();
            }
        }
    }

    // Evaluates the arguments; variables are kept as references. With `copy`, the
    // values of variables are copied into `values` too (host calls need them there).
    // With `call`, array elements are passed by reference as well.
    void eval(Frame& f, const ArgList& args, bool copy, bool call = false)
    {
        // refs is reset to null for every argument, so a pack never keeps addresses from an
        // earlier evaluation.
        values.resize(args.size());
        refs.assign(args.size(), nullptr);
        for (std::size_t i = 0; i < args.size(); ++i) {
            const Expr* e = args[i].get();
            if (!e) {
                values[i] = missingArgument();
                continue;
            }
            // Only with call does an array element become a by-reference argument; otherwise it
            // falls through to a plain evaluation below.
            if (call)
                if (Variant* base = e->elementBase(f)) {
                    Element el{i, e, {}};
                    for (const ExprPtr& x : static_cast<const NameExpr*>(e)->args)
                        el.indexes.push_back(x ? x->eval(f) : missingArgument());
                    base = e->elementBase(f); // evaluating the indexes may have moved it
                    if (!base)
                        raise(vb::err::TypeMismatch);
                    // The element's current value is the argument. refs[i] stays null, so
                    // pointers() hands the callee this copy, which the destructor stores back.
                    values[i] = indexValue(f.ctx, *base, el.indexes);
                    frame = &f;
                    elements.push_back(std::move(el));
                    continue;
                }
            // A plain variable is passed by address. copy also puts its value into values for host
            // calls, and writeBack then moves what the host left there back into the variable.
            if (Variant* r = e->ref(f)) {
                refs[i] = r;
                if (copy)
                    values[i] = *r;
            } else {
                values[i] = e->eval(f);
            }
        }
    }

    // Pointers for a script procedure: variables by reference, the rest as copies.
    std::vector<Variant*> pointers()
    {
        // A script procedure receives the variable's own address where there is one, so ByRef
        // parameters alias the caller's variable; every other argument points at its copy in
        // values.
        std::vector<Variant*> p(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            p[i] = refs[i] ? refs[i] : &values[i];
        return p;
    }

    // After a host call: what it left in the arguments goes back to the variables. A
    // text the host changed counts as stored there.
    void writeBack(const Module& m, std::size_t count)
    {
        // count is the number of written arguments, so a Let or Set value appended after them is
        // never written back.
        for (std::size_t i = 0; i < count && i < refs.size(); ++i) {
            if (!refs[i])
                continue;
            const Variant& now = *refs[i];
            const Variant& back = values[i];
            // The same text buffer means the host left the text as it was. Any other text is new
            // and is counted as stored in the variable.
            if (back.isString() &&
                !(now.isString() && now.string().constData() == back.string().constData()))
                memoryOf(m).storeInVariable(back);
            *refs[i] = std::move(values[i]);
        }
    }
};

enum class Mode : quint8
{
    Get,
    Method,
    Let,
    Set
};

// Any call type other than method, Let or Set reads, PropertyGet included.
Mode modeOf(CallType ct)
{
    switch (ct) {
    case CallType::Method:
        return Mode::Method;
    case CallType::PropertyLet:
        return Mode::Let;
    case CallType::PropertySet:
        return Mode::Set;
    default:
        return Mode::Get;
    }
}

CallType callTypeOf(Mode m)
{
    switch (m) {
    case Mode::Method:
        return CallType::Method;
    case Mode::Let:
        return CallType::PropertyLet;
    case Mode::Set:
        return CallType::PropertySet;
    default:
        return CallType::PropertyGet;
    }
}

Variant indexValue(Context& ctx, const Variant& container, std::span<Variant> idx);
void storeIndexed(Context& ctx, Variant& container, std::span<Variant> idx, Variant&& v,
                  bool isSet);

// Dispatches to a field or to the member's procedures. For a field the arguments are indexes into
// it, and value is what Let or Set stores.
Variant memberCall(Context& ctx, ClassInstance& inst, const ClassMember& m, Mode mode,
                   std::span<Variant*> args, const Variant* value)
{
    if (m.field >= 0) {
        Variant& fld = inst.fields[std::size_t(m.field)];
        std::vector<Variant> idx;
        for (Variant* a : args)
            idx.push_back(*a);
        if (mode == Mode::Let || mode == Mode::Set) {
            // Copied because value points at the caller's Variant, which the store must not take.
            Variant v = *value;
            memoryOf(*ctx.module).trackStored(v);
            if (idx.empty())
                storeValue(fld, std::move(v), mode == Mode::Set);
            else
                storeIndexed(ctx, fld, idx, std::move(v), mode == Mode::Set);
            return {};
        }
        // A field read with no arguments gives the field itself; with arguments it is indexed like
        // any variable.
        if (idx.empty())
            return fld;
        return indexValue(ctx, fld, idx);
    }
    switch (mode) {
    case Mode::Get:
        // A read falls back to a method with the same name, and a method call falls back to a
        // Property Get. Let and Set have no fallback.
        if (m.get)
            return callProcedure(ctx, *m.get, &inst, args);
        if (m.method)
            return callProcedure(ctx, *m.method, &inst, args);
        break;
    case Mode::Method:
        if (m.method)
            return callProcedure(ctx, *m.method, &inst, args);
        if (m.get)
            return callProcedure(ctx, *m.get, &inst, args);
        break;
    case Mode::Let:
        if (m.let)
            return callProcedure(ctx, *m.let, &inst, args, value);
        break;
    case Mode::Set:
        if (m.set)
            return callProcedure(ctx, *m.set, &inst, args, value);
        break;
    }
    raiseNamed(vb::err::ObjectDoesNotSupport, m.name);
}

// The member of a class by symbol; -1 is the default member.
const ClassMember& findMember(const ClassInstance& inst, int sym, bool inside, const QString& name)
{
    // A negative sym asks for the class's default member, which may be absent (-1).
    int index;
    if (sym < 0) {
        index = inst.def->defaultMember;
    } else {
        const auto it = inst.def->memberIndex.constFind(sym);
        index = it == inst.def->memberIndex.cend() ? -1 : *it;
    }
    if (index < 0)
        raiseNamed(vb::err::ObjectDoesNotSupport, name.isEmpty() ? inst.def->name : name);
    const ClassMember& m = inst.def->members[std::size_t(index)];
    // Private members answer only to calls from inside the instance.
    if (!m.isPublic && !inside)
        raiseNamed(vb::err::ObjectDoesNotSupport, name);
    return m;
}

// Reads element(s) of an array, or calls an object's default member with arguments.
Variant indexValue(Context& ctx, const Variant& container, std::span<Variant> idx)
{
    // Arrays are read directly, script instances through their default member, and host objects by
    // an unnamed PropertyGet. A plain value answers only when no index is given: "x()" on a number
    // gives the number.
    if (container.isArray()) {
        const vb::ArrayPtr& a = container.array();
        if (!a)
            raise(vb::err::SubscriptOutOfRange);
        const std::vector<qint32> ix = indexesOf(idx);
        return a->data[a->offset(ix)];
    }
    if (container.isObject()) {
        vb::Object& o = container.object().require();
        if (ClassInstance* inst = asInstance(&o)) {
            // The indexes are passed by address into idx, so a ByRef parameter of the default
            // member changes only these copies.
            std::vector<Variant*> p;
            for (Variant& v : idx)
                p.push_back(&v);
            return memberCall(ctx, *inst, findMember(*inst, -1, false, QString()), Mode::Get, p,
                              nullptr);
        }
        reached(*ctx.module, &o);
        return fromHost(*ctx.module, o.invoke(QString(), CallType::PropertyGet, idx));
    }
    if (idx.empty())
        return container;
    raise(vb::err::TypeMismatch);
}

// Stores into an array element, or into the default member of a script instance or host object;
// any other container raises a type mismatch.
void storeIndexed(Context& ctx, Variant& container, std::span<Variant> idx, Variant&& v, bool isSet)
{
    if (container.isArray()) {
        const std::vector<qint32> ix = indexesOf(idx);
        // The address is taken before mutableArray so it can be compared with the one afterwards.
        const vb::Array* shared = container.array().get();
        vb::Array& a = container.mutableArray();
        ScriptMemory& memory = memoryOf(*ctx.module);
        if (&a != shared) // a copy of an array another variable holds too
            memory.trackArray(container.array(), false);
        memory.trackStored(v);
        storeValue(a.data[a.offset(ix)], std::move(v), isSet);
        return;
    }
    if (container.isObject()) {
        vb::Object& o = container.object().require();
        if (ClassInstance* inst = asInstance(&o)) {
            std::vector<Variant*> p;
            for (Variant& x : idx)
                p.push_back(&x);
            memberCall(ctx, *inst, findMember(*inst, -1, false, QString()),
                       isSet ? Mode::Set : Mode::Let, p, &v);
            return;
        }
        memoryOf(*ctx.module).trackStored(v); // the host may keep it
        reached(*ctx.module, &o);
        // The value goes after the indexes as the last argument, the form Let and Set calls take.
        std::vector<Variant> args(idx.begin(), idx.end());
        args.push_back(std::move(v));
        o.invoke(QString(), isSet ? CallType::PropertySet : CallType::PropertyLet, args);
        return;
    }
    raise(vb::err::TypeMismatch);
}

// The value of a variable, indexed when the name carries arguments.
Variant readVariable(Frame& f, const Variant& var, const ArgList& args, bool hasParens)
{
    // Without parentheses the variable's value is returned as it is. Empty parentheses on a
    // non-object change nothing either: "a()" reads a.
    if (!hasParens)
        return var;
    if (args.empty() && !var.isObject())
        return var;
    ArgPack p;
    p.eval(f, args, true);
    return indexValue(f.ctx, var, p.values);
}

// `isVariable`: a global or a local, whose text the memory bound counts here (a field's
// is counted where it is stored).
void writeVariable(Frame& f, Variant& var, const ArgList& args, bool hasParens, Variant&& v,
                   bool isSet, bool isVariable = true)
{
    // No parentheses, or empty ones, replace the whole variable; arguments store into one element
    // of it.
    if (!hasParens || args.empty()) {
        if (isVariable)
            memoryOf(f.module).storeInVariable(v);
        storeValue(var, std::move(v), isSet);
        return;
    }
    ArgPack p;
    p.eval(f, args, true);
    storeIndexed(f.ctx, var, p.values, std::move(v), isSet);
}

// Calls a host member. A member without parameters that is given arguments
// ("VorT.Variables("a")") applies them to the default member of the object it
// returns, as automation does.
Variant invokeMember(const Module& m, vb::Object& o, const QString& name, CallType ct,
                     std::span<Variant> values, std::size_t argCount)
{
    // Example: "o.Variables(\"a\")" fails as Variables(\"a\") with a wrong argument count, so
    // Variables() is read with no arguments and "a" goes to the default member of the object it
    // returns.
    reached(m, &o);
    try {
        return fromHost(m, o.invoke(name, ct, values));
    } catch (const vb::Error& e) {
        if (argCount == 0 || e.number() != vb::err::WrongArgumentCount)
            throw;
        Variant inner;
        try {
            inner = o.invoke(name, CallType::PropertyGet, {});
        } catch (const vb::Error&) {
            // When the member cannot be read without arguments either, the original error is the
            // one raised.
            throw e;
        }
        // A result that is no object leaves the first error, the wrong count, standing.
        if (!inner.isObject() || !inner.object().get())
            throw;
        // A method call becomes a read of the inner default member; Let and Set stay as they are,
        // so "o.Items(1) = x" assigns through the inner object.
        const CallType innerType = ct == CallType::Method ? CallType::PropertyGet : ct;
        reached(m, inner.object().get());
        return fromHost(m, inner.object().get()->invoke(QString(), innerType, values));
    }
}

// Texts handed to a host object, which may keep them.
void trackHandedOver(const Module& m, std::span<const Variant> values)
{
    // Every argument, and any Let or Set value, counts as stored, because the host may keep it.
    ScriptMemory& memory = memoryOf(m);
    for (const Variant& v : values)
        memory.trackStored(v);
}

Variant invokeHost(Frame& f, vb::Object& o, const QString& name, Mode mode, const ArgList& args,
                   const Variant* value)
{
    // Arguments are evaluated with call, so array elements also travel by reference; the ArgPack
    // destructor stores them back after the host returns.
    ArgPack p;
    p.eval(f, args, true, true);
    if (value)
        p.values.push_back(*value);
    trackHandedOver(f.module, p.values);
    Variant r = invokeMember(f.module, o, name, callTypeOf(mode), p.values, args.size());
    p.writeBack(f.module, args.size());
    return r;
}

vb::Object* hostObject(Module& m, int k)
{
    return m.hosts[std::size_t(k)].value.object().get();
}

// Tries the members of the objects added with their members visible, in order.
bool probeHosts(Frame& f, const QString& name, int folded, Mode mode, const ArgList& args,
                const Variant* value, Variant* result)
{
    // Called for a name with no binding. It tries each host added with members visible, in the
    // order they were added, and memoizes the answer in hostNames, so a later lookup skips the
    // probe.
    Module& m = f.module;
    bool any = false;
    for (const HostItem& h : m.hosts)
        any = any || h.membersVisible;
    if (!any) {
        // Index -2 marks a name already known to match no host member; NameExpr::get and assign
        // then skip probing.
        m.hostNames.insert(folded, Binding{BindKind::Undefined, -2, nullptr});
        return false;
    }
    ArgPack p;
    // The arguments are evaluated once, before any host is tried, so their side effects happen
    // once whichever host answers.
    p.eval(f, args, true, true);
    if (value)
        p.values.push_back(*value);
    trackHandedOver(m, p.values);
    for (std::size_t k = 0; k < m.hosts.size(); ++k) {
        const HostItem& h = m.hosts[k];
        if (!h.membersVisible)
            continue;
        vb::Object* o = h.value.object().get();
        if (!o)
            continue;
        // Which types have which members, learnt by trying, is kept by the engine.
        EngineState& engine = *m.engine;
        // 0 means this host type is known to lack the name, so the host is skipped. 1 makes any
        // error below count as the member's own failure.
        const int known = engine.probed(h.typeSym, folded);
        if (known == 0)
            continue;
        try {
            Variant r = invokeMember(m, *o, name, callTypeOf(mode), p.values, args.size());
            // The host had the member: the type is noted and the name is bound to host k from now
            // on.
            engine.noteProbe(h.typeSym, folded, true);
            m.hostNames.insert(folded, Binding{BindKind::HostMember, int(k), nullptr});
            p.writeBack(f.module, args.size());
            if (result)
                *result = std::move(r);
            return true;
        } catch (const vb::Error& e) {
            // Any error other than "does not support", or any error from a member known to exist,
            // comes from a member that exists: bind it and raise.
            if (e.number() != vb::err::ObjectDoesNotSupport || known == 1) {
                engine.noteProbe(h.typeSym, folded, true);
                m.hostNames.insert(folded, Binding{BindKind::HostMember, int(k), nullptr});
                throw;
            }
            engine.noteProbe(h.typeSym, folded, false);
        }
    }
    // No host answered, so the name is memoized as undefined with the -2 mark.
    m.hostNames.insert(folded, Binding{BindKind::Undefined, -2, nullptr});
    return false;
}

// Names of the enclosing procedure, for code run by Execute or Eval inside it.
Variant* scopedVariable(Frame& f, const QString& folded)
{
    // f.scope is set only for code that Execute or Eval runs. The procedure's declared locals are
    // searched first, then its own name as the function result, then its implicit variables, then
    // the fields, not the properties, of its instance.
    Frame* s = f.scope;
    if (!s)
        return nullptr;
    if (s->proc) {
        auto it = s->proc->locals.constFind(folded);
        if (it != s->proc->locals.cend())
            return s->slots[std::size_t(*it)];
        if (s->proc->resultSlot >= 0 && folded == s->proc->folded)
            return s->slots[std::size_t(s->proc->resultSlot)];
        it = s->proc->implicit.constFind(folded);
        if (it != s->proc->implicit.cend())
            return s->slots[std::size_t(*it)];
    }
    if (s->me) {
        const auto it = s->me->def->memberIndex.constFind(f.module.engine->symbols().find(folded));
        if (it != s->me->def->memberIndex.cend()) {
            const ClassMember& m = s->me->def->members[std::size_t(*it)];
            if (m.field >= 0)
                return &s->me->fields[std::size_t(m.field)];
        }
    }
    return nullptr;
}

// Calls a built-in with the arguments as written: no padding, so a function with an
// optional first argument (InStr) can tell its forms apart by their count.
Variant callBuiltin(Frame& f, const Builtin* b, const ArgList& args, CallType ct)
{
    // Arguments are evaluated by value and left as written, so a missing one arrives as
    // missingArgument().
    std::vector<Variant> vals;
    vals.reserve(args.size());
    for (const ExprPtr& e : args)
        vals.push_back(e ? e->eval(f) : missingArgument());
    // A maxArgs below zero means no upper limit.
    if (int(vals.size()) < b->minArgs || (b->maxArgs >= 0 && int(vals.size()) > b->maxArgs))
        raiseNamed(vb::err::WrongArgumentCount, QString::fromLatin1(b->name));
    Variant r = b->call(f.module.engine->builtins(), vals);
    // Flags are checked against how the call was written: a ValueOnly builtin used as a statement
    // raises 458, and a NoValue builtin used in an expression raises a type mismatch.
    if (ct == CallType::Method && (b->flags & Builtin::ValueOnly))
        raise(458);
    if (ct != CallType::Method && (b->flags & Builtin::NoValue))
        raise(vb::err::TypeMismatch);
    return tracked(f.module, std::move(r));
}

QString oneTextArg(Frame& f, const ArgList& args, const char* name)
{
    // Exactly one argument must be present; "Eval()" and "Eval(, x)" both raise a wrong argument
    // count.
    if (args.size() != 1 || !args[0])
        raiseNamed(vb::err::WrongArgumentCount, QString::fromLatin1(name));
    return vb::toString(ops::valueOf(args[0]->eval(f)));
}

Frame* scopeOf(Frame& f)
{
    // A procedure frame is its own scope. Unit code run by Execute passes on the scope it was
    // given, so code that Execute made inside a procedure still sees that procedure's names.
    return f.proc ? &f : f.scope;
}

Variant scriptEval(Frame& f, const ArgList& args)
{
    // Restricted modules refuse Eval, Execute, CreateObject and New alike with error 70.
    if (f.module.restricted)
        raise(70);
    const QString text = oneTextArg(f, args, "Eval");
    // Each Eval counts one step against the run's limit and one nesting level, so recursive Eval
    // ends in error 28.
    f.module.engine->limits().step();
    CallDepth depth;
    std::shared_ptr<const Unit> u;
    try {
        u = f.module.engine->expression(text);
    } catch (const CompileError& e) {
        raiseCompile(e);
    }
    // The expression runs in a fresh frame that borrows the caller's scope and instance; u keeps
    // the parsed unit alive until it finishes.
    Frame fr(f.ctx, u.get());
    fr.scope = scopeOf(f);
    fr.me = f.me;
    return u->expression->eval(fr);
}

void scriptExecute(Frame& f, const ArgList& args, bool global)
{
    if (f.module.restricted)
        raise(70);
    const QString text = oneTextArg(f, args, global ? "ExecuteGlobal" : "Execute");
    f.module.engine->limits().step();
    CallDepth depth;
    std::shared_ptr<const Unit> u;
    try {
        u = f.module.engine->code(text);
    } catch (const CompileError& e) {
        raiseCompile(e);
    }
    // Linking adds the new unit's globals, constants, procedures and classes to the module before
    // its code runs.
    f.module.link(u);
    // ExecuteGlobal runs with no scope, so the names it assigns become module globals; Execute
    // runs inside the caller's procedure scope.
    runUnitCode(f.ctx, *u, global ? nullptr : scopeOf(f));
}

// An object a script created: one that makes values as the script asks (items,
// matches) charges them to this engine's bound.
Variant forScript(const Module& m, Variant object)
{
    reached(m, object.object().get());
    return object;
}

Variant scriptCreateObject(Frame& f, const ArgList& args)
{
    if (f.module.restricted)
        raise(70);
    // The class is named by the single text argument; the object is hooked to this engine's budget
    // before the script sees it.
    return forScript(f.module, createScriptObject(oneTextArg(f, args, "CreateObject")));
}

} // namespace

void noteTerminateFailure(const vb::Error& e)
{
    // Only a stop and error 28 are kept; any other failure of Class_Terminate is dropped.
    const bool stopped = dynamic_cast<const StopError*>(&e) != nullptr;
    if (!stopped && e.number() != 28)
        return;
    // A pending 28 can be replaced by a later 28 or by a stop, but once a stop is pending nothing
    // replaces it.
    if (t_terminateFailure.stopped) // a stop outranks what comes after it
        return;
    t_terminateFailure = {e.number(), stopped, e.description()};
}

void raisePendingTerminateFailure(bool stopsOnly)
{
    // With stopsOnly a pending stop is raised while a pending 28 stays for a later call; otherwise
    // either kind is raised.
    if (t_terminateFailure.number && (t_terminateFailure.stopped || !stopsOnly))
        raiseTerminateFailure();
}

void clearTerminateFailure()
{
    t_terminateFailure = TerminateFailure();
}

// ------------------------------------------------------------------ Expr base

void Expr::assign(Frame&, Variant&&, bool) const
{
    // Default for expressions that cannot be assigned to: every assignment raises 501.
    throw vb::Error::runtime(501);
}

// ----------------------------------------------------------------- NameExpr

const Binding& NameExpr::binding(Frame& f) const
{
    // The cache lives in the node and is keyed by module id and generation. Any addGlobal or link
    // bumps gen, so a binding cached before new names appeared is looked up again.
    Module& m = f.module;
    if (m_cacheModule != m.id || m_cacheGen != m.gen) {
        m_cache = m.lookup(sym);
        m_cacheModule = m.id;
        m_cacheGen = m.gen;
    }
    return m_cache;
}

// Names the parser bound to a slot, field or member of the instance are served first. Others are
// resolved in order: the scope of Execute or Eval code, the module binding, the host memo or a
// probe, and last an implicit local.
Variant NameExpr::get(Frame& f, CallType ct) const
{
    switch (kind) {
    case NameKind::Local:
    case NameKind::Result:
        return readVariable(f, *f.slots[std::size_t(slot)], args, hasParens);
    case NameKind::Field:
        return readVariable(f, f.me->fields[std::size_t(slot)], args, hasParens);
    case NameKind::Member: {
        ArgPack p;
        p.eval(f, args, false, true);
        std::vector<Variant*> ptrs = p.pointers();
        return memberCall(f.ctx, *f.me, f.me->def->members[std::size_t(slot)], modeOf(ct), ptrs,
                          nullptr);
    }
    case NameKind::Dynamic:
        break;
    }
    if (f.scope)
        if (Variant* v = scopedVariable(f, folded))
            return readVariable(f, *v, args, hasParens);
    const Binding b = binding(f); // a copy: nested runs may refill the cache
    switch (b.kind) {
    case BindKind::Global:
    case BindKind::Const:
        return readVariable(f, f.module.globals[std::size_t(b.index)], args, hasParens);
    case BindKind::Proc: {
        ArgPack p;
        p.eval(f, args, false, true);
        std::vector<Variant*> ptrs = p.pointers();
        return callProcedure(f.ctx, *static_cast<const Procedure*>(b.ptr), nullptr, ptrs);
    }
    case BindKind::HostObject:
        return readVariable(f, f.module.hosts[std::size_t(b.index)].value, args, hasParens);
    case BindKind::HostMember: {
        vb::Object* o = hostObject(f.module, b.index);
        if (!o)
            raise(vb::err::ObjectRequired);
        return invokeHost(f, *o, name, modeOf(ct), args, nullptr);
    }
    case BindKind::Builtin:
        return callBuiltin(f, static_cast<const Builtin*>(b.ptr), args, ct);
    case BindKind::BuiltinConst:
        return readVariable(f, *static_cast<const Variant*>(b.ptr), args, hasParens);
    case BindKind::Err:
        return readVariable(f, Variant::fromBorrowed(&f.ctx.err), args, hasParens);
    case BindKind::Eval:
        return scriptEval(f, args);
    case BindKind::Execute:
    case BindKind::ExecuteGlobal:
        scriptExecute(f, args, b.kind == BindKind::ExecuteGlobal);
        return {};
    case BindKind::CreateObject:
        return scriptCreateObject(f, args);
    case BindKind::Class:
        raiseNamed(vb::err::TypeMismatch, name);
    case BindKind::Undefined:
        break;
    }
    // -2 means a probe already found no host member, so none is tried again.
    if (b.index != -2) {
        const auto memo = f.module.hostNames.constFind(sym);
        if (memo != f.module.hostNames.cend()) {
            // The memo replaces the cached binding; when it names a host member, the recursive get
            // finds it in the cache and calls the host.
            m_cache = *memo;
            if (memo->kind == BindKind::HostMember)
                return get(f, ct);
        } else {
            Variant r;
            if (probeHosts(f, name, sym, modeOf(ct), args, nullptr, &r))
                return r;
        }
    }
    if (ct == CallType::Method)
        raiseNamed(vb::err::TypeMismatch, name); // calling a name that is not a procedure
    // A variable that ReDim created counts as declared even under Option Explicit.
    if (f.module.optionExplicit && !f.isRedimmed(slot))
        raiseNamed(vb::err::VariableUndefined, name);
    // slot >= 0 means the name has a slot in this procedure: the variable comes into being on
    // first use, and reads Empty until assigned.
    if (slot >= 0)
        return readVariable(f, *f.slots[std::size_t(slot)], args, hasParens);
    // An unknown name at module level reads Empty, unless it is called with parentheses.
    if (hasParens)
        raiseNamed(vb::err::TypeMismatch, name);
    return {};
}

Variant NameExpr::eval(Frame& f) const
{
    return get(f, CallType::PropertyGet);
}

void NameExpr::call(Frame& f) const
{
    (void)get(f, CallType::Method);
}

Variant* NameExpr::ref(Frame& f) const
{
    // A name with parentheses is never a variable's address, whether it is an element or a call.
    if (hasParens)
        return nullptr;
    switch (kind) {
    case NameKind::Local:
    case NameKind::Result:
        return f.slots[std::size_t(slot)];
    case NameKind::Field:
        return &f.me->fields[std::size_t(slot)];
    case NameKind::Member:
        // A member of the instance is reached through its procedures, so a ByRef argument gets a
        // copy.
        return nullptr;
    case NameKind::Dynamic:
        break;
    }
    if (f.scope)
        if (Variant* v = scopedVariable(f, folded))
            return v;
    const Binding b = binding(f); // a copy: nested runs may refill the cache
    if (b.kind == BindKind::Global)
        return &f.module.globals[std::size_t(b.index)];
    // An implicit local is handed out only once the host memo confirms that no host owns the name;
    // before that the caller evaluates the name, which probes.
    if (b.kind == BindKind::Undefined && slot >= 0 &&
        (!f.module.optionExplicit || f.isRedimmed(slot))) {
        const auto memo = f.module.hostNames.constFind(sym);
        if (memo != f.module.hostNames.cend() && memo->kind == BindKind::Undefined)
            return f.slots[std::size_t(slot)];
    }
    return nullptr;
}

Variant* NameExpr::declared(Frame& f) const
{
    // For ReDim: like ref, but an unbound name becomes a variable here instead of failing.
    if (Variant* v = ref(f))
        return v;
    if (kind != NameKind::Dynamic || hasParens)
        return nullptr;
    const Binding b = binding(f);
    if (b.kind != BindKind::Undefined)
        return nullptr;
    // Marking the slot as ReDim'd lets later reads and writes pass the Option Explicit check.
    if (slot >= 0) { // a procedure's own variable from here on
        if (f.redimmed.size() <= std::size_t(slot))
            f.redimmed.resize(std::size_t(slot) + 1);
        f.redimmed[std::size_t(slot)] = true;
        return f.slots[std::size_t(slot)];
    }
    // At module level the name becomes a new global.
    return &f.module.globals[std::size_t(f.module.addGlobal(sym))];
}

Variant* NameExpr::elementBase(Frame& f) const
{
    // Only a name with arguments can name an element; the variable it resolves to must hold an
    // array. Dynamic names are resolved without probing hosts.
    if (!hasParens || args.empty())
        return nullptr;
    Variant* v = nullptr;
    switch (kind) {
    case NameKind::Local:
    case NameKind::Result:
        v = f.slots[std::size_t(slot)];
        break;
    case NameKind::Field:
        v = &f.me->fields[std::size_t(slot)];
        break;
    case NameKind::Member:
        return nullptr;
    case NameKind::Dynamic:
        v = f.scope ? scopedVariable(f, folded) : nullptr;
        if (!v) {
            const Binding b = binding(f);
            if (b.kind == BindKind::Global)
                v = &f.module.globals[std::size_t(b.index)];
            else if (b.kind == BindKind::Undefined && slot >= 0)
                v = f.slots[std::size_t(slot)];
        }
        break;
    }
    return v && v->isArray() ? v : nullptr;
}

void NameExpr::assign(Frame& f, Variant&& v, bool isSet) const
{
    switch (kind) {
    case NameKind::Local:
    case NameKind::Result:
        writeVariable(f, *f.slots[std::size_t(slot)], args, hasParens, std::move(v), isSet);
        return;
    case NameKind::Field:
        // A field's value is counted as stored here, so writeVariable is told not to count it as a
        // variable's text.
        memoryOf(f.module).trackStored(v);
        writeVariable(f, f.me->fields[std::size_t(slot)], args, hasParens, std::move(v), isSet,
                      false);
        return;
    case NameKind::Member: {
        ArgPack p;
        p.eval(f, args, false, true);
        std::vector<Variant*> ptrs = p.pointers();
        memberCall(f.ctx, *f.me, f.me->def->members[std::size_t(slot)],
                   isSet ? Mode::Set : Mode::Let, ptrs, &v);
        return;
    }
    case NameKind::Dynamic:
        break;
    }
    if (f.scope)
        if (Variant* var = scopedVariable(f, folded)) {
            writeVariable(f, *var, args, hasParens, std::move(v), isSet);
            return;
        }
    const Binding b = binding(f); // a copy: nested runs may refill the cache
    switch (b.kind) {
    case BindKind::Global:
        writeVariable(f, f.module.globals[std::size_t(b.index)], args, hasParens, std::move(v),
                      isSet);
        return;
    case BindKind::HostMember: {
        vb::Object* o = hostObject(f.module, b.index);
        if (!o)
            raise(vb::err::ObjectRequired);
        invokeHost(f, *o, name, isSet ? Mode::Set : Mode::Let, args, &v);
        return;
    }
    case BindKind::HostObject:
        // A host object's name takes only indexed stores through its default member; replacing the
        // object itself raises 501.
        if (hasParens && !args.empty()) {
            writeVariable(f, f.module.hosts[std::size_t(b.index)].value, args, hasParens,
                          std::move(v), isSet);
            return;
        }
        raiseNamed(501, name);
    case BindKind::Undefined:
        break;
    // Procedures, constants, builtins, classes and the other bound kinds cannot be assigned to.
    default:
        raiseNamed(501, name);
    }
    if (b.index != -2) {
        const auto memo = f.module.hostNames.constFind(sym);
        if (memo != f.module.hostNames.cend()) {
            m_cache = *memo;
            if (memo->kind == BindKind::HostMember) {
                // The cache now holds the memoized host member, so the recursive call sends the
                // value to the host.
                assign(f, std::move(v), isSet);
                return;
            }
        } else if (probeHosts(f, name, sym, isSet ? Mode::Set : Mode::Let, args, &v, nullptr)) {
            return;
        }
    }
    if (f.module.optionExplicit && !f.isRedimmed(slot))
        raiseNamed(vb::err::VariableUndefined, name);
    if (slot >= 0) {
        writeVariable(f, *f.slots[std::size_t(slot)], args, hasParens, std::move(v), isSet);
        return;
    }
    // An unknown name at module level becomes a new global on first assignment.
    const int index = f.module.addGlobal(sym);
    writeVariable(f, f.module.globals[std::size_t(index)], args, hasParens, std::move(v), isSet);
}

// --------------------------------------------------------------- MemberExpr

Variant MemberExpr::object(Frame& f) const
{
    // Without a base the member belongs to the innermost With object; outside any With that raises
    // "object required".
    if (base)
        return base->eval(f);
    if (f.with.empty())
        raise(vb::err::ObjectRequired);
    return f.with.back();
}

// Reads or calls a member of the object a member expression names: script class
// instances directly, host objects by name.
static Variant dispatchMember(Frame& f, const Variant& obj, const MemberExpr& e, Mode mode)
{
    // Private members are reachable only when the call comes from the instance itself (f.me ==
    // inst).
    if (!obj.isObject())
        raiseNamed(vb::err::ObjectRequired, e.name);
    vb::Object* o = obj.object().get();
    if (!o)
        raiseNamed(vb::err::ObjectRequired, e.name);
    if (ClassInstance* inst = asInstance(o)) {
        ArgPack p;
        p.eval(f, e.args, false, true);
        std::vector<Variant*> ptrs = p.pointers();
        return memberCall(f.ctx, *inst, findMember(*inst, e.sym, f.me == inst, e.name), mode, ptrs,
                          nullptr);
    }
    return invokeHost(f, *o, e.name, mode, e.args, nullptr);
}

Variant MemberExpr::eval(Frame& f) const
{
    return dispatchMember(f, object(f), *this, Mode::Get);
}

void MemberExpr::call(Frame& f) const
{
    dispatchMember(f, object(f), *this, Mode::Method);
}

void MemberExpr::assign(Frame& f, Variant&& v, bool isSet) const
{
    // The value was already evaluated by AssignStmt, so the object and the arguments are evaluated
    // after it.
    const Variant obj = object(f);
    if (!obj.isObject())
        raiseNamed(vb::err::ObjectRequired, name);
    vb::Object* o = obj.object().get();
    if (!o)
        raiseNamed(vb::err::ObjectRequired, name);
    // Set is checked before any member runs, so a non-object never reaches a Property Set.
    if (isSet && !v.isObject())
        raise(vb::err::ObjectRequired);
    if (ClassInstance* inst = asInstance(o)) {
        ArgPack p;
        p.eval(f, args, false, true);
        std::vector<Variant*> ptrs = p.pointers();
        memberCall(f.ctx, *inst, findMember(*inst, sym, f.me == inst, name),
                   isSet ? Mode::Set : Mode::Let, ptrs, &v);
        return;
    }
    invokeHost(f, *o, name, isSet ? Mode::Set : Mode::Let, args, &v);
}

// ---------------------------------------------------------------- IndexExpr

Variant IndexExpr::eval(Frame& f) const
{
    // The base is evaluated before the indexes.
    const Variant v = base->eval(f);
    ArgPack p;
    p.eval(f, args, true);
    return indexValue(f.ctx, v, p.values);
}

void IndexExpr::assign(Frame& f, Variant&& v, bool isSet) const
{
    // container is a value returned by base, so only an object, whose store lands in the object
    // itself, can take the assignment; anything else raises 501.
    Variant container = base->eval(f);
    if (!container.isObject())
        raise(501);
    ArgPack p;
    p.eval(f, args, true);
    storeIndexed(f.ctx, container, p.values, std::move(v), isSet);
}

// ------------------------------------------------------------ operators, New

Variant UnaryExpr::eval(Frame& f) const
{
    // Not and unary minus are the only two forms.
    const Variant v = operand->eval(f);
    return isNot ? ops::logicalNot(v) : ops::negate(v);
}

Variant BinaryExpr::eval(Frame& f) const
{
    // A chain whose first operator is "&" is handed to concatenate as a whole.
    if (rest.front().op == BinOp::Concat) // "&" has a level of its own
        return concatenate(f);
    Variant acc = first->eval(f);
    // Only the first operand can be a literal on the left; after one step the left side is a
    // computed result, so the flag drops to false.
    bool accLiteral = first->literal();
    for (const Operand& o : rest) {
        const Variant b = o.expr->eval(f);
        acc = ops::binary(o.op, acc, b, accLiteral, o.expr->literal());
        accLiteral = false;
    }
    // A text produced by "+" is counted against the memory bound, like any other value made.
    if (acc.isString()) // "+" joins texts
        memoryOf(f.module).track(acc);
    return acc;
}

// "a & b & c": each operand's text is taken as the operators did it, one after the
// other, and the texts are joined once, at their size, instead of the text built so
// far being copied at every step. Null & Null is Null; any other operand makes a text
// to which Null adds nothing. A single text is the result as it is, not a copy.
Variant BinaryExpr::concatenate(Frame& f) const
{
    // Example: "a" & Null & "bc" collects ["a", "bc"] with length 3, allNull is false, and the
    // result is "abc"; Null & Null is Null.
    std::vector<QString> texts;
    texts.reserve(rest.size() + 1);
    qsizetype length = 0;
    bool allNull = true;
    auto take = [&](const Variant& operand) {
        const Variant v = ops::valueOf(operand);
        allNull = allNull && v.isNull();
        QString text = vb::toText(v);
        length += text.size();
        // The running length is checked as each text arrives, so an oversized result is refused
        // before anything is joined.
        checkStringLength(length);
        if (!text.isEmpty())
            texts.push_back(std::move(text));
    };
    // Both operands of the first "&" are evaluated before either gives its value.
    const Variant a = first->eval(f);
    // The right operand of the first "&" is evaluated before the left one's value is taken, which
    // matters when evaluating b changes a.
    const Variant b = rest.front().expr->eval(f);
    take(a);
    take(b);
    for (std::size_t i = 1; i < rest.size(); ++i)
        take(rest[i].expr->eval(f));
    if (allNull)
        return Variant::null();
    if (texts.size() == 1)
        return tracked(f.module, Variant(std::move(texts.front())));
    QString out;
    out.reserve(length);
    for (const QString& text : texts)
        out += text;
    return tracked(f.module, Variant(std::move(out)));
}

Variant NewExpr::eval(Frame& f) const
{
    if (f.module.restricted)
        raise(70);
    // The built-in class wins over a script's own Class RegExp, as in the language.
    if (sym == SymbolTable::RegExp) {
        // Registering the script classes first lets the class be created by name.
        registerScriptClasses();
        return forScript(f.module, automation::createObject(QStringLiteral("VBScript.RegExp")));
    }
    const Binding b = f.module.lookup(sym);
    if (b.kind == BindKind::Class) {
        const ClassDef* def = static_cast<const ClassDef*>(b.ptr);
        // shared_from_this ties the new instance to its unit, keeping the class's code alive as
        // long as the instance.
        return newInstance(f.ctx, def->unit->shared_from_this(), *def);
    }
    // Any other name after New raises 506.
    raiseNamed(506, name);
}

Variant MeExpr::eval(Frame& f) const
{
    if (!f.me)
        raise(vb::err::ObjectRequired);
    // While shared owners remain, Me is an owning reference. Inside Class_Terminate, which runs
    // from the destructor, the lock fails and Me only borrows the instance.
    if (auto sp = f.me->weak_from_this().lock())
        return Variant::fromObject(std::move(sp));
    return Variant::fromBorrowed(f.me);
}

// ----------------------------------------------------------------- statements

Flow execBlock(Frame& f, const StmtList& list)
{
    // Each statement runs in turn. A failure that a Class_Terminate left pending is raised right
    // after the statement that released the object, and any flow other than Normal ends the block.
    for (const StmtPtr& s : list) {
        try {
            try {
                const Flow fl = s->exec(f);
                if (t_terminateFailure.number) [[unlikely]]
                    raiseTerminateFailure();
                if (fl != Flow::Normal)
                    return fl;
            } catch (const std::bad_alloc&) {
                // An allocation that failed anyway is the statement's "Out of memory".
                memoryOf(f.module).releaseReserve();
                // Releasing the reserve first gives the raise room to allocate; the "Out of
                // memory" it throws reaches the handler below like any script error.
                raise(vb::err::OutOfMemory);
            }
        } catch (const vb::Error& e) {
            f.ctx.notePosition(f.unit, s->line, s->col);
            // Without On Error Resume Next, or for any stop, the error leaves the block; otherwise
            // Err takes it and the next statement runs.
            if (!f.resumeNext || dynamic_cast<const StopError*>(&e))
                throw;
            f.ctx.err.set(e);
            // Reset so that the next error gets the position of its own statement.
            f.ctx.positioned = false;
        }
    }
    return Flow::Normal;
}

Flow CallStmt::exec(Frame& f) const
{
    target->call(f);
    return Flow::Normal;
}

Flow AssignStmt::exec(Frame& f) const
{
    // The value is evaluated before the target's object or indexes.
    Variant v = value->eval(f);
    if (!isSet)
        v = letValue(std::move(v));
    target->assign(f, std::move(v), isSet);
    return Flow::Normal;
}

Flow DimStmt::exec(Frame& f) const
{
    for (const DimItem& item : items) {
        // Only items with parentheses make arrays; "Dim x" needs no work at run time.
        if (!item.hasParens)
            continue;
        Variant* var = item.target->ref(f);
        if (!var)
            continue;
        // "Dim a()" gives an empty dynamic array, but an array already there is kept.
        if (item.dims.empty()) {
            if (!var->isArray())
                *var = emptyArray();
            continue;
        }
        // A fixed array already in place is kept, so a Dim that runs again, as in a loop, does not
        // clear it.
        if (var->isArray() && var->array() && var->array()->fixedSize)
            continue;
        std::vector<Variant> dims;
        dims.reserve(item.dims.size());
        for (const ExprPtr& d : item.dims)
            dims.push_back(d->eval(f));
        *var = makeArray(f.module, dims, true);
    }
    return Flow::Normal;
}

Flow ReDimStmt::exec(Frame& f) const
{
    for (const DimItem& item : items) {
        std::vector<Variant> dims;
        for (const ExprPtr& d : item.dims) {
            dims.push_back(d->eval(f));
            // Preserve reads the bounds before it looks at the array, and a bound that
            // is no number is an invalid argument there.
            if (preserve) {
                // Example: "ReDim Preserve a(\"x\")" raises an invalid procedure call, not a type
                // mismatch, and raises it before the variable is touched.
                try {
                    (void)vb::toLong(ops::valueOf(dims.back()));
                } catch (const vb::Error& e) {
                    if (e.number() != vb::err::TypeMismatch)
                        throw;
                    raise(vb::err::InvalidProcedureCall);
                }
            }
        }
        // declared creates the variable if needed; a name that cannot hold one, such as a
        // property, gives a type mismatch.
        Variant* var = item.target->declared(f);
        if (!var)
            raise(vb::err::TypeMismatch);
        if (var->isArray() && var->array() && var->array()->fixedSize)
            raise(vb::err::ArrayFixedOrLocked);
        Variant fresh = makeArray(f.module, dims, false);
        // An array without bounds, as "Dim a()" makes, has nothing to keep, so it is simply
        // replaced.
        if (preserve && var->isArray() && var->array() && !var->array()->bounds.isEmpty()) {
            const vb::Array& old = *var->array();
            vb::Array& na = fresh.mutableArray();
            // Preserve needs the same number of dimensions, and all but the last must keep their
            // element count.
            if (old.bounds.size() != na.bounds.size())
                raise(vb::err::SubscriptOutOfRange);
            for (qsizetype d = 0; d + 1 < na.bounds.size(); ++d)
                if (old.bounds[d].count() != na.bounds[d].count())
                    raise(vb::err::SubscriptOutOfRange);
            // the last dimension varies slowest, so kept elements are a prefix
            const std::size_t keep = std::min(old.data.size(), na.data.size());
            for (std::size_t i = 0; i < keep; ++i)
                na.data[i] = old.data[i];
        }
        *var = std::move(fresh);
    }
    return Flow::Normal;
}

Flow EraseStmt::exec(Frame& f) const
{
    for (const ExprPtr& t : targets) {
        // Only a variable that holds an array can be erased.
        Variant* var = t->ref(f);
        if (!var || !var->isArray())
            raise(vb::err::TypeMismatch);
        if (var->array() && var->array()->fixedSize) {
            // A fixed array keeps its shape, with every element reset to Empty; a dynamic one
            // becomes an empty array.
            vb::Array& a = var->mutableArray();
            for (Variant& v : a.data)
                v = Variant();
        } else {
            *var = emptyArray();
        }
    }
    return Flow::Normal;
}

Flow IfStmt::exec(Frame& f) const
{
    // Conditions are tried in order; the first true one runs its branch and ends the statement.
    for (const auto& [cond, body] : branches) {
        bool yes;
        try {
            yes = ops::truth(cond->eval(f));
        } catch (const StopError&) {
            // A stop is caught first, so no On Error setting can swallow it.
            throw;
        } catch (const vb::Error& e) {
            // Under On Error Resume Next the statement after the failing condition is
            // the first one of its branch, as the language has always done.
            if (!f.resumeNext)
                throw;
            f.ctx.err.set(e);
            yes = true;
        }
        if (yes)
            return execBlock(f, body);
    }
    return execBlock(f, elseBody);
}

Flow SelectStmt::exec(Frame& f) const
{
    // The tested value is evaluated once and reduced to a plain value.
    const Variant v = ops::valueOf(test->eval(f));
    for (const CaseClause& c : cases) {
        for (const CaseItem& item : c.items) {
            bool match = false;
            // Items are evaluated one at a time, and none after the first match.
            const Variant a = item.a->eval(f);
            switch (item.kind) {
            case CaseItem::Value:
                match = ops::compare(v, a, false, item.a->literal()) == 0;
                break;
            case CaseItem::Range: {
                const Variant b = item.b->eval(f);
                const int lo = ops::compare(v, a, false, item.a->literal());
                const int hi = ops::compare(v, b, false, item.b->literal());
                // Example: "Case 1 To 5" with v = 3 gives lo = 1 and hi = -1, which match. A
                // compare result of 2 from either side means no match.
                match = lo != 2 && hi != 2 && lo >= 0 && hi <= 0;
                break;
            }
            case CaseItem::Is:
                match = ops::truth(ops::binary(item.op, v, a, false, item.a->literal()));
                break;
            }
            if (match)
                return execBlock(f, c.body);
        }
    }
    if (hasElse)
        return execBlock(f, elseBody);
    return Flow::Normal;
}

namespace {

// A loop bound or step as the number it stands for; text is read as a number once,
// before the loop, so "For i = 1 To \"2\"" runs twice instead of comparing a number
// with a text on every round.
Variant loopNumber(const Variant& raw)
{
    // Empty counts as 0, True as -1 and a text as the Double it reads as; Null raises, and any
    // type outside the numeric and date kinds is a type mismatch.
    Variant v = ops::valueOf(raw);
    switch (v.type()) {
    case vb::VarType::Null:
        raise(vb::err::InvalidUseOfNull);
    case vb::VarType::Empty:
        return Variant::fromInteger(0);
    case vb::VarType::Boolean:
        return Variant::fromInteger(std::get<bool>(v.storage()) ? -1 : 0);
    case vb::VarType::String:
        return Variant::fromDouble(vb::toDouble(v));
    case vb::VarType::Byte:
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Single:
    case vb::VarType::Double:
    case vb::VarType::Currency:
    case vb::VarType::Date:
        return v;
    default:
        raise(vb::err::TypeMismatch);
    }
}

} // namespace

Flow ForStmt::exec(Frame& f) const
{
    // From, to and step are evaluated once, in that order, before the loop starts.
    const Variant start = loopNumber(from->eval(f));
    const Variant end = loopNumber(to->eval(f));
    const Variant inc = step ? loopNumber(step->eval(f)) : Variant::fromInteger(1);
    // The step's sign picks the direction. Example: "For i = 3 To 1 Step -1" runs for 3, 2 and 1,
    // then stops when i = 0 compares below 1.
    const bool down = ops::compare(inc, Variant::fromInteger(0)) < 0;
    var->assign(f, Variant(start), false);
    for (;;) {
        Variant* p = var->ref(f);
        // The variable is read each round, so the body can change it and move the loop.
        const Variant cur = p ? *p : var->eval(f);
        const int c = ops::compare(cur, end);
        if (down ? c < 0 : c > 0)
            break;
        // Each round counts one step against the run's limit.
        f.module.engine->limits().step();
        const Flow fl = execBlock(f, body);
        if (fl == Flow::ExitFor)
            break;
        if (fl != Flow::Normal)
            return fl;
        // The address is taken again because the body may have moved the variable.
        p = var->ref(f);
        if (p)
            *p = ops::binary(BinOp::Add, *p, inc);
        else
            var->assign(f, ops::binary(BinOp::Add, var->eval(f), inc), false);
    }
    return Flow::Normal;
}

Flow ForEachStmt::exec(Frame& f) const
{
    const Variant c = collection->eval(f);
    QVector<Variant> items;
    // The array's elements are copied before the first round, so the body can change or resize the
    // array without changing what the loop visits.
    if (c.isArray()) {
        if (c.array())
            items = QVector<Variant>(c.array()->data.begin(), c.array()->data.end());
    } else if (c.isObject()) {
        vb::Object& o = c.object().require();
        // Script class instances cannot be enumerated.
        if (asInstance(&o))
            raise(vb::err::ObjectDoesNotSupport);
        reached(f.module, &o);
        items = o.enumerate();
        for (Variant& item : items)
            item = fromHost(f.module, std::move(item));
    } else {
        raise(vb::err::ObjectNotCollection);
    }
    for (Variant& item : items) {
        f.module.engine->limits().step();
        const bool isObj = item.isObject();
        // An object is assigned as with Set, any other value as with Let.
        var->assign(f, std::move(item), isObj);
        const Flow fl = execBlock(f, body);
        if (fl == Flow::ExitFor)
            break;
        if (fl != Flow::Normal)
            return fl;
    }
    return Flow::Normal;
}

Flow DoStmt::exec(Frame& f) const
{
    RunLimits& limits = f.module.engine->limits();
    for (;;) {
        // The step is counted before the condition, so every round counts, the last one with a
        // false test included.
        limits.step();
        if (test == PreWhile && !ops::truth(cond->eval(f)))
            break;
        if (test == PreUntil && ops::truth(cond->eval(f)))
            break;
        const Flow fl = execBlock(f, body);
        if (fl == Flow::ExitDo)
            break;
        if (fl != Flow::Normal)
            return fl;
        if (test == PostWhile && !ops::truth(cond->eval(f)))
            break;
        if (test == PostUntil && ops::truth(cond->eval(f)))
            break;
    }
    return Flow::Normal;
}

Flow WithStmt::exec(Frame& f) const
{
    f.with.push_back(object->eval(f));
    // The destructor pops the With object even when the body throws.
    struct Pop
    {
        Frame& f;
        ~Pop() { f.with.pop_back(); }
    } pop{f};
    return execBlock(f, body);
}

Flow OnErrorStmt::exec(Frame& f) const
{
    // The setting belongs to this frame alone. Both forms clear Err.
    f.resumeNext = resumeNext;
    f.ctx.err.Clear();
    return Flow::Normal;
}

// ----------------------------------------------------------------- procedures

Variant callProcedure(Context& ctx, const Procedure& p, ClassInstance* me, std::span<Variant*> args,
                      const Variant* value)
{
    // nArgs leaves out the last parameter when a Let or Set value fills it. Too many arguments, or
    // a value for a procedure with no parameters, raise a wrong argument count.
    const std::size_t nParams = p.params.size();
    const std::size_t nArgs = nParams - (value ? 1 : 0);
    if (args.size() > nArgs || (value && nParams == 0))
        raiseNamed(vb::err::WrongArgumentCount, p.name);
    ctx.module->engine->limits().step();
    CallDepth depth;
    // Holding the instance keeps it alive for the whole call, even when the body releases its last
    // outside reference. Being declared before fr, it also outlives the locals.
    std::shared_ptr<ClassInstance> keep = me ? me->weak_from_this().lock() : nullptr;

    Frame fr(ctx, p.unit);
    fr.proc = &p;
    fr.me = me;
    // The locals count against the bound while the call runs, with the texts stored in
    // them (procedures that Execute made can have any number of them).
    ScriptMemory& memory = memoryOf(*ctx.module);
    // Each slot starts pointing at its own entry in store; a ByRef parameter's slot is pointed at
    // the caller's variable instead.
    fr.store.resize(std::size_t(p.numSlots));
    memory.enterCall(&fr.store);
    // Declared after fr, so leaveCall runs while the locals are still there.
    struct Leave
    {
        ScriptMemory& memory;
        const std::vector<Variant>& locals;
        ~Leave() { memory.leaveCall(&locals); }
    } leave{memory, fr.store};
    fr.slots.resize(std::size_t(p.numSlots));
    for (std::size_t i = 0; i < fr.store.size(); ++i)
        fr.slots[i] = &fr.store[i];
    // Local constants are seeded before any argument is bound.
    for (const auto& [slot, value] : p.consts)
        fr.store[std::size_t(slot)] = value;
    auto local = [&](std::size_t i, Variant v) {
        memory.storeInVariable(v);
        fr.store[i] = std::move(v);
    };
    for (std::size_t i = 0; i < nArgs; ++i) {
        const Param& prm = p.params[i];
        Variant* a = i < args.size() ? args[i] : nullptr;
        if (!a || isMissingArgument(*a)) {
            if (!prm.optional)
                raiseNamed(vb::err::WrongArgumentCount, p.name);
            // A missing optional parameter takes its default, evaluated in the callee's frame;
            // without a default it keeps the missing marker. A missing required parameter raises a
            // wrong argument count.
            if (prm.defaultValue)
                local(i, prm.defaultValue->eval(fr));
            else if (a)
                fr.store[i] = *a;
            continue;
        }
        // Example: for "Sub S(a, ByVal b)" called as "S x, 5", slot 0 points at x and store[1]
        // holds a copy of 5.
        if (prm.byRef)
            fr.slots[i] = a;
        else
            local(i, *a);
    }
    // The value of a Let or Set arrives as the last parameter, always by value.
    if (value)
        local(nParams - 1, *value);

    execBlock(fr, p.body);
    // A function's result is moved out of its slot before the frame goes away.
    if (p.resultSlot >= 0)
        return std::move(fr.store[std::size_t(p.resultSlot)]);
    return {};
}

void runUnitCode(Context& ctx, const Unit& unit, Frame* scope)
{
    Frame fr(ctx, &unit);
    fr.scope = scope;
    // Code run by Execute inside a method also sees the method's Me.
    if (scope)
        fr.me = scope->me;
    execBlock(fr, unit.code);
}

Variant newInstance(Context& ctx, const std::shared_ptr<const Unit>& unit, const ClassDef& def)
{
    auto inst = std::make_shared<ClassInstance>(unit, &def, ctx.module);
    try {
        // The instance is charged for its block and its fields before any field is filled.
        memoryOf(*ctx.module)
            .trackObject(inst,
                         qint64(sizeof(ClassInstance)) +
                             qint64(inst->fields.capacity()) * qint64(sizeof(Variant)),
                         &inst->fields);
    } catch (const vb::Error&) {
        // Marked terminated so the destructor skips Class_Terminate when the charge is refused.
        inst->terminated = true; // never initialised: nothing to terminate
        throw;
    }
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (!def.fieldIsArray[i])
            continue;
        // A field declared with empty parentheses starts as an empty dynamic array; one with
        // bounds starts as a fixed array, its bounds evaluated in a frame of the class's unit.
        if (def.fieldDims[i].empty()) {
            inst->fields[i] = emptyArray();
            continue;
        }
        Frame fr(ctx, def.unit);
        std::vector<Variant> dims;
        for (const ExprPtr& d : def.fieldDims[i])
            dims.push_back(d->eval(fr));
        inst->fields[i] = makeArray(fr.module, dims, true);
    }
    // The Variant holds the instance during Class_Initialize, so the instance outlives anything
    // the initializer does with Me.
    Variant v = Variant::fromObject(inst);
    if (def.initialize)
        callProcedure(ctx, *def.initialize, inst.get(), {});
    return v;
}

// ------------------------------------------------------------ ClassInstance

ClassInstance::ClassInstance(std::shared_ptr<const Unit> u, const ClassDef* d,
                             const std::shared_ptr<Module>& m)
    : unit(std::move(u)), def(d), module(m), fields(d->fields.size()),
      limits(m->engine->sharedLimits())
{
    // Joining the module's live list lets the module unlink the instance when the module goes
    // first.
    m->adopt(*this);
}

// Leave is declared first, so it runs last, after Class_Terminate. The terminate code is skipped
// when the class has none, when the instance never finished being made, or when its module is
// gone.
ClassInstance::~ClassInstance()
{
    // After Class_Terminate: leave the module's list and release the fields, one
    // instance after the other when they hold long chains of further instances.
    struct Leave
    {
        ClassInstance& inst;
        ~Leave()
        {
            if (inst.owner)
                inst.owner->forget(inst);
            vb::releaseValues(inst.fields);
        }
    } leave{*this};
    if (!def->terminate || terminated)
        return;
    std::shared_ptr<Module> m = module.lock();
    if (!m)
        return;
    try {
        // Class_Terminate runs as a run of its own, within the shared limits, in a fresh context.
        RunLimits::Run run(*limits);
        Context ctx(m);
        callProcedure(ctx, *def->terminate, this, {});
    } catch (const vb::Error& e) {
        // errors in Class_Terminate are not reported, as in the language, except
        // running out of stack and a run stopped (interrupted, out of steps): those end
        // the run.
        noteTerminateFailure(e);
        qCDebug(lcVbscript) << "Class_Terminate of" << def->name << "failed:" << e.what();
    } catch (...) {
        // Not the script's own error either: the object goes away whatever its handler did.
        qCDebug(lcVbscript) << "Class_Terminate of" << def->name
                            << "failed:" << vb::currentExceptionText();
    }
}

QString ClassInstance::typeName() const
{
    return def->name;
}

Variant ClassInstance::invoke(const QString& name, CallType type, std::span<Variant> args)
{
    // A host's call: an allocation that fails leaves as the script's "Out of memory".
    try {
        // Entry point for hosts that call into a script instance. Only public members answer, and
        // an empty name asks for the default member.
        std::shared_ptr<Module> m = module.lock();
        if (!m) // the engine that made the instance was reset: run in a module of its own
            m = std::make_shared<Module>(std::make_shared<EngineState>(
                unit->symbols, std::make_shared<BuiltinState>(limits), limits));
        RunLimits::Run run(*limits); // a host's call is a run of its own
        Context ctx(m);
        int sym = -1;
        if (!name.isEmpty()) {
            // The name is lowered before the lookup; a name unknown to the symbol table raises at
            // once.
            sym = unit->symbols->find(name.toLower());
            if (sym < 0)
                raiseNamed(vb::err::ObjectDoesNotSupport, name);
        }
        const ClassMember& member = findMember(*this, sym, false, name);
        const Mode mode = modeOf(type);
        const bool assigning = mode == Mode::Let || mode == Mode::Set;
        if (assigning && args.empty())
            raise(vb::err::WrongArgumentCount);
        std::vector<Variant*> ptrs;
        // Example: invoke("Item", PropertyLet, [1, "x"]) gives n = 1, passes index 1 by address
        // and uses "x" as the value.
        const std::size_t n = args.size() - (assigning ? 1 : 0);
        ptrs.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            ptrs.push_back(&args[i]);
        return memberCall(ctx, *this, member, mode, ptrs, assigning ? &args[n] : nullptr);
    } catch (const std::bad_alloc&) {
        // The reserve is released so the "Out of memory" error can still be made.
        limits->memory().releaseReserve();
        raise(vb::err::OutOfMemory);
    }
}

// ---------------------------------------------------------------------- Module

Module::Module(std::shared_ptr<EngineState> e) : engine(std::move(e)), id(engine->newModuleId())
{
    // The globals count against the memory bound for the whole life of the module.
    engine->limits().memory().addGlobals(&globals);
}

Module::~Module()
{
    // Nothing can run here any more: cycles are only freed, and the instances that
    // outlive the module leave its list.
    collectCycles(false);
    // Instances that outlive the module are unlinked so none keeps pointing at it.
    while (live)
        forget(*live);
    engine->limits().memory().removeGlobals(&globals);
}

void Module::adopt(ClassInstance& inst)
{
    // Pushes the instance at the head of the doubly linked list.
    inst.owner = this;
    inst.prevLive = nullptr;
    inst.nextLive = live;
    if (live)
        live->prevLive = &inst;
    live = &inst;
}

void Module::forget(ClassInstance& inst)
{
    // Unlinks in constant time; the head moves when the first instance leaves.
    if (inst.prevLive)
        inst.prevLive->nextLive = inst.nextLive;
    else
        live = inst.nextLive;
    if (inst.nextLive)
        inst.nextLive->prevLive = inst.prevLive;
    inst.owner = nullptr;
    inst.prevLive = inst.nextLive = nullptr;
}

Binding Module::lookup(int sym)
{
    // Script names come first, then host members already memoized, then the built-in names (Err,
    // Eval, Execute, ExecuteGlobal, CreateObject), host objects by name, built-in constants and
    // builtins. Anything else is an undefined Binding.
    auto it = names.constFind(sym);
    if (it != names.cend())
        return *it;
    it = hostNames.constFind(sym);
    if (it != hostNames.cend())
        return *it;
    switch (sym) {
    case SymbolTable::Err:
        return Binding{BindKind::Err, -1, nullptr};
    case SymbolTable::Eval:
        return Binding{BindKind::Eval, -1, nullptr};
    case SymbolTable::Execute:
        return Binding{BindKind::Execute, -1, nullptr};
    case SymbolTable::ExecuteGlobal:
        return Binding{BindKind::ExecuteGlobal, -1, nullptr};
    case SymbolTable::CreateObject:
        return Binding{BindKind::CreateObject, -1, nullptr};
    default:
        break;
    }
    for (std::size_t k = 0; k < hosts.size(); ++k)
        if (hosts[k].sym == sym)
            return Binding{BindKind::HostObject, int(k), nullptr};
    const SymbolInfo& info = engine->symbols().info(sym);
    if (info.isConstant)
        return Binding{BindKind::BuiltinConst, -1, &info.constant};
    if (info.builtin)
        return Binding{BindKind::Builtin, -1, info.builtin};
    return Binding{};
}

int Module::addGlobal(int sym, BindKind kind)
{
    // Code that ExecuteGlobal made can declare any number of them.
    engine->limits().memory().addGlobal();
    // The new global gets the next index; insert replaces any earlier binding of the name, and gen
    // invalidates every node's cache.
    const int index = int(globals.size());
    globals.emplace_back();
    names.insert(sym, Binding{kind, index, nullptr});
    ++gen;
    return index;
}

void Module::link(const std::shared_ptr<const Unit>& unit)
{
    // The unit is kept so that its procedures and classes stay valid. Once any unit asks for
    // Option Explicit, the module keeps it.
    units.push_back(unit);
    if (unit->optionExplicit)
        optionExplicit = true;
    // A global already declared keeps its slot and its value, so ExecuteGlobal code that declares
    // it again does not clear it.
    for (const int g : unit->globals) {
        const auto it = names.constFind(g);
        if (it == names.cend() || it->kind != BindKind::Global)
            addGlobal(g);
    }
    // Each constant gets a new slot, even when the name was bound before.
    for (const auto& [sym, value] : unit->consts)
        globals[std::size_t(addGlobal(sym, BindKind::Const))] = value;
    // Procedures and classes replace earlier bindings of the same name.
    for (const auto& p : unit->procs)
        names.insert(p->sym, Binding{BindKind::Proc, -1, p.get()});
    for (const auto& c : unit->classes)
        names.insert(c->sym, Binding{BindKind::Class, -1, c.get()});
    ++gen;
}

void Module::teardown()
{
    // Releasing values can run Class_Terminate, which counts as part of this run.
    RunLimits::Run run(engine->limits());
    for (Variant& v : globals) {
        // The slot is emptied before the old value is released, so terminate code that reads the
        // variable already finds it cleared.
        Variant old = std::move(v);
        v = Variant();
    }
    // Cycles first, while their Class_Terminate code can still reach the host objects;
    // then again for what only the host objects held.
    collectCycles(true);
    // Host objects are released only after the first cycle pass, then the pass repeats for
    // instances that only hosts held.
    for (HostItem& h : hosts) {
        Variant old = std::move(h.value);
        h.value = Variant();
    }
    collectCycles(true);
}

} // namespace vbs
