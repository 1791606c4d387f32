#include "platform/xml/Dom.h"

#include <pugixml.hpp>

#include <algorithm>

namespace xml {

struct DocumentData
{
    pugi::xml_document doc;
    QByteArray text; // what was parsed, for where a node stands
};

namespace {

// The parser keeps text as C strings, so a NUL character in text, which our own
// writer can produce, travels through it as this noncharacter and is put back when
// the text is read.
constexpr char16_t kNulStandIn = 0xFDD0;

QString fromUtf8(const char* s)
{
    QString t = QString::fromUtf8(s);
    t.replace(QChar(kNulStandIn), QChar(u'\0'));
    return t;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

// A path made only of element names separated by "/": the common case, answered
// without compiling an XPath query.
bool plainNamePath(const QString& path, QList<QByteArray>* steps)
{
    if (path.isEmpty())
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& p : parts) {
        if (p.isEmpty() || !isNameStart(p.at(0)))
            return false;
        for (QChar c : p)
            if (!isNameChar(c))
                return false;
        steps->append(p.toUtf8());
    }
    return true;
}

void collect(pugi::xml_node from, const QList<QByteArray>& steps, qsizetype step,
             QList<pugi::xml_node>* out, bool firstOnly)
{
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || steps.at(step) != c.name())
            continue;
        if (step + 1 == steps.size())
            out->append(c);
        else
            collect(c, steps, step + 1, out, firstOnly);
        if (firstOnly && !out->isEmpty())
            return;
    }
}

[[noreturn]] void raiseXPath(const QString& path, const char* what)
{
    throw vb::Error(static_cast<int>(0x80004005u), QStringLiteral("selectNodes"),
                    QStringLiteral("Invalid XPath \"%1\": %2").arg(path, fromUtf8(what)));
}

QList<pugi::xml_node> select(pugi::xml_node from, const QString& path, bool firstOnly)
{
    QList<pugi::xml_node> out;
    if (!from)
        return out;
    QList<QByteArray> steps;
    if (plainNamePath(path, &steps)) {
        collect(from, steps, 0, &out, firstOnly);
        return out;
    }
    try {
        const QByteArray q = path.toUtf8();
        pugi::xpath_query query(q.constData());
        pugi::xpath_node_set set = query.evaluate_node_set(from);
        set.sort();
        for (const pugi::xpath_node& n : set) {
            if (n.node()) {
                out.append(n.node());
                if (firstOnly)
                    break;
            }
        }
    } catch (const pugi::xpath_exception& e) {
        raiseXPath(path, e.what());
    }
    return out;
}

// Walks the nodes below `top` in document order without recursion: the next node
// after `n`, or null when the walk is done. `depth` follows the level below `top`.
pugi::xml_node nextInWalk(pugi::xml_node top, pugi::xml_node n, int* depth)
{
    if (pugi::xml_node child = n.first_child()) {
        ++*depth;
        return child;
    }
    while (n != top) {
        if (pugi::xml_node sibling = n.next_sibling())
            return sibling;
        n = n.parent();
        --*depth;
    }
    return pugi::xml_node();
}

void appendText(pugi::xml_node top, QByteArray* out)
{
    int depth = 0;
    for (pugi::xml_node c = nextInWalk(top, top, &depth); c; c = nextInWalk(top, c, &depth)) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out->append(c.value());
    }
}

// Where an offset of the parsed text stands, as " (line L, column C)".
QString lineColumn(const QByteArray& utf8, std::ptrdiff_t offset)
{
    const QByteArray before = utf8.left(qsizetype(offset));
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = before.size() - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
}

