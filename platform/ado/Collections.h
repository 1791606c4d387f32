#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/vb/Error.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace ado {

class Connection;

// One item of a Properties collection: a name and the value it had when asked.
class Property : public automation::Dispatch<Property>
{
public:
    Property(QString name, vb::Variant value) : m_name(std::move(name)), m_value(std::move(value))
    {}
    static const automation::MemberTable& members();

    QString name() const { return m_name; }
    vb::Variant value() const { return m_value; }

private:
    QString m_name;
    vb::Variant m_value;
};

// The dynamic properties of an object as they were when the collection was made, by
// 0-based index or by name (without regard to case).
class Properties : public automation::Dispatch<Properties>
{
public:
    explicit Properties(QList<std::pair<QString, vb::Variant>> items) : m_items(std::move(items)) {}
    static const automation::MemberTable& members();

    qint32 count() const { return qint32(m_items.size()); }
    // 3265 for an index or name that is not there.
    std::shared_ptr<Property> item(const vb::Variant& index) const;
    QVector<vb::Variant> items() const;

private:
    QList<std::pair<QString, vb::Variant>> m_items;
};

// One error of a failed operation.
class ErrorObject : public automation::Dispatch<ErrorObject>
{
public:
    // Holds an error to describe it, not to raise it.
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing)
    explicit ErrorObject(vb::Error e) : m_error(std::move(e)) {}
    static const automation::MemberTable& members();

    QString description() const { return m_error.description(); }
    qint32 number() const { return m_error.number(); }
    QString source() const { return m_error.source(); }
    // The driver's own number and state are not kept.
    qint32 nativeError() const { return 0; }
    QString sqlState() const { return QString(); }

private:
    vb::Error m_error;
};

// The errors of a connection's last failed operation, as they were when asked;
// Clear empties the connection's list as well.
class Errors : public automation::Dispatch<Errors>
{
public:
    explicit Errors(Connection* connection);
    static const automation::MemberTable& members();

    qint32 count() const { return qint32(m_errors.size()); }
    // By 0-based position; 3265 past the end.
    std::shared_ptr<ErrorObject> item(const vb::Variant& index) const;
    void clear();
    QVector<vb::Variant> items() const;

private:
    QList<vb::Error> m_errors;
    vb::ObjectRef m_connection; // borrowed: the connection may go first
};

} // namespace ado
