/*
 * Tests the script object model and member resolution. ScriptModel parses type-library XML
 * references into interfaces and methods, initScriptModel fills a model from a built-in document
 * with three variables, and resolveExpression and openMemberList walk a dotted expression up to a
 * caret. Small helpers build XML documents so a test can feed a reference of its own. References,
 * interfaces and methods are addressed by 1-based indices. Further tests cover type-name mapping,
 * parameter formatting, call-tip text and writing a reference as a resource script that reads back
 * into the same model.
 */
#include "scripting/MemberResolve.h"
#include "scripting/ScriptModel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace scripting;

namespace {

QString document(const QString& interfaces)
{
    // The file name is padded with blanks, which duplicatesAndPlumbingAreDropped shows being
    // trimmed on parsing.
    return "<REFERENCE><FileName> f.tlb </FileName><LibName>Lib</LibName><INTERFACES>" +
           interfaces + "</INTERFACES></REFERENCE>";
}

QString method(const QString& name, const QString& isProperty = "1",
               const QString& returnType = QString())
{
    // isProperty is passed as text so rows can try values such as "True" or "maybe". Params is
    // always empty.
    return "<METHOD><Name>" + name + "</Name><IsProperty>" + isProperty +
           "</IsProperty><Params/><ReturnType>" + returnType + "</ReturnType></METHOD>";
}

QString iface(const QString& name, const QString& methods)
{
    return "<INTERFACE><Name>" + name + "</Name><METHODS>" + methods + "</METHODS></INTERFACE>";
}

ScriptModel preparedModel()
{
    ScriptModel model;
    // With both flags set the model holds the built-in reference and three variables, as
    // builtInDocument checks.
    initScriptModel(model, true, true);
    return model;
}

// "Interface" or "Interface.Member" for what a resolution names: the interface reached
// and the name of its last word's member (looked up on the interface it belongs to, which
// is the one reached unless the chain followed it).
QString describe(const ScriptModel& model, const Resolution& r, const QString& memberOf)
{
    const ScriptInterface* in = model.interface(r.ref, r.iface);
    if (!in)
        return "-";
    if (r.member <= 0)
        return in->name;
    // Member indices are 1-based, hence the minus one. The member's interface is looked up by name
    // in the first reference only.
    for (const ScriptInterface& i : model.references().first().interfaces) {
        if (i.name == memberOf)
            return in->name + "." + i.methods.at(r.member - 1).name;
    }
    return in->name + ".?";
}

} // namespace

class TestScriptModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInDocument();
    void returnTypesBindWithinTheReference();
    void duplicatesAndPlumbingAreDropped();
    void malformedEntriesAreSkipped();
    void typeLibXmlIsConsumed();
    void addVariable_data();
    void addVariable();
    void manyRecordsGrow();
    void mapTypeName_data();
    void mapTypeName();
    void formatParameter_data();
    void formatParameter();
    void resolve_data();
    void resolve();
    void memberList_data();
    void memberList();
    void callTipText();
    void writeReferenceResource();
};

void TestScriptModel::builtInDocument()
{
    const ScriptModel model = preparedModel();
    QCOMPARE(model.references().size(), 1);
    const ScriptReference& ref = model.references().first();
    QCOMPARE(ref.libName, "Vorlane");
    QCOMPARE(ref.fileName, "");
    // Thirteen interfaces with these method counts, in this order, 201 methods in all. Position
    // plus one is the interface index used elsewhere, so VorSection is 3.
    const QList<std::pair<QString, int>> expected = {{"Vorbook", 28},
                                                     {"VorGroup", 18},
                                                     {"VorSection", 32},
                                                     {"VorObjects", 17},
                                                     {"VorObject", 30},
                                                     {"VorField", 23},
                                                     {"VorShape", 7},
                                                     {"VorRTF", 11},
                                                     {"PropertyCache", 6},
                                                     {"PropertyItem", 5},
                                                     {"ReportParameterDef", 9},
                                                     {"ReportParameters", 8},
                                                     {"KelFont", 7}};
    QCOMPARE(ref.interfaces.size(), 13);
    int total = 0;
    for (int i = 0; i < 13; ++i) {
        QCOMPARE(ref.interfaces.at(i).name, expected.at(i).first);
        QCOMPARE(ref.interfaces.at(i).methods.size(), expected.at(i).second);
        total += ref.interfaces.at(i).methods.size();
    }
    QCOMPARE(total, 201);
    QCOMPARE(model.variables().size(), 3);
    // Variable lookup ignores case.
    QCOMPARE(model.variable("vort")->interfaceName, "Vorbook");
    QCOMPARE(model.variable("VORG")->interfaceName, "VorGroup");
    QCOMPARE(model.variable("VorS")->interfaceIndex, 3);

    // VorObjs, method 15 of VorObject, is not a property. Its whole text " As VorObjects" sits in
    // params and the return type is empty.
    const ScriptMethod& vorObjs = ref.interfaces.at(4).methods.at(14);
    QCOMPARE(vorObjs.name, "VorObjs");
    QVERIFY(!vorObjs.isProperty);
    QCOMPARE(vorObjs.params, " As VorObjects");
    QCOMPARE(vorObjs.returnType, "");
    // OpenRS, the 28th Vorbook method, stores its parameter list already formatted.
    const ScriptMethod& openRS = ref.interfaces.at(0).methods.at(27);
    QCOMPARE(openRS.params,
             "spSql As String, ipCursorType As CursorTypeEnum, ipLockType As LockTypeEnum");
}