// A character XML text may hold: a reference to anything else is refused. The two
// noncharacters U+FFFE and U+FFFF pass, as text read in UTF-8 may hold them as they
// are and our writer writes them as references.
bool isXmlChar(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFF) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The offset of the first character reference ("&#N;", "&#xH;") in markup or attribute
// values that names no character XML allows, or -1. The parser would turn such a
// reference into bytes that are no text (a lone surrogate, a control character).
// Comments, CDATA sections and processing instructions hold no references.
std::ptrdiff_t firstInvalidReference(const QByteArray& utf8, QByteArray* written)
{
    const QByteArrayView view(utf8);
    const char* const data = utf8.constData();
    const qsizetype n = utf8.size();
    auto skipTo = [&](qsizetype from, const char* end) {
        const qsizetype at = utf8.indexOf(end, from);
        return at < 0 ? n : at + qsizetype(qstrlen(end));
    };
    qsizetype i = 0;
    while (i < n) {
        const char c = data[i];
        if (c == '<') {
            if (view.sliced(i).startsWith("<!--"))
                i = skipTo(i + 4, "-->");
            else if (view.sliced(i).startsWith("<![CDATA["))
                i = skipTo(i + 9, "]]>");
            else if (view.sliced(i).startsWith("<?"))
                i = skipTo(i + 2, "?>");
            else
                ++i;
            continue;
        }
        if (c != '&' || i + 2 >= n || data[i + 1] != '#') {
            ++i;
            continue;
        }
        const bool hex = data[i + 2] == 'x';
        qsizetype j = i + (hex ? 3 : 2);
        quint64 value = 0;
        int digits = 0;
        for (; j < n; ++j) {
            const char d = data[j];
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            if (v < 0)
                break;
            value = std::min<quint64>(value * (hex ? 16 : 10) + quint64(v), 0x110000);
            ++digits;
        }
        // What is no reference at all is left to the parser, which keeps it as text.
        if (digits > 0 && j < n && data[j] == ';' && !isXmlChar(quint32(value))) {
            *written = utf8.sliced(i, j + 1 - i);
            return std::ptrdiff_t(i);
        }
        i = j;
    }
    return -1;
}

struct StringWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

} // namespace

Node::Node(std::shared_ptr<const DocumentData> doc, pugi::xml_node_struct* node)
    : m_doc(node ? std::move(doc) : nullptr), m_node(node)
{}

pugi::xml_node Node::handle() const
{
    return pugi::xml_node(m_node);
}

bool Node::isElement() const
{
    return handle().type() == pugi::node_element;
}

bool Node::isText() const
{
    const auto t = handle().type();
    return t == pugi::node_pcdata || t == pugi::node_cdata;
}

bool Node::isDocument() const
{
    return handle().type() == pugi::node_document;
}

Node Node::selectSingleNode(const QString& path) const
{
    const QList<pugi::xml_node> found = select(handle(), path, true);
    return found.isEmpty() ? Node() : Node(m_doc, found.first().internal_object());
}

QList<Node> Node::selectNodes(const QString& path) const
{
    QList<Node> out;
    for (const pugi::xml_node& n : select(handle(), path, false))
        out.append(Node(m_doc, n.internal_object()));
    return out;
}

Node Node::firstChild() const
{
    return Node(m_doc, handle().first_child().internal_object());
}

Node Node::nextSibling() const
{
    return Node(m_doc, handle().next_sibling().internal_object());
}

Node Node::parentNode() const
{
    return Node(m_doc, handle().parent().internal_object());
}

QList<Node> Node::childNodes() const
{
    QList<Node> out;
    for (pugi::xml_node c = handle().first_child(); c; c = c.next_sibling())
        out.append(Node(m_doc, c.internal_object()));
    return out;
}

QString Node::nodeName() const
{
    switch (handle().type()) {
    case pugi::node_element:
        return fromUtf8(handle().name());
    case pugi::node_pcdata:
        return QStringLiteral("#text");
    case pugi::node_cdata:
        return QStringLiteral("#cdata-section");
    case pugi::node_document:
        return QStringLiteral("#document");
    case pugi::node_comment:
        return QStringLiteral("#comment");
    case pugi::node_pi:
        return fromUtf8(handle().name());
    default:
        return QString();
    }
}

vb::Variant Node::nodeValue() const
{
    switch (handle().type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        return vb::Variant(fromUtf8(handle().value()));
    default:
        return vb::Variant::null();
    }
}

QString Node::text() const
{
    const pugi::xml_node n = handle();
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
        return fromUtf8(n.value());
    QByteArray out;
    appendText(n, &out);
    return fromUtf8(out.constData());
}

QString Node::xml() const
{
    if (isNull())
        return QString();
    StringWriter w;
    handle().print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return fromUtf8(w.bytes.constData());
}

QString Node::attribute(const QString& name) const
{
    const QByteArray n = name.toUtf8();
    return fromUtf8(handle().attribute(n.constData()).value());
}

bool Node::hasAttribute(const QString& name) const
{
    const QByteArray n = name.toUtf8();
    return bool(handle().attribute(n.constData()));
}

QStringList Node::attributeNames() const
{
    QStringList names;
    for (const pugi::xml_attribute& a : handle().attributes())
        names.append(fromUtf8(a.name()));
    return names;
}

