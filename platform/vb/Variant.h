#pragma once

#include "platform/vb/Error.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>

namespace vb {

class Object;
class Variant;

// VarType numbers, as VarType() returns them.
enum class VarType : quint16
{
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Byte = 17,
    Array = 0x2000,
};

// Currency: a 64-bit integer scaled by 10,000 (four decimal places).
struct Currency
{
    qint64 scaled = 0;
    static constexpr qint64 Scale = 10000;
    double toDouble() const { return double(scaled) / Scale; }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// Date: days since 30 December 1899, the fraction being the time of day.
// Dates run from 1 January 100 to 31 December 9999: their serials lie strictly
// between the two bounds below (before 1899 the whole part counts back while the
// fraction still runs forward through the day). Nothing else is a date.
struct Date
{
    double serial = 0;
    static constexpr double Lowest = -657435.0;  // the day before 1 January 100
    static constexpr double Highest = 2958466.0; // the day after 31 December 9999
    bool isValid() const { return serial > Lowest && serial < Highest; }
    friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
};

// An error value held in a Variant (CVErr); seldom used, but VarType 10 exists.
struct ErrorValue
{
    qint32 code = 0;
    friend bool operator==(ErrorValue a, ErrorValue b) { return a.code == b.code; }
};

struct EmptyValue
{
    friend bool operator==(EmptyValue, EmptyValue) { return true; }
};
struct NullValue
{
    friend bool operator==(NullValue, NullValue) { return true; }
};

// A reference to an object as a Variant holds it.
//
// Owning references keep the object alive (objects created by scripts, by add-ins,
// detached property items). Borrowed references point at objects that something
// else owns (a report's groups, sections, fields): they do not keep it alive, and
// once the object is gone the reference reads as a dead one, which callers turn into
// "Object required" instead of touching freed memory.
class ObjectRef
{
public:
    ObjectRef() = default; // Nothing
    static ObjectRef owning(std::shared_ptr<Object> object);
    static ObjectRef borrowed(Object* object);

    // The object, or nullptr for Nothing and for a borrowed object that is gone.
    Object* get() const;
    // The object; raises "Object required" (424) for Nothing or a dead reference.
    Object& require() const;

    bool isNothing() const { return !m_ptr; }
    bool isDead() const { return m_ptr && !get(); }
    bool isOwning() const { return m_ptr && !m_borrowed; }
    // For an owning reference, how many owning references share the object: 1 for one
    // that nothing else holds.
    long useCount() const { return m_ptr.use_count(); }
    // The owning pointer, or null for a borrowed reference.
    std::shared_ptr<Object> shared() const;

    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

private:
    std::shared_ptr<void> m_ptr; // Object (owning) or the object's life cell (borrowed)
    bool m_borrowed = false;
};

// A VB array: any number of dimensions, each with its own bounds; elements stored
// with the first index varying fastest, as VB stores them.
struct Array
{
    struct Bound
    {
        qint32 lower = 0;
        qint32 upper = -1;
        qint32 count() const { return upper - lower + 1; }
    };
    Array() = default;
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;
    ~Array();

    QVector<Bound> bounds;
    std::vector<Variant> data;
    bool fixedSize = false; // Dim a(3) cannot be ReDim'd

    // Position of an element in data; raises "Subscript out of range" (9).
    std::size_t offset(std::span<const qint32> indexes) const;
};

using ArrayPtr = std::shared_ptr<Array>;

// Empties values that may hold arrays and objects holding further ones. Released one
// inside the other, a script's array of a million nested arrays (or a list of a
// million class instances) would take as many nested destructor calls as the stack
// holds; released here, what an outer release already runs is queued and released
// in turn by it instead. Array's own destructor uses it; so should an object that
// holds script values.
void releaseValues(std::vector<Variant>& values);

// The Variant of VB: Empty, Null, numbers of each width, Currency, Date, String,
// Boolean, object references and arrays. Arrays are values, as in VB: copying a
// Variant that holds an array shares the storage until one side changes it
// (`mutableArray()` detaches).
class Variant
{
public:
    using Storage = std::variant<EmptyValue, NullValue, qint16, qint32, float, double, Currency,
                                 Date, QString, ObjectRef, ErrorValue, bool, quint8, ArrayPtr>;

