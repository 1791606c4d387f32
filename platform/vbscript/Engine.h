#pragma once

// Internal structures of the script engine: the compiled form of a text (Unit), the
// state one ScriptControl keeps between Reset calls (Module), and the state of one
// run (Context, Frame). Compiled units are immutable apart from small look-up caches
// and are shared between the modules of one engine, so one text is parsed once.

#include "platform/vb/HashTable.h"
#include "platform/vb/Variant.h"
#include "platform/vbscript/EngineState.h"
#include "platform/vbscript/ErrObject.h"
#include "platform/vbscript/Operators.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace vbs {

struct Builtin;
struct Frame;
struct Context;
struct Module;
struct Procedure;
struct ClassDef;
struct Unit;
class ClassInstance;

using vb::Variant;

enum class Flow : quint8
{
    Normal,
    ExitDo,
    ExitFor,
    ExitProc
};

// ---------------------------------------------------------------- expressions

class Expr;
using ExprPtr = std::unique_ptr<Expr>;
using ArgList = std::vector<ExprPtr>; // a null entry is an omitted argument

class Expr
{
public:
    int line = 0;
    int col = 0;
    virtual ~Expr() = default;
    // The value; objects are returned as they are (no default member).
    virtual Variant eval(Frame& f) const = 0;
    // The storage of a plain variable, for ByRef arguments; null otherwise.
    virtual Variant* ref(Frame&) const { return nullptr; }
    virtual void assign(Frame& f, Variant&& v, bool isSet) const;
    // Used as a statement (a call); the default evaluates and drops the value.
    virtual void call(Frame& f) const { (void)eval(f); }
    virtual bool literal() const { return false; }
    // For "a(i)" naming an element of an array variable: that variable's storage.
    virtual Variant* elementBase(Frame&) const { return nullptr; }
};

class LiteralExpr : public Expr
{
public:
    explicit LiteralExpr(Variant v, bool isLiteral = true) : value(std::move(v)), lit(isLiteral) {}
    Variant eval(Frame&) const override { return value; }
    bool literal() const override { return lit; }
    Variant value;
    bool lit;
};

// How a name was resolved when its procedure was compiled.
enum class NameKind : quint8
{
    Dynamic, // looked up in the module at run time; `slot` is the implicit local or -1
    Local,   // slot of the frame
    Result,  // the function's own result slot
    Field,   // field of Me
    Member,  // method or property of Me's class
};

// What a global name stands for in a module.
enum class BindKind : quint8
{
    Undefined, // not declared: host members are tried, else an implicit variable
    Global,
    Const,
    Proc,
    Class,
    HostObject,
    HostMember,
    Builtin,
    BuiltinConst,
    Err,
    Eval,
    Execute,
    ExecuteGlobal,
    CreateObject,
};

struct Binding
{
    BindKind kind = BindKind::Undefined;
    int index = -1;
    const void* ptr = nullptr;
};

class NameExpr : public Expr
{
public:
    QString name;
    QString folded;
    int sym = -1;
    ArgList args;
    bool hasParens = false;
    NameKind kind = NameKind::Dynamic;
    int slot = -1;

    Variant eval(Frame& f) const override;
    Variant* ref(Frame& f) const override;
    void assign(Frame& f, Variant&& v, bool isSet) const override;
    void call(Frame& f) const override;
    Variant* elementBase(Frame& f) const override;
    // The variable ReDim sizes, made when the name has none: ReDim declares, also
    // under Option Explicit.
    Variant* declared(Frame& f) const;

private:
    const Binding& binding(Frame& f) const;
    Variant get(Frame& f, vb::CallType ct) const;
    mutable quint64 m_cacheModule = 0;
    mutable quint32 m_cacheGen = 0;
    mutable Binding m_cache;
};

class MemberExpr : public Expr
{
public:
    ExprPtr base; // null: the object of the innermost With
    QString name;
    QString folded;
    int sym = -1;
    ArgList args;
    bool hasParens = false;

    Variant eval(Frame& f) const override;
    void assign(Frame& f, Variant&& v, bool isSet) const override;
    void call(Frame& f) const override;

private:
    Variant object(Frame& f) const;
};