void TestScriptModel::returnTypesBindWithinTheReference()
{
    const ScriptModel model = preparedModel();
    // Finds a member by exact name on interface iface of reference 1 and aborts the run if it is
    // absent.
    auto member = [&](int iface, const QString& name) -> const ScriptMethod& {
        for (const ScriptMethod& m : model.interface(1, iface)->methods)
            if (m.name == name)
                return m;
        qFatal("no member");
    };
    // A return type naming an interface of the same reference binds to it, here reference 1,
    // interface 2. A class not in the reference, RectClass, gives -1, and a mapped base type such
    // as Long gives interface 0 with reference -1.
    QCOMPARE(member(1, "FirstGroup").returnType, "VorGroup");
    QCOMPARE(member(1, "FirstGroup").returnRef, 1);
    QCOMPARE(member(1, "FirstGroup").returnInterface, 2);
    QCOMPARE(member(1, "Margins").returnType, "RectClass");
    QCOMPARE(member(1, "Margins").returnInterface, -1);
    QCOMPARE(member(1, "PageStart").returnType, "Long");
    QCOMPARE(member(1, "PageStart").returnInterface, 0);
    QCOMPARE(member(1, "PageStart").returnRef, -1);
    QCOMPARE(member(2, "NewPage").returnType, "");
    // TextFont binds to KelFont (13) and Item to PropertyItem (10).
    QCOMPARE(member(6, "TextFont").returnInterface, 13);
    QCOMPARE(member(9, "Item").returnInterface, 10);
    QCOMPARE(member(1, "Name").returnType, "String"); // kept, not a mapped base type
    QCOMPARE(member(1, "Name").returnInterface, -1);
}

void TestScriptModel::duplicatesAndPlumbingAreDropped()
{
    ScriptModel model;
    // Interface "a" repeats "A" ignoring case and is dropped, as are method "x" and the method
    // named Invoke. X survives as a Long property, and B's member Z returns A, binding to
    // interface 1.
    const int ref = model.addReferenceWithXML(
        document(iface("A", method("X", "1", "Long") + method("x", "0") + method("Invoke")) +
                 iface("a", method("Y")) + iface("B", method("Z", "True", "A"))));
    QCOMPARE(ref, 1);
    QCOMPARE(model.reference(1)->fileName, "f.tlb");
    QCOMPARE(model.reference(1)->interfaces.size(), 2);
    QCOMPARE(model.interface(1, 1)->methods.size(), 1);
    QVERIFY(model.interface(1, 1)->methods.first().isProperty);
    QCOMPARE(model.interface(1, 1)->methods.first().returnType, "Long");
    QCOMPARE(model.method(1, 2, 1)->returnInterface, 1);
}

