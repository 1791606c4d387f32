/*
 * Dispatches late-bound calls by name through a static table of member entries per class. The
 * constructor groups the entries into slots, one per case-folded name, each recording which entry
 * serves each kind of call. find() picks an entry for a call type, falling back between method and
 * get and between let and set. invoke() then checks argument counts, lines up assignment
 * arguments, and passes surplus arguments on to the default member of a returned object before
 * calling the entry's thunk. The free helpers follow default members down to a plain value and
 * call members on script values.
 */
#include "platform/automation/MemberTable.h"

#include "platform/vb/Text.h"

namespace automation {

namespace {
// FNV-1a over the folded characters: the same for names differing only in case.
std::size_t foldedHash(const QString& name)
{
    std::size_t h = 1469598103934665603ull;
    for (QChar c : name) {
        h ^= vb::foldChar(c).unicode();
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace

namespace detail {
void raise(int number)
{
    throw vb::Error::runtime(number);
}
} // namespace detail

QString memberKindText(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Method:
        return QStringLiteral("method");
    case MemberKind::PropertyGet:
        return QStringLiteral("propget");
    case MemberKind::PropertyLet:
        return QStringLiteral("propput");
    case MemberKind::PropertySet:
        return QStringLiteral("propputref");
    }
    return QString();
}

// Gives the position just after the last required parameter, so optional parameters before it
// count too. For example, params (a optional, b required, c optional) give 2.
int MemberInfo::requiredCount() const
{
    int n = 0;
    for (qsizetype i = 0; i < params.size(); ++i)
        if (!params.at(i).optional)
            n = int(i) + 1;
    return n;
}

MemberTable::MemberTable(QString typeName, std::initializer_list<MemberEntry> members,
                         QString defaultMember, EnumThunk enumerate, CallRules rules)
    : m_typeName(std::move(typeName)), m_defaultMember(std::move(defaultMember)),
      m_enumerate(enumerate), m_rules(rules), m_members(members)
{
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        MemberInfo& info = m_members[i].info;
        // Every entry with the default member's name is marked, whatever its kind.
        info.isDefault = !m_defaultMember.isEmpty() && vb::equalsText(info.name, m_defaultMember);
        // Entries sharing a name, such as a get and a let of "Pattern", share one slot. A later
        // entry of the same kind replaces the earlier index.
        if (!slot(info.name))
            m_slots.push_back(Slot{foldedHash(info.name), info.name});
        // Looked up again after a possible push_back, because growing the vector moves the slots.
        // Subtracting data() turns the pointer back into an index.
        Slot& s = m_slots[std::size_t(slot(info.name) - m_slots.data())];
        switch (info.kind) {
        case MemberKind::Method:
            s.method = int(i);
            break;
        case MemberKind::PropertyGet:
            s.get = int(i);
            break;
        case MemberKind::PropertyLet:
            s.let = int(i);
            break;
        case MemberKind::PropertySet:
            s.set = int(i);
            break;
        }
    }
}

QList<MemberInfo> MemberTable::memberInfos() const
{
    QList<MemberInfo> list;
    list.reserve(qsizetype(m_members.size()));
    for (const MemberEntry& e : m_members)
        list.append(e.info);
    return list;
}

// A linear scan in which the hash rules out most names before the case-insensitive text compare
// settles any collision.
const MemberTable::Slot* MemberTable::slot(const QString& name) const
{
    const std::size_t h = foldedHash(name);
    for (const Slot& s : m_slots)
        if (s.hash == h && vb::equalsText(s.name, name))
            return &s;
    return nullptr;
}

bool MemberTable::hasMember(const QString& name) const
{
    return slot(name) != nullptr;
}

const MemberEntry* MemberTable::find(const QString& name, vb::CallType type) const
{
    // An empty name is looked up as the default member's name.
    const Slot* found = slot(name.isEmpty() ? m_defaultMember : name);
    if (!found)
        return nullptr;
    const Slot& s = *found;
    int index = -1;
    switch (type) {
    case vb::CallType::Method:
        // For example, a method call on a name that only has a get reaches the get.
        index = s.method >= 0 ? s.method : s.get;
        break;
    case vb::CallType::PropertyGet:
        index = s.get >= 0 ? s.get : s.method;
        break;
    case vb::CallType::PropertyLet:
        index = s.let >= 0 ? s.let : s.set;
        break;
    case vb::CallType::PropertySet:
        index = s.set >= 0 ? s.set : s.let;
        break;
    }
    return index >= 0 ? &m_members[std::size_t(index)] : nullptr;
}

vb::Variant MemberTable::invoke(void* self, const QString& name, vb::CallType type,
                                std::span<vb::Variant> args) const
{
    const bool assigns = type == vb::CallType::PropertyLet || type == vb::CallType::PropertySet;
    const MemberEntry* e = find(name, type);
    if (!e && assigns && args.size() >= 2) {
        // obj.Prop(index) = v where Prop gives an object: the assignment goes to that
        // object's default member (rs("col") = 5 sets Fields.Item("col").Value). A Prop
        // that takes the index itself does so only where the class says so. Methods are
        // not called on the way: a failed assignment must change nothing.
        const MemberEntry* g = find(name, vb::CallType::PropertyGet);
        // k is the number of index parameters the getter itself takes.
        const std::size_t k = g ? std::size_t(g->info.params.size()) : 0;
        if (g && g->info.kind == MemberKind::PropertyGet && !g->info.paramArray &&
            (k == 0 || (m_rules.assignThroughItems && k < args.size()))) {
            const vb::Variant inner = g->call(self, g->info, args.first(k));
            if (inner.isObject())
                return inner.object().require().invoke(QString(), type, args.subspan(k));
        }
    }
    // Reached when there is no direct entry and no path through a returned object applied.
    if (!e)
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    const MemberInfo& info = e->info;
    // Entries that take any number of arguments get the span unchecked.
    if (info.paramArray)
        return e->call(self, info, args);
    const std::size_t n = std::size_t(info.params.size());
    if (args.size() > n) {
        // Arguments given to a property that takes none go to the default member of the
        // object it gives: rs("col") reads Fields.Item("col").
        if (n == 0 && info.kind == MemberKind::PropertyGet) {
            const vb::Variant inner = e->call(self, info, {});
            if (inner.isObject())
                return inner.object().require().invoke(QString(), type, args);
        }
        throw vb::Error::runtime(vb::err::WrongArgumentCount);
    }
    // Without countArguments, each left-out required argument raises 449 later, when its Arg is
    // built.
    if (m_rules.countArguments && args.size() < std::size_t(info.requiredCount()))
        throw vb::Error::runtime(vb::err::WrongArgumentCount);
    if (assigns && args.size() < n) {
        // The value is always the last argument; index arguments left out sit between.
        if (args.empty())
            throw vb::Error::runtime(vb::err::WrongArgumentCount);
        // Example: params (index, extra, value) called with (i, v) become [i, missing, v]. For a
        // let with (index optional, value) given (5), the result is [missing, 5].
        std::vector<vb::Variant> spread(n, missing());
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            spread[i] = args[i];
        spread[n - 1] = args.back();
        return e->call(self, info, spread);
    }
    return e->call(self, info, args);
}

QVector<vb::Variant> MemberTable::enumerate(void* self) const
{
    if (!m_enumerate)
        throw vb::Error::runtime(vb::err::ObjectNotCollection);
    return m_enumerate(self);
}

const MemberTable* memberTableOf(const vb::Object* object)
{
    // A cross-cast, because Described is a second base beside vb::Object.
    const auto* d = dynamic_cast<const Described*>(object);
    return d ? &d->memberTable() : nullptr;
}

vb::Variant defaultValue(const vb::Variant& value)
{
    vb::Variant cur = value;
    // A chain of default members ends in a value; a loop of objects is a type mismatch.
    for (int depth = 0; cur.isObject(); ++depth) {
        // Bounds a chain of objects whose default members return objects. For example, an object
        // whose default member returns itself raises on the seventeenth lookup instead of looping
        // forever.
        if (depth == 16)
            throw vb::Error::runtime(vb::err::TypeMismatch);
        cur = cur.object().require().invoke(QString(), vb::CallType::PropertyGet, {});
    }
    return cur;
}

vb::Variant invokeMember(const vb::Variant& target, const QString& name, vb::CallType type,
                         std::span<vb::Variant> args)
{
    // A non-object value, including a plain number or string, raises ObjectRequired before any
    // lookup.
    if (!target.isObject())
        throw vb::Error::runtime(vb::err::ObjectRequired);
    return target.object().require().invoke(name, type, args);
}

} // namespace automation
