/*
 * Exercises the XML text helpers and the error and report-file code built on them: writing one
 * element line with escaping and locale-formatted values, reading an element's text back with a
 * default and optional LF to CR LF conversion, testing paths for existence, parsing numbers under
 * the set separators, formatting and showing error reports, reading locale strings, and encoding
 * report files to bytes and back. Several tests change process-wide state: the VB locale, the
 * number separators and Qt's default locale. init puts all of it back before each test function
 * and data row, and cleanupTestCase once more at the end.
 */
#include "common/ErrorReport.h"
#include "common/ReportText.h"
#include "common/XmlText.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QtTest>

// Lets vb::Variant serve as a QtTest column type, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(vb::Variant)

namespace {

// Parses "<R>" + lines + "</R>" and returns the root.
xml::Node parseWrapped(const QString& lines, xml::Document* doc)
{
    // A document that fails to load stops the whole run with the parser's message, so no test goes
    // on with an empty root.
    if (!doc->loadXML(QLatin1String("<R>\r\n") + lines + QLatin1String("</R>\r\n")))
        qFatal("does not parse: %s", qPrintable(doc->parseError()));
    return doc->documentElement();
}

} // namespace

class TestXmlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so a row that switches to
    // the Turkish locale or sets separators leaves nothing behind for the next.
    void init()
    {
        VOR_CHECK_PROCESS_LOCALE();
        vb::setLocale(vb::Locale::english());
        setThousandSep(QString());
        setDecimalSep(QString());
        QLocale::setDefault(QLocale::c());
    }
    void cleanupTestCase() { init(); }

    void xmlElement_data();
    void xmlElement();
    void xmlElementNullRaises();
    void nodeTextRoundTrip_data();
    void nodeTextRoundTrip();
    void nodeTextDefaults();
    void nodeTextIsTheWholeText_data();
    void nodeTextIsTheWholeText();
    void nodeExists();
    void parseNumber_data();
    void parseNumber();

    void reportError();
    void withLineBreaks_data();
    void withLineBreaks();
    void reportErrorOnTheTerminal();
    void localeStrings();

    void reportFileRoundTrip();
    void reportFileDeclaredEncoding_data();
    void reportFileDeclaredEncoding();
};

void TestXmlText::xmlElement_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("expected");
    const vb::Variant date = vb::Variant(vb::dateFromParts(2003, 2, 1, 13, 5, 9));
    // Only <, > and & are escaped; quotes and control characters are written as they are, as a
    // later row shows.
    QTest::newRow("escapes") << "NAME" << vb::Variant(QStringLiteral("a<b>&c")) << true << false
                             << "<NAME>a&lt;b&gt;&amp;c</NAME>\r\n";
    // ~amp; becomes &amp;, so a reader gets a plain &.
    QTest::newRow("tilde amp becomes amp")
        << "V" << vb::Variant(QStringLiteral("x~amp;y")) << true << false << "<V>x&amp;y</V>\r\n";
    // Written in one pass, as the replacements one after the other wrote them.
    QTest::newRow("tilde amp beside amps") << "V" << vb::Variant(QStringLiteral("~&amp;~amp;&"))
                                           << true << false << "<V>~&amp;amp;&amp;&amp;</V>\r\n";
    // Tracing ~am&p;~~amp;: ~am is kept, & becomes &amp;, p;~ is kept, and only the unbroken ~amp;
    // after the second tilde becomes &amp;, giving ~am&amp;p;~&amp;.
    QTest::newRow("tilde amp cut by an amp") << "V" << vb::Variant(QStringLiteral("~am&p;~~amp;"))
                                             << true << false << "<V>~am&amp;p;~&amp;</V>\r\n";
    QTest::newRow("tilde amp unfinished")
        << "V" << vb::Variant(QStringLiteral("a~amp")) << true << false << "<V>a~amp</V>\r\n";
    QTest::newRow("tilde amp between markup") << "V" << vb::Variant(QStringLiteral("<~amp;>"))
                                              << true << false << "<V>&lt;&amp;&gt;</V>\r\n";
    // Existing entity text is not recognised; its & is escaped like any other.
    QTest::newRow("entity text escaped again")
        << "V" << vb::Variant(QStringLiteral("&lt;")) << true << false << "<V>&amp;lt;</V>\r\n";
    QTest::newRow("quotes and controls stay") << "V" << vb::Variant(QStringLiteral("\"'\x01\r\n"))
                                              << true << false << "<V>\"'\x01\r\n</V>\r\n";
    QTest::newRow("true") << "B" << vb::Variant(true) << true << false << "<B>1</B>\r\n";
    QTest::newRow("false") << "B" << vb::Variant(false) << true << false << "<B>0</B>\r\n";
    QTest::newRow("empty closed") << "T" << vb::Variant(QString()) << true << false
                                  << "<T></T>\r\n";
    QTest::newRow("Empty value") << "T" << vb::Variant() << true << false << "<T></T>\r\n";
    // With close false only the start tag is written, and a tag beginning with a slash then gives
    // the end tag, which is how container elements open and close.
    QTest::newRow("container open")
        << "REPORT" << vb::Variant(QString()) << false << false << "<REPORT>\r\n";
    QTest::newRow("container close")
        << "/REPORT" << vb::Variant(QString()) << false << false << "</REPORT>\r\n";
    QTest::newRow("long") << "N" << vb::Variant(qint32(42)) << true << false << "<N>42</N>\r\n";
    QTest::newRow("double") << "N" << vb::Variant(1.5) << true << false << "<N>1.5</N>\r\n";
    // The Turkish flag switches the VB locale for that row only: the decimal separator becomes a
    // comma and the date separators become points.
    QTest::newRow("double tr") << "N" << vb::Variant(1.5) << true << true << "<N>1,5</N>\r\n";
    QTest::newRow("date") << "D" << date << true << false << "<D>01/02/2003 13:05:09</D>\r\n";
    QTest::newRow("date tr") << "D" << date << true << true << "<D>01.02.2003 13:05:09</D>\r\n";
}