void TestScriptModel::malformedEntriesAreSkipped()
{
    ScriptModel model;
    // An IsProperty of "maybe" drops that method, and an interface with no METHODS element is
    // dropped, so C becomes interface 2.
    const int ref = model.addReferenceWithXML(
        document(iface("A", method("Bad", "maybe") + method("Good", "0")) +
                 "<INTERFACE><Name>NoMethods</Name></INTERFACE>" + iface("C", method("Z"))));
    QCOMPARE(ref, 1);
    QCOMPARE(model.reference(1)->interfaces.size(), 2);
    QCOMPARE(model.interface(1, 1)->methods.size(), 1);
    QCOMPARE(model.interface(1, 1)->methods.first().name, "Good");
    QCOMPARE(model.interface(1, 2)->name, "C");

    // No INTERFACES at all: the reference is there, empty.
    QCOMPARE(model.addReferenceWithXML("<REFERENCE><LibName>E</LibName></REFERENCE>"), 2);
    QCOMPARE(model.reference(2)->interfaces.size(), 0);
    // A root other than REFERENCE, or text that does not parse, adds nothing and returns 0;
    // otherwise reference numbers count up from 1.
    QCOMPARE(model.addReferenceWithXML("<OTHER/>"), 0);
    QCOMPARE(model.addReferenceWithXML("<REFERENCE>"), 0);
}

void TestScriptModel::typeLibXmlIsConsumed()
{
    ScriptModel model;
    // With empty text and no stored XML nothing is added. After setTypeLibXml an empty argument
    // uses the stored document and clears it, so a second call adds nothing.
    QCOMPARE(model.addReferenceWithXML(QString()), 0);
    model.setTypeLibXml(document(iface("Own", method("P"))));
    // The copy is taken before the stored XML is used up, so it still holds the document for
    // initScriptModel below.
    ScriptModel copy = model;
    QCOMPARE(model.addReferenceWithXML(QString()), 1);
    QCOMPARE(model.typeLibXml(), "");
    QCOMPARE(model.addReferenceWithXML(QString()), 0);

    // An editor with a document of its own uses it instead of the built-in one.
    initScriptModel(copy, false, false);
    QCOMPARE(copy.references().size(), 1);
    QCOMPARE(copy.interface(1, 1)->name, "Own");
    QCOMPARE(copy.variables().size(), 0); // "Vorbook" is not in that document
}

void TestScriptModel::addVariable_data()
{
    QTest::addColumn<int>("ref");
    QTest::addColumn<QVariant>("interfaceId");
    QTest::addColumn<QString>("bound"); // empty: nothing declared
    // interfaceId may be an interface name matched ignoring case, a number as text, or a 1-based
    // number. Zero, 14 with 13 interfaces, an unknown name, reference 0 or a missing reference
    // declare nothing.
    QTest::newRow("name ignoring case") << 1 << QVariant("vorgroup") << "VorGroup";
    QTest::newRow("number as text") << 1 << QVariant("3") << "VorSection";
    QTest::newRow("number") << 1 << QVariant(13) << "KelFont";
    QTest::newRow("number past the end") << 1 << QVariant(14) << "";
    QTest::newRow("zero") << 1 << QVariant(0) << "";
    QTest::newRow("unknown name") << 1 << QVariant("Nope") << "";
    QTest::newRow("reference 0") << 0 << QVariant("Vorbook") << "";
    QTest::newRow("reference 2") << 2 << QVariant("Vorbook") << "";
}

void TestScriptModel::addVariable()
{
    QFETCH(int, ref);
    QFETCH(QVariant, interfaceId);
    QFETCH(QString, bound);
    ScriptModel model = preparedModel();
    // String rows become a text Variant and the rest a 32-bit integer, so both kinds of id reach
    // addVariable.
    const vb::Variant id = interfaceId.typeId() == QMetaType::QString
                               ? vb::Variant(interfaceId.toString())
                               : vb::Variant(qint32(interfaceId.toInt()));
    model.addVariable("Mine", ref, id);
    if (bound.isEmpty()) {
        QCOMPARE(model.variables().size(), 3);
        return;
    }
    QCOMPARE(model.variables().size(), 4);
    QCOMPARE(model.variables().last().name, "Mine");
    QCOMPARE(model.variables().last().interfaceName, bound);
}

