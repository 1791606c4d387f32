// Typelens's inspectors: the members of live objects and the types of description
// files, read back by member name as the script editor reads them.
#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"
#include "report/Vorbook.h"
#include "tests/support/MemberCases.h"
#include "typelens/FunctionDesc.h"
#include "typelens/Identify.h"
#include "typelens/IdentifyFile.h"
#include "typelens/description/DescriptionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

#include <sys/stat.h>

using namespace typelens;

// Drives the Typelens inspectors through the same late-bound member calls a script makes, and
// compares what they report as text. Live objects are handed to Identify.ObjectDispatch, and
// functionLine flattens each resulting function into one string. IdentifyFile reads description
// files through TypeLibraryPath, and listing flattens its elements. Calls add to what an inspector
// already holds, and refused input must leave earlier results as they were. initTestCase builds
// the odd files that the refusal and limit cases read, and any case that changes the locale sets
// it back to English.
Q_DECLARE_METATYPE(vb::Variant)
Q_DECLARE_METATYPE(std::vector<vb::Variant>)

namespace {

// A live object with members of every shape a member table gives.
class Sample : public automation::Dispatch<Sample>
{
public:
    // Describes the members below to the automation layer; SampleLines lists what Identify is
    // expected to report for each entry, in table order.
    static const automation::MemberTable& members();

    qint32 Add(qint32 a, qint32 b) { return a + b; }
    vb::Variant Find(const QString&, qint32) { return vb::Variant::nothing(); }
    void Swap(vb::Variant& v) { v = vb::Variant(); }
    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    qint32 count() const { return 0; }
    void setSource(const vb::Variant&) {}
    // A span of variants takes any number of arguments and is reported as one SAFEARRAY(VARIANT)
    // parameter with an optional count of -1.
    double Sum(std::span<vb::Variant> args) { return double(args.size()); }
    std::shared_ptr<Sample> Items() { return nullptr; }
    // One parameter of each scalar type, so the type names can be checked: quint8 is reported as
    // unsigned char, qint16 as short and float as single.
    bool Mix(bool, vb::Date, vb::Currency, quint8, qint16, float, double) { return true; }

private:
    QString m_title;
};

const automation::MemberTable& Sample::members()
{
    using M = automation::Members<Sample>;
    using automation::Param;
    // Built once on the first call. Title appears twice, as a get and a let, and each becomes its
    // own entry. Find's optional start, with default 1, makes its counts (2, 1), and its third
    // argument names the return type Item.
    static const automation::MemberTable table(
        QStringLiteral("ISample"),
        {
            M::method<&Sample::Add>("Add", {"a", "b"}),
            M::method<&Sample::Find>("Find", {"name", automation::optional("start", 1)}, "Item"),
            M::method<&Sample::Swap>("Swap", {"v"}),
            M::get<&Sample::title>("Title"),
            M::let<&Sample::setTitle>("Title"),
            M::get<&Sample::count>("Count"),
            M::set<&Sample::setSource>("Source", {Param("value").as("Object")}),
            M::method<&Sample::Sum>("Sum"),
            M::method<&Sample::Items>("Items"),
            M::method<&Sample::Mix>("Mix", {"b", "d", "c", "y", "i", "s", "x"}),
        });
    return table;
}

// Expected functionLine output for Sample, one entry per member table row in the same order: ten
// lines, the last built from two joined literals.
const QStringList SampleLines = {
    "method Add As long (2, 0) / [in] long a / [in] long b",
    "method Find As Item (2, 1) / [in] BSTR name / [in[optional] long start",
    "method Swap As void (1, 0) / [inout] VARIANT* v",
    "propget Title As BSTR (0, 0)",
    "propput Title As void (1, 0) / [in] BSTR value",
    "propget Count As long (0, 0)",
    // Assigned with Set: a put by reference has no kind text.
    " Source As void (1, 0) / [in] IDispatch* value",
    "method Sum As double (1, -1) / [in[optional] SAFEARRAY(VARIANT) args",
    "method Items As IDispatch* (0, 0)",
    "method Mix As boolean (7, 0) / [in] boolean b / [in] DATE d / [in] CURRENCY c / "
    "[in] unsigned char y / [in] short i / [in] single s / [in] double x",
};

// An object that answers by name but does not describe its members.
class Opaque : public vb::Object
{
public:
    // Gives only a type name and no member table, so Identify is expected to refuse it with the
    // error in refusedObjects_data.
    QString typeName() const override { return QStringLiteral("Opaque"); }
};

// The host object "Rec" of the script test: Log keeps its arguments as one line.
class Recorder : public automation::Dispatch<Recorder>
{
public:
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Recorder>;
        // Log is listed without parameter names; the script test expects Identify to report it as
        // Log method 1 -1, as it does for Sample's Sum.
        static const automation::MemberTable table(QStringLiteral("IRecorder"),
                                                   {M::method<&Recorder::Log>("Log")});
        return table;
    }
    // Turns each argument into text with vb::toText and joins the pieces with spaces, so Rec.Log
    // "create", 429 records "create 429".
    void Log(std::span<vb::Variant> args)
    {
        QStringList parts;
        for (const vb::Variant& a : args)
            parts << vb::toText(a);
        lines << parts.join(QLatin1Char(' '));
    }
    QStringList lines;
};

