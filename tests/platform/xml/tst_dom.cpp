/*
 * Checks the xml::Document and xml::Node wrappers: what a load keeps of the text (no
 * whitespace-only text, one text node across references, line ends as the parser reads them),
 * which inputs it refuses and the exact error text with line and column, XPath selection from
 * nodes and from the document, and the free functions firstNonXmlChar and invalidCharText.
 * Fixtures come from VOR_TEST_DATA_DIR through load(), which ends the run outright if a file is
 * missing or does not parse, so each test starts from a known tree. Slots ending in _data only add
 * rows; QtTest runs the slot of the same name once per row, and that slot reads the row with
 * QFETCH.
 */
#include "platform/vb/Convert.h"
#include "platform/xml/Dom.h"
#include "platform/xml/XmlChars.h"

#include <QtTest>

namespace {

// Reads the fixture as UTF-8 from the xml folder under VOR_TEST_DATA_DIR. qFatal stops the whole
// process, not just one test, because every caller needs the file to exist.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(VOR_TEST_DATA_DIR "/xml/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(f.readAll());
}

// Returns a document that has loaded; a parse failure is fatal and prints the parser's message.
// Tests that expect a load to fail call loadXML on their own document instead.
xml::Document load(const char* name)
{
    xml::Document doc;
    if (!doc.loadXML(fixture(name)))
        qFatal("fixture %s does not parse: %s", name, qPrintable(doc.parseError()));
    return doc;
}

// Keeps the nodes' order, so comparing the result with a list checks both which nodes there are
// and their order.
QStringList names(const QList<xml::Node>& nodes)
{
    QStringList out;
    for (const xml::Node& n : nodes)
        out << n.nodeName();
    return out;
}

} // namespace

// QtTest runs these slots in the order declared, and each slot ending in _data supplies the rows
// for the slot of the same name.
class TestDom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whitespaceOnlyTextDropped();
    void entityReferencesGiveOneTextNode();
    void lineEnds();
    void dtdRefused();
    void deepNestingRefused();
    void brokenTextLeavesNoRoot();
    void failedReloadKeepsOldNodesAlive();
    void controlCharactersAccepted();
    void referencesToXmlCharactersOnly_data();
    void referencesToXmlCharactersOnly();
    void charactersNoDocumentHolds_data();
    void charactersNoDocumentHolds();
    void selection_data();
    void selection();
    void malformedXPathRaises();
    void nodeProperties();
    void documentSelection();
};

void TestDom::whitespaceOnlyTextDropped()
{
    const xml::Document doc = load("whitespace.xml");
    const xml::Node root = doc.documentElement();
    // Blank text between the elements leaves no node, so only the three elements remain as
    // children.
    QCOMPARE(names(root.childNodes()), QStringList({"A", "B", "C"}));
    // B holds only blanks, so it has no child at all rather than an empty text node.
    QVERIFY(root.selectSingleNode(QStringLiteral("B")).firstChild().isNull());
    // Text with something besides blanks keeps its blanks.
    QVERIFY(root.selectSingleNode(QStringLiteral("C")).firstChild().nodeValue() ==
            vb::Variant(QStringLiteral(" y ")));
}

void TestDom::entityReferencesGiveOneTextNode()
{
    const xml::Document doc = load("entities.xml");
    const xml::Node v = doc.documentElement().selectSingleNode(QStringLiteral("V"));
    const QList<xml::Node> children = v.childNodes();
    // The references in V do not split its text: one text node holds the whole value, with each
    // reference already replaced.
    QCOMPARE(children.size(), 1);
    QVERIFY(children.first().isText());
    QCOMPARE(vb::toString(children.first().nodeValue()), QString::fromUtf8("a & b <c> Ğı \"q\""));
}

void TestDom::lineEnds()
{
    const xml::Document doc = load("lineends.xml");
    const xml::Node root = doc.documentElement();
    // CR LF becomes LF, a lone CR stays, character references stay as written.
    QCOMPARE(vb::toString(root.selectSingleNode(QStringLiteral("Script")).firstChild().nodeValue()),
             QStringLiteral("line1\nline2\rstill2\nline3\r\nline4"));
    QCOMPARE(root.selectSingleNode(QStringLiteral("Attr")).attribute(QStringLiteral("v")),
             QStringLiteral("a b"));
}

