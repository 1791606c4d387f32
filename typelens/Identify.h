#pragma once

#include "platform/automation/MemberTable.h"
#include "typelens/FunctionDesc.h"

#include <memory>

namespace typelens {

// The functions of one live object (ObjectDispatch) or of one interface of a
// description file (made by IdentifyFile), as FunctionDesc objects that For Each gives
// in the order they were added.
class Identify : public automation::Dispatch<Identify>
{
public:
    static const automation::MemberTable& members();

    Identify() = default;
    // An interface of a description file: "dispinterface " + its name, "interface".
    Identify(QString name, QString type, const QList<FuncDesc>& functions);

    // Appends the functions of the object's members, as its member table lists them;
    // calling it again appends them again. An argument that is no object, or an object
    // that does not describe its members, raises and changes nothing.
    void ObjectDispatch(const vb::Variant& pDispatch);
    void Clear() { m_functions.clear(); }
    // Shows what the library is, when the program has windows.
    void About();
    QString Name() const { return m_name; }
    QString Type() const { return m_type; }

    const QList<std::shared_ptr<FunctionDesc>>& functions() const { return m_functions; }

private:
    QVector<vb::Variant> items() const;

    QString m_name;
    QString m_type;
    QList<std::shared_ptr<FunctionDesc>> m_functions;
};

} // namespace typelens