// Wraps a new T in an owning variant, the form in which scripts receive objects.
template <class T> vb::Variant make()
{
    return vb::Variant::fromObject(std::make_shared<T>());
}

// Gets a property by name and converts it to text, so numbers such as ParamCount compare as
// strings like "2".
QString read(const vb::Variant& object, const char* member)
{
    return vb::toText(
        automation::invokeMember(object, QLatin1String(member), vb::CallType::PropertyGet));
}

// Invokes a method by name; an error the member raises propagates to the caller, where
// membercases::outcome or a catch turns it into something to compare.
vb::Variant call(const vb::Variant& object, const char* member, std::vector<vb::Variant> args)
{
    return automation::invokeMember(object, QLatin1String(member), vb::CallType::Method, args);
}

// Returns the elements the object yields when enumerated, which are the children a script's For
// Each walks.
QVector<vb::Variant> items(const vb::Variant& object)
{
    return object.object().require().enumerate();
}

// "kind Name As type (parameters, optional) / parameter text / ..."
QString functionLine(const vb::Variant& f)
{
    // For Sample's Add this gives "method Add As long (2, 0)"; the loop then adds " / [in] long a"
    // and " / [in] long b".
    QString line = QStringLiteral("%1 %2 As %3 (%4, %5)")
                       .arg(read(f, "FunctionType"), read(f, "Name"), read(f, "ReturnType"),
                            read(f, "ParamCount"), read(f, "OptionalParamCount"));
    for (const vb::Variant& p : items(f))
        line += QStringLiteral(" / ") + p.string();
    return line;
}

// One line for each function the inspector holds, in the order it holds them.
QStringList functionLines(const vb::Variant& identify)
{
    QStringList lines;
    for (const vb::Variant& f : items(identify))
        lines << functionLine(f);
    return lines;
}

// Each element of an IdentifyFile as "Type: Name", then its functions or members.
QStringList listing(const vb::Variant& file)
{
    QStringList lines;
    // The children of an interface are function descriptions, flattened with functionLines; any
    // other element, such as an enum, yields member strings like "const long clrRed = 255".
    for (const vb::Variant& item : items(file)) {
        lines << read(item, "Type") + QStringLiteral(": ") + read(item, "Name");
        if (read(item, "Type") == u"interface") {
            for (const QString& f : functionLines(item))
                lines << QStringLiteral("  ") + f;
        } else {
            for (const vb::Variant& m : items(item))
                lines << QStringLiteral("  ") + m.string();
        }
    }
    return lines;
}

QString fixture(const char* name)
{
    // Fixture files live under the test data folder fixed at build time.
    return QStringLiteral(VOR_TEST_DATA_DIR "/typelens/") + QLatin1String(name);
}