void TestXmlText::xmlElement()
{
    QFETCH(QString, tag);
    QFETCH(vb::Variant, value);
    QFETCH(bool, close);
    QFETCH(bool, turkish);
    QFETCH(QString, expected);
    if (turkish)
        vb::setLocale(vb::Locale::turkish());
    QCOMPARE(XmlElement(tag, value, close), expected);
    // The length a builder is charged for before the line is made is the line's.
    QCOMPARE(XmlLineLength(tag, XmlValueText(value), close), expected.size());
    // Starting from non-empty text shows that XmlWriteLine appends the line rather than replacing
    // the string.
    QString after = QStringLiteral("kept");
    XmlWriteLine(after, tag, XmlValueText(value), close);
    QCOMPARE(after, QStringLiteral("kept") + expected);
}

void TestXmlText::xmlElementNullRaises()
{
    try {
        // A Null value cannot be written; XmlElement throws a vb::Error, and the test expects
        // number 94.
        XmlElement(QStringLiteral("V"), vb::Variant::null(), true);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 94);
    }
}

void TestXmlText::nodeTextRoundTrip_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("lfToCrLf");
    QTest::addColumn<QString>("read"); // "<default>" when the default comes back
    QTest::newRow("markup characters") << "a<b>&c" << false << "a<b>&c";
    // Each row is written by XmlElement and then parsed, so the writer's turning of ~amp; into
    // &amp; reads back as a plain &.
    QTest::newRow("tilde amp reads as amp") << "x~amp;y" << false << "x&y";
    // <V></V> has no text at all, so the default comes back instead of an empty string.
    QTest::newRow("empty gives default") << "" << false << "<default>";
    // Without the flag a CR LF comes back as a lone LF; with it each LF regains its CR, while a
    // lone CR is returned unchanged.
    QTest::newRow("crlf without flag") << "a\r\nb" << false << "a\nb";
    QTest::newRow("crlf with flag") << "a\r\nb\r\nc" << true << "a\r\nb\r\nc";
    QTest::newRow("lone cr stays") << "a\rb\r\nc" << true << "a\rb\r\nc";
    // Control characters written raw are expected to load and come back unchanged.
    QTest::newRow("controls") << "\x01\x02\x1f" << false << "\x01\x02\x1f";
    QTest::newRow("turkish letters")
        << QString::fromUtf8("İıĞğŞş") << false << QString::fromUtf8("İıĞğŞş");
}