QString Node::position() const
{
    const pugi::xml_node n = handle();
    std::ptrdiff_t offset = n ? n.offset_debug() : -1;
    if (offset < 0 || n.type() == pugi::node_document)
        return QString();
    // The offset of an element is that of its name, of a processing instruction that
    // of its target: back to the "<", and the "?".
    if (n.type() == pugi::node_element) {
        offset -= 1;
    } else if (n.type() == pugi::node_pi) {
        offset -= 2;
    } else if (n.type() == pugi::node_pcdata) {
        // Text at its first character that is not white space.
        for (const char* c = n.value(); *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r'; ++c)
            ++offset;
    }
    return lineColumn(m_doc->text, qMin<std::ptrdiff_t>(offset, m_doc->text.size()));
}

Document::Document() : m_doc(std::make_shared<DocumentData>()) {}

bool Document::loadXML(const QString& text, References references)
{
    // A fresh store each time: nodes handed out earlier keep the old one alive.
    m_doc = std::make_shared<DocumentData>();
    m_error.clear();

    // CR LF becomes LF before parsing; the parser's own line-end handling is off so
    // that a lone CR stays. Character references (&#13;) are not touched, as XML wants.
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A NUL character, which no XML text may hold, is refused where only such
    // characters may stand, as a reference to it is; else it passes as its stand-in.
    if (const qsizetype nul = normalised.indexOf(QChar(u'\0'));
        nul >= 0 && references == References::XmlCharsOnly) {
        const QByteArray before = QStringView(normalised).first(nul).toUtf8();
        m_doc = std::make_shared<DocumentData>();
        m_error = QStringLiteral("Invalid character NUL") + lineColumn(before, before.size());
        return false;
    }
    normalised.replace(QChar(u'\0'), QChar(kNulStandIn));
    const QByteArray utf8 = normalised.toUtf8();

    const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_doctype;
    auto fail = [&](const QString& why) {
        m_doc = std::make_shared<DocumentData>();
        m_error = why;
        return false;
    };
    const pugi::xml_parse_result r = m_doc->doc.load_buffer(
        utf8.constData(), std::size_t(utf8.size()), options, pugi::encoding_utf8);
    if (!r)
        return fail(fromUtf8(r.description()) + lineColumn(utf8, r.offset));
    // Whoever reads a document may walk it recursively: nesting deeper than any of our
    // documents needs is refused here, long before a reader could run out of stack.
    int depth = 0;
    const pugi::xml_node top = m_doc->doc;
    for (pugi::xml_node n = nextInWalk(top, top, &depth); n; n = nextInWalk(top, n, &depth)) {
        if (depth > MaxDepth && n.type() == pugi::node_element)
            return fail(
                QStringLiteral("Elements are nested more than %1 levels deep.").arg(MaxDepth) +
                lineColumn(utf8, n.offset_debug()));
    }
    // Where a node of the document starts, for the refusals below: an element at its
    // "<", text at its first character, a document type at "<!DOCTYPE".
    auto at = [&](pugi::xml_node c) {
        std::ptrdiff_t offset = c.offset_debug();
        if (c.type() == pugi::node_element)
            offset -= 1;
        else if (c.type() == pugi::node_doctype)
            offset = std::max<std::ptrdiff_t>(0, qsizetype(utf8.lastIndexOf("<!", offset)));
        else if (c.type() == pugi::node_cdata)
            offset -= 9; // "<![CDATA["
        return lineColumn(utf8, std::clamp<std::ptrdiff_t>(offset, 0, utf8.size()));
    };
    int elements = 0;
    for (pugi::xml_node c = m_doc->doc.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
        case pugi::node_doctype:
            // Document type declarations are refused: no entity expansion, no DTD.
            return fail(QStringLiteral("DTD is prohibited.") + at(c));
        case pugi::node_element:
            if (++elements > 1)
                return fail(
                    QStringLiteral("Only one top level element is allowed in an XML document.") +
                    at(c));
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return fail(QStringLiteral("Invalid at the top level of the document.") + at(c));
        default:
            break;
        }
    }
    if (elements == 0)
        return fail(QStringLiteral("XML document must have a top level element.") +
                    lineColumn(utf8, utf8.size()));
    QByteArray reference;
    if (const std::ptrdiff_t at =
            references == References::XmlCharsOnly ? firstInvalidReference(utf8, &reference) : -1;
        at >= 0)
        return fail(
            QStringLiteral("Invalid character reference %1").arg(QString::fromLatin1(reference)) +
            lineColumn(utf8, at));
    m_doc->text = utf8;
    return true;
}

Node Document::documentElement() const
{
    return Node(m_doc, m_doc->doc.document_element().internal_object());
}

Node Document::node() const
{
    return Node(m_doc, m_doc->doc.internal_object());
}

} // namespace xml