void TestScriptModel::manyRecordsGrow()
{
    ScriptModel model;
    QString methods;
    // Six references of eleven interfaces with eleven methods each, plus six variables of one
    // name; the last record of each kind is checked intact.
    for (int i = 1; i <= 11; ++i)
        methods += method(QString("M%1").arg(i));
    QString interfaces;
    for (int i = 1; i <= 11; ++i)
        interfaces += iface(QString("I%1").arg(i), methods);
    for (int r = 1; r <= 6; ++r)
        QCOMPARE(model.addReferenceWithXML(document(interfaces)), r);
    for (int v = 1; v <= 6; ++v)
        model.addVariable("v", 6, vb::Variant(qint32(v)));
    QCOMPARE(model.references().size(), 6);
    QCOMPARE(model.interface(6, 11)->methods.size(), 11);
    QCOMPARE(model.method(6, 11, 11)->name, "M11");
    QCOMPARE(model.variables().size(), 6);
    // Variables sharing a name are all kept, and lookup ignoring case returns the first, bound to
    // interface 1.
    QCOMPARE(model.variable("V")->interfaceIndex, 1); // the first of the same name
}

void TestScriptModel::mapTypeName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The index is 0 for a mapped base type and -1 otherwise. Stars, surrounding blanks and a
    // leading underscore go, case and the space in "unsigned long" are ignored, and void maps to
    // empty. "Long" counts as a base type, while "String" and interface names pass through with
    // -1.
    QTest::newRow("pointer to BSTR") << "BSTR*"
                                     << "String" << 0;
    QTest::newRow("underscore class pointer") << " _Recordset* "
                                              << "Recordset" << -1;
    QTest::newRow("unsigned long") << "unsigned long"
                                   << "Long" << 0;
    QTest::newRow("unsignedshort") << "UNSIGNEDSHORT"
                                   << "Integer" << 0;
    QTest::newRow("void") << "void"
                          << "" << 0;
    QTest::newRow("IDispatch") << "IDispatch**"
                               << "Object" << 0;
    QTest::newRow("document Long") << "Long"
                                   << "Long" << 0;
    QTest::newRow("document String") << "String"
                                     << "String" << -1;
    QTest::newRow("interface name") << "VorGroup"
                                    << "VorGroup" << -1;
    QTest::newRow("empty") << ""
                           << "" << -1;
}

void TestScriptModel::mapTypeName()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(int, index);
    // Starts at 99 so a call that never sets the index fails the comparison.
    int found = 99;
    QCOMPARE(scripting::mapTypeName(type, &found), name);
    QCOMPARE(found, index);
}

void TestScriptModel::formatParameter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");
    // The bracketed flag group goes however many words it holds, or everything up to a lone "]",
    // and the rest becomes name As mapped type.
    QTest::newRow("in BSTR") << "[in] BSTR Index"
                             << "Index As String";
    QTest::newRow("in optional VARIANT") << "[in,optional] VARIANT v"
                                         << "v As Variant";
    QTest::newRow("no flags") << "] long Count"
                              << "Count As Long";
    QTest::newRow("pointer") << "[in] VARIANT* v"
                             << "v As Variant";
    QTest::newRow("two-word flag group") << "[out, retval] long* pVal"
                                         << "pVal As Long";
    QTest::newRow("three-word flag group") << "[in, out, optional] unsigned long n"
                                           << "n As Long";
}

void TestScriptModel::formatParameter()
{
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    QCOMPARE(scripting::formatParameter(text), formatted);
}