// Expected listing of sample.xml. Only Half depends on the locale, which gives 0,5 under Turkish,
// and Broken is expected with an empty value.
QStringList sampleListing(bool turkish)
{
    return {
        "interface: dispinterface org.vorlane.Sample",
        "  method Frobate As BSTR (1, 0) / [in] long foo",
        "  method Split As void (3, 0) / [in] BSTR text / [out] SAFEARRAY(BSTR)* parts / "
        "[out] long* count",
        "  method Ping As void (0, 0)",
        "  propget Title As BSTR (0, 0)",
        "  propput Title As void (1, 0) / [in] BSTR ",
        "  propget Size As uint64 (0, 0)",
        "  propput Secret As void (1, 0) / [in] BSTR ",
        "  propget Options As SAFEARRAY(VARIANT) (0, 0)",
        "enum: typedef enum Colors",
        "  const long clrRed = 255",
        "  const long clrGreen = 65280",
        "  const long clrBlue = 16711680",
        "interface: dispinterface org.vorlane.Child",
        "  method Move As void (2, 0) / [in] double x / [in] double y",
        "enum: typedef enum Titles",
        "  const BSTR Title = 'Report'",
        "  const BSTR Empty = ''",
        "enum: typedef enum Ratios",
        turkish ? "  const double Half = 0,5" : "  const double Half = 0.5",
        "  const double Broken = ",
    };
}

// Expected listing of second.xml, checked on its own in refusedFiles and appended after the sample
// in filesAppend.
const QStringList SecondListing = {
    "interface: dispinterface org.vorlane.Second",
    "  method Stop As void (0, 0)",
};