void TestXmlText::nodeTextRoundTrip()
{
    QFETCH(QString, written);
    QFETCH(bool, lfToCrLf);
    QFETCH(QString, read);
    xml::Document doc;
    const xml::Node root =
        parseWrapped(XmlElement(QStringLiteral("V"), vb::Variant(written), true), &doc);
    const vb::Variant def(QStringLiteral("<default>"));
    const vb::Variant got = XmlNodeText(root, QStringLiteral("V"), def, lfToCrLf);
    QVERIFY(got.isString());
    QCOMPARE(got.string(), read);
}

void TestXmlText::nodeTextDefaults()
{
    xml::Document doc;
    const xml::Node root = parseWrapped(QStringLiteral("<E/><X><Y>1</Y></X>"), &doc);
    const vb::Variant def = vb::Variant(qint32(7));
    auto isDefault = [&](const vb::Variant& v) { return v == def; };
    // A missing element, an empty one, a malformed path and a null node all return the default
    // itself, here the number 7, untouched.
    QVERIFY(isDefault(XmlNodeText(root, QStringLiteral("MISSING"), def)));
    QVERIFY(isDefault(XmlNodeText(root, QStringLiteral("E"), def)));
    QVERIFY(isDefault(XmlNodeText(root, QStringLiteral("E["), def)));
    QVERIFY(isDefault(XmlNodeText(xml::Node(), QStringLiteral("E"), def)));
    // With the flag set the default is returned as text, so 7 becomes "7".
    QVERIFY(XmlNodeText(xml::Node(), QStringLiteral("E"), def, true) ==
            vb::Variant(QStringLiteral("7")));
    // An element holding an element reads as the text inside it.
    QVERIFY(XmlNodeText(root, QStringLiteral("X"), def) == vb::Variant(QStringLiteral("1")));
    // The default is turned into text when the flag is set.
    QVERIFY(XmlNodeText(root, QStringLiteral("MISSING"), vb::Variant(QStringLiteral("a\nb")),
                        true) == vb::Variant(QStringLiteral("a\r\nb")));
    QVERIFY(XmlNodeText(root, QStringLiteral("X/Y"), def) == vb::Variant(QStringLiteral("1")));
}

// An element's value is all of its text, whatever stands between the pieces: a comment
// or a processing instruction never cuts it, CDATA sections and the text of elements
// inside it are joined in order.
void TestXmlText::nodeTextIsTheWholeText_data()
{
    QTest::addColumn<QString>("element"); // as it stands in the file
    QTest::addColumn<bool>("lfToCrLf");
    QTest::addColumn<QString>("read"); // "<default>" when the default comes back
    // The spaces on both sides of the comment both stay, leaving two spaces in a row.
    QTest::newRow("comment")
        << "<V>SELECT id, name FROM customers <!-- Bob only --> WHERE name = 'Bob'</V>" << false
        << "SELECT id, name FROM customers  WHERE name = 'Bob'";
    QTest::newRow("comment first") << "<V><!-- note -->value</V>" << false << "value";
    QTest::newRow("processing instruction") << "<V>a<?pi data?>b</V>" << false << "ab";
    // The first section holds a]] and the second >b, so joined they give a]]>b, text that a single
    // CDATA section cannot hold.
    QTest::newRow("two CDATA sections")
        << "<V><![CDATA[a]]]]><![CDATA[>b]]></V>" << false << "a]]>b";
    // Entity references in text nodes are decoded, while CDATA content is taken literally.
    QTest::newRow("text and CDATA")
        << "<V>x &lt; <![CDATA[<y> & ]]>z</V>" << false << "x < <y> & z";
    QTest::newRow("markup inside")
        << "<V>Hello <b>bold</b> World</V>" << false << "Hello bold World";
    QTest::newRow("nested elements")
        << "<V><A>one<B>two</B></A>three<C/><D><![CDATA[four]]></D></V>" << false
        << "onetwothreefour";
    // Both line breaks around the comment are kept and, with the flag, come back as CR LF.
    QTest::newRow("lines around a comment")
        << "<V>a\r\n<!-- c -->\r\nb</V>" << true << "a\r\n\r\nb";
    // A comment alone gives no text, so the default comes back, whereas an empty inner element or
    // an empty CDATA section gives an empty string.
    QTest::newRow("comment only") << "<V><!-- c --></V>" << false << "<default>";
    QTest::newRow("empty element inside") << "<V><b/></V>" << false << "";
    QTest::newRow("empty CDATA section") << "<V><![CDATA[]]></V>" << false << "";
}

