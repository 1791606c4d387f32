/*
 * Gives scripts Property, Properties, Error and Errors objects over data copied when each
 * collection is made. Item and the enumerator build a fresh Property or ErrorObject for every
 * request, so changing the source afterwards does not reach an object a script already holds.
 * Errors also keeps a borrowed reference to its connection, so that Clear can empty the
 * connection's own list as well as its copy. Every table uses memberRules, so too few arguments
 * raise 450.
 */
#include "platform/ado/Collections.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Connection.h"
#include "platform/automation/Enumerate.h"
#include "platform/vb/Text.h"

namespace ado {

const automation::MemberTable& Property::members()
{
    using M = automation::Members<Property>;
    // Value is given as the table's default member, and reads are the only members offered.
    static const automation::MemberTable table(QStringLiteral("Property"),
                                               {
                                                   M::get<&Property::name>("Name"),
                                                   M::get<&Property::value>("Value"),
                                               },
                                               QStringLiteral("Value"), nullptr, memberRules);
    return table;
}

std::shared_ptr<Property> Properties::item(const vb::Variant& index) const
{
    // A numeric index is a 0-based position; a negative or too large one falls through to 3265.
    // Any other index is turned into text and matched by name with vb::equalsText, and with
    // duplicate names the first match wins.
    if (index.isNumber()) {
        const int i = vb::toLong(index);
        if (i >= 0 && i < m_items.size())
            return std::make_shared<Property>(m_items[i].first, m_items[i].second);
    } else {
        const QString key = vb::toText(index);
        for (const auto& [n, v] : m_items) {
            if (vb::equalsText(n, key))
                return std::make_shared<Property>(n, v);
        }
    }
    throw error(err::ItemNotFound, QStringLiteral("Properties.Item"));
}

QVector<vb::Variant> Properties::items() const
{
    // Enumeration wraps each stored pair in a new Property, in stored order.
    return automation::objectValues(m_items, [](const std::pair<QString, vb::Variant>& p) {
        return std::make_shared<Property>(p.first, p.second);
    });
}

const automation::MemberTable& Properties::members()
{
    using M = automation::Members<Properties>;
    static const automation::MemberTable table(
        QStringLiteral("Properties"),
        {
            M::get<&Properties::count>("Count"),
            M::get<&Properties::item>("Item", {"Index"}, "Property"),
        },
        QStringLiteral("Item"), M::enumerator<&Properties::items>(), memberRules);
    return table;
}

const automation::MemberTable& ErrorObject::members()
{
    using M = automation::Members<ErrorObject>;
    static const automation::MemberTable table(QStringLiteral("Error"),
                                               {
                                                   M::get<&ErrorObject::description>("Description"),
                                                   M::get<&ErrorObject::number>("Number"),
                                                   M::get<&ErrorObject::source>("Source"),
                                                   M::get<&ErrorObject::nativeError>("NativeError"),
                                                   M::get<&ErrorObject::sqlState>("SQLState"),
                                               },
                                               QStringLiteral("Description"), nullptr, memberRules);
    return table;
}

// The connection's error list is copied here, so errors recorded after this Errors was made do not
// appear in it.
Errors::Errors(Connection* connection)
    : m_errors(connection->errors()), m_connection(vb::ObjectRef::borrowed(connection))
{}

std::shared_ptr<ErrorObject> Errors::item(const vb::Variant& index) const
{
    // The index is converted with toLong first; then anything outside 0..count-1, for example 2
    // when there are 2 errors, raises 3265.
    const int i = vb::toLong(index);
    if (i < 0 || i >= m_errors.size())
        throw error(err::ItemNotFound, QStringLiteral("Errors.Item"));
    return std::make_shared<ErrorObject>(m_errors[i]);
}

void Errors::clear()
{
    // The local copy is emptied first. Then, if the borrowed reference still gives a connection,
    // that connection's list is emptied too, so a later Errors starts empty.
    m_errors.clear();
    if (auto* c = static_cast<Connection*>(m_connection.get()))
        c->clearErrors();
}

QVector<vb::Variant> Errors::items() const
{
    // Each enumerated item is a new ErrorObject built from a copy of the stored error.
    return automation::objectValues(
        m_errors, [](const vb::Error& e) { return std::make_shared<ErrorObject>(e); });
}

const automation::MemberTable& Errors::members()
{
    using M = automation::Members<Errors>;
    // Clear is the only member that changes anything; Count and Item read the copy taken at
    // construction.
    static const automation::MemberTable table(
        QStringLiteral("Errors"),
        {
            M::get<&Errors::count>("Count"),
            M::get<&Errors::item>("Item", {"Index"}, "Error"),
            M::method<&Errors::clear>("Clear"),
        },
        QStringLiteral("Item"), M::enumerator<&Errors::items>(), memberRules);
    return table;
}

} // namespace ado