// Writes the data whole or stops the run with qFatal, so a short fixture cannot make later cases
// fail for an unrelated reason.
QString writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A valid description padded with a comment to exactly `size` bytes.
QByteArray paddedDescription(qint64 size)
{
    const QByteArray head = "<node><interface name=\"org.vorlane.Big\"/><!--";
    const QByteArray tail = "--></node>";
    // head is 45 bytes and tail 10, so a size of 100 gives 45 x's inside the XML comment; size
    // must be at least 55.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

// QTest runs each private slot as a test case, in declaration order, and runs each slot once per
// row of its matching _data slot.
class TestTypelens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void createdEmpty();
    void liveObject();
    void reportObjects();
    void repeatedCallsAppend();
    void selfDescriptions_data();
    void selfDescriptions();
    void refusedObjects_data();
    void refusedObjects();
    void enumerationsAreSnapshots();
    void descriptionFile_data();
    void descriptionFile();
    void filesAppend();
    void refusedFiles_data();
    void refusedFiles();
    void limits();
    void elementsOutliveTheirList();
    void scriptsReachWhatTheProgramCreates();

private:
    // Holds the fixtures made in initTestCase for the whole run; QTemporaryDir removes them when
    // the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestTypelens::initTestCase()
{
    // English first, so locale-dependent text such as 0.5 matches unless a case switches the
    // locale.
    vb::setLocale(vb::Locale::english());
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    // mkfifo returns 0 on success; the pipe gives refusedFiles a path that exists but is not a
    // regular file.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    writeFile(m_dir.filePath(QStringLiteral("empty.xml")), QByteArray());
    // One byte over kMaxDescriptionSize for the too-large case, and exactly the maximum for
    // limits.
    writeFile(m_dir.filePath(QStringLiteral("huge.xml")),
              paddedDescription(kMaxDescriptionSize + 1));
    writeFile(m_dir.filePath(QStringLiteral("largest.xml")),
              paddedDescription(kMaxDescriptionSize));
    // 4096 bytes from a fixed formula, the same on every run, which refusedFiles expects to fail
    // with a parse position.
    QByteArray garbage(4096, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 256);
    writeFile(m_dir.filePath(QStringLiteral("garbage.bin")), garbage);
    // A line of text that is not XML, expected to fail with no document element.
    writeFile(m_dir.filePath(QStringLiteral("text.txt")), "interface org.vorlane.Plain\n");
}

void TestTypelens::createdEmpty()
{
    const vb::Variant f = make<FunctionDesc>();
    // A new FunctionDesc has an empty kind, name and return type and zero counts, which leaves the
    // doubled spaces.
    QCOMPARE(functionLine(f), QStringLiteral("  As  (0, 0)"));
    QCOMPARE(read(f, "PermitedReturnCount"), QStringLiteral("0"));
    const vb::Variant e = make<EnumDesc>();
    QCOMPARE(read(e, "Name"), QString());
    QCOMPARE(read(e, "Type"), QString());
    QVERIFY(items(e).isEmpty());
    const vb::Variant i = make<Identify>();
    QCOMPARE(read(i, "Name"), QString());
    QCOMPARE(read(i, "Type"), QString());
    QVERIFY(items(i).isEmpty());
    QVERIFY(items(make<IdentifyFile>()).isEmpty());
    // The members are read-only.
    QCOMPARE(membercases::outcome([&] {
                 // One string argument, as a script assignment to Name would pass.
                 std::vector<vb::Variant> v{vb::Variant(QStringLiteral("x"))};
                 return automation::invokeMember(f, QStringLiteral("Name"),
                                                 vb::CallType::PropertyLet, v);
             }),
             QStringLiteral("#438"));
}

void TestTypelens::liveObject()
{
    const vb::Variant identify = make<Identify>();
    // Sample becomes ten function entries, one per member table row.
    call(identify, "ObjectDispatch", {make<Sample>()});
    QCOMPARE(functionLines(identify), SampleLines);
    // Describing an object leaves the inspector's own name and type alone.
    QCOMPARE(read(identify, "Name"), QString());
    QCOMPARE(read(identify, "Type"), QString());
}

// The report's own objects describe themselves from the members scripts reach.
void TestTypelens::reportObjects()
{
    // A real report object, to check that the members scripts use on it are described.
    auto report = std::make_shared<Vorbook>();
    const vb::Variant identify = make<Identify>();
    call(identify, "ObjectDispatch", {vb::Variant::fromObject(report)});
    const QStringList lines = functionLines(identify);
    // Matches by prefix; the trailing space in each prefix keeps a longer name such as NameX from
    // counting as Name.
    auto has = [&](const QString& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.startsWith(start); });
    };
    // On failure the message prints the whole list, to show what was described instead.
    QVERIFY2(has(QStringLiteral("propget Name ")), qPrintable(lines.join(u'\n')));
    QVERIFY(has(QStringLiteral("propput Name ")));
    QVERIFY(has(QStringLiteral("method OpenRS ")));
}

void TestTypelens::repeatedCallsAppend()
{
    const vb::Variant identify = make<Identify>();
    const vb::Variant sample = make<Sample>();
    call(identify, "ObjectDispatch", {sample});
    call(identify, "ObjectDispatch", {sample});
    // The second dispatch appends, giving 20 lines rather than replacing the first 10.
    QCOMPARE(functionLines(identify), SampleLines + SampleLines);
    call(identify, "Clear", {});
    QVERIFY(items(identify).isEmpty());
    // After Clear, IdentifyFile's single TypeLibraryPath method comes first, followed by Sample's
    // lines.
    call(identify, "ObjectDispatch", {make<IdentifyFile>()});
    call(identify, "ObjectDispatch", {sample});
    QCOMPARE(functionLines(identify),
             QStringList{"method TypeLibraryPath As void (1, 0) / [in] BSTR filename"} +
                 SampleLines);
}