void TestScriptModel::resolve_data()
{
    // "|" marks the caret.
    QTest::addColumn<QString>("text");
    // callTip and last go straight to resolveExpression, and memberOf names the interface whose
    // members describe reads. The call passes -7 as its last argument, so -7 in memberStart means
    // it was left as passed.
    QTest::addColumn<bool>("callTip");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("memberOf");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("memberStart");
    QTest::newRow("variable") << "x = VorT|" << false << false << ""
                              << "Vorbook" << -7;
    QTest::newRow("chain to an interface") << "VorT.FirstGroup|" << false << false << "Vorbook"
                                           << "VorGroup.FirstGroup" << -7;
    // With callTip and last both set, the final member is not followed. The chain stays on
    // Vorbook, and memberStart is 5, where FirstGroup begins after "VorT.".
    QTest::newRow("last member not followed") << "VorT.FirstGroup|" << true << true << "Vorbook"
                                              << "Vorbook.FirstGroup" << 5;
    // Parenthesised arguments, including points inside strings, are skipped while following Item
    // to ReportParameterDef.
    QTest::newRow("chain through arguments with points in strings")
        << "VorT.Parameters.Item(\"a.b\", (1)).Name|" << false << true << "ReportParameterDef"
        << "ReportParameterDef.Name" << -7;
    // Margins names an unbound type, so nothing resolves; an unknown member leaves the interface
    // already reached with no member.
    QTest::newRow("unbound type stops") << "VorT.Margins|" << false << false << ""
                                        << "-" << -7;
    QTest::newRow("no member leaves the interface reached") << "VorT.Nope|" << false << false << ""
                                                            << "Vorbook" << -7;
    QTest::newRow("not a variable") << "Other.Name|" << false << false << ""
                                    << "-" << -7;
    // A caret inside a string or after a comment, an operator breaking the chain, or an open
    // parenthesis before the caret all resolve nothing.
    QTest::newRow("inside a string") << "s = \"VorT|" << false << false << ""
                                     << "-" << -7;
    QTest::newRow("after a comment") << "' VorT|" << false << false << ""
                                     << "-" << -7;
    // The earlier line does not disturb the chain on the caret's line, which reaches VorObjects
    // through VorG.Header.VorObjs.
    QTest::newRow("second line") << "x = 1\r\n  VorG.Header.VorObjs|" << false << false
                                 << "VorSection"
                                 << "VorObjects.VorObjs" << -7;
    // A blank between the member and the caret is allowed for a call tip, and memberStart is again
    // 5.
    QTest::newRow("blank before the caret for a call tip")
        << "VorT.OpenRS |" << true << true << "Vorbook"
        << "Vorbook.OpenRS" << 5;
    QTest::newRow("operator breaks the chain") << "VorT+Name|" << false << false << ""
                                               << "-" << -7;
    QTest::newRow("open parenthesis") << "VorT.Item(|" << false << false << ""
                                      << "-" << -7;
}

void TestScriptModel::resolve()
{
    QFETCH(QString, text);
    QFETCH(bool, callTip);
    QFETCH(bool, last);
    QFETCH(QString, memberOf);
    QFETCH(QString, expected);
    QFETCH(int, memberStart);
    const ScriptModel model = preparedModel();
    // The marker's offset becomes the caret and the marker is removed, so the caret sits right
    // after the text before it.
    const int caret = int(text.indexOf(u'|'));
    text.remove(caret, 1);
    const Resolution r = resolveExpression(text, caret, model, callTip, last, -7);
    QCOMPARE(describe(model, r, memberOf), expected);
    QCOMPARE(r.memberStart, memberStart);
}

void TestScriptModel::memberList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("callTip");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("firstEntry");
    // The list is for the interface the text before the caret reaches. With callTip, a partial
    // word after the last point becomes the filter. Entry counts equal the method counts from
    // builtInDocument, so the filter does not shorten the list.
    QTest::newRow("point after VorT") << "VorT|" << false << "Vorbook"
                                      << "" << 28 << "CurrentCopy";
    QTest::newRow("point after a chain") << "VorT.FirstGroup|" << false << "VorGroup"
                                         << "" << 18 << "Body";
    QTest::newRow("Ctrl+Space after a partial word") << "VorT.Tot|" << true << "Vorbook"
                                                     << "Tot" << 28 << "CurrentCopy";
    QTest::newRow("Ctrl+Space after the point") << "VorS.|" << true << "VorSection"
                                                << "" << 32 << "AutoSizeGap";
    QTest::newRow("Margins opens nothing") << "VorT.Margins|" << false << ""
                                           << "" << 0 << "";
}

void TestScriptModel::memberList()
{
    QFETCH(QString, text);
    QFETCH(bool, callTip);
    QFETCH(QString, interface);
    QFETCH(QString, filter);
    QFETCH(int, entries);
    QFETCH(QString, firstEntry);
    const ScriptModel model = preparedModel();
    const int caret = int(text.indexOf(u'|'));
    text.remove(caret, 1);
    const MemberList list = openMemberList(text, caret, model, callTip);
    QCOMPARE(list.entries.size(), entries);
    if (entries == 0) {
        // An empty list reports reference -1.
        QCOMPARE(list.ref, -1);
        return;
    }
    QCOMPARE(model.interface(list.ref, list.iface)->name, interface);
    QCOMPARE(list.filter, filter);
    QCOMPARE(list.entries.first().name, firstEntry);
    // For "VorT.Tot" with caret 8 and filter "Tot", memberStart is 5. With no filter it is one
    // past the caret.
    QCOMPARE(list.memberStart, filter.isEmpty() ? caret + 1 : caret - int(filter.size()));
}

