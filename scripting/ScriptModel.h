#pragma once

#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace xml {
class Node;
}

// What the script editor knows of the script-visible object model: references (named
// sets of interfaces, each a list of members) and the script variables declared against
// them. Numbers of references, interfaces and members count from 1, as the member
// lists' tags and the Add Variable dialog show them.
namespace scripting {

struct ScriptMethod
{
    QString name;
    bool isProperty = false;
    QString returnType;       // script type name; empty when the member returns nothing
    int returnRef = -1;       // reference of the return interface; -1 while none
    int returnInterface = -1; // 0 for a base type, -1 for a name not found as interface
    QString params;           // "name As Type, ..." for call tips
};

struct ScriptInterface
{
    QString name;
    QList<ScriptMethod> methods;
};

struct ScriptReference
{
    QString fileName;
    QString libName;
    QList<ScriptInterface> interfaces;
};

struct ScriptVariable
{
    QString name;
    QString interfaceName;
    int refIndex = 0;
    int interfaceIndex = 0;
};

// The script type name of a type text: leading "_" and trailing "*" go, base types map
// to their script names ("BSTR" -> "String", "void" -> ""). `interfaceIndex` is 0 for a
// base type and -1 for any other name.
QString mapTypeName(const QString& type, int* interfaceIndex = nullptr);

// A parameter text of a function description ("[in] BSTR Index", "] long Count",
// "[out, retval] long* pVal") as "Index As String". The flag group, one word or several,
// is skipped; the words between it and the name are the type.
QString formatParameter(const QString& parameter);

// The object model document built into the program: 13 interfaces, 201 members.
QString builtInDocument();

// Makes an object by its class name ("Typelens.IdentifyFile"); raises when it cannot
// (429 for a class that is not installed). The host hands in the program's class
// registry.
using ObjectFactory = std::function<std::shared_ptr<vb::Object>(const QString& className)>;

class ScriptModel
{
public:
    // Reads a REFERENCE document and adds it as a reference; answers its number, 0 when
    // the text does not parse or holds no REFERENCE. An empty text reads (and empties)
    // typeLibXml(). Entries that are malformed are skipped, the rest is read.
    int addReferenceWithXML(const QString& document);
    // Reads a description file through Typelens ("Typelens.IdentifyFile", made by
    // `factory`) and adds it as a reference holding its dispatch interfaces; answers its
    // number, 0 when Typelens cannot be made or the file cannot be read. An empty
    // `fileName` adds an empty reference (without Typelens) for
    // addInterfaceFromObject to fill.
    int addReference(const QString& fileName, const QString& libName, const ObjectFactory& factory);
    // Adds the members of a live object, as Typelens ("Typelens.Identify") describes
    // them, as the interface `interfaceName` of reference `referenceId`. Nothing when
    // the reference does not exist, the name is empty or taken, or Typelens cannot be
    // made; an object Typelens cannot describe gives the interface without members.
    void addInterfaceFromObject(int referenceId, const vb::Variant& object,
                                const QString& interfaceName, const ObjectFactory& factory);
    // Adds an interface with its members to a reference; nothing when the reference does
    // not exist or already has it.
    void addInterface(int referenceId, const ScriptInterface& source);
    // Declares a variable bound to an interface given by number (a number or a text that
    // reads as one) or by name, ignoring case. Nothing for an unknown reference or
    // interface. A name declared twice has two entries; lookups take the first.
    void addVariable(const QString& name, int referenceId, const vb::Variant& interfaceId);

    // Writes reference `referenceId` as a resource script: a string table whose entries
    // (from id 20000, each at most a little over 800 characters) hold the REFERENCE
    // document in windows-1254. Nothing for an unknown reference; a file that cannot be
    // written raises the VB file error and leaves any old file as it was.
    void writeReferenceResource(int referenceId, const QString& path) const;

    QString typeLibXml() const { return m_typeLibXml; }
    void setTypeLibXml(const QString& text) { m_typeLibXml = text; }

    const QList<ScriptReference>& references() const { return m_references; }
    const QList<ScriptVariable>& variables() const { return m_variables; }
    QStringList variableNames() const;

    // 1-based look-ups; nullptr when out of range.
    const ScriptReference* reference(int ref) const;
    const ScriptInterface* interface(int ref, int iface) const;
    const ScriptMethod* method(int ref, int iface, int member) const;
    // The first declared variable of that name (ignoring case), nullptr when none.
    const ScriptVariable* variable(const QString& name) const;

private:
    void appendMethod(ScriptInterface& target, const ScriptMethod& member);
    void resolveReturnTypes(int ref);

    QList<ScriptReference> m_references;
    QList<ScriptVariable> m_variables;
    QString m_typeLibXml;
};

// Prepares a script editor's model: reads its own document, or the built-in one when it
// has none, and declares "VorT" (Vorbook), with `group` "VorG" (VorGroup) and with
// `section` "VorS" (VorSection).
void initScriptModel(ScriptModel& model, bool group, bool section);

} // namespace scripting
