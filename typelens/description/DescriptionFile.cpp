#include "typelens/description/DescriptionFile.h"

#include <QFile>
#include <QSet>
#include <QStringView>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace typelens {

namespace {

[[noreturn]] void refuse(const QString& why)
{
    throw vb::Error(TypeLibraryError, QStringLiteral("IdentifyFile.TypeLibraryPath"),
                    QStringLiteral("The description file cannot be read: ") + why);
}

[[noreturn]] void refuseTooLarge()
{
    refuse(QStringLiteral("it is larger than %1 bytes.").arg(kMaxDescriptionSize));
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

bool named(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// D-Bus nests containers at most 64 deep; deeper signatures are not one type.
constexpr int kMaxSignatureDepth = 64;

// The basic types and the variant, by their type code.
const struct
{
    char16_t code;
    quint16 vt;
} kCodes[] = {
    {u'y', VT_UI1},  {u'b', VT_BOOL}, {u'n', VT_I2},      {u'q', VT_UI2},
    {u'i', VT_I4},   {u'u', VT_UI4},  {u'x', VT_I8},      {u't', VT_UI8},
    {u'd', VT_R8},   {u's', VT_BSTR}, {u'v', VT_VARIANT}, {u'o', VT_BSTR}, // object path
    {u'g', VT_BSTR},                                                       // signature
    {u'h', VT_UI4}, // a file descriptor travels as its index
};

bool parseType(QStringView sig, qsizetype& pos, int depth, TypeDesc& out)
{
    if (pos >= sig.size() || depth > kMaxSignatureDepth)
        return false;
    const char16_t c = sig[pos++].unicode();
    for (const auto& code : kCodes) {
        if (code.code == c) {
            out = TypeDesc::of(code.vt);
            return true;
        }
    }
    switch (c) {
    case u'a': {
        if (pos < sig.size() && sig[pos] == u'{') {
            // A dictionary: an array of key and value pairs, which no variant type
            // names; its entries read as variants.
            ++pos;
            TypeDesc key, value;
            if (!parseType(sig, pos, depth + 1, key) || !parseType(sig, pos, depth + 1, value) ||
                pos >= sig.size() || sig[pos] != u'}')
                return false;
            ++pos;
            out = TypeDesc::safeArrayOf(TypeDesc::of(VT_VARIANT));
            return true;
        }
        TypeDesc element;
        if (!parseType(sig, pos, depth + 1, element))
            return false;
        out = TypeDesc::safeArrayOf(element);
        return true;
    }
    case u'(': {
        // A structure: no variant type names it either.
        int fields = 0;
        while (pos < sig.size() && sig[pos] != u')') {
            TypeDesc field;
            if (!parseType(sig, pos, depth + 1, field))
                return false;
            ++fields;
        }
        if (pos >= sig.size() || fields == 0)
            return false;
        ++pos;
        out = TypeDesc::of(VT_VARIANT);
        return true;
    }
    default:
        return false;
    }
}

vb::Variant wholeNumber(qint64 v)
{
    // Beyond a Long the value is a Double, as a script literal of that size is.
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return vb::Variant::fromLong(qint32(v));
    return vb::Variant::fromDouble(double(v));
}

// The value of an enumeration member, by the enumeration's type; Empty when the text
// is not a value of that type.
vb::Variant constantValue(quint16 vt, const QString& raw)
{
    const QString t = raw.trimmed();
    const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    bool ok = false;
    switch (vt) {
    case VT_BSTR:
        return vb::Variant(raw);
    case VT_BOOL:
        if (t == u"true" || t == u"false")
            return vb::Variant(t == u"true");
        return {};
    case VT_R8: {
        const double d = t.toDouble(&ok);
        return ok && std::isfinite(d) ? vb::Variant::fromDouble(d) : vb::Variant();
    }
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8: {
        const quint64 v = hex ? t.mid(2).toULongLong(&ok, 16) : t.toULongLong(&ok, 10);
        const quint64 max = vt == VT_UI1   ? 0xFFu
                            : vt == VT_UI2 ? 0xFFFFu
                            : vt == VT_UI4 ? 0xFFFFFFFFu
                                           : std::numeric_limits<quint64>::max();
        if (!ok || v > max)
            return {};
        if (vt == VT_UI1)
            return vb::Variant::fromByte(quint8(v));
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return vb::Variant::fromDouble(double(v));
        return wholeNumber(qint64(v));
    }
    case VT_I2:
    case VT_I4:
    case VT_I8: {
        const qint64 v = hex ? t.mid(2).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
        const qint64 limit = vt == VT_I2   ? std::numeric_limits<qint16>::max()
                             : vt == VT_I4 ? std::numeric_limits<qint32>::max()
                                           : std::numeric_limits<qint64>::max();
        if (!ok || v > limit || v < -limit - 1)
            return {};
        if (vt == VT_I2)
            return vb::Variant::fromInteger(qint16(v));
        return wholeNumber(v);
    }
    default:
        return {};
    }
}

ParamDesc argument(const pugi::xml_node& arg, quint16 flags)
{
    ParamDesc p;
    p.name = text(arg.attribute("name").value());
    p.type = typeOfSignature(text(arg.attribute("type").value()));
    p.flags = flags;
    if (flags & PARAMFLAG_FOUT)
        p.type = TypeDesc::pointerTo(p.type);
    return p;
}

// A method: its in arguments are parameters; a single out argument is its result, as
// a dispatch interface gives it; several out arguments stay out parameters.
FuncDesc method(const pugi::xml_node& node)
{
    FuncDesc f;
    f.name = text(node.attribute("name").value());
    auto isOut = [](const pugi::xml_node& arg) {
        return std::strcmp(arg.attribute("direction").as_string("in"), "out") == 0;
    };
    int outs = 0;
    for (pugi::xml_node arg = node.child("arg"); arg; arg = arg.next_sibling("arg"))
        outs += isOut(arg) ? 1 : 0;
    for (pugi::xml_node arg = node.child("arg"); arg; arg = arg.next_sibling("arg")) {
        const bool out = isOut(arg);
        if (out && outs == 1)
            f.result = typeOfSignature(text(arg.attribute("type").value()));
        else
            f.params.append(argument(arg, out ? PARAMFLAG_FOUT : PARAMFLAG_FIN));
    }
    return f;
}

// A property gives a get accessor when it can be read and a put accessor (whose value
// parameter has no name) when it can be written.
void property(const pugi::xml_node& node, QList<FuncDesc>& functions)
{
    const QString name = text(node.attribute("name").value());
    const TypeDesc type = typeOfSignature(text(node.attribute("type").value()));
    const QString access = text(node.attribute("access").as_string("read"));
    if (access != u"write") {
        FuncDesc get;
        get.name = name;
        get.invokeKind = INVOKE_PROPERTYGET;
        get.result = type;
        functions.append(get);
    }
    if (access == u"write" || access == u"readwrite") {
        FuncDesc put;
        put.name = name;
        put.invokeKind = INVOKE_PROPERTYPUT;
        put.params.append(ParamDesc{QString(), type, PARAMFLAG_FIN});
        functions.append(put);
    }
}

DescribedType interfaceOf(const pugi::xml_node& node)
{
    DescribedType t;
    t.kind = DescribedType::Kind::Interface;
    t.name = text(node.attribute("name").value());
    // Signals are left out: scripts do not call them.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (named(c, "method"))
            t.functions.append(method(c));
        else if (named(c, "property"))
            property(c, t.functions);
    }
    return t;
}

DescribedType enumOf(const pugi::xml_node& node)
{
    DescribedType t;
    t.kind = DescribedType::Kind::Enum;
    t.name = text(node.attribute("name").value());
    const TypeDesc type = typeOfSignature(text(node.attribute("type").as_string("i")));
    for (pugi::xml_node m = node.child("member"); m; m = m.next_sibling("member")) {
        VarDesc v;
        v.name = text(m.attribute("name").value());
        v.type = type;
        v.value = constantValue(type.vt, text(m.attribute("value").value()));
        t.members.append(v);
    }
    return t;
}

QByteArray readRegularFile(const QString& path)
{
    if (path.isEmpty())
        refuse(QStringLiteral("no file name was given."));
    // Opened without waiting, so a pipe or a device never blocks; only regular files
    // are read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        refuse(qt_error_string(errno) + QLatin1Char('.'));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refuse(QStringLiteral("it is not a regular file."));
    if (st.st_size > kMaxDescriptionSize)
        refuseTooLarge();
    // Read up to one byte past the limit: a file that grew meanwhile is refused too.
    QByteArray data(qsizetype(kMaxDescriptionSize + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t n = ::read(fd, data.data() + filled, std::size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(qt_error_string(errno) + QLatin1Char('.'));
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > kMaxDescriptionSize)
        refuseTooLarge();
    data.truncate(filled);
    return data;
}

} // namespace

TypeDesc typeOfSignature(const QString& signature)
{
    qsizetype pos = 0;
    TypeDesc type;
    if (parseType(signature, pos, 0, type) && pos == signature.size())
        return type;
    return TypeDesc::of(VT_VARIANT);
}

QList<DescribedType> readDescriptionFile(const QString& path)
{
    return readDescription(readRegularFile(path));
}

QList<DescribedType> readDescription(const QByteArray& data)
{
    if (data.size() > kMaxDescriptionSize)
        refuseTooLarge();
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(data.constData(), std::size_t(data.size()),
                        pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!r) {
        const QByteArray before = data.left(qsizetype(r.offset));
        refuse(QStringLiteral("%1 (line %2, column %3).")
                   .arg(text(r.description()))
                   .arg(before.count('\n') + 1)
                   .arg(before.size() - before.lastIndexOf('\n')));
    }
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        // The usual D-Bus document type names only its root and where its DTD lives,
        // which is never fetched; declarations inside one are refused rather than read.
        if (c.type() == pugi::node_doctype && std::strchr(c.value(), '['))
            refuse(QStringLiteral("it declares entities or a DTD."));
    }
    const pugi::xml_node root = doc.document_element();
    if (!named(root, "node"))
        refuse(QStringLiteral("it is not a D-Bus introspection document (the root "
                              "element is not node)."));

    // Interfaces and enumerations of the root and its child nodes, in document order;
    // walked with a stack of its own, since nodes may nest as deep as the file allows.
    QList<DescribedType> types;
    QSet<QString> seen;
    std::vector<pugi::xml_node> next{root.first_child()};
    while (!next.empty()) {
        const pugi::xml_node c = next.back();
        if (!c) {
            next.pop_back();
            continue;
        }
        next.back() = c.next_sibling();
        if (named(c, "node")) {
            next.push_back(c.first_child());
            continue;
        }
        const bool isInterface = named(c, "interface");
        if (!isInterface && !named(c, "enum"))
            continue;
        const QString name = text(c.attribute("name").value());
        // A type without a name cannot be listed; one named twice is listed once.
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        types.append(isInterface ? interfaceOf(c) : enumOf(c));
    }
    return types;
}

} // namespace typelens
