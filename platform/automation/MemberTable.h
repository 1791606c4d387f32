#pragma once

#include "platform/vb/Convert.h"
#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <QVector>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace automation {

// An omitted optional argument, as late-bound callers pass it.
inline vb::Variant missing()
{
    return vb::missingArgument();
}
inline bool isMissing(const vb::Variant& v)
{
    return vb::isMissingArgument(v);
}

enum class MemberKind : quint8
{
    Method,
    PropertyGet,
    PropertyLet,
    PropertySet
};

// "method", "propget", "propput" or "propputref": how type descriptions name the kinds.
QString memberKindText(MemberKind kind);

// One parameter of a member, as the script editor and the type inspector show it.
struct ParamInfo
{
    QString name;
    QString type; // "String", "Long", "Variant", "Object" ...
    bool optional = false;
    bool byRef = false;
    bool hasDefault = false;
    vb::Variant defaultValue;
};

// One member of a class: what late binding dispatches on and what lists show.
struct MemberInfo
{
    QString name;
    MemberKind kind = MemberKind::Method;
    QList<ParamInfo> params; // for Let/Set the last one is the value assigned
    QString returnType;      // empty for subs and assignments
    bool paramArray = false; // takes any number of arguments
    bool isDefault = false;
    // Makes its object hold one more thing (an item, a row, a page, an object): what
    // the memory bound on scripts must see charged.
    bool adds = false;
    // Builds a text from what its object holds (its XML, a value with its placeholders
    // filled in), which the memory bound on scripts must see charged before it is
    // built (BudgetedText).
    bool builds = false;

    int requiredCount() const;
};

// A parameter as a table lists it: its name and whether it may be left out.
struct Param
{
    Param(const char* n) : name(n) {}
    Param(const char* n, bool opt, bool withDefault, vb::Variant byDefault)
        : name(n), optional(opt), hasDefault(withDefault), defaultValue(std::move(byDefault))
    {}
    // The type lists show, where the C++ type says less ("CursorTypeEnum" for an int,
    // "String" for a Variant read as text).
    Param as(const char* typeName) const
    {
        Param p = *this;
        p.type = typeName;
        return p;
    }
    const char* name = nullptr;
    bool optional = false;
    bool hasDefault = false;
    vb::Variant defaultValue;
    const char* type = nullptr; // nullptr: named after the C++ type
};
inline Param optional(const char* name)
{
    return Param{name, true, false, {}};
}
inline Param optional(const char* name, vb::Variant byDefault)
{
    return Param{name, true, true, std::move(byDefault)};
}

using Thunk = vb::Variant (*)(void* self, const MemberInfo& info, std::span<vb::Variant> args);
using EnumThunk = QVector<vb::Variant> (*)(void* self);

struct MemberEntry
{
    MemberInfo info;
    Thunk call = nullptr;
};

// The entry of a member that adds (MemberInfo::adds).
inline MemberEntry adds(MemberEntry e)
{
    e.info.adds = true;
    return e;
}

// The entry of a member that builds a text (MemberInfo::builds).
inline MemberEntry builds(MemberEntry e)
{
    e.info.builds = true;
    return e;
}

// Where late binding leaves a choice, a class keeps the answers its callers know.
struct CallRules
{
    // Too few arguments raise 450, as a type library counts them; without this each
    // required argument left out raises 449. A required argument passed as missing
    // raises 449 either way.
    bool countArguments = false;
    // obj.Item(i) = v, for an Item that can only be read and gives an object, assigns
    // that object's default member (rs.Fields("x") = 5 sets the field's Value).
    bool assignThroughItems = false;
};

// The members of one C++ class that scripts reach by name. One static table per class
// (no allocation per instance); invoke() does the work of vb::Object::invoke().
class MemberTable
{
public:
    MemberTable(QString typeName, std::initializer_list<MemberEntry> members,
                QString defaultMember = QString(), EnumThunk enumerate = nullptr,
                CallRules rules = {});

    const QString& typeName() const { return m_typeName; }
    const QString& defaultMember() const { return m_defaultMember; }
    const std::vector<MemberEntry>& members() const { return m_members; }
    QList<MemberInfo> memberInfos() const;

    bool hasMember(const QString& name) const;
    // The entry a call of that type reaches, or nullptr: a method call also reaches a
    // property get and the other way round; Let and Set stand in for each other.
    const MemberEntry* find(const QString& name, vb::CallType type) const;

    // Dispatches a call; "" is the default member. Arguments given to a member that
    // takes none go on to the default member of the object it returns, for reading
    // and for assigning (rs("col") and rs("col") = 5 reach Fields.Item("col")).
    // Raises 438 for an unknown member, 450 for too many arguments, 449 for a
    // required one left out (see CallRules).
    vb::Variant invoke(void* self, const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) const;