void TestXmlText::nodeTextIsTheWholeText()
{
    QFETCH(QString, element);
    QFETCH(bool, lfToCrLf);
    QFETCH(QString, read);
    xml::Document doc;
    // The trailing CR LF puts the element on its own line, as the writer lays elements out.
    const xml::Node root = parseWrapped(element + QStringLiteral("\r\n"), &doc);
    const vb::Variant got =
        XmlNodeText(root, QStringLiteral("V"), vb::Variant(QStringLiteral("<default>")), lfToCrLf);
    QVERIFY(got.isString());
    QCOMPARE(got.string(), read);
}

void TestXmlText::nodeExists()
{
    xml::Document doc;
    const xml::Node root = parseWrapped(QStringLiteral("<E/><X><Y>1</Y></X>"), &doc);
    QVERIFY(XmlNodeExists(root, QStringLiteral("E")));
    QVERIFY(XmlNodeExists(root, QStringLiteral("X/Y")));
    QVERIFY(XmlNodeExists(root, QStringLiteral("X[Y='1']")));
    // Paths are taken from the given node: Y sits under X, so it is not found from the root.
    QVERIFY(!XmlNodeExists(root, QStringLiteral("Y")));
    // A malformed path gives false rather than an error.
    QVERIFY(!XmlNodeExists(root, QStringLiteral("X[")));
    QVERIFY(!XmlNodeExists(xml::Node(), QStringLiteral("E")));
}

void TestXmlText::parseNumber_data()
{
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<double>("expected");
    const vb::Variant trText(QStringLiteral("1.234,5"));
    const vb::Variant enText(QStringLiteral("1,234.5"));
    // The thousands separator is removed and the decimal separator turned into a point before the
    // text is read: 1.234,5 under . and , becomes 1234,5 and then 1234.5.
    QTest::newRow("tr text") << "."
                             << "," << trText << 1234.5;
    QTest::newRow("en text") << ","
                             << "." << enText << 1234.5;
    // The same steps under the other convention turn 1,234.5 into 1,2345 and then 1.2345; the next
    // row likewise gives 1.2345.
    QTest::newRow("en text under tr") << "."
                                      << "," << enText << 1.2345;
    QTest::newRow("tr text under en") << ","
                                      << "." << trText << 1.2345;
    QTest::newRow("tr millions") << "."
                                 << "," << vb::Variant(QStringLiteral("-1.000.000,25"))
                                 << -1000000.25;
    QTest::newRow("tr exponent") << "."
                                 << "," << vb::Variant(QStringLiteral("1,5e3")) << 1500.0;
    // Leading spaces are skipped and reading stops at the first character that cannot continue a
    // number; text with no number gives 0.
    QTest::newRow("leading number only") << ","
                                         << "." << vb::Variant(QStringLiteral(" 12abc")) << 12.0;
    QTest::newRow("no number") << "."
                               << "," << vb::Variant(QStringLiteral("abc")) << 0.0;
    // With no separators set, reading 1,234.5 stops at the comma, giving 1.
    QTest::newRow("separators unset") << ""
                                      << "" << enText << 1.0;
    // A numeric Variant is returned as it is, but a Boolean gives 0 rather than a numeric value.
    QTest::newRow("number value") << ","
                                  << "." << vb::Variant(2.25) << 2.25;
    QTest::newRow("Boolean value") << ","
                                   << "." << vb::Variant(true) << 0.0;
}

void TestXmlText::parseNumber()
{
    QFETCH(QString, thousands);
    QFETCH(QString, decimal);
    QFETCH(vb::Variant, value);
    QFETCH(double, expected);
    // These settings outlast the row; init clears them before the next.
    setThousandSep(thousands);
    setDecimalSep(decimal);
    QCOMPARE(ParseNumber(value), expected);
}