void TestDom::dtdRefused()
{
    xml::Document doc;
    QVERIFY(!doc.loadXML(fixture("doctype.xml")));
    QVERIFY(doc.documentElement().isNull());
    QCOMPARE(doc.parseError(), QStringLiteral("DTD is prohibited. (line 2, column 1)"));
}

// Nesting deeper than MaxDepth is refused, saying where; up to it a document loads and
// its text reads without running out of stack.
void TestDom::deepNestingRefused()
{
    // Builds levels nested A elements around x; nested(2) gives <A><A>x</A></A>.
    auto nested = [](int levels) -> QString {
        return QStringLiteral("<A>").repeated(levels) + QStringLiteral("x") +
               QStringLiteral("</A>").repeated(levels);
    };
    xml::Document doc;
    // Exactly MaxDepth levels load; QVERIFY2 shows the parser's message if they do not.
    QVERIFY2(doc.loadXML(nested(xml::MaxDepth)), qPrintable(doc.parseError()));
    QCOMPARE(doc.documentElement().text(), QStringLiteral("x"));
    QVERIFY(doc.documentElement().xml().startsWith(QStringLiteral("<A><A>")));
    // //A finds one element per level, MaxDepth in all.
    QCOMPARE(doc.selectNodes(QStringLiteral("//A")).size(), xml::MaxDepth);

    // R adds a level and its own line, so nested(levels - 1) inside R reaches levels deep. One
    // level too many and a hundred thousand give the same message and position, so the parser
    // stops at the first element over the limit instead of reading on.
    for (int levels : {xml::MaxDepth + 1, 100000}) {
        QVERIFY(
            !doc.loadXML(QStringLiteral("<R>\n") + nested(levels - 1) + QStringLiteral("</R>")));
        QVERIFY(doc.documentElement().isNull());
        QCOMPARE(doc.parseError(),
                 QStringLiteral("Elements are nested more than %1 levels deep. (line 2, column %2)")
                     .arg(xml::MaxDepth)
                     .arg((xml::MaxDepth - 1) * 3 + 2));
    }
}

void TestDom::brokenTextLeavesNoRoot()
{
    xml::Document doc;
    // A root from an earlier load is there before the failing load, so the checks after it show
    // the failure clears it: the document gives no root and no selection reaches the old tree.
    QVERIFY(doc.loadXML(QStringLiteral("<ROOT/>")));
    QVERIFY(!doc.documentElement().isNull());
    QVERIFY(!doc.loadXML(fixture("broken.xml")));
    QVERIFY(doc.documentElement().isNull());
    QVERIFY(doc.selectSingleNode(QStringLiteral("ROOT")).isNull());
    QVERIFY(doc.parseError().contains(QLatin1String("line 1")));

    // Empty text, blanks only, text with no element, two roots, an unclosed element and a
    // mismatched end tag: each must fail and leave no root.
    const char* bad[] = {"", "   ", "just text", "<A/><B/>", "<A>", "<A></B>"};
    for (const char* text : bad) {
        QVERIFY2(!doc.loadXML(QString::fromLatin1(text)), text);
        QVERIFY2(doc.documentElement().isNull(), text);
    }
    // A load that succeeds clears the error text the failures left.
    QVERIFY(doc.loadXML(QStringLiteral("<A/>")));
    QVERIFY(doc.parseError().isEmpty());
}

void TestDom::failedReloadKeepsOldNodesAlive()
{
    // v is declared outside the block so it outlives doc; the check after the block expects a node
    // to keep the tree it came from, even after its document failed a reload and was destroyed.
    xml::Node v;
    {
        xml::Document doc = load("entities.xml");
        v = doc.documentElement().selectSingleNode(QStringLiteral("V"));
        QVERIFY(!doc.loadXML(QStringLiteral("<broken")));
    }
    // The document object is gone; the node still reads its text.
    QCOMPARE(v.text(), QString::fromUtf8("a & b <c> Ğı \"q\""));
}