    bool canEnumerate() const { return m_enumerate != nullptr; }
    QVector<vb::Variant> enumerate(void* self) const;

private:
    // One name with the entries of each kind; found by a hash of the folded name, so a
    // call by name allocates nothing.
    struct Slot
    {
        std::size_t hash = 0;
        QString name;
        int method = -1, get = -1, let = -1, set = -1;
    };
    const Slot* slot(const QString& name) const;
    QString m_typeName;
    QString m_defaultMember;
    EnumThunk m_enumerate = nullptr;
    CallRules m_rules;
    std::vector<MemberEntry> m_members;
    std::vector<Slot> m_slots;
};

// Classes built on a member table say so, so the script editor and the type inspector
// can read their members as data.
class Described
{
public:
    virtual ~Described() = default;
    virtual const MemberTable& memberTable() const = 0;
};

// The member table of an object, or nullptr when its class has none.
const MemberTable* memberTableOf(const vb::Object* object);

// The value behind an object through its default members (Fields("x") -> its Value);
// values that are not objects come back as they are. Raises 424 for Nothing.
vb::Variant defaultValue(const vb::Variant& value);

// Calls a member of the object a value holds; raises 424 when it holds none.
vb::Variant invokeMember(const vb::Variant& target, const QString& name, vb::CallType type,
                         std::span<vb::Variant> args = {});

