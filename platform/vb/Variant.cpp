/*
 * Holds the out-of-line parts of Variant, ObjectRef, Array and Object. A borrowed ObjectRef shares
 * a life cell, a shared pointer to the object's address, which Object's destructor clears, so a
 * borrowed reference then reads the object as null. releaseValues turns the release of nested
 * arrays and objects into a loop over one queue per thread, and Array's destructor enters it.
 * Array::offset maps indexes to the element's position in data, with the first index varying
 * fastest.
 */
#include "platform/vb/Variant.h"

namespace vb {

Variant Variant::fromDate(double serial)
{
    // The check comes before storing, so a serial outside the range, Highest itself included,
    // raises Overflow and never becomes a Variant.
    if (!Date{serial}.isValid())
        throw Error::runtime(err::Overflow);
    return Variant(Storage(Date{serial}));
}

ObjectRef ObjectRef::owning(std::shared_ptr<Object> object)
{
    ObjectRef r;
    r.m_ptr = std::move(object);
    return r;
}

ObjectRef ObjectRef::borrowed(Object* object)
{
    ObjectRef r;
    if (!object)
        return r;
    // The cell is made on the first borrow only, and every later borrow shares it, so clearing it
    // once in ~Object reaches them all.
    if (!object->m_lifeCell)
        object->m_lifeCell = std::make_shared<Object*>(object);
    r.m_ptr = object->m_lifeCell;
    r.m_borrowed = true;
    return r;
}

Object* ObjectRef::get() const
{
    if (!m_ptr)
        return nullptr;
    // For a borrowed reference m_ptr points at the cell, whose content is the object, or null once
    // ~Object has cleared it.
    if (m_borrowed)
        return *static_cast<Object**>(m_ptr.get());
    return static_cast<Object*>(m_ptr.get());
}

Object& ObjectRef::require() const
{
    Object* o = get();
    if (!o)
        throw Error::runtime(err::ObjectRequired);
    return *o;
}

std::shared_ptr<Object> ObjectRef::shared() const
{
    // A borrowed reference yields null here, so no caller can take shared ownership of an object
    // that something else owns.
    if (!m_ptr || m_borrowed)
        return {};
    return std::static_pointer_cast<Object>(m_ptr);
}

namespace {
// The release in progress on this thread; nested ones queue what they hold on it.
thread_local std::vector<Variant>* t_pendingRelease = nullptr;

bool holdsOthers(const Variant& v)
{
    return v.isArray() || v.isObject();
}
} // namespace

void releaseValues(std::vector<Variant>& values)
{
    // In a nested call, values that may hold further values move onto the outer queue and are
    // destroyed by the outer loop rather than deeper on the stack; the rest are dropped by
    // clear().
    if (t_pendingRelease) {
        for (Variant& v : values)
            if (holdsOthers(v))
                t_pendingRelease->push_back(std::move(v));
        values.clear();
        return;
    }
    std::vector<Variant> pending;
    // The queue is made current before clearing, so releases that clear() sets off add to it
    // instead of recursing.
    t_pendingRelease = &pending;
    values.clear();
    while (!pending.empty()) {
        Variant last = std::move(pending.back());
        pending.pop_back();
        // Destroying this value may run Array's destructor or an object's, which re-enter
        // releaseValues and push onto pending; the loop runs until nothing is left.
        last = Variant(); // may queue more
    }
    t_pendingRelease = nullptr;
}

Array::~Array()
{
    releaseValues(data);
}

std::size_t Array::offset(std::span<const qint32> indexes) const
{
    if (indexes.size() != std::size_t(bounds.size()))
        throw Error::runtime(err::SubscriptOutOfRange);
    std::size_t pos = 0;
    std::size_t stride = 1;
    // Each dimension adds its zero-based index times the product of the earlier counts: bounds (1
    // to 3, 0 to 1) with indexes (2, 1) give 1×1 + 1×3 = 4.
    for (qsizetype d = 0; d < bounds.size(); ++d) {
        const Bound& b = bounds[d];
        const qint32 i = indexes[std::size_t(d)];
        if (i < b.lower || i > b.upper)
            throw Error::runtime(err::SubscriptOutOfRange);
        pos += std::size_t(i - b.lower) * stride;
        stride *= std::size_t(b.count());
    }
    return pos;
}

VarType Variant::type() const
{
    static constexpr VarType types[] = {
        VarType::Empty,  VarType::Null,     VarType::Integer, VarType::Long,   VarType::Single,
        VarType::Double, VarType::Currency, VarType::Date,    VarType::String, VarType::Object,
        VarType::Error,  VarType::Boolean,  VarType::Byte,    VarType::Array,
    };
    // The list follows Storage's alternatives in order, so index() picks the VarType of the held
    // one; a new alternative needs its entry at the same place.
    return types[m_v.index()];
}

int Variant::varType() const
{
    const VarType t = type();
    if (t == VarType::Array)
        return int(VarType::Array) | int(VarType::Variant);
    return int(t);
}

bool Variant::isNumber() const
{
    switch (type()) {
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return true;
    default:
        return false;
    }
}

bool Variant::isWholeNumber() const
{
    const VarType t = type();
    return t == VarType::Byte || t == VarType::Integer || t == VarType::Long;
}

Array& Variant::mutableArray()
{
    // std::get throws std::bad_variant_access when no array is held, so callers check isArray()
    // first.
    ArrayPtr& a = std::get<ArrayPtr>(m_v);
    if (!a)
        a = std::make_shared<Array>();
    else if (a.use_count() > 1)
        a = std::make_shared<Array>(*a);
    return *a;
}

Object::~Object()
{
    if (m_lifeCell)
        *m_lifeCell = nullptr;
}

Variant Object::invoke(const QString&, CallType, std::span<Variant>)
{
    throw Error::runtime(err::ObjectDoesNotSupport);
}

QVector<Variant> Object::enumerate()
{
    throw Error::runtime(err::ObjectNotCollection);
}

} // namespace vb