void TestDom::controlCharactersAccepted()
{
    // Control characters that XML does not allow still load by default; compare the XmlCharsOnly
    // rows below, where a reference such as &#1; fails the load.
    const xml::Document doc = load("controls.xml");
    QCOMPARE(doc.documentElement().selectSingleNode(QStringLiteral("V")).text(),
             QStringLiteral("bell\x07tab\tesc\x1b unit\x1f ref\x01"));
    // Even a NUL character, which XML does not allow, comes back.
    xml::Document nul;
    // A NUL in both an attribute and text; W after it must still read c, so the parser does not
    // take the NUL for the end of the input.
    const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    QVERIFY(nul.loadXML(QStringLiteral("<R a=\"") + withNul + QStringLiteral("\"><V>") + withNul +
                        QStringLiteral("</V><W>c</W></R>")));
    QCOMPARE(nul.documentElement().selectSingleNode(QStringLiteral("V")).text(), withNul);
    QCOMPARE(nul.documentElement().selectSingleNode(QStringLiteral("W")).text(),
             QStringLiteral("c"));
    QCOMPARE(nul.documentElement().attribute(QStringLiteral("a")), withNul);
}

// Asked for, a reference to what XML text cannot hold fails the load with where it
// stands, in text and in attribute values; comments, CDATA sections and processing
// instructions hold no references.
void TestDom::referencesToXmlCharactersOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: loads
    QTest::newRow("surrogate in text") << "<R>\n<V>x&#xD800;</V></R>"
                                       << "Invalid character reference &#xD800; (line 2, column 5)";
    // "<R><V>" is six characters, so the reference is at column 7; upper-case hex digits are read
    // too.
    QTest::newRow("low surrogate, upper-case hex")
        << "<R><V>&#xDFFF;</V></R>"
        << "Invalid character reference &#xDFFF; (line 1, column 7)";
    // The same check applies inside attribute values; <R a=" is six characters, so column 7.
    QTest::newRow("control in an attribute")
        << "<R a=\"&#1;\"/>"
        << "Invalid character reference &#1; (line 1, column 7)";
    // A number too large for any integer type still fails as an invalid reference, written out in
    // full in the message, at column 4 after <R>.
    QTest::newRow("huge number")
        << "<R>&#99999999999999999999;</R>"
        << "Invalid character reference &#99999999999999999999; (line 1, column 4)";
    // Tab, LF, CR and space in text, U+FFFD, and U+10FFFF, the highest code point, in an attribute
    // are all characters XML allows, so this row loads.
    QTest::newRow("characters") << "<R a=\"&#x10FFFF;\">&#9;&#10;&#13;&#32;&#xFFFD;</R>"
                                << "";
    QTest::newRow("comment, CDATA, instruction") << "<R><!-- &#1; --><![CDATA[&#1;]]><?p &#1;?></R>"
                                                 << "";
    // Forms without digits or without the closing semicolon are not checked here, and the row
    // expects both loads to succeed.
    QTest::newRow("no reference: left to the parser") << "<R>&#; &#x; &#12</R>"
                                                      << "";
    // A NUL character itself ("@" below), which the parser would take for the end of
    // the text, fails as well; columns count bytes of UTF-8, as the parser's do.
    const auto nul = [](const char* text) {
        // Builds text holding a NUL from a literal, as a C string cannot hold one.
        return QString::fromUtf8(text).replace(QLatin1Char('@'), QChar(u'\0'));
    };
    QTest::newRow("NUL in text") << nul("<R>\n<V>He@llo</V></R>")
                                 << "Invalid character NUL (line 2, column 6)";
    // <R a="x is seven bytes, so column 8.
    QTest::newRow("NUL in an attribute")
        << nul("<R a=\"x@\"/>") << "Invalid character NUL (line 1, column 8)";
    QTest::newRow("NUL after CR LF and a two-byte letter")
        << nul("<R>\r\n\r\n<V>\xC5\x9E@</V></R>") << "Invalid character NUL (line 3, column 6)";
    // "<R><!-- " is eight bytes, column 9; unlike a reference, a NUL in a comment fails.
    QTest::newRow("NUL in a comment")
        << nul("<R><!-- @ --></R>") << "Invalid character NUL (line 1, column 9)";
}