void TestXmlText::reportError()
{
    const vb::Error typeMismatch(13, QStringLiteral("Vorbook.SaveNew"),
                                 QStringLiteral("Type mismatch"));
    // The message is trimmed and followed by CR LF, then the error number and source, and after a
    // lone CR the description.
    QCOMPARE(ReportError(QStringLiteral("  Error Saving Report  "), QStringLiteral("Report.Save"),
                         false, typeMismatch),
             QStringLiteral("Error Saving Report\r\nError # 13 was generated by Vorbook.SaveNew\r"
                            "Type mismatch"));
    // 0x80040000 does not fit a positive 32-bit int; converted it is -2147221504, and the report
    // prints that signed value.
    const vb::Error own(int(0x80040000u), QStringLiteral("Vorbook.PrintToPages"),
                        QStringLiteral("No"));
    // With an empty message neither a first line nor its CR LF is written.
    QCOMPARE(ReportError(QString(), QString(), false, own),
             QStringLiteral("Error # -2147221504 was generated by Vorbook.PrintToPages\rNo"));

    QString shownText, shownCaption;
    int shownStyle = 0;
    int calls = 0;
    const MessagePresenter presenter = [&](const QString& text, int style, const QString& caption) {
        ++calls;
        shownText = text;
        shownStyle = style;
        shownCaption = caption;
    };
    // With the show flag false the text is only returned and the presenter is not called.
    ReportError(QStringLiteral("m"), QStringLiteral("c"), false, typeMismatch, presenter);
    QCOMPARE(calls, 0);
    // With the flag true the presenter is called once, with the returned text, style 48 and the
    // second argument as caption.
    const QString t = ReportError(QStringLiteral("m"), QStringLiteral("Report.Save"), true,
                                  typeMismatch, presenter);
    QCOMPARE(calls, 1);
    QCOMPARE(shownText, t);
    QCOMPARE(shownStyle, 48);
    QCOMPARE(shownCaption, QStringLiteral("Report.Save"));
}

// A lone CR shows as a line break; CR LF stays as it is.
void TestXmlText::withLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A CR not followed by LF becomes LF; a CR LF pair is left alone.
    QTest::newRow("source and description") << "by Report.Save\rCannot write"
                                            << "by Report.Save\nCannot write";
    QTest::newRow("CR LF") << "Error\r\nError # 5"
                           << "Error\r\nError # 5";
    QTest::newRow("CR at the end") << "a\r"
                                   << "a\n";
    // Only the first CR is lone here; the pair after it stays.
    QTest::newRow("CR before CR LF") << "a\r\r\nb"
                                     << "a\n\r\nb";
    QTest::newRow("none") << "plain"
                          << "plain";
}

void TestXmlText::withLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(::withLineBreaks(text), shown);
}

// Without a message box the error report goes to the diagnostic output with the
// description on a line of its own, not over the source.
void TestXmlText::reportErrorOnTheTerminal()
{
    // The handler is a capture-less lambda converted to a function pointer, so it writes to a
    // static list, cleared first in case this runs more than once.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    ReportError(QStringLiteral("Error"), QStringLiteral("SaveReport"), true,
                vb::Error(75, QStringLiteral("Report.Save"), QStringLiteral("Cannot write \"x\"")));
    // The previous handler is put back before comparing, so the rest of the run logs as before.
    qInstallMessageHandler(previous);
    // The logged text is the caption, a space and the message, then CR LF and the error line, with
    // the lone CR before the description turned into LF.
    QCOMPARE(logged, QStringList{QStringLiteral("SaveReport Error\r\nError # 75 was generated by "
                                                "Report.Save\nCannot write \"x\"")});
}