void TestTypelens::selfDescriptions_data()
{
    QTest::addColumn<vb::Variant>("object");
    QTest::addColumn<QStringList>("lines");
    // Each inspector can describe itself; these rows are the members it shows to scripts.
    QTest::newRow("Identify")
        << make<Identify>()
        << QStringList{
               "method ObjectDispatch As void (1, 0) / [in] IDispatch* pDispatch",
               "method Clear As void (0, 0)",
               "method About As void (0, 0)",
               "propget Name As BSTR (0, 0)",
               "propget Type As BSTR (0, 0)",
           };
    QTest::newRow("FunctionDesc") << make<FunctionDesc>()
                                  << QStringList{
                                         "propget Name As BSTR (0, 0)",
                                         "propget FunctionType As BSTR (0, 0)",
                                         "propget ReturnType As BSTR (0, 0)",
                                         "propget ParamCount As long (0, 0)",
                                         "propget OptionalParamCount As long (0, 0)",
                                         "propget PermitedReturnCount As long (0, 0)",
                                     };
    QTest::newRow("EnumDesc") << make<EnumDesc>()
                              << QStringList{"propget Name As BSTR (0, 0)",
                                             "propget Type As BSTR (0, 0)"};
}

void TestTypelens::selfDescriptions()
{
    QFETCH(vb::Variant, object);
    QFETCH(QStringList, lines);
    const vb::Variant identify = make<Identify>();
    call(identify, "ObjectDispatch", {object});
    QCOMPARE(functionLines(identify), lines);
}

void TestTypelens::refusedObjects_data()
{
    QTest::addColumn<std::vector<vb::Variant>>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("Nothing") << std::vector<vb::Variant>{vb::Variant::nothing()} << "#424";
    QTest::newRow("a number") << std::vector<vb::Variant>{vb::Variant::fromLong(5)} << "#424";
    QTest::newRow("Empty") << std::vector<vb::Variant>{vb::Variant()} << "#424";
    // The shared_ptr made here is released when the lambda returns, leaving only a borrowed
    // pointer to it.
    QTest::newRow("an object that is gone") << std::vector<vb::Variant>{[] {
        auto gone = std::make_shared<Sample>();
        return vb::Variant::fromBorrowed(gone.get());
    }()} << "#424";
    // The number is formatted as a signed int, so this value with its top bit set prints as a
    // negative decimal.
    QTest::newRow("an object without a description")
        << std::vector<vb::Variant>{make<Opaque>()} << QStringLiteral("#%1").arg(int(0x8002000Bu));
    // No argument at all, rather than an unsuitable one.
    QTest::newRow("no argument") << std::vector<vb::Variant>{} << "#450";
}

void TestTypelens::refusedObjects()
{
    QFETCH(std::vector<vb::Variant>, args);
    QFETCH(QString, error);
    const vb::Variant identify = make<Identify>();
    // Describes Sample first, so the final check can show that a refused call leaves the earlier
    // lines untouched.
    call(identify, "ObjectDispatch", {make<Sample>()});
    QCOMPARE(membercases::outcome([&] { return call(identify, "ObjectDispatch", args); }), error);
    QCOMPARE(functionLines(identify), SampleLines);
}

void TestTypelens::enumerationsAreSnapshots()
{
    const vb::Variant identify = make<Identify>();
    call(identify, "ObjectDispatch", {make<Sample>()});
    // Enumeration copies the current list: before keeps 10 entries although the inspector then
    // grows to 20.
    const QVector<vb::Variant> before = items(identify);
    call(identify, "ObjectDispatch", {make<Sample>()});
    QCOMPARE(before.size(), SampleLines.size());
    QCOMPARE(items(identify).size(), 2 * SampleLines.size());
    // Functions taken out live on after the inspector lets them go.
    call(identify, "Clear", {});
    QCOMPARE(functionLine(before.first()), SampleLines.first());

    const vb::Variant add = before.first();
    // Changing this copy must not reach the FunctionDesc; enumerating add again still yields "[in]
    // long a" and two entries.
    QVector<vb::Variant> one = items(add);
    one.first() = vb::Variant(QStringLiteral("changed"));
    QCOMPARE(items(add).first().string(), QStringLiteral("[in] long a"));
    QCOMPARE(items(add).size(), 2);
}

void TestTypelens::descriptionFile_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::newRow("en_US") << false;
    QTest::newRow("tr_TR") << true;
}