void TestDom::referencesToXmlCharactersOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    xml::Document doc;
    // The load with XmlCharsOnly succeeds exactly when the row expects no error, and parseError
    // then reads empty; otherwise it must match the row's message word for word.
    QCOMPARE(doc.loadXML(text, xml::Document::References::XmlCharsOnly), error.isEmpty());
    QCOMPARE(doc.parseError(), error);
    // Unless asked for, the parser's reading stands.
    QVERIFY2(doc.loadXML(text), qPrintable(doc.parseError()));
}

void TestDom::selection_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("names"); // NAME texts of the selected ITEMs
    // A plain name selects only children of the root, in document order; the ITEM inside GROUP is
    // left out.
    QTest::newRow("children only, in order") << "ITEM" << QStringList{"one", "two", "three"};
    QTest::newRow("two steps") << "GROUP/ITEM" << QStringList{"nested"};
    QTest::newRow("absent") << "NOPE" << QStringList{};
    QTest::newRow("case matters") << "item" << QStringList{};
    QTest::newRow("xpath predicate") << "ITEM[NAME='two']" << QStringList{"two"};
    QTest::newRow("xpath attribute test") << "ITEM[@kind]" << QStringList{"two"};
    // .//ITEM finds descendants in document order, so the nested ITEM in GROUP comes between one
    // and two, GROUP being the root's second child.
    QTest::newRow("xpath descendants") << ".//ITEM" << QStringList{"one", "nested", "two", "three"};
    // XPath positions count from 1, so [3] is the third ITEM child.
    QTest::newRow("xpath position") << "ITEM[3]" << QStringList{"three"};
}

void TestDom::selection()
{
    QFETCH(QString, path);
    QFETCH(QStringList, names);
    const xml::Document doc = load("items.xml");
    const xml::Node root = doc.documentElement();
    QStringList got;
    // Each selected ITEM is named by the text of its NAME child, so the list compares which items
    // were found and in what order.
    for (const xml::Node& n : root.selectNodes(path))
        got << n.selectSingleNode(QStringLiteral("NAME")).text();
    QCOMPARE(got, names);
    const xml::Node first = root.selectSingleNode(path);
    // selectSingleNode gives the first node of the same selection, or a null node when selectNodes
    // finds none.
    QCOMPARE(first.isNull(), names.isEmpty());
    if (!first.isNull())
        QCOMPARE(first.selectSingleNode(QStringLiteral("NAME")).text(), names.first());
}

void TestDom::malformedXPathRaises()
{
    const xml::Document doc = load("items.xml");
    // A malformed expression throws vb::Error rather than returning a null node; QFAIL is reached
    // only if nothing was thrown.
    try {
        doc.documentElement().selectSingleNode(QStringLiteral("ITEM[@"));
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QVERIFY(!e.description().isEmpty());
    }
}