class IndexExpr : public Expr
{
public:
    ExprPtr base;
    ArgList args;
    Variant eval(Frame& f) const override;
    void assign(Frame& f, Variant&& v, bool isSet) const override;
};

class ParenExpr : public Expr
{
public:
    ExprPtr inner;
    Variant eval(Frame& f) const override { return inner->eval(f); }
    bool literal() const override { return inner->literal(); }
};

class UnaryExpr : public Expr
{
public:
    bool isNot = false; // Not, else negation
    ExprPtr operand;
    Variant eval(Frame& f) const override;
    bool literal() const override { return operand->literal(); }
};

// A run of binary operators of one precedence level, "a + b - c", applied left to
// right. Generated scripts sum thousands of fields in one expression: held flat, such a
// chain costs no nesting, neither when it is evaluated nor when it is freed.
class BinaryExpr : public Expr
{
public:
    struct Operand
    {
        BinOp op;
        ExprPtr expr;
    };
    ExprPtr first;
    std::vector<Operand> rest;
    Variant eval(Frame& f) const override;

private:
    Variant concatenate(Frame& f) const;
};

class NewExpr : public Expr
{
public:
    QString name;
    QString folded;
    int sym = -1;
    Variant eval(Frame& f) const override;
};

class MeExpr : public Expr
{
public:
    Variant eval(Frame& f) const override;
};

// ----------------------------------------------------------------- statements

class Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

class Stmt
{
public:
    int line = 0;
    int col = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Frame& f) const = 0;
};

class CallStmt : public Stmt
{
public:
    ExprPtr target;
    Flow exec(Frame& f) const override;
};

class AssignStmt : public Stmt
{
public:
    ExprPtr target, value;
    bool isSet = false;
    Flow exec(Frame& f) const override;
};

struct DimItem
{
    std::unique_ptr<NameExpr> target;
    std::vector<ExprPtr> dims;
    bool hasParens = false;
};

class DimStmt : public Stmt
{
public:
    std::vector<DimItem> items;
    Flow exec(Frame& f) const override;
};

class ReDimStmt : public Stmt
{
public:
    bool preserve = false;
    std::vector<DimItem> items;
    Flow exec(Frame& f) const override;
};

class EraseStmt : public Stmt
{
public:
    std::vector<ExprPtr> targets;
    Flow exec(Frame& f) const override;
};

class IfStmt : public Stmt
{
public:
    std::vector<std::pair<ExprPtr, StmtList>> branches;
    StmtList elseBody;
    Flow exec(Frame& f) const override;
};

struct CaseItem
{
    enum Kind : quint8
    {
        Value,
        Range,
        Is
    } kind = Value;
    BinOp op = BinOp::Eq;
    ExprPtr a, b;
};

struct CaseClause
{
    std::vector<CaseItem> items;
    StmtList body;
};

class SelectStmt : public Stmt
{
public:
    ExprPtr test;
    std::vector<CaseClause> cases;
    StmtList elseBody;
    bool hasElse = false;
    Flow exec(Frame& f) const override;
};

class ForStmt : public Stmt
{
public:
    ExprPtr var, from, to, step;
    StmtList body;
    Flow exec(Frame& f) const override;
};

class ForEachStmt : public Stmt
{
public:
    ExprPtr var, collection;
    StmtList body;
    Flow exec(Frame& f) const override;
};

class DoStmt : public Stmt
{
public:
    enum Test : quint8
    {
        None,
        PreWhile,
        PreUntil,
        PostWhile,
        PostUntil
    } test = None;
    ExprPtr cond;
    StmtList body;
    Flow exec(Frame& f) const override;
};

class WithStmt : public Stmt
{
public:
    ExprPtr object;
    StmtList body;
    Flow exec(Frame& f) const override;
};

class ExitStmt : public Stmt
{
public:
    Flow flow = Flow::ExitProc;
    Flow exec(Frame&) const override { return flow; }
};

class OnErrorStmt : public Stmt
{
public:
    bool resumeNext = false;
    Flow exec(Frame& f) const override;
};