void TestXmlText::localeStrings()
{
    // The VB runtime's conventions, not Qt's default locale (which Qt takes from the
    // environment) nor the C library's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Qt's default locale is US English while the VB locale is Turkish, and the answers follow the
    // VB locale.
    vb::setLocale(vb::Locale::turkish());
    QCOMPARE(GetLocaleString(14), QStringLiteral(","));
    QCOMPARE(GetLocaleString(15), QStringLiteral("."));
    QCOMPARE(GetLocaleString(999), QString());
    // initLocaleSeparators takes its separators from the same VB locale, so they are Turkish too.
    initLocaleSeparators();
    QCOMPARE(DecimalSep(), QStringLiteral(","));
    QCOMPARE(ThousandSep(), QStringLiteral("."));
    // Swapping the two settings, a Turkish Qt default with an English VB locale, still gives the
    // English answers.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    vb::setLocale(vb::Locale::english());
    QCOMPARE(GetLocaleString(14), QStringLiteral("."));
    QCOMPARE(GetLocaleString(15), QStringLiteral(","));
}

void TestXmlText::reportFileRoundTrip()
{
    // What our writer produces must always load back, whatever the characters.
    const QString value = QString::fromUtf8("Çığ & <ok> \u4E2D\U0001F600 \u00D0 \x01\x1f end") +
                          QChar(u'\0') + QStringLiteral("after nul");
    const QString script = QStringLiteral("a = 1\r\nb = 2\rc");
    // The declaration names windows-1254, and container tags are opened and closed with close
    // false around the two value elements.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\"?>\r\n") +
                         XmlElement(QStringLiteral("REPORT"), vb::Variant(QString()), false) +
                         XmlElement(QStringLiteral("Name"), vb::Variant(value), true) +
                         XmlElement(QStringLiteral("Script"), vb::Variant(script), true) +
                         XmlElement(QStringLiteral("/REPORT"), vb::Variant(QString()), false);
    const QByteArray bytes = encodeReportFile(text);
    // Characters without a single byte become decimal character references: U+4E2D is 20013,
    // U+1F600 one reference of 128512 rather than two for its surrogates, and U+00D0 is 208.
    QVERIFY(bytes.contains("&#20013;&#128512;"));
    QVERIFY(bytes.contains("&#208;"));
    QVERIFY(bytes.contains("\xC7\xFD\xF0")); // Ç ı ğ as single bytes
    const QString decoded = decodeReportFile(bytes);
    xml::Document doc;
    // The NUL and control characters inside Name must still load; on failure the parser's message
    // is printed.
    QVERIFY2(doc.loadXML(decoded), qPrintable(doc.parseError()));
    const xml::Node root = doc.selectSingleNode(QStringLiteral("REPORT"));
    QCOMPARE(vb::toString(XmlNodeText(root, QStringLiteral("Name"), vb::Variant())), value);
    // Script is read with the flag on, so its CR LF comes back and its lone CR stays.
    QCOMPARE(vb::toString(XmlNodeText(root, QStringLiteral("Script"), vb::Variant(), true)),
             script);
}

void TestXmlText::reportFileDeclaredEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Without a declaration the bytes are read as windows-1254.
    QTest::newRow("no declaration is 1254")
        << QByteArray("<A>\xD0\xFD</A>") << QString::fromUtf8("<A>Ğı</A>");
    QTest::newRow("declared 1254")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1254\"?><A>\xDE</A>")
        << QString::fromUtf8("<?xml version=\"1.0\" encoding=\"windows-1254\"?><A>Ş</A>");
    // A declared UTF-8 or a byte order mark switches to UTF-8, and the mark itself is not part of
    // the result.
    QTest::newRow("declared utf-8")
        << QByteArray("<?xml version='1.0' encoding='UTF-8'?><A>\xC5\x9E</A>")
        << QString::fromUtf8("<?xml version='1.0' encoding='UTF-8'?><A>Ş</A>");
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF<A>\xC5\x9E</A>") << QString::fromUtf8("<A>Ş</A>");
    // Only the exact name counts: with a trailing space inside the quotes the text falls back to
    // windows-1254, and byte DE reads as in the declared-1254 row.
    QTest::newRow("a name a decoder would take for UTF-8 is not UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8 \"?><A>\xDE</A>")
        << QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8 \"?><A>Ş</A>");
    // A declared Latin-1 is honoured: byte D0 gives Ð here but Ğ when no encoding is declared.
    QTest::newRow("declared latin-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A>\xD0</A>")
        << QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A>Ð</A>");
}

void TestXmlText::reportFileDeclaredEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(decodeReportFile(bytes), expected);
}

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"
