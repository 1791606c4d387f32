#pragma once

#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace pugi {
class xml_node;
struct xml_node_struct;
} // namespace pugi

namespace xml {

struct DocumentData;

// A node of a parsed document: a light handle that keeps its document alive, so a
// node stays valid after the Document it came from is reloaded or destroyed.
class Node
{
public:
    Node() = default; // the null node

    bool isNull() const { return !m_node; }
    bool isElement() const;
    bool isText() const; // text or CDATA
    bool isDocument() const;

    // Child-element selection. A path of plain element names ("ITEM", "A/B") walks the
    // children directly; anything else is evaluated as XPath relative to this node.
    // A malformed XPath raises vb::Error.
    Node selectSingleNode(const QString& path) const;
    QList<Node> selectNodes(const QString& path) const;

    Node firstChild() const;
    Node nextSibling() const;
    Node parentNode() const;
    QList<Node> childNodes() const;

    // The element's name; "#text", "#cdata-section", "#document" for the others.
    QString nodeName() const;
    // The text of a text node; Null for elements and the document.
    vb::Variant nodeValue() const;
    // The text of the node and all its descendants.
    QString text() const;
    // The node written as XML text.
    QString xml() const;
    // The value of an attribute of an element; empty when absent.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    // The names of the element's attributes, in the order of the text.
    QStringList attributeNames() const;
    // Where the node starts in the parsed text (an element at its "<", text at its first
    // character that is not white space), as the parse errors say it: " (line L, column
    // C)", columns in bytes of UTF-8; empty for the null node and the document.
    QString position() const;

    friend bool operator==(const Node& a, const Node& b) { return a.m_node == b.m_node; }

private:
    friend class Document;
    Node(std::shared_ptr<const DocumentData> doc, pugi::xml_node_struct* node);
    pugi::xml_node handle() const;

    std::shared_ptr<const DocumentData> m_doc;
    pugi::xml_node_struct* m_node = nullptr;
};

// The deepest nesting of elements a document may have (the root element is level 1).
constexpr int MaxDepth = 256;

// A parsed XML document. Parsing never reads a DTD, never resolves an external
// entity and never goes to the network. Line ends: CR LF becomes LF, a lone CR stays.
// Text nodes made only of white space are dropped. A document whose elements nest
// deeper than MaxDepth is refused, so no reader can run out of stack walking it.
class Document
{
public:
    Document();

    // What a numeric character reference may name.
    enum class References
    {
        AnyCode,     // whatever the parser makes of it, a control character included;
                     // a NUL character in the text is kept too
        XmlCharsOnly // only characters XML text may hold: "&#1;" or "&#xD800;" fail, and
                     // so does a NUL character in the text (with its line and column)
    };

    // Parses the text. On failure returns false and the document has no content.
    bool loadXML(const QString& text, References references = References::AnyCode);
    // Why the last loadXML failed; empty after a success.
    QString parseError() const { return m_error; }

    Node documentElement() const;
    // The document node itself: selection from here starts above the root element,
    // so selectSingleNode("REPORT") finds a root element named REPORT.
    Node node() const;
    Node selectSingleNode(const QString& path) const { return node().selectSingleNode(path); }
    QList<Node> selectNodes(const QString& path) const { return node().selectNodes(path); }

private:
    std::shared_ptr<DocumentData> m_doc;
    QString m_error;
};

} // namespace xml