namespace detail {

[[noreturn]] void raise(int number);

template <class T> struct Conv; // T: decayed C++ type seen by scripts

template <> struct Conv<vb::Variant>
{
    static constexpr const char* name = "Variant";
    static vb::Variant from(const vb::Variant& v) { return v; }
    static vb::Variant to(vb::Variant v) { return v; }
};
template <> struct Conv<QString>
{
    static constexpr const char* name = "String";
    static QString from(const vb::Variant& v) { return vb::toString(v); }
    static vb::Variant to(QString v) { return vb::Variant(std::move(v)); }
};
template <> struct Conv<bool>
{
    static constexpr const char* name = "Boolean";
    static bool from(const vb::Variant& v) { return vb::toBool(v); }
    static vb::Variant to(bool v) { return vb::Variant(v); }
};
template <> struct Conv<qint32>
{
    static constexpr const char* name = "Long";
    static qint32 from(const vb::Variant& v) { return vb::toLong(v); }
    static vb::Variant to(qint32 v) { return vb::Variant::fromLong(v); }
};
template <> struct Conv<qint16>
{
    static constexpr const char* name = "Integer";
    static qint16 from(const vb::Variant& v) { return vb::toInteger(v); }
    static vb::Variant to(qint16 v) { return vb::Variant::fromInteger(v); }
};
template <> struct Conv<quint8>
{
    static constexpr const char* name = "Byte";
    static quint8 from(const vb::Variant& v) { return vb::toByte(v); }
    static vb::Variant to(quint8 v) { return vb::Variant::fromByte(v); }
};
template <> struct Conv<double>
{
    static constexpr const char* name = "Double";
    static double from(const vb::Variant& v) { return vb::toDouble(v); }
    static vb::Variant to(double v) { return vb::Variant::fromDouble(v); }
};
template <> struct Conv<float>
{
    static constexpr const char* name = "Single";
    static float from(const vb::Variant& v) { return vb::toSingle(v); }
    static vb::Variant to(float v) { return vb::Variant::fromSingle(v); }
};
template <> struct Conv<vb::Date>
{
    static constexpr const char* name = "Date";
    static vb::Date from(const vb::Variant& v) { return vb::toDate(v); }
    static vb::Variant to(vb::Date v) { return vb::Variant(v); }
};
template <> struct Conv<vb::Currency>
{
    static constexpr const char* name = "Currency";
    static vb::Currency from(const vb::Variant& v) { return vb::toCurrency(v); }
    static vb::Variant to(vb::Currency v) { return vb::Variant(v); }
};
template <> struct Conv<vb::ObjectRef>
{
    static constexpr const char* name = "Object";
    static vb::ObjectRef from(const vb::Variant& v)
    {
        if (!v.isObject())
            raise(vb::err::ObjectRequired);
        return v.object();
    }
    static vb::Variant to(vb::ObjectRef v) { return vb::Variant(std::move(v)); }
};
template <> struct Conv<vb::Object*>
{
    static constexpr const char* name = "Object";
    static vb::Object* from(const vb::Variant& v)
    {
        if (!v.isObject())
            raise(vb::err::ObjectRequired);
        return v.object().get();
    }
};

// Results only: objects handed out with ownership or borrowed from their owner.
template <class T> struct Result
{
    static constexpr const char* name = Conv<T>::name;
    static vb::Variant to(T v) { return Conv<T>::to(std::move(v)); }
};
template <class U> struct Result<std::shared_ptr<U>>
{
    static constexpr const char* name = "Object";
    static vb::Variant to(std::shared_ptr<U> v)
    {
        return v ? vb::Variant::fromObject(std::move(v)) : vb::Variant::nothing();
    }
};
template <class U> struct Result<U*>
{
    static constexpr const char* name = "Object";
    static vb::Variant to(U* v) { return vb::Variant::fromBorrowed(v); }
};
template <> struct Result<void>
{
    static constexpr const char* name = "";
};

// One argument as the callee receives it.
template <class A> struct Arg
{
    using T = std::remove_cvref_t<A>;
    T value;
    Arg(std::span<vb::Variant> args, const MemberInfo& info, std::size_t i)
        : value(make(args, info, i))
    {}
    static T make(std::span<vb::Variant> args, const MemberInfo& info, std::size_t i)
    {
        if (i < args.size() && !isMissing(args[i]))
            return Conv<T>::from(args[i]);
        const ParamInfo& p = info.params.at(qsizetype(i));
        if (p.hasDefault)
            return Conv<T>::from(p.defaultValue);
        if (!p.optional)
            raise(449); // argument not optional
        if constexpr (std::is_same_v<T, vb::Variant>)
            return missing();
        else
            return T{};
    }
    A get() { return value; }
};

// ByRef: the callee writes straight into the caller's value.
template <> struct Arg<vb::Variant&>
{
    vb::Variant* ref = nullptr;
    vb::Variant spare;
    Arg(std::span<vb::Variant> args, const MemberInfo& info, std::size_t i)
    {
        if (i < args.size()) {
            if (isMissing(args[i]) && !info.params.at(qsizetype(i)).optional)
                raise(449);
            ref = &args[i];
        } else {
            const ParamInfo& p = info.params.at(qsizetype(i));
            if (!p.optional)
                raise(449);
            spare = p.hasDefault ? p.defaultValue : missing();
        }
    }
    vb::Variant& get() { return ref ? *ref : spare; }
};

template <class A> constexpr const char* argTypeName()
{
    if constexpr (std::is_same_v<std::remove_cvref_t<A>, vb::Variant>)
        return "Variant";
    else
        return Conv<std::remove_cvref_t<A>>::name;
}

template <class A> constexpr bool isByRef()
{
    return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
}

template <class R, class... A> struct Signature
{
    static constexpr bool paramArray =
        std::is_same_v<std::tuple<std::remove_cvref_t<A>...>, std::tuple<std::span<vb::Variant>>>;

    static void describe(MemberInfo& info, std::initializer_list<Param> listed, bool assigns)
    {
        info.paramArray = paramArray;
        info.returnType =
            assigns ? QString() : QString::fromLatin1(Result<std::remove_cvref_t<R>>::name);
        if constexpr (!paramArray) {
            const char* types[] = {argTypeName<A>()..., nullptr};
            const bool refs[] = {isByRef<A>()..., false};
            constexpr std::size_t n = sizeof...(A);
            for (std::size_t i = 0; i < n; ++i) {
                ParamInfo p;
                p.type = QString::fromLatin1(types[i]);
                p.byRef = refs[i];
                if (i < listed.size()) {
                    const Param& s = listed.begin()[i];
                    p.name = QString::fromLatin1(s.name);
                    p.optional = s.optional;
                    p.hasDefault = s.hasDefault;
                    p.defaultValue = s.defaultValue;
                    if (s.type)
                        p.type = QString::fromLatin1(s.type);
                } else {
                    p.name = assigns && i + 1 == n ? QStringLiteral("value")
                                                   : QStringLiteral("arg%1").arg(i + 1);
                }
                info.params.append(p);
            }
        }
    }

    template <class Call, std::size_t... I>
    static vb::Variant run(Call&& call, const MemberInfo& info, std::span<vb::Variant> args,
                           std::index_sequence<I...>)
    {
        if constexpr (paramArray) {
            if constexpr (std::is_void_v<R>) {
                call(args);
                return {};
            } else {
                return Result<std::remove_cvref_t<R>>::to(call(args));
            }
        } else {
            // Braced initialisation converts the arguments left to right.
            std::tuple<Arg<A>...> held{Arg<A>(args, info, I)...};
            (void)held;
            if constexpr (std::is_void_v<R>) {
                call(std::get<I>(held).get()...);
                return {};
            } else {
                return Result<std::remove_cvref_t<R>>::to(call(std::get<I>(held).get()...));
            }
        }
    }
};

template <class F> struct Callable;
template <class C, class R, class... A> struct Callable<R (C::*)(A...)> : Signature<R, A...>
{
    using Sig = Signature<R, A...>;
    template <auto Fn, class Self>
    static vb::Variant call(Self& self, const MemberInfo& info, std::span<vb::Variant> args)
    {
        auto f = [&](auto&&... a) -> decltype(auto) {
            return (self.*Fn)(std::forward<decltype(a)>(a)...);
        };
        return Sig::run(f, info, args, std::index_sequence_for<A...>{});
    }
};
template <class C, class R, class... A> struct Callable<R (C::*)(A...) const> : Signature<R, A...>
{
    using Sig = Signature<R, A...>;
    template <auto Fn, class Self>
    static vb::Variant call(Self& self, const MemberInfo& info, std::span<vb::Variant> args)
    {
        auto f = [&](auto&&... a) -> decltype(auto) {
            return (self.*Fn)(std::forward<decltype(a)>(a)...);
        };
        return Sig::run(f, info, args, std::index_sequence_for<A...>{});
    }
};
// A free function taking the object first: for members that need no method of their own.
template <class C, class R, class... A> struct Callable<R (*)(C&, A...)> : Signature<R, A...>
{
    using Sig = Signature<R, A...>;
    template <auto Fn, class Self>
    static vb::Variant call(Self& self, const MemberInfo& info, std::span<vb::Variant> args)
    {
        auto f = [&](auto&&... a) -> decltype(auto) {
            return Fn(self, std::forward<decltype(a)>(a)...);
        };
        return Sig::run(f, info, args, std::index_sequence_for<A...>{});
    }
};

template <class C, auto Fn>
vb::Variant thunk(void* self, const MemberInfo& info, std::span<vb::Variant> args)
{
    return Callable<decltype(Fn)>::template call<Fn>(*static_cast<C*>(self), info, args);
}

} // namespace detail

