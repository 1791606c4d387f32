/*
 * Builds the script editor's object model from two sources: a REFERENCE XML document (supplied
 * text, the model's own text or the built-in resource), or late-bound inspector objects made
 * through an ObjectFactory that describe a description file or a live object. Both paths end the
 * same way. An interface is added only under a name its reference lacks, each member passes
 * appendMethod, and resolveReturnTypes then links members whose return type names an interface of
 * the same reference. Variables are bound afterwards to 1-based reference and interface numbers,
 * and writeReferenceResource writes a reference back as the same XML, split over string-table
 * entries.
 */
#include "scripting/ScriptModel.h"

#include "common/XmlText.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"
#include "platform/vb/Text.h"
#include "platform/xml/Dom.h"
#include "scripting/Logging.h"

#include <QDebug>
#include <QFile>
#include <optional>
#include <span>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this file-level function
// and called from builtInDocument before the resource file is opened.
static void loadScriptingResources()
{
    Q_INIT_RESOURCE(scripting);
}

namespace scripting {

namespace {

// Members every automation interface has; a member list offers none of them.
bool isPlumbing(const QString& name)
{
    static const QStringList names = {
        "QueryInterface", "AddRef",        "Release", "GetTypeInfoCount",
        "GetTypeInfo",    "GetIDsOfNames", "Invoke"};
    for (const QString& n : names) {
        if (vb::equalsText(name, n))
            return true;
    }
    return false;
}

int findInterface(const ScriptReference& reference, const QString& name)
{
    // The scan keeps the last match and answers a 1-based index, or -1 when none matches, so
    // callers test "> 0". For interfaces "A" and "B", the name "B" gives 2.
    int found = -1;
    for (int i = 0; i < reference.interfaces.size(); ++i) {
        if (vb::equalsText(reference.interfaces.at(i).name, name))
            found = i + 1;
    }
    return found;
}

QString childText(const xml::Node& node, const QString& name)
{
    // A missing child reads as empty text because the default is empty; callers treat an empty
    // name as a reason to skip the entry.
    return vb::toText(XmlNodeText(node, name, QString()));
}

// "IsProperty" as a Boolean: "1", any other non-zero number or "True" is true, "0" or
// "False" false; anything else makes the member malformed.
std::optional<bool> readBoolean(const QString& text)
{
    if (vb::equalsText(text, "True"))
        return true;
    if (vb::equalsText(text, "False"))
        return false;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

// Typelens's objects, read late-bound by member name as any automation client does.
QString textOf(const vb::Variant& object, const QString& name)
{
    // Exceptions from invoke are not caught here; each caller catches them at the level where a
    // failure should drop only one item.
    return vb::toText(object.object().require().invoke(name, vb::CallType::PropertyGet, {}));
}

void callMethod(const vb::Variant& object, const QString& name, vb::Variant argument)
{
    // The one argument is passed as a one-element span over the local copy, which lives until
    // invoke returns.
    object.object().require().invoke(name, vb::CallType::Method, std::span(&argument, 1));
}

QVector<vb::Variant> itemsOf(const vb::Variant& object)
{
    return object.object().require().enumerate();
}

vb::Variant create(const ObjectFactory& factory, const QString& className)
{
    // An empty factory and a factory that answers null both raise CannotCreateObject, so callers
    // need a single catch for "cannot be made".
    std::shared_ptr<vb::Object> object = factory ? factory(className) : nullptr;
    if (!object)
        throw vb::Error::runtime(vb::err::CannotCreateObject);
    return vb::Variant::fromObject(std::move(object));
}

// One member from a Typelens FunctionDesc: a property's kind and type, or a method's
// result type and its parameters as the call tip shows them.
ScriptMethod methodOf(const vb::Variant& function)
{
    ScriptMethod member;
    member.name = textOf(function, "Name");
    // returnInterface comes back 0 for a base type and -1 otherwise; resolveReturnTypes later
    // tries the -1 ones as interface names.
    member.returnType = mapTypeName(textOf(function, "ReturnType"), &member.returnInterface);
    const QString kind = textOf(function, "FunctionType");
    // Both property accessors count as a property; any other kind is a method and gets a parameter
    // list.
    member.isProperty = kind == u"propget" || kind == u"propput";
    if (!member.isProperty) {
        QStringList params;
        // A function description's items are its parameter texts; "[in] BSTR Index" becomes "Index
        // As String".
        for (const vb::Variant& text : itemsOf(function))
            params << formatParameter(vb::toText(text));
        member.params = params.join(QStringLiteral(", "));
    }
    return member;
}

// The interface a Typelens Identify describes, named `name`; an empty `name` takes
// the inspector's own Name, which only a dispatch interface of a description file
// has ("dispinterface " + name: the prefix and up to two leading "_" go). Nothing
// without a name. A member or a list that cannot be read is left out: what was read
// stays.
std::optional<ScriptInterface> interfaceOf(const vb::Variant& identify, const QString& name)
{
    ScriptInterface result;
    result.name = name;
    if (result.name.isEmpty()) {
        static const QLatin1String prefix("dispinterface ");
        const QString full = textOf(identify, "Name");
        if (!full.startsWith(prefix, Qt::CaseInsensitive))
            return std::nullopt;
        result.name = full.mid(prefix.size());
        // Traced: "dispinterface __Doc" loses the prefix to give "__Doc", then two "_" to give
        // "Doc"; "dispinterface ___X" keeps one and gives "_X". A name without the prefix returns
        // nullopt, so other interface kinds are dropped.
        for (int i = 0; i < 2 && result.name.startsWith(u'_'); ++i)
            result.name.remove(0, 1);
    }
    // Also covers an explicit empty result such as "dispinterface __", which strips to nothing.
    if (result.name.isEmpty())
        return std::nullopt;
    QVector<vb::Variant> functions;
    // Listing and reading each member are guarded separately, so a failure in one keeps what the
    // other produced.
    try {
        functions = itemsOf(identify);
    } catch (...) {
        // A list that cannot be read gives an interface without members.
        qCDebug(lcScripting) << "members of" << result.name
                             << "cannot be listed:" << vb::currentExceptionText();
    }
    for (const vb::Variant& function : functions) {
        try {
            result.methods.append(methodOf(function));
        } catch (...) {
            // One member that cannot be read is left out of the list; the rest stay.
            qCDebug(lcScripting) << "a member of" << result.name
                                 << "cannot be read:" << vb::currentExceptionText();
        }
    }
    return result;
}

} // namespace

QString mapTypeName(const QString& type, int* interfaceIndex)
{
    // Traced: " _IFoo** " is trimmed, loses its leading "_" and its trailing "*"s, and becomes
    // "IFoo"; "BSTR*" becomes "BSTR" and maps to "String".
    QString name = vb::trimBlanks(type);
    while (name.startsWith(u'_'))
        name.remove(0, 1);
    while (name.endsWith(u'*'))
        name.chop(1);
    // Both joined and spaced forms are listed because formatParameter concatenates type words
    // without a blank, turning "unsigned long" into "unsignedlong".
    static const QList<std::pair<QString, QString>> table = {{"BSTR", "String"},
                                                             {"long", "Long"},
                                                             {"VARIANT", "Variant"},
                                                             {"unsignedlong", "Long"},
                                                             {"unsigned long", "Long"},
                                                             {"unsignedshort", "Integer"},
                                                             {"unsigned short", "Integer"},
                                                             {"short", "Integer"},
                                                             {"unsignedchar", "Byte"},
                                                             {"unsigned char", "Byte"},
                                                             {"DATE", "Date"},
                                                             {"boolean", "Boolean"},
                                                             {"double", "Double"},
                                                             {"CURRENCY", "Currency"},
                                                             {"single", "Single"},
                                                             {"IDispatch", "Object"},
                                                             {"void", ""}};
    for (const auto& [text, script] : table) {
        // The first match wins. "void" maps to the empty name, the model's mark for "returns
        // nothing", and still counts as a base type with index 0.
        if (vb::equalsText(name, text)) {
            if (interfaceIndex)
                *interfaceIndex = 0;
            return script;
        }
    }
    // -1 leaves the name for resolveReturnTypes to try as an interface of the reference.
    if (interfaceIndex)
        *interfaceIndex = -1;
    return name;
}

QString formatParameter(const QString& parameter)
{
    const QStringList words = parameter.split(u' ');
    // The flag group is "]" alone or "[in]", "[in, optional]", "[out, retval]": one word
    // or several, up to the one that ends with "]".
    qsizetype first = 0;
    // Finds the first word ending in "]". Traced for "[out, retval] long* pVal": the words are
    // "[out,", "retval]", "long*" and "pVal"; the loop stops at 1 and first becomes 2.
    while (first < words.size() && !words.at(first).endsWith(u']'))
        ++first;
    ++first;
    // With no closing bracket, or with the bracket in the last word, first passes the end, so the
    // type falls back to starting at the second word (or the first, for a one-word text).
    if (first >= words.size())
        first = qMin<qsizetype>(1, words.size() - 1);
    QString type;
    // The type is every word from first up to, but not including, the last word, skipping words
    // that begin with "["; in the trace this is "long*", which maps to "Long", so the result is
    // "pVal As Long".
    for (qsizetype i = first; i + 1 < words.size(); ++i) {
        if (!words.at(i).startsWith(u'['))
            type += words.at(i);
    }
    // split always yields at least one word, so last() has an element to give as the parameter
    // name.
    return words.last() + QStringLiteral(" As ") + mapTypeName(type);
}

QString builtInDocument()
{
    loadScriptingResources();
    QFile file(QStringLiteral(":/scripting/TypeLib.xml"));
    // An unopenable resource gives empty text rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

int ScriptModel::addReferenceWithXML(const QString& document)
{
    QString text = document;
    // An empty document reads the stored text, and the stored copy is cleared before parsing, so a
    // second call does not read it again.
    if (text.isEmpty()) {
        text = m_typeLibXml;
        m_typeLibXml.clear(); // consumed, whether it reads or not
    }
    xml::Document dom;
    // Both failures answer 0 before anything is appended, so no reference number is used up.
    if (!dom.loadXML(text))
        return 0;
    const xml::Node root = dom.documentElement();
    if (root.isNull() || root.nodeName() != u"REFERENCE")
        return 0;

    // The reference is appended before its interfaces are read, so it stays even when the document
    // holds none; its number is the new list size.
    m_references.append({vb::trimBlanks(childText(root, "FileName")),
                         vb::trimBlanks(childText(root, "LibName")),
                         {}});
    const int number = int(m_references.size());
    ScriptReference& reference = m_references.last();
    const xml::Node interfaces = root.selectSingleNode("INTERFACES");
    const QList<xml::Node> items =
        interfaces.isNull() ? QList<xml::Node>() : interfaces.selectNodes("INTERFACE");
    for (const xml::Node& item : items) {
        const QString name = childText(item, "Name");
        const xml::Node methods = item.selectSingleNode("METHODS");
        // An interface is skipped when it has no name, has no METHODS element or repeats a name
        // already read; the first one of a name wins. An empty METHODS element still gives a
        // memberless interface.
        if (name.isEmpty() || methods.isNull() || findInterface(reference, name) > 0) {
            qDebug() << "script object model: interface skipped:" << name;
            continue;
        }
        // emplace_back gives a reference into the interface list, which stays valid because only
        // this interface's members are appended until the next pass of the loop.
        ScriptInterface& target = reference.interfaces.emplace_back();
        target.name = name;
        for (const xml::Node& node : methods.selectNodes("METHOD")) {
            ScriptMethod member;
            member.name = childText(node, "Name");
            const std::optional<bool> isProperty = readBoolean(childText(node, "IsProperty"));
            if (!isProperty) {
                qDebug() << "script object model: member skipped:" << name << member.name;
                continue;
            }
            member.isProperty = *isProperty;
            member.returnType = mapTypeName(childText(node, "ReturnType"), &member.returnInterface);
            // Params are taken as written, because writeReferenceResource stores the call-tip text
            // that formatParameter already produced.
            member.params = childText(node, "Params");
            appendMethod(target, member);
        }
    }
    // Links are resolved once all interfaces are in, so a member can name an interface that
    // appears later in the document.
    resolveReturnTypes(number);
    return number;
}

int ScriptModel::addReference(const QString& fileName, const QString& libName,
                              const ObjectFactory& factory)
{
    vb::Variant file;
    // Only a named file needs the inspector. Any failure while making it or loading the file
    // returns 0 before a reference is appended.
    if (!fileName.isEmpty()) {
        try {
            file = create(factory, QStringLiteral("Typelens.IdentifyFile"));
            callMethod(file, QStringLiteral("TypeLibraryPath"), vb::Variant(fileName));
        } catch (...) {
            // Typelens not installed, or a file it cannot read: no reference, as the
            // caller learns from the 0.
            qCDebug(lcScripting) << "no reference from" << fileName << ":"
                                 << vb::currentExceptionText();
            return 0;
        }
    }
    m_references.append({fileName, libName, {}});
    const int number = int(m_references.size());
    // An unnamed reference starts empty and is filled through addInterfaceFromObject.
    if (fileName.isEmpty())
        return number;
    QVector<vb::Variant> items;
    try {
        items = itemsOf(file);
    } catch (...) {
        // The reference stays, with what could be read of the file: nothing.
        qCDebug(lcScripting) << "types of" << fileName
                             << "cannot be listed:" << vb::currentExceptionText();
    }
    // Interfaces and dispatch interfaces come as "interface" items, enumerations as
    // "enum" ones; only dispatch interfaces, which scripts call, are taken.
    for (const vb::Variant& item : items) {
        try {
            if (!vb::equalsText(textOf(item, "Type"), "interface"))
                continue;
            // An empty name makes interfaceOf take the inspector's own "dispinterface" name.
            if (const std::optional<ScriptInterface> found = interfaceOf(item, QString()))
                addInterface(number, *found);
        } catch (...) {
            // One type that cannot be read is left out; the others stay.
            qCDebug(lcScripting) << "a type of" << fileName
                                 << "cannot be read:" << vb::currentExceptionText();
        }
    }
    return number;
}

void ScriptModel::addInterfaceFromObject(int referenceId, const vb::Variant& object,
                                         const QString& interfaceName, const ObjectFactory& factory)
{
    // The reference is checked first, so no inspector is made for an unknown number.
    if (!reference(referenceId))
        return;
    vb::Variant identify;
    try {
        identify = create(factory, QStringLiteral("Typelens.Identify"));
    } catch (...) {
        // Typelens not installed: the member lists go without this object.
        qCDebug(lcScripting) << "no members of" << interfaceName << ":"
                             << vb::currentExceptionText();
        return;
    }
    try {
        // When describing fails, the inspector made above is still read below, so an interface
        // with the given name can be added without members.
        callMethod(identify, QStringLiteral("ObjectDispatch"), object);
    } catch (...) {
        // An object that does not describe its members gives the interface without
        // members, as the inspector is left empty.
        qCDebug(lcScripting) << "the object for" << interfaceName
                             << "cannot be described:" << vb::currentExceptionText();
    }
    try {
        // When interfaceName is empty, interfaceOf falls back to the inspector's own
        // dispatch-interface name.
        if (const std::optional<ScriptInterface> found = interfaceOf(identify, interfaceName))
            addInterface(referenceId, *found);
    } catch (...) {
        // Nothing of the inspector could be read: nothing is added.
        qCDebug(lcScripting) << "the members for" << interfaceName
                             << "cannot be read:" << vb::currentExceptionText();
    }
}

void ScriptModel::addInterface(int referenceId, const ScriptInterface& source)
{
    // The range is checked here because addInterface is public and may be called with any number.
    if (referenceId < 1 || referenceId > m_references.size())
        return;
    ScriptReference& reference = m_references[referenceId - 1];
    // A name already present drops the whole source, members included.
    if (source.name.isEmpty() || findInterface(reference, source.name) > 0)
        return;
    ScriptInterface& target = reference.interfaces.emplace_back();
    target.name = source.name;
    for (const ScriptMethod& member : source.methods)
        appendMethod(target, member);
    // The whole reference is resolved again, so members added earlier that name this new interface
    // are linked now.
    resolveReturnTypes(referenceId);
}

void ScriptModel::appendMethod(ScriptInterface& target, const ScriptMethod& member)
{
    // Nameless members and the standard automation members are dropped; of two members with the
    // same name, only the first is kept.
    if (member.name.isEmpty() || isPlumbing(member.name))
        return;
    for (const ScriptMethod& existing : target.methods) {
        if (vb::equalsText(existing.name, member.name))
            return; // the first one stays
    }
    ScriptMethod added = member;
    // returnRef is reset so that only resolveReturnTypes sets it. returnInterface is kept as
    // given, so a base type (0) is never linked.
    added.returnRef = -1;
    target.methods.append(added);
}

void ScriptModel::resolveReturnTypes(int ref)
{
    // There is no range check: callers pass only the number of an existing reference.
    ScriptReference& reference = m_references[ref - 1];
    for (ScriptInterface& iface : reference.interfaces) {
        for (ScriptMethod& member : iface.methods) {
            // Only -1 entries are tried, which skips base types (0) and members that are already
            // linked.
            if (member.returnInterface >= 0)
                continue;
            const int found = findInterface(reference, member.returnType);
            // Traced: a member with returnType "Doc" in a reference whose third interface is "Doc"
            // gets returnRef = ref and returnInterface = 3. Names are looked up in the same
            // reference only.
            if (found > 0) {
                member.returnRef = ref;
                member.returnInterface = found;
            }
        }
    }
}

void ScriptModel::addVariable(const QString& name, int referenceId, const vb::Variant& interfaceId)
{
    const ScriptReference* reference = this->reference(referenceId);
    if (!reference)
        return;
    int index = -1;
    if (vb::isNumeric(interfaceId)) {
        double number = 0;
        try {
            // The number is rounded half to even before the range test, so 2.5 picks interface 2
            // and 3.5 picks 4; a conversion error or an out-of-range number declares nothing.
            number = vb::roundHalfEven(vb::toDouble(interfaceId));
        } catch (const vb::Error&) {
            return;
        }
        if (number < 1 || number > reference->interfaces.size())
            return;
        index = int(number);
    } else {
        // Otherwise the value is read as text and matched against interface names, and the first
        // match gives the 1-based index.
        const QString wanted = vb::toText(interfaceId);
        for (int i = 0; i < reference->interfaces.size(); ++i) {
            if (vb::equalsText(reference->interfaces.at(i).name, wanted)) {
                index = i + 1;
                break;
            }
        }
        if (index < 0)
            return;
    }
    // The interface name stored is the one held by the reference, not the text that was passed in.
    m_variables.append({name, reference->interfaces.at(index - 1).name, referenceId, index});
}

void ScriptModel::writeReferenceResource(int referenceId, const QString& path) const
{
    const ScriptReference* reference = this->reference(referenceId);
    if (!reference)
        return;
    QString out = QStringLiteral("STRINGTABLE DISCARDABLE\r\nBEGIN\r\n");
    QString chunk;
    // Entry ids rise by one from 20000, one id per flushed chunk.
    int id = 20000;
    auto entry = [&] {
        out += QString::number(id++) + QStringLiteral(" \"") + chunk + QStringLiteral("\"\r\n");
        chunk.clear();
    };
    // A chunk is flushed only after a whole METHOD or INTERFACE, once it passes 800 characters, so
    // an entry can exceed 800 by one member's text.
    auto entryWhenLong = [&] {
        if (chunk.size() > 800)
            entry();
    };
    // Closing tags go through the same call, with a name beginning "/" and an empty value.
    auto tag = [&](const QString& name) { chunk += XmlElement(name, QString(), false); };
    auto element = [&](const QString& name, const vb::Variant& value) {
        chunk += XmlElement(name, value, true);
    };
    tag("REFERENCE");
    element("FileName", reference->fileName);
    element("LibName", reference->libName);
    tag("INTERFACES");
    for (const ScriptInterface& iface : reference->interfaces) {
        tag("INTERFACE");
        element("Name", iface.name);
        tag("METHODS");
        for (const ScriptMethod& m : iface.methods) {
            tag("METHOD");
            element("Name", m.name);
            // On reading back, readBoolean accepts "True", "False" or a number for this field.
            element("IsProperty", m.isProperty);
            element("Params", m.params);
            element("ReturnType", m.returnType);
            tag("/METHOD");
            entryWhenLong();
        }
        tag("/METHODS");
        tag("/INTERFACE");
        entryWhenLong();
    }
    tag("/INTERFACES");
    tag("/REFERENCE");
    // The last chunk is always written, since at least the REFERENCE tags are in it.
    entry();
    out += QStringLiteral("END\r\n");
    // The text is encoded with vb::encode1254 before saving; the last argument is passed to
    // vb::saveFile together with the path and bytes.
    vb::saveFile(path, vb::encode1254(out), QStringLiteral("WriteReferenceResource"));
}

QStringList ScriptModel::variableNames() const
{
    QStringList names;
    for (const ScriptVariable& v : m_variables)
        names.append(v.name);
    return names;
}

const ScriptReference* ScriptModel::reference(int ref) const
{
    // Lookups are chained: method() checks interface(), which checks reference(), so one
    // out-of-range number at any level gives nullptr.
    return ref >= 1 && ref <= m_references.size() ? &m_references.at(ref - 1) : nullptr;
}

const ScriptInterface* ScriptModel::interface(int ref, int iface) const
{
    const ScriptReference* r = reference(ref);
    return r && iface >= 1 && iface <= r->interfaces.size() ? &r->interfaces.at(iface - 1)
                                                            : nullptr;
}

const ScriptMethod* ScriptModel::method(int ref, int iface, int member) const
{
    const ScriptInterface* i = interface(ref, iface);
    return i && member >= 1 && member <= i->methods.size() ? &i->methods.at(member - 1) : nullptr;
}

const ScriptVariable* ScriptModel::variable(const QString& name) const
{
    // A linear scan returns the first declaration, so a later duplicate is never found.
    for (const ScriptVariable& v : m_variables) {
        if (vb::equalsText(v.name, name))
            return &v;
    }
    return nullptr;
}

void initScriptModel(ScriptModel& model, bool group, bool section)
{
    // A model that already holds its own document passes empty text, which makes
    // addReferenceWithXML read and consume that document; otherwise the built-in document is read.
    const QString text = model.typeLibXml().isEmpty() ? builtInDocument() : QString();
    const int ref = model.addReferenceWithXML(text);
    // A document that does not read declares no variables.
    if (ref <= 0)
        return;
    // Variables are bound by interface name, so a document without that interface silently leaves
    // the variable out.
    model.addVariable("VorT", ref, vb::Variant(QStringLiteral("Vorbook")));
    if (group)
        model.addVariable("VorG", ref, vb::Variant(QStringLiteral("VorGroup")));
    if (section)
        model.addVariable("VorS", ref, vb::Variant(QStringLiteral("VorSection")));
}

} // namespace scripting