void TestTypelens::descriptionFile()
{
    QFETCH(bool, turkish);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    const vb::Variant file = make<IdentifyFile>();
    call(file, "TypeLibraryPath", {fixture("sample.xml")});
    const QStringList got = listing(file);
    // The locale is set back before QCOMPARE, which returns from the case on failure and would
    // otherwise leave Turkish in force for later cases.
    vb::setLocale(vb::Locale::english());
    QCOMPARE(got, sampleListing(turkish));
}

void TestTypelens::filesAppend()
{
    const vb::Variant file = make<IdentifyFile>();
    call(file, "TypeLibraryPath", {fixture("sample.xml")});
    call(file, "TypeLibraryPath", {fixture("second.xml")});
    // The second file's types are appended after the first file's.
    QCOMPARE(listing(file), sampleListing(false) + SecondListing);
    // Reading the same file again adds its types again, with no merging of duplicates.
    call(file, "TypeLibraryPath", {fixture("second.xml")});
    QCOMPARE(listing(file), sampleListing(false) + SecondListing + SecondListing);
}

void TestTypelens::refusedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why");
    const auto temp = [&](const char* name) { return m_dir.filePath(QLatin1String(name)); };
    QTest::newRow("missing") << temp("none.xml") << "No such file or directory";
    // An empty path, refused before any file is opened.
    QTest::newRow("no name") << ""
                             << "no file name was given";
    QTest::newRow("folder") << temp("folder") << "it is not a regular file";
    QTest::newRow("pipe") << temp("fifo") << "it is not a regular file";
    // A device node is refused as well.
    QTest::newRow("device") << "/dev/zero"
                            << "it is not a regular file";
    QTest::newRow("empty") << temp("empty.xml") << "No document element found";
    // The broken fixture is expected to fail with a position on its fourth line.
    QTest::newRow("broken XML") << fixture("broken.xml") << "(line 4, column";
    QTest::newRow("entities") << fixture("entities.xml") << "it declares entities or a DTD";
    QTest::newRow("external entity")
        << fixture("external-entity.xml") << "it declares entities or a DTD";
    QTest::newRow("other document") << fixture("wrong-root.xml") << "the root element is not node";
    // huge.xml is kMaxDescriptionSize + 1 bytes; the message states the limit in bytes.
    QTest::newRow("too large") << temp("huge.xml") << "it is larger than 4194304 bytes";
    QTest::newRow("binary") << temp("garbage.bin") << "(line ";
    QTest::newRow("plain text") << temp("text.txt") << "No document element found";
}

void TestTypelens::refusedFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    const vb::Variant file = make<IdentifyFile>();
    // Loads second.xml first, so the last check can show that a refused path leaves what was read
    // before.
    call(file, "TypeLibraryPath", {fixture("second.xml")});
    try {
        call(file, "TypeLibraryPath", {path});
        // Reached only if the call returned normally.
        QFAIL("the file was read");
    } catch (const vb::Error& e) {
        // Every refusal uses TypeLibraryError and names IdentifyFile.TypeLibraryPath as its
        // source; only the description says why.
        QCOMPARE(e.number(), TypeLibraryError);
        QCOMPARE(e.source(), QStringLiteral("IdentifyFile.TypeLibraryPath"));
        QVERIFY2(e.description().contains(why), qPrintable(e.description()));
    }
    QCOMPARE(listing(file), SecondListing);
}

void TestTypelens::limits()
{
    // The largest file read, nodes nested as deep as it allows, and a method with as
    // many arguments as it holds.
    const vb::Variant file = make<IdentifyFile>();
    call(file, "TypeLibraryPath", {m_dir.filePath(QStringLiteral("largest.xml"))});
    QCOMPARE(listing(file), QStringList{"interface: dispinterface org.vorlane.Big"});

    // 200000 nested node elements around one interface; the reader must still return just that
    // interface.
    const int depth = 200000;
    const QByteArray deep = QByteArray("<node>").repeated(depth) +
                            "<interface name=\"org.vorlane.Deep\"/>" +
                            QByteArray("</node>").repeated(depth);
    QList<DescribedType> types = readDescription(deep);
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.first().name, QStringLiteral("org.vorlane.Deep"));

    const int args = 100000;
    // 100000 in-arguments of type i, followed by one out-argument of type s.
    const QByteArray wide = "<node><interface name=\"org.vorlane.Wide\"><method name=\"M\">" +
                            QByteArray("<arg type=\"i\"/>").repeated(args) +
                            "<arg type=\"s\" direction=\"out\"/></method></interface></node>";
    types = readDescription(wide);
    // The in-arguments stay parameters, while the lone out-argument is expected as the result,
    // shown as BSTR.
    QCOMPARE(types.first().functions.first().params.size(), args);
    QCOMPARE(TypeDescToText(types.first().functions.first().result), QStringLiteral("BSTR"));
}