class NoopStmt : public Stmt
{
public:
    Flow exec(Frame&) const override { return Flow::Normal; }
};

// ------------------------------------------------------ procedures and classes

struct Param
{
    QString name;
    bool byRef = true;
    bool optional = false;
    ExprPtr defaultValue;
};

struct Procedure
{
    enum Kind : quint8
    {
        Sub,
        Function,
        PropertyGet,
        PropertyLet,
        PropertySet
    } kind = Sub;
    QString name;
    QString folded;
    int sym = -1;
    std::vector<Param> params;
    StmtList body;
    int numSlots = 0;
    int resultSlot = -1;
    vb::HashMap<QString, int> locals;   // declared names (parameters, Dim, Const) -> slot
    vb::HashMap<QString, int> implicit; // undeclared names -> fallback slot
    // Constants: slot and value, set as a call starts.
    std::vector<std::pair<int, Variant>> consts;
    const ClassDef* cls = nullptr;
    const Unit* unit = nullptr;
    bool isPublic = true;
    bool isDefault = false;
    int line = 0;
};

struct ClassMember
{
    QString name;
    int field = -1;
    const Procedure* method = nullptr;
    const Procedure* get = nullptr;
    const Procedure* let = nullptr;
    const Procedure* set = nullptr;
    bool isPublic = true;
};

struct ClassDef
{
    QString name;
    QString folded;
    int sym = -1;
    std::vector<QString> fields;                 // folded names
    std::vector<std::vector<ExprPtr>> fieldDims; // array fields: dimensions
    std::vector<bool> fieldIsArray;
    vb::HashMap<int, int> memberIndex; // symbol -> members
    std::vector<ClassMember> members;
    int defaultMember = -1;
    const Procedure* initialize = nullptr;
    const Procedure* terminate = nullptr;
    std::vector<std::unique_ptr<Procedure>> procs;
    const Unit* unit = nullptr;
};

// One compiled text: code added with AddCode / ExecuteStatement / Execute, or one
// expression given to Eval.
struct Unit : std::enable_shared_from_this<Unit>
{
    QString source;
    StmtList code;      // statements outside procedures
    ExprPtr expression; // Eval units
    std::vector<std::unique_ptr<Procedure>> procs;
    std::vector<std::unique_ptr<ClassDef>> classes;
    std::vector<int> globals; // symbols declared at the top level
    // Top-level constants: they exist from the start, wherever they stand.
    std::vector<std::pair<int, Variant>> consts;
    bool optionExplicit = false;
    // The table the symbols above and in the code were interned in.
    std::shared_ptr<SymbolTable> symbols;
    // What the compiled form holds, as the parser counted it.
    qint64 bytes = 0;

    QString lineText(int line) const;
};

// ---------------------------------------------------------------- run state

struct HostItem
{
    QString name;
    int sym = -1;
    Variant value;
    bool membersVisible = false;
    int typeSym = -1; // the object's TypeName, interned
};

// Everything AddCode and AddObject built since the last Reset.
struct Module : std::enable_shared_from_this<Module>
{
    explicit Module(std::shared_ptr<EngineState> engine);
    ~Module();

    std::shared_ptr<EngineState> engine;
    quint64 id;
    quint32 gen = 1;
    bool restricted = false;
    bool optionExplicit = false;
    std::deque<Variant> globals;
    vb::HashMap<int, Binding> names;
    vb::HashMap<int, Binding> hostNames; // results of probing the visible members
    std::vector<std::shared_ptr<const Unit>> units;
    std::deque<HostItem> hosts; // a deque: references stay valid when a host call adds one

    Binding lookup(int sym);
    int addGlobal(int sym, BindKind kind = BindKind::Global);
    void link(const std::shared_ptr<const Unit>& unit);
    bool pristine() const { return units.empty() && hosts.empty() && globals.empty(); }
    // Empties the globals while the module is still whole, so Class_Terminate runs,
    // then frees the instances that only keep each other alive.
    void teardown();