void TestScriptModel::callTipText()
{
    const ScriptModel model = preparedModel();
    const ScriptMethod* openRS = model.method(1, 1, 28);
    // The return type follows " As " when present and is left out when empty, so params starting
    // with " As " stay as they are.
    QCOMPARE(scripting::callTipText(openRS->name, openRS->params, openRS->returnType),
             "OpenRS(spSql As String, ipCursorType As CursorTypeEnum, ipLockType As "
             "LockTypeEnum) As Recordset");
    QCOMPARE(scripting::callTipText("VorObjs", " As VorObjects", ""), "VorObjs( As VorObjects)");

    // findEntry gives the first entry matching the filter from a start index, or -1 when none is
    // left. "Page" matches PageEnd and at least one more, while "tot" matches only TotalPageCount,
    // ignoring case.
    const MemberList list = openMemberList("VorT.Page", 9, model, true);
    const int first = findEntry(list.entries, list.filter);
    QCOMPARE(list.entries.at(first).name, "PageEnd");
    QVERIFY(findEntry(list.entries, list.filter, first + 1) > first);
    const MemberList tot = openMemberList("VorT.tot", 8, model, true);
    const int only = findEntry(tot.entries, tot.filter);
    QCOMPARE(tot.entries.at(only).name, "TotalPageCount");
    QCOMPARE(findEntry(tot.entries, tot.filter, only + 1), -1);
}

void TestScriptModel::writeReferenceResource()
{
    QTemporaryDir dir;
    ScriptModel model;
    // A reference with only a library name becomes a string table with one entry, 20000. Its
    // quoted text holds the document lines, each ending in CR LF, and the escaped ampersand stays
    // escaped.
    model.addReferenceWithXML("<REFERENCE><LibName>Ş&amp;Co</LibName></REFERENCE>");
    const QString empty = dir.filePath("empty.rc");
    model.writeReferenceResource(1, empty);
    QFile file(empty);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("STRINGTABLE DISCARDABLE\r\nBEGIN\r\n20000 \"<REFERENCE>\r\n"
                        "<FileName></FileName>\r\n<LibName>\xDE&amp;Co</LibName>\r\n"
                        "<INTERFACES>\r\n</INTERFACES>\r\n</REFERENCE>\r\n\"\r\nEND\r\n"));
    // Writing a reference that does not exist creates no file.
    model.writeReferenceResource(2, dir.filePath("none.rc"));
    QVERIFY(!QFile::exists(dir.filePath("none.rc")));

    // The built-in model, written and read back, is the same model.
    const ScriptModel builtIn = preparedModel();
    const QString path = dir.filePath("typelib.rc");
    builtIn.writeReferenceResource(1, path);
    QFile rc(path);
    QVERIFY(rc.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(rc.readAll());
    // Rebuilds the document: each numbered entry must follow the previous one from 20000 and adds
    // its text after the opening quote. Other inner lines add their text, a lone quote adds
    // nothing, and the frame lines are skipped.
    QStringList lines = text.split("\r\n");
    QString document;
    int entries = 0;
    static const QRegularExpression entryStart("^(\\d+) \"");
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = entryStart.match(line);
        if (m.hasMatch()) {
            QCOMPARE(m.captured(1).toInt(), 20000 + entries++);
            document += line.mid(m.capturedLength());
        } else if (line != "STRINGTABLE DISCARDABLE" && line != "BEGIN" && line != "END" &&
                   !line.isEmpty()) {
            document += line == "\"" ? QString() : line;
        }
    }
    // More than ten entries shows the built-in document is spread over many string-table entries.
    QVERIFY(entries > 10);
    ScriptModel reread;
    // Quotes are stripped before reparsing, and the reread reference must match the built-in one
    // in method counts, interface by interface.
    QCOMPARE(reread.addReferenceWithXML(document.remove(u'"')), 1);
    QCOMPARE(reread.reference(1)->interfaces.size(), 13);
    for (int i = 1; i <= 13; ++i)
        QCOMPARE(reread.interface(1, i)->methods.size(), builtIn.interface(1, i)->methods.size());
}

QTEST_GUILESS_MAIN(TestScriptModel)
#include "tst_scriptobjectmodel.moc"