void TestDom::nodeProperties()
{
    const xml::Document doc = load("items.xml");
    const xml::Node root = doc.documentElement();
    QVERIFY(root.isElement());
    QCOMPARE(root.nodeName(), QStringLiteral("REPORT"));
    // An element has no value: nodeValue is a null Variant, not an empty string.
    QVERIFY(root.nodeValue().isNull());
    const xml::Node item = root.firstChild();
    QCOMPARE(item.nodeName(), QStringLiteral("ITEM"));
    QCOMPARE(item.nextSibling().nodeName(), QStringLiteral("GROUP"));
    // text() joins the text of all descendants without separators: NAME one and VALUE 1 give one1.
    QCOMPARE(item.text(), QStringLiteral("one1"));
    const xml::Node text = item.firstChild().firstChild();
    QVERIFY(text.isText());
    QCOMPARE(text.nodeName(), QStringLiteral("#text"));
    QVERIFY(text.nodeValue() == vb::Variant(QStringLiteral("one")));
    QVERIFY(text.firstChild().isNull());
    // xml() writes the element back with no whitespace between tags.
    QCOMPARE(item.xml(), QStringLiteral("<ITEM><NAME>one</NAME><VALUE>1</VALUE></ITEM>"));
    const xml::Node two = root.selectSingleNode(QStringLiteral("ITEM[@kind]"));
    QCOMPARE(two.attribute(QStringLiteral("kind")), QStringLiteral("x"));
    QVERIFY(two.hasAttribute(QStringLiteral("kind")));
    QVERIFY(!two.hasAttribute(QStringLiteral("other")));
    // The third ITEM's VALUE has no child node, not even an empty text node.
    QCOMPARE(root.selectSingleNode(QStringLiteral("ITEM[3]/VALUE")).childNodes().size(), 0);
    QVERIFY(item.parentNode() == root);

    // A default-constructed Node is null, and every call tried on it here gives a null node, an
    // empty list or an empty string.
    const xml::Node none;
    QVERIFY(none.isNull());
    QVERIFY(none.selectSingleNode(QStringLiteral("A")).isNull());
    QVERIFY(none.selectNodes(QStringLiteral("A")).isEmpty());
    QVERIFY(none.firstChild().isNull());
    QCOMPARE(none.xml(), QString());
}

void TestDom::documentSelection()
{
    const xml::Document doc = load("items.xml");
    // Selecting from the document matches the root element as the path's first step; ITEM is no
    // child of the document, so it finds nothing.
    QVERIFY(doc.selectSingleNode(QStringLiteral("REPORT")) == doc.documentElement());
    QVERIFY(doc.selectSingleNode(QStringLiteral("ITEM")).isNull());
    // node() gives the document itself as a node, named #document.
    QCOMPARE(doc.node().nodeName(), QStringLiteral("#document"));
}

// What no XML document can hold, found where it stands and named with its line and
// column; a surrogate pair, tab, line ends, DEL and the characters just below U+FFFE pass.
void TestDom::charactersNoDocumentHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why"); // empty: nothing found
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // Tab, CR LF, DEL, U+0085, U+FFFD, U+FFFC and a high surrogate followed by its low one are all
    // allowed, so nothing is found.
    QTest::newRow("text") << QStringLiteral(u"a\tb\r\nc\x7F\x85\uFFFD\uFFFC") + high + low << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("NUL") << QStringLiteral("ab\r\ncd") + QChar(u'\0')
                         << "Invalid character NUL (line 2, column 3)";
    QTest::newRow("control character")
        << QStringLiteral("\x01") << "Invalid character U+0001 (line 1, column 1)";
    QTest::newRow("unit separator")
        << QStringLiteral("x\x1F") << "Invalid character U+001F (line 1, column 2)";
    QTest::newRow("lone high surrogate") << QStringLiteral("a") + high + QStringLiteral("b")
                                         << "Invalid character U+D83D (line 1, column 2)";
    // A high surrogate needs a low one after it, so one at the very end of the text fails too.
    QTest::newRow("lone high surrogate at the end")
        << QStringLiteral("a") + high << "Invalid character U+D83D (line 1, column 2)";
    // A low surrogate with no high one before it fails at column 1, though a valid pair follows
    // it.
    QTest::newRow("lone low surrogate")
        << QString(low) + high + low << "Invalid character U+DE00 (line 1, column 1)";
    QTest::newRow("U+FFFE") << QStringLiteral("\n\n") + QChar(0xFFFE)
                            << "Invalid character U+FFFE (line 3, column 1)";
    QTest::newRow("U+FFFF") << QStringLiteral("ab") + QChar(0xFFFF)
                            << "Invalid character U+FFFF (line 1, column 3)";
}

void TestDom::charactersNoDocumentHolds()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    // firstNonXmlChar gives the index of the first offending character, or a negative value when
    // there is none; invalidCharText turns that index into the message with its line and column.
    const qsizetype at = xml::firstNonXmlChar(text);
    QCOMPARE(at < 0 ? QString() : xml::invalidCharText(text, at), why);
}

// No widgets are used, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestDom)
#include "tst_dom.moc"