    // The live instances this module made, newest first: the teardown looks among
    // them for cycles.
    ClassInstance* live = nullptr;
    void adopt(ClassInstance& inst);
    void forget(ClassInstance& inst);
    // Frees the instances no one outside them holds (cycles and what hangs from
    // them); with `terminate`, their Class_Terminate runs first.
    void collectCycles(bool terminate);
};

// One run: Run, Eval, ExecuteStatement or AddCode's top-level code, or a host call
// into a script object. Each has its own Err and error position.
struct Context
{
    explicit Context(std::shared_ptr<Module> m) : module(std::move(m)) {}
    std::shared_ptr<Module> module;
    ErrObject err;
    bool positioned = false;
    const Unit* errUnit = nullptr;
    int errLine = 0;
    int errCol = 0;

    void notePosition(const Unit* unit, int line, int col)
    {
        if (positioned)
            return;
        positioned = true;
        errUnit = unit;
        errLine = line;
        errCol = col;
    }
};

struct Frame
{
    Frame(Context& c, const Unit* u) : ctx(c), module(*c.module), unit(u) {}
    Context& ctx;
    Module& module;
    const Unit* unit;
    const Procedure* proc = nullptr;
    ClassInstance* me = nullptr;
    Frame* scope = nullptr; // Execute / Eval inside a procedure: its locals stay visible
    bool resumeNext = false;
    std::vector<Variant> store;
    std::vector<Variant*> slots;
    std::vector<Variant> with;
    // Slots of undeclared names that ReDim declared: usable under Option Explicit.
    std::vector<bool> redimmed;

    bool isRedimmed(int slot) const
    {
        return slot >= 0 && std::size_t(slot) < redimmed.size() && redimmed[std::size_t(slot)];
    }
};

// An instance of a script Class.
class ClassInstance : public vb::Object, public std::enable_shared_from_this<ClassInstance>
{
public:
    ClassInstance(std::shared_ptr<const Unit> unit, const ClassDef* def,
                  const std::shared_ptr<Module>& module);
    ~ClassInstance() override;
    QString typeName() const override;
    Variant invoke(const QString& name, vb::CallType type, std::span<Variant> args) override;

    std::shared_ptr<const Unit> unit;
    const ClassDef* def;
    std::weak_ptr<Module> module;
    std::vector<Variant> fields;
    // The engine's limits, for calls that reach the instance after its module is gone.
    std::shared_ptr<RunLimits> limits;

    // Membership in the list of the module that made it (Module::live).
    Module* owner = nullptr;
    ClassInstance* prevLive = nullptr;
    ClassInstance* nextLive = nullptr;
    bool terminated = false; // Class_Terminate ran (or must not run again)
};

// ------------------------------------------------------------------ helpers

// Runs a list of statements with the frame's error handling.
Flow execBlock(Frame& f, const StmtList& list);

// Calls a procedure. `args` point at the arguments (ByRef parameters bind to them);
// `value` is the assigned value of a Property Let / Set.
Variant callProcedure(Context& ctx, const Procedure& p, ClassInstance* me, std::span<Variant*> args,
                      const Variant* value = nullptr);

// Runs the top-level code of a unit in a fresh frame (or in `scope`'s locals).
void runUnitCode(Context& ctx, const Unit& unit, Frame* scope);

// Errors a Class_Terminate cannot raise where it runs (in a destructor): running out
// of stack, a run stopped by an interrupt or its step limit. Noted here, they are
// raised by the statement that released the instance, or by the end of the run.
void noteTerminateFailure(const vb::Error& e);
// Raises the noted error, once; with `stopsOnly`, only a stopped run.
void raisePendingTerminateFailure(bool stopsOnly = false);
void clearTerminateFailure();

// Instance creation with Class_Initialize.
Variant newInstance(Context& ctx, const std::shared_ptr<const Unit>& unit, const ClassDef& def);

// A run-time error about a name ("Variable is undefined"). The script's Err object
// carries the language's own description; the error the host sees adds the name, so
// a report author can find it.
class NamedError : public vb::Error
{
public:
    NamedError(int number, QString name)
        : vb::Error(vb::Error::runtime(number)), m_name(std::move(name))
    {}
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

} // namespace vbs