    Variant() = default;
    Variant(const QString& s) : m_v(s) {}
    Variant(QString&& s) : m_v(std::move(s)) {}
    Variant(const char16_t* s) : m_v(QString::fromUtf16(s)) {}
    Variant(QLatin1StringView s) : m_v(QString(s)) {}
    Variant(bool b) : m_v(b) {}
    Variant(qint32 l) : m_v(l) {}
    Variant(double d) : m_v(d) {}
    Variant(Currency c) : m_v(c) {}
    Variant(Date d) : m_v(d) {}
    Variant(ObjectRef o) : m_v(std::move(o)) {}
    Variant(ErrorValue e) : m_v(e) {}
    Variant(ArrayPtr a) : m_v(std::move(a)) {}
    Variant(const char*) = delete; // say which encoding: use QStringLiteral or u"..."

    static Variant null() { return Variant(Storage(NullValue{})); }
    static Variant fromInteger(qint16 i) { return Variant(Storage(i)); }
    static Variant fromLong(qint32 l) { return Variant(Storage(l)); }
    static Variant fromByte(quint8 b) { return Variant(Storage(b)); }
    static Variant fromSingle(float f) { return Variant(Storage(f)); }
    static Variant fromDouble(double d) { return Variant(Storage(d)); }
    // Raises 6 (Overflow) for a serial outside the dates (see Date).
    static Variant fromDate(double serial);
    static Variant fromObject(std::shared_ptr<Object> o)
    {
        return Variant(ObjectRef::owning(std::move(o)));
    }
    static Variant fromBorrowed(Object* o) { return Variant(ObjectRef::borrowed(o)); }
    static Variant nothing() { return Variant(ObjectRef()); }

    VarType type() const;
    // VarType() of the value: arrays report Array | Variant (8204).
    int varType() const;

    bool isEmpty() const { return std::holds_alternative<EmptyValue>(m_v); }
    bool isNull() const { return std::holds_alternative<NullValue>(m_v); }
    bool isString() const { return std::holds_alternative<QString>(m_v); }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isObject() const { return std::holds_alternative<ObjectRef>(m_v); }
    bool isArray() const { return std::holds_alternative<ArrayPtr>(m_v); }
    bool isDate() const { return std::holds_alternative<Date>(m_v); }
    // Byte, Integer, Long, Single, Double, Currency (not Boolean, Date or String).
    bool isNumber() const;
    // Byte, Integer or Long.
    bool isWholeNumber() const;

    // Direct access; callers check the type first. Conversions live in Convert.h.
    const QString& string() const { return std::get<QString>(m_v); }
    const ObjectRef& object() const { return std::get<ObjectRef>(m_v); }
    const ArrayPtr& array() const { return std::get<ArrayPtr>(m_v); }
    // The array for writing, detached from any other Variant sharing it.
    Array& mutableArray();

    const Storage& storage() const { return m_v; }
    Storage& storage() { return m_v; }

    // Exact identity of type and value (not VB's "=" comparison; see the script engine).
    friend bool operator==(const Variant& a, const Variant& b) { return a.m_v == b.m_v; }

private:
    explicit Variant(Storage s) : m_v(std::move(s)) {}
    Storage m_v;
};

// How a member is reached by late binding.
enum class CallType : quint8
{
    Method = 1,
    PropertyGet = 2,
    PropertyLet = 4,
    PropertySet = 8,
};

// The base of every object a Variant can hold: report objects, property caches,
// recordsets, script class instances. Members are reached by name through
// invoke(); the automation layer supplies member tables so classes need not write
// invoke() by hand.
class Object
{
public:
    Object() = default;
    // A copy is another object: it watches its own life, so nothing of this base is
    // copied, and assigning an object to itself is as harmless as to another.
    Object(const Object&) : Object() {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    // TypeName() of the object.
    virtual QString typeName() const = 0;

    // Calls a member by name, compared without regard to case; the empty name is the
    // default member. For property assignments the value is the last argument.
    // Arguments may be written back (ByRef). The base raises 438.
    virtual Variant invoke(const QString& name, CallType type, std::span<Variant> args);

    // For Each over the object: returns the items in order; the base raises 451.
    virtual QVector<Variant> enumerate();

private:
    friend class ObjectRef;
    // Cell that borrowed references watch; cleared when the object is destroyed.
    mutable std::shared_ptr<Object*> m_lifeCell;
};

// An omitted optional argument, as late-bound callers pass it.
inline Variant missingArgument()
{
    return Variant(ErrorValue{err::ParamNotFound});
}
inline bool isMissingArgument(const Variant& v)
{
    const auto* e = std::get_if<ErrorValue>(&v.storage());
    return e && e->code == err::ParamNotFound;
}

} // namespace vb