void TestTypelens::elementsOutliveTheirList()
{
    vb::Variant first;
    vb::Variant colors;
    {
        // The file and its element list go out of scope at the closing brace; only first and
        // colors survive.
        const vb::Variant file = make<IdentifyFile>();
        call(file, "TypeLibraryPath", {fixture("sample.xml")});
        const QVector<vb::Variant> all = items(file);
        first = all.at(0);
        colors = all.at(1);
    }
    // The elements still answer after the IdentifyFile that read them is gone: 8 functions for the
    // sample interface and 3 constants for Colors.
    QCOMPARE(read(first, "Name"), QStringLiteral("dispinterface org.vorlane.Sample"));
    QCOMPARE(functionLines(first).size(), 8);
    QCOMPARE(read(colors, "Name"), QStringLiteral("typedef enum Colors"));
    QCOMPARE(items(colors).size(), 3);
}

void TestTypelens::scriptsReachWhatTheProgramCreates()
{
    // As the program does: the classes come from the library found by class name. The
    // program creates them; scripts may not (the inspector reads files by path), but
    // they reach what they are handed late-bound.
    automation::ClassRegistry::instance().setLibraryFolders({QStringLiteral(VOR_TYPELENS_DIR)});
    auto rec = std::make_shared<Recorder>();
    vbs::ScriptControl sc;
    sc.AddObject(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
    // The two names differ in case, and both objects are made here by the program rather than by
    // the script.
    sc.AddObject(QStringLiteral("f"),
                 automation::createObject(QStringLiteral("Typelens.IdentifyFile")));
    sc.AddObject(QStringLiteral("i"),
                 automation::createObject(QStringLiteral("typelens.identify.1")));
    // %1 and %2 are replaced with the fixture paths of second.xml and broken.xml.
    sc.AddCode(QStringLiteral(R"(
On Error Resume Next
Set g = CreateObject("Typelens.IdentifyFile")
Rec.Log "create", Err.Number
On Error GoTo 0
f.TypeLibraryPath "%1"
On Error Resume Next
f.TypeLibraryPath "%2"
Rec.Log "error", Hex(Err.Number)
On Error GoTo 0
For Each t In f
  If t.Type = "interface" Then
    For Each fn In t
      s = t.Name & "." & fn.Name & " " & fn.FunctionType & " " & fn.ReturnType
      For Each p In fn
        s = s & " / " & p
      Next
      Rec.Log s
    Next
  Else
    For Each m In t
      Rec.Log t.Name, m
    Next
  End If
Next
i.ObjectDispatch Rec
For Each fn In i
  Rec.Log fn.Name, fn.FunctionType, fn.ParamCount, fn.OptionalParamCount
Next
)")
                   .arg(fixture("second.xml"), fixture("broken.xml")));
    // Expected: the script's own CreateObject fails with 429, reading broken.xml raises an error
    // whose number Hex prints, second.xml contributes its one method, and i describes Rec as Log
    // with counts 1 and -1.
    QCOMPARE(rec->lines, QStringList({
                             "create 429",
                             "error 80029C4A",
                             "dispinterface org.vorlane.Second.Stop method void",
                             "Log method 1 -1",
                         }));
}

QTEST_GUILESS_MAIN(TestTypelens)
#include "tst_typelens.moc"