// Builds the entries of a member table for class C; the callables are member functions
// of C (or of a base), or free functions taking C& first. Parameter and result types
// come from the signatures unless named (Param::as, returnType); `vb::Variant&`
// parameters are ByRef, a single `std::span<vb::Variant>` parameter takes any number
// of arguments.
//
//   using M = automation::Members<RegExp>;
//   static const automation::MemberTable table(QStringLiteral("IRegExp2"), {
//       M::get<&RegExp::pattern>("Pattern"),
//       M::let<&RegExp::setPattern>("Pattern"),
//       M::method<&RegExp::test>("Test", {{"sourceString"}}),
//   });
template <class C> struct Members
{
    template <auto Fn>
    static MemberEntry method(const char* name, std::initializer_list<Param> params = {},
                              const char* returnType = nullptr)
    {
        return make<Fn>(name, MemberKind::Method, params, returnType);
    }
    template <auto Fn>
    static MemberEntry get(const char* name, std::initializer_list<Param> params = {},
                           const char* returnType = nullptr)
    {
        return make<Fn>(name, MemberKind::PropertyGet, params, returnType);
    }
    template <auto Fn>
    static MemberEntry let(const char* name, std::initializer_list<Param> params = {})
    {
        return make<Fn>(name, MemberKind::PropertyLet, params);
    }
    template <auto Fn>
    static MemberEntry set(const char* name, std::initializer_list<Param> params = {})
    {
        return make<Fn>(name, MemberKind::PropertySet, params);
    }
    // For Each: Fn returns the items in order as QVector<vb::Variant>.
    template <auto Fn> static EnumThunk enumerator()
    {
        return [](void* self) -> QVector<vb::Variant> {
            C& c = *static_cast<C*>(self);
            if constexpr (std::is_member_function_pointer_v<decltype(Fn)>)
                return (c.*Fn)();
            else
                return Fn(c);
        };
    }

private:
    template <auto Fn>
    static MemberEntry make(const char* name, MemberKind kind, std::initializer_list<Param> params,
                            const char* returnType = nullptr)
    {
        MemberEntry e;
        e.info.name = QString::fromLatin1(name);
        e.info.kind = kind;
        const bool assigns = kind == MemberKind::PropertyLet || kind == MemberKind::PropertySet;
        detail::Callable<decltype(Fn)>::Sig::describe(e.info, params, assigns);
        if (returnType)
            e.info.returnType = QString::fromLatin1(returnType);
        e.call = &detail::thunk<C, Fn>;
        return e;
    }
};

// Base for a script-visible class whose members come from a static table: Self
// provides `static const automation::MemberTable& members();`.
template <class Self> class Dispatch : public vb::Object, public Described
{
public:
    QString typeName() const override { return Self::members().typeName(); }
    vb::Variant invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args) override
    {
        return Self::members().invoke(static_cast<Self*>(this), name, type, args);
    }
    QVector<vb::Variant> enumerate() override
    {
        const MemberTable& t = Self::members();
        if (!t.canEnumerate())
            return vb::Object::enumerate();
        return t.enumerate(static_cast<Self*>(this));
    }
    const MemberTable& memberTable() const override { return Self::members(); }
};

} // namespace automation
