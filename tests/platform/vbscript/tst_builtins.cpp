/*
 * Checks the script interpreter's built-in functions, constants and object creation by calling
 * each built-in through the same lookup table the interpreter uses. functions_data() builds a
 * table in which each row holds a built-in name, its arguments, and either an expected Variant or
 * an expected error number. functions() runs each row through call() and checks it with same(),
 * and show() prints both sides when they differ. call() keeps one BuiltinState for the whole
 * process, so Rnd state carries from one test function to the next. The other tests cover name and
 * constant lookup, objects read through their default member, the random sequence, two-dimensional
 * bounds and which names CreateObject accepts. initTestCase() fixes English conventions first, and
 * the text, date and number rows depend on that.
 */
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/MemberTable.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/Builtins.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QLocale>
#include <QTest>

// Registers vb::Variant with the meta-type system so it can be a QTest data column, as the
// "expected" column in functions_data() needs.
Q_DECLARE_METATYPE(vb::Variant)

namespace {

using Args = QList<vb::Variant>;

vb::Variant S(const char16_t* s)
{
    return vb::Variant(s);
}
vb::Variant I(qint16 i)
{
    return vb::Variant::fromInteger(i);
}
vb::Variant L(qint32 l)
{
    return vb::Variant::fromLong(l);
}
vb::Variant D(double d)
{
    return vb::Variant::fromDouble(d);
}
vb::Variant B(bool b)
{
    return vb::Variant(b);
}
// Builds a Date value from calendar parts; hour, minute and second default to midnight, so
// Dt(2024, 3, 15) is the start of that day.
vb::Variant Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return vb::Variant(vb::dateFromParts(y, m, d, h, n, s));
}
vb::Variant Null()
{
    return vb::Variant::null();
}
vb::Variant Empty()
{
    return vb::Variant();
}
// Stands for an argument the script left out. Rows such as "Mid missing length" show that passing
// it gives the same result as passing nothing in that position.
vb::Variant Missing()
{
    return vbs::missingArgument();
}
// Builds a one-dimensional array with lower bound 0 and upper bound size minus 1. An empty list
// therefore gets bounds 0 to -1, which is what the "UBound empty" row expects.
vb::Variant Arr(std::initializer_list<vb::Variant> items)
{
    auto a = std::make_shared<vb::Array>();
    a->bounds.append(vb::Array::Bound{0, qint32(items.size()) - 1});
    a->data.assign(items.begin(), items.end());
    return vb::Variant(std::move(a));
}

// Compares two values: arrays by bounds and then element by element, recursing into nested arrays,
// and everything else with Variant ==. Two arrays with the same elements but different lower
// bounds count as different.
bool same(const vb::Variant& a, const vb::Variant& b)
{
    if (a.isArray() && b.isArray()) {
        const vb::Array& x = *a.array();
        const vb::Array& y = *b.array();
        if (x.bounds.size() != y.bounds.size() || x.data.size() != y.data.size())
            return false;
        for (qsizetype i = 0; i < x.bounds.size(); ++i)
            if (x.bounds[i].lower != y.bounds[i].lower || x.bounds[i].upper != y.bounds[i].upper)
                return false;
        for (std::size_t i = 0; i < x.data.size(); ++i)
            if (!same(x.data[i], y.data[i]))
                return false;
        return true;
    }
    return a == b;
}

// Renders a value for failure messages as "varType:text", so 1 as Long and 1 as Integer look
// different. Arrays print as a parenthesised list, objects as "Object", and "?" stands in when
// toText throws for that value.
QString show(const vb::Variant& v)
{
    if (v.isArray()) {
        QStringList items;
        for (const vb::Variant& i : v.array()->data)
            items << show(i);
        return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (v.isObject())
        return QStringLiteral("Object");
    QString text;
    try {
        text = vb::toText(v);
    } catch (const vb::Error&) {
        text = QStringLiteral("?");
    }
    return QStringLiteral("%1:%2").arg(v.varType()).arg(text);
}

} // namespace

// QCOMPARE would find vb::toString through the argument type; compare values here.
#define COMPARE_VALUE(actual, expected)                                                            \
    do {                                                                                           \
        const vb::Variant a_ = (actual);                                                           \
        const vb::Variant e_ = (expected);                                                         \
        QVERIFY2(same(a_, e_),                                                                     \
                 qPrintable(QStringLiteral("got %1, want %2").arg(show(a_), show(e_))));           \
    } while (false)

namespace {

// Calls a built-in as the interpreter does: checked arity, omitted arguments as Missing,
// one engine's state for all calls of the test (the Rnd sequence goes on).
vb::Variant call(const QString& name, Args args)
{
    // Static, so every call() in the run shares one engine state. This is why randomSequence()
    // reseeds with a negative argument before it relies on any particular sequence.
    static vbs::BuiltinState state;
    const vbs::Builtin* b = vbs::findBuiltin(name);
    if (!b)
        throw std::runtime_error("no such built-in");
    // A negative maxArgs means there is no upper limit, as for Array. Too few or too many
    // arguments raise the same error the interpreter would, for example 450 in the "Mid too few"
    // row.
    if (args.size() < b->minArgs || (b->maxArgs >= 0 && args.size() > b->maxArgs))
        throw vb::Error::runtime(vb::err::WrongArgumentCount);
    // Copies the list into a vector because Builtin::call takes the arguments as a std::vector.
    std::vector<vb::Variant> v(args.begin(), args.end());
    return b->call(state, v);
}

// An object whose default member gives 42, as fields and recordset columns do.
class Answer : public automation::Dispatch<Answer>
{
public:
    // Builds the member table once and names "Value" as the default member. That is what lets
    // objects() see 42 through CStr, Abs and Len.
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Answer>;
        static const automation::MemberTable table(
            QStringLiteral("Answer"), {M::get<&Answer::value>("Value")}, QStringLiteral("Value"));
        return table;
    }
    // Returns a qint32, so reads through the default member come out as a Long; VarType gives 3
    // for it in objects().
    qint32 value() const { return 42; }
};

} // namespace

class TestBuiltins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets both the interpreter's locale and Qt's default locale to English/US. Without this, rows
    // such as "3/15/2024", "3,703.50", "January" and "True" would depend on the machine the test
    // runs on.
    void initTestCase()
    {
        vb::setLocale(vb::Locale::english());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // QTest runs init() before every test function, so the process locale check repeats for each
    // one.
    void init() { VOR_CHECK_PROCESS_LOCALE(); }

    void functions_data();
    void functions();
    void lookup();
    void constants();
    void objects();
    void randomSequence();
    void bounds();
    void createObject();
};

// Each row is a built-in name, its arguments, the expected value and an error number. ok() rows
// expect error 0, while err() rows store an Empty value that functions() never compares. The rows
// show the usual error numbers: 5 for an argument out of range, 13 for a value of the wrong type,
// 94 for Null where a value is required, 6 for numeric overflow and 14 for a string too long to
// build.
void TestBuiltins::functions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Args>("args");
    QTest::addColumn<vb::Variant>("expected");
    QTest::addColumn<int>("error");

    auto ok = [](const char* row, const char* fn, Args args, vb::Variant expected) {
        QTest::newRow(row) << QString::fromLatin1(fn) << args << expected << 0;
    };
    auto err = [](const char* row, const char* fn, Args args, int number) {
        QTest::newRow(row) << QString::fromLatin1(fn) << args << vb::Variant() << number;
    };

    // Left, Right, Mid, Len
    ok("Left", "Left", {S(u"Hello"), L(2)}, S(u"He"));
    // A length past the end gives the whole string instead of an error. A number is converted to
    // text first, so Left(12345, 3) is "123".
    ok("Left longer", "Left", {S(u"Hello"), L(10)}, S(u"Hello"));
    ok("Left number", "Left", {L(12345), I(3)}, S(u"123"));
    // Null passes through Left, but a Null length is an error (94 in the next row but one).
    ok("Left Null", "Left", {Null(), L(2)}, Null());
    err("Left negative", "Left", {S(u"abc"), L(-1)}, 5);
    err("Left Null length", "Left", {S(u"abc"), Null()}, 94);
    ok("Right", "Right", {S(u"Hello"), L(3)}, S(u"llo"));
    ok("Mid", "Mid", {S(u"Hello"), L(2), L(3)}, S(u"ell"));
    ok("Mid to end", "Mid", {S(u"Hello"), L(2)}, S(u"ello"));
    ok("Mid missing length", "Mid", {S(u"Hello"), L(2), Missing()}, S(u"ello"));
    // A start past the end gives an empty string, while a start of 0 is an error (5).
    ok("Mid past end", "Mid", {S(u"Hello"), L(10)}, S(u""));
    ok("Mid Null", "Mid", {Null(), L(1)}, Null());
    err("Mid start 0", "Mid", {S(u"Hello"), L(0)}, 5);
    err("Mid too few", "Mid", {S(u"Hello")}, 450);
    ok("Len", "Len", {S(u"abc")}, L(3));
    // Len of the number 1234 counts the characters of its text, "1234", so the result is 4.
    ok("Len number", "Len", {L(1234)}, L(4));
    ok("Len Empty", "Len", {Empty()}, L(0));
    ok("Len Null", "Len", {Null()}, Null());

    // InStr, InStrRev
    ok("InStr", "InStr", {S(u"abcabc"), S(u"c")}, L(3));
    ok("InStr start", "InStr", {L(4), S(u"abcabc"), S(u"c")}, L(6));
    // A fourth argument of 1 selects text comparison, so "b" matches "B" at position 2. The binary
    // default in the next row finds nothing and returns 0.
    ok("InStr text", "InStr", {L(1), S(u"ABC"), S(u"b"), L(1)}, L(2));
    ok("InStr binary", "InStr", {S(u"ABC"), S(u"b")}, L(0));
    ok("InStr Turkish I as text", "InStr", {L(1), S(u"KIŞ"), S(u"ı"), L(1)}, L(2));
    // An empty search string matches at the start position, 1 here. An empty text to search gives
    // 0.
    ok("InStr empty find", "InStr", {S(u"abc"), S(u"")}, L(1));
    ok("InStr empty text", "InStr", {S(u""), S(u"a")}, L(0));
    ok("InStr start past end", "InStr", {L(5), S(u"abc"), S(u"a")}, L(0));
    ok("InStr Null", "InStr", {Null(), S(u"a")}, Null());
    err("InStr start 0", "InStr", {L(0), S(u"a"), S(u"a")}, 5);
    // A compare mode of 2 is rejected with 5. A text start such as "x" in the next row is a type
    // error (13).
    err("InStr bad compare", "InStr", {L(1), S(u"a"), S(u"a"), L(2)}, 5);
    err("InStr start text", "InStr", {S(u"x"), S(u"a"), S(u"a")}, 13);
    ok("InStrRev", "InStrRev", {S(u"abcabc"), S(u"c")}, L(6));
    // With start 5, the search runs backwards from position 5, so the "c" at 6 is out of range and
    // the one at 3 is found.
    ok("InStrRev start", "InStrRev", {S(u"abcabc"), S(u"c"), L(5)}, L(3));
    ok("InStrRev text", "InStrRev", {S(u"abcabc"), S(u"ABC"), L(-1), L(1)}, L(4));
    // The whole match must end at or before the start position: "bc" at 2..3 fits within start 3,
    // while the one at 5..6 does not.
    ok("InStrRev whole fits", "InStrRev", {S(u"abcabc"), S(u"bc"), L(3)}, L(2));
    // An empty search string returns the start position itself, 2 here.
    ok("InStrRev empty find", "InStrRev", {S(u"abc"), S(u""), L(2)}, L(2));
    ok("InStrRev start past end", "InStrRev", {S(u"abc"), S(u"c"), L(10)}, L(0));
    err("InStrRev start 0", "InStrRev", {S(u"abc"), S(u"x"), L(0)}, 5);

    // Replace
    ok("Replace", "Replace", {S(u"aXbXc"), S(u"X"), S(u"-")}, S(u"a-b-c"));
    // The arguments after the replacement are start, count (-1 for all) and compare mode. Text
    // mode lets "x" replace both "X".
    ok("Replace text", "Replace", {S(u"aXbXc"), S(u"x"), S(u"-"), L(1), L(-1), L(1)}, S(u"a-b-c"));
    ok("Replace binary misses", "Replace", {S(u"aXbXc"), S(u"x"), S(u"-")}, S(u"aXbXc"));
    // With start 3, the characters before position 3 are dropped from the result, so "aXbXc"
    // becomes "bXc" and then "b-c".
    ok("Replace drops before start", "Replace", {S(u"aXbXc"), S(u"X"), S(u"-"), L(3)}, S(u"b-c"));
    // A count of 1 replaces only the first match.
    ok("Replace count", "Replace", {S(u"aXbXc"), S(u"X"), S(u"-"), L(1), L(1)}, S(u"a-bXc"));
    ok("Replace empty find", "Replace", {S(u"abc"), S(u""), S(u"-")}, S(u"abc"));
    // Replaced text is not searched again, so each of the three "a" becomes "aa" exactly once,
    // giving six characters.
    ok("Replace longer", "Replace", {S(u"aaa"), S(u"a"), S(u"aa")}, S(u"aaaaaa"));
    // A start past the end gives an empty string. Unlike Left and Mid, Replace of Null is an error
    // (94).
    ok("Replace start past end", "Replace", {S(u"abc"), S(u"b"), S(u"x"), L(4)}, S(u""));
    err("Replace Null", "Replace", {Null(), S(u"a"), S(u"b")}, 94);
    err("Replace start 0", "Replace", {S(u"abc"), S(u"b"), S(u"x"), L(0)}, 5);

    // Split, Join, Filter, Array
    ok("Split", "Split", {S(u"a,b,c"), S(u",")}, Arr({S(u"a"), S(u"b"), S(u"c")}));
    // The delimiter defaults to a single blank.
    ok("Split default blank", "Split", {S(u"a b")}, Arr({S(u"a"), S(u"b")}));
    // A count of 2 stops after two pieces, and the last piece keeps the rest of the text, "b,c".
    ok("Split count", "Split", {S(u"a,b,c"), S(u","), L(2)}, Arr({S(u"a"), S(u"b,c")}));
    ok("Split text", "Split", {S(u"aXbxc"), S(u"x"), L(-1), L(1)},
       Arr({S(u"a"), S(u"b"), S(u"c")}));
    // An empty string splits into an array with no elements (bounds 0 to -1). An empty delimiter
    // returns the whole text as a single element.
    ok("Split empty", "Split", {S(u"")}, Arr({}));
    ok("Split empty delimiter", "Split", {S(u"abc"), S(u"")}, Arr({S(u"abc")}));
    // A trailing delimiter leaves a final empty element.
    ok("Split trailing", "Split", {S(u"a,"), S(u",")}, Arr({S(u"a"), S(u"")}));
    err("Split Null", "Split", {Null()}, 94);
    // Elements are converted to text before joining, so 1 becomes "1" and True becomes "True".
    ok("Join", "Join", {Arr({S(u"a"), L(1), B(true)}), S(u"-")}, S(u"a-1-True"));
    ok("Join default blank", "Join", {Arr({S(u"a"), S(u"b")})}, S(u"a b"));
    ok("Join empty", "Join", {Arr({})}, S(u""));
    err("Join not array", "Join", {S(u"x")}, 13);
    ok("Filter", "Filter", {Arr({S(u"apple"), S(u"banana"), S(u"cherry")}), S(u"an")},
       Arr({S(u"banana")}));
    // The third argument False keeps the elements that do not match, and compare mode 1 lets "AN"
    // match "an" in "banana".
    ok("Filter exclude", "Filter",
       {Arr({S(u"apple"), S(u"banana"), S(u"cherry")}), S(u"AN"), B(false), L(1)},
       Arr({S(u"apple"), S(u"cherry")}));
    ok("Array", "Array", {L(1), S(u"x")}, Arr({L(1), S(u"x")}));
    ok("Array empty", "Array", {}, Arr({}));

    // Trim, case, Space, String, StrComp, StrReverse
    ok("Trim", "Trim", {S(u"  a b  ")}, S(u"a b"));
    // Only blanks are trimmed, so a leading tab stays.
    ok("Trim keeps tabs", "Trim", {S(u"\ta ")}, S(u"\ta"));
    ok("LTrim", "LTrim", {S(u"  a ")}, S(u"a "));
    ok("RTrim", "RTrim", {S(u"  a ")}, S(u"  a"));
    ok("Trim Null", "Trim", {Null()}, Null());
    ok("UCase", "UCase", {S(u"abc")}, S(u"ABC"));
    ok("UCase dotless i", "UCase", {S(u"ı")}, S(u"I"));
    ok("LCase dotted I", "LCase", {S(u"İ")}, S(u"i"));
    ok("UCase Null", "UCase", {Null()}, Null());
    // A number is converted to text before the case change, so 1.5 becomes "1.5".
    ok("UCase number", "UCase", {D(1.5)}, S(u"1.5"));
    ok("Space", "Space", {L(3)}, S(u"   "));
    err("Space negative", "Space", {L(-1)}, 5);
    // A length too large to allocate raises 14 instead of 5, which is kept for negative lengths.
    err("Space huge", "Space", {L(2147483647)}, 14);
    err("String huge", "String", {L(2000000000), S(u"x")}, 14);
    // Only the first character of the text argument is repeated. A number argument in the next row
    // is taken as a character code, so 65 gives "AA".
    ok("String", "String", {L(3), S(u"ab")}, S(u"aaa"));
    ok("String code", "String", {L(2), L(65)}, S(u"AA"));
    ok("String Null", "String", {L(2), Null()}, Null());
    // An empty character argument is rejected with 5, while a Null one in the row before gives
    // Null.
    err("String empty", "String", {L(2), S(u"")}, 5);
    err("String negative", "String", {L(-1), S(u"a")}, 5);
    // Binary order compares code units: "a" (97) sorts after "B" (66), giving 1. Text order in the
    // next row puts "a" before "B", giving -1. The result is an Integer.
    ok("StrComp binary", "StrComp", {S(u"a"), S(u"B")}, I(1));
    ok("StrComp text", "StrComp", {S(u"a"), S(u"B"), L(1)}, I(-1));
    ok("StrComp text equal", "StrComp", {S(u"abc"), S(u"ABC"), L(1)}, I(0));
    ok("StrComp Null", "StrComp", {Null(), S(u"a")}, Null());
    ok("StrReverse", "StrReverse", {S(u"abc")}, S(u"cba"));
    err("StrReverse Null", "StrReverse", {Null()}, 94);

    // Chr, Asc (code page 1254), ChrW, AscW
    ok("Chr", "Chr", {L(65)}, S(u"A"));
    ok("Chr 1254", "Chr", {L(208)}, S(u"Ğ"));
    ok("Chr euro", "Chr", {L(128)}, S(u"€"));
    // Chr accepts only single-byte codes, so 256 is rejected; ChrW is used for wider values.
    err("Chr 256", "Chr", {L(256)}, 5);
    err("Chr Null", "Chr", {Null()}, 94);
    ok("Asc", "Asc", {S(u"Abc")}, I(65));
    ok("Asc 1254", "Asc", {S(u"ş")}, I(254));
    err("Asc empty", "Asc", {S(u"")}, 5);
    ok("ChrW", "ChrW", {L(8364)}, S(u"€"));
    // ChrW keeps only the low 16 bits, so -1 gives U+FFFF. AscW returns a signed Integer, so
    // U+FFFF reads back as -1.
    ok("ChrW negative", "ChrW", {L(-1)}, S(u"\uFFFF"));
    ok("AscW", "AscW", {S(u"€")}, I(8364));
    ok("AscW high", "AscW", {S(u"\uFFFF")}, I(-1));

    // Conversions
    ok("CInt half even down", "CInt", {D(2.5)}, I(2));
    ok("CInt half even up", "CInt", {D(3.5)}, I(4));
    // Blanks around numeric text are ignored. 32768 is one more than an Integer can hold, so the
    // overflow row raises 6.
    ok("CInt text", "CInt", {S(u" 12 ")}, I(12));
    ok("CInt Empty", "CInt", {Empty()}, I(0));
    err("CInt overflow", "CInt", {L(32768)}, 6);
    err("CInt text", "CInt", {S(u"abc")}, 13);
    err("CInt Null", "CInt", {Null()}, 94);
    ok("CLng", "CLng", {D(-2.5)}, L(-2));
    err("CLng overflow", "CLng", {D(2147483648.0)}, 6);
    ok("CDbl", "CDbl", {S(u"1.5")}, D(1.5));
    // True converts to -1, as in the "Int Boolean" row.
    ok("CDbl Boolean", "CDbl", {B(true)}, D(-1));
    ok("CSng", "CSng", {D(1.5)}, vb::Variant::fromSingle(1.5f));
    ok("CBool text", "CBool", {S(u"True")}, B(true));
    ok("CBool zero", "CBool", {L(0)}, B(false));
    // Numeric text converts through its number, so "2" is True; text that is neither a number nor
    // True or False is a type error.
    ok("CBool number text", "CBool", {S(u"2")}, B(true));
    err("CBool text", "CBool", {S(u"x")}, 13);
    ok("CByte", "CByte", {D(254.5)}, vb::Variant::fromByte(254));
    err("CByte overflow", "CByte", {L(256)}, 6);
    err("CByte negative", "CByte", {L(-1)}, 6);
    // The rows show that Currency stores whole units of one ten-thousandth: 1.23456 becomes
    // 12345.6 units, which rounds to 12346.
    ok("CCur", "CCur", {D(1.23456)}, vb::Variant(vb::Currency{12346}));
    ok("CStr Double", "CStr", {D(1.5)}, S(u"1.5"));
    ok("CStr Boolean", "CStr", {B(true)}, S(u"True"));
    ok("CStr Empty", "CStr", {Empty()}, S(u""));
    err("CStr Null", "CStr", {Null()}, 94);
    ok("CDate text", "CDate", {S(u"3/15/2024")}, Dt(2024, 3, 15));
    // A number passed to CDate is kept as the same date serial.
    ok("CDate number", "CDate", {D(2.5)}, vb::Variant::fromDate(2.5));
    err("CDate text bad", "CDate", {S(u"soon")}, 13);
    err("CDate Null", "CDate", {Null()}, 94);

    // Int, Fix, Round, Hex, Oct
    ok("Int negative", "Int", {D(-2.5)}, D(-3));
    ok("Fix negative", "Fix", {D(-2.5)}, D(-2));
    ok("Int text", "Int", {S(u"3.7")}, D(3));
    // Int keeps an Integer as Integer, while numeric text in the row before comes back as a
    // Double.
    ok("Int Integer", "Int", {I(5)}, I(5));
    // -15000 units is -1.5, so Int gives -2 (-20000 units) and Fix gives -1 (-10000 units), and
    // the result stays Currency.
    ok("Int Currency", "Int", {vb::Variant(vb::Currency{-15000})},
       vb::Variant(vb::Currency{-20000}));
    ok("Fix Currency", "Fix", {vb::Variant(vb::Currency{-15000})},
       vb::Variant(vb::Currency{-10000}));
    ok("Int Null", "Int", {Null()}, Null());
    ok("Int Boolean", "Int", {B(true)}, I(-1));
    // Round also rounds halves to even, so 0.5 gives 0 and -2.5 gives -2.
    ok("Round half even 2.5", "Round", {D(2.5)}, D(2));
    ok("Round half even 3.5", "Round", {D(3.5)}, D(4));
    ok("Round half even -2.5", "Round", {D(-2.5)}, D(-2));
    ok("Round 0.5", "Round", {D(0.5)}, D(0));
    // With one digit, 1.25 goes to the even 1.2 and 1.35 to the even 1.4.
    ok("Round digits", "Round", {D(1.25), L(1)}, D(1.2));
    ok("Round digits up", "Round", {D(1.35), L(1)}, D(1.4));
    ok("Round digits plain", "Round", {D(3.14159), L(2)}, D(3.14));
    ok("Round text", "Round", {S(u"2.5")}, D(2));
    ok("Round Long", "Round", {L(7)}, L(7));
    // Currency 2.345 rounds to 2.34 (23400 units) and 2.355 to 2.36 (23600 units), both to the
    // even last digit.
    ok("Round Currency", "Round", {vb::Variant(vb::Currency{23450}), L(2)},
       vb::Variant(vb::Currency{23400}));
    ok("Round Currency up", "Round", {vb::Variant(vb::Currency{23550}), L(2)},
       vb::Variant(vb::Currency{23600}));
    ok("Round Null", "Round", {Null()}, Null());
    err("Round negative digits", "Round", {D(1.5), L(-1)}, 5);
    ok("Hex", "Hex", {L(255)}, S(u"FF"));
    // The width of negative values follows the subtype: Integer -1 shows 16 bits (FFFF) and Long
    // -1 shows 32 bits.
    ok("Hex Integer -1", "Hex", {I(-1)}, S(u"FFFF"));
    ok("Hex Long -1", "Hex", {L(-1)}, S(u"FFFFFFFF"));
    // Hex rounds its argument first, and 2.5 goes to the even 2. Values beyond 32 bits raise 6.
    ok("Hex rounds", "Hex", {D(2.5)}, S(u"2"));
    ok("Hex Empty", "Hex", {Empty()}, S(u"0"));
    ok("Hex Null", "Hex", {Null()}, Null());
    err("Hex overflow", "Hex", {D(4294967296.0)}, 6);
    ok("Oct", "Oct", {L(8)}, S(u"10"));
    ok("Oct Integer -1", "Oct", {I(-1)}, S(u"177777"));
    ok("Oct Long -1", "Oct", {L(-1)}, S(u"37777777777"));

    // Tests on values
    ok("IsNumeric text", "IsNumeric", {S(u"12")}, B(true));
    // Exponent notation, surrounding blanks and &H hex text all count as numeric.
    ok("IsNumeric exponent", "IsNumeric", {S(u"1e3")}, B(true));
    ok("IsNumeric blanks", "IsNumeric", {S(u" 12 ")}, B(true));
    ok("IsNumeric hex", "IsNumeric", {S(u"&HFF")}, B(true));
    ok("IsNumeric word", "IsNumeric", {S(u"abc")}, B(false));
    ok("IsNumeric empty text", "IsNumeric", {S(u"")}, B(false));
    // Empty counts as numeric but empty text does not. A Date is not numeric even though it is
    // stored as a serial number.
    ok("IsNumeric Empty", "IsNumeric", {Empty()}, B(true));
    ok("IsNumeric Null", "IsNumeric", {Null()}, B(false));
    ok("IsNumeric Boolean", "IsNumeric", {B(true)}, B(true));
    ok("IsNumeric Date", "IsNumeric", {Dt(2024, 1, 1)}, B(false));
    ok("IsDate text", "IsDate", {S(u"1/31/2024")}, B(true));
    ok("IsDate ISO", "IsDate", {S(u"2024-01-31")}, B(true));
    // A date that does not exist, February 30, is not a date. A bare number such as 12 is not one
    // either.
    ok("IsDate bad day", "IsDate", {S(u"2/30/2024")}, B(false));
    ok("IsDate word", "IsDate", {S(u"abc")}, B(false));
    ok("IsDate number", "IsDate", {L(12)}, B(false));
    ok("IsDate Date", "IsDate", {Dt(2024, 1, 1)}, B(true));
    ok("IsDate Null", "IsDate", {Null()}, B(false));
    ok("IsEmpty", "IsEmpty", {Empty()}, B(true));
    ok("IsEmpty text", "IsEmpty", {S(u"")}, B(false));
    ok("IsNull", "IsNull", {Null()}, B(true));
    ok("IsObject Nothing", "IsObject", {vb::Variant::nothing()}, B(true));
    ok("IsObject number", "IsObject", {L(1)}, B(false));
    ok("IsArray", "IsArray", {Arr({})}, B(true));
    ok("IsArray text", "IsArray", {S(u"a")}, B(false));

    // Each entry produces two rows, one checking TypeName and one checking VarType, so the loop
    // adds 26 rows.
    const struct
    {
        const char* row;
        vb::Variant value;
        const char16_t* typeName;
        int varType;
    } types[] = {
        {"Empty", Empty(), u"Empty", 0},
        {"Null", Null(), u"Null", 1},
        {"Integer", I(1), u"Integer", 2},
        {"Long", L(1), u"Long", 3},
        {"Single", vb::Variant::fromSingle(1), u"Single", 4},
        {"Double", D(1), u"Double", 5},
        {"Currency", vb::Variant(vb::Currency{1}), u"Currency", 6},
        {"Date", Dt(2024, 1, 1), u"Date", 7},
        {"String", S(u"x"), u"String", 8},
        {"Nothing", vb::Variant::nothing(), u"Nothing", 9},
        {"Boolean", B(false), u"Boolean", 11},
        {"Byte", vb::Variant::fromByte(1), u"Byte", 17},
        {"array", Arr({L(1)}), u"Variant()", 8204},
    };
    for (const auto& t : types) {
        ok(qPrintable(QStringLiteral("TypeName %1").arg(QLatin1String(t.row))), "TypeName",
           {t.value}, S(t.typeName));
        ok(qPrintable(QStringLiteral("VarType %1").arg(QLatin1String(t.row))), "VarType", {t.value},
           I(qint16(t.varType)));
    }

    // Maths
    ok("Abs", "Abs", {I(-3)}, I(3));
    // Abs of -32768 does not fit an Integer, so the result widens to a Long 32768.
    ok("Abs Integer min", "Abs", {I(-32768)}, L(32768));
    // Numeric text is converted to a Double before Abs.
    ok("Abs text", "Abs", {S(u"-2.5")}, D(2.5));
    ok("Abs Null", "Abs", {Null()}, Null());
    ok("Sgn", "Sgn", {D(-2.5)}, I(-1));
    ok("Sgn zero", "Sgn", {L(0)}, I(0));
    ok("Sqr", "Sqr", {L(16)}, D(4));
    err("Sqr negative", "Sqr", {L(-1)}, 5);
    err("Sqr Null", "Sqr", {Null()}, 94);
    ok("Exp", "Exp", {L(0)}, D(1));
    // The result would be too large for a Double, so Exp raises 6. A negative Sqr and Log(0) raise
    // 5 instead.
    err("Exp overflow", "Exp", {L(1000)}, 6);
    ok("Log", "Log", {L(1)}, D(0));
    err("Log zero", "Log", {L(0)}, 5);
    ok("Sin", "Sin", {L(0)}, D(0));
    ok("Cos", "Cos", {L(0)}, D(1));
    ok("Tan", "Tan", {L(0)}, D(0));
    ok("Atn", "Atn", {L(1)}, D(std::atan(1.0)));
    // Red sits in the low byte and blue in the third byte: 255 * 65536 = 16711680. Components
    // above 255 are clamped to 255, and negative ones raise 5.
    ok("RGB", "RGB", {L(0), L(0), L(255)}, L(16711680));
    ok("RGB clamps", "RGB", {L(300), L(0), L(0)}, L(255));
    err("RGB negative", "RGB", {L(-1), L(0), L(0)}, 5);

    // Date parts
    const vb::Variant when = Dt(2024, 3, 15, 13, 45, 30); // a Friday
    ok("Year", "Year", {when}, I(2024));
    ok("Month", "Month", {when}, I(3));
    ok("Day", "Day", {when}, I(15));
    ok("Hour", "Hour", {when}, I(13));
    ok("Minute", "Minute", {when}, I(45));
    ok("Second", "Second", {when}, I(30));
    // Date text is parsed under the English locale, so "3/15/2024" is month, day, year.
    ok("Year text", "Year", {S(u"3/15/2024")}, I(2024));
    ok("Year Null", "Year", {Null()}, Null());
    err("Year word", "Year", {S(u"soon")}, 13);
    // A negative serial keeps its day and its time apart. -1.25 reads as 29 December 1899 at
    // 06:00, with the .25 counted forward from midnight, and not as 18:00 on the 28th.
    ok("Day before epoch", "Day", {vb::Variant::fromDate(-1.25)}, I(29));
    ok("Hour before epoch", "Hour", {vb::Variant::fromDate(-1.25)}, I(6));
    // 15 March 2024 is a Friday: day 6 counting from Sunday, or day 5 when the second argument
    // makes Monday the first day. A first day of 8 is rejected with 5.
    ok("Weekday", "Weekday", {when}, I(6));
    ok("Weekday Monday first", "Weekday", {when, L(2)}, I(5));
    err("Weekday bad first day", "Weekday", {when, L(8)}, 5);
    ok("WeekdayName", "WeekdayName", {L(1)}, S(u"Sunday"));
    ok("WeekdayName short", "WeekdayName", {L(1), B(true)}, S(u"Sun"));
    // The first-day argument also shifts names, so day 1 with Monday first is "Monday".
    ok("WeekdayName Monday first", "WeekdayName", {L(1), B(false), L(2)}, S(u"Monday"));
    err("WeekdayName 8", "WeekdayName", {L(8)}, 5);
    ok("MonthName", "MonthName", {L(1)}, S(u"January"));
    ok("MonthName short", "MonthName", {L(12), B(true)}, S(u"Dec"));
    err("MonthName 13", "MonthName", {L(13)}, 5);

    // DateAdd
    ok("DateAdd month end", "DateAdd", {S(u"m"), L(1), Dt(2024, 1, 31)}, Dt(2024, 2, 29));
    ok("DateAdd leap year", "DateAdd", {S(u"yyyy"), L(1), Dt(2024, 2, 29)}, Dt(2025, 2, 28));
    // One quarter back is three months back, and the time of day is kept.
    ok("DateAdd quarter", "DateAdd", {S(u"q"), L(-1), Dt(2024, 2, 10, 8)}, Dt(2023, 11, 10, 8));
    ok("DateAdd day", "DateAdd", {S(u"d"), L(-1), Dt(2024, 3, 1)}, Dt(2024, 2, 29));
    ok("DateAdd week", "DateAdd", {S(u"ww"), L(2), Dt(2024, 3, 1)}, Dt(2024, 3, 15));
    ok("DateAdd hours", "DateAdd", {S(u"h"), L(25), Dt(2024, 3, 15)}, Dt(2024, 3, 16, 1));
    // Subtracting 30 minutes from 30 December 1899 at midnight gives 29 December at 23:30.
    ok("DateAdd minutes before epoch", "DateAdd", {S(u"n"), L(-30), Dt(1899, 12, 30)},
       Dt(1899, 12, 29, 23, 30));
    ok("DateAdd seconds", "DateAdd", {S(u"s"), L(90), when}, Dt(2024, 3, 15, 13, 47));
    // Interval names are matched without regard to case. An unknown interval, or a result outside
    // the date range (year 10024 here), raises 5.
    ok("DateAdd upper case", "DateAdd", {S(u"D"), L(1), when}, Dt(2024, 3, 16, 13, 45, 30));
    ok("DateAdd Null", "DateAdd", {S(u"d"), L(1), Null()}, Null());
    err("DateAdd bad interval", "DateAdd", {S(u"x"), L(1), when}, 5);
    err("DateAdd out of range", "DateAdd", {S(u"yyyy"), L(8000), when}, 5);

    // DateDiff
    ok("DateDiff days", "DateDiff", {S(u"d"), Dt(2024, 1, 1), Dt(2024, 3, 1)}, L(60));
    ok("DateDiff days back", "DateDiff", {S(u"d"), Dt(2024, 3, 1), Dt(2024, 1, 1)}, L(-60));
    // Only the dates count for "d": 23:00 to 01:00 the next day is 1, although only two hours
    // pass.
    ok("DateDiff days ignore time", "DateDiff", {S(u"d"), Dt(2024, 1, 1, 23), Dt(2024, 1, 2, 1)},
       L(1));
    // 31 December to 1 January crosses one year, and 31 January to 1 February crosses one month,
    // even though each is one day apart.
    ok("DateDiff months", "DateDiff", {S(u"m"), Dt(2024, 1, 31), Dt(2024, 2, 1)}, L(1));
    ok("DateDiff years", "DateDiff", {S(u"yyyy"), Dt(2023, 12, 31), Dt(2024, 1, 1)}, L(1));
    // Q4 2023 to Q2 2024 crosses two quarter boundaries.
    ok("DateDiff quarters", "DateDiff", {S(u"q"), Dt(2023, 12, 31), Dt(2024, 4, 1)}, L(2));
    // Hours and minutes are counted by crossing as well: 23:59 to 00:01 is 1 hour, and 00:00:59 to
    // 00:01:00 is 1 minute.
    ok("DateDiff hours", "DateDiff", {S(u"h"), Dt(2024, 1, 1, 23, 59), Dt(2024, 1, 2, 0, 1)}, L(1));
    ok("DateDiff minutes", "DateDiff", {S(u"n"), Dt(2024, 1, 1, 0, 0, 59), Dt(2024, 1, 1, 0, 1)},
       L(1));
    ok("DateDiff seconds", "DateDiff", {S(u"s"), Dt(2024, 1, 1), Dt(2024, 1, 1, 1)}, L(3600));
    // "ww" counts first days of the week: 9 March 2024 is a Saturday, and Sunday the 10th starts a
    // new week. With Monday first, no week start is crossed.
    ok("DateDiff weeks crossed", "DateDiff", {S(u"ww"), Dt(2024, 3, 9), Dt(2024, 3, 10)}, L(1));
    ok("DateDiff weeks Monday", "DateDiff", {S(u"ww"), Dt(2024, 3, 9), Dt(2024, 3, 10), L(2)},
       L(0));
    // "w" counts whole seven-day spans instead: 9 to 22 March is 13 days, so the result is 1.
    ok("DateDiff whole weeks", "DateDiff", {S(u"w"), Dt(2024, 3, 9), Dt(2024, 3, 22)}, L(1));
    ok("DateDiff Null", "DateDiff", {S(u"d"), Null(), when}, Null());

    // DatePart
    ok("DatePart quarter", "DatePart", {S(u"q"), Dt(2024, 8, 15)}, I(3));
    // Day of year for 1 March 2024 is 31 + 29 + 1 = 61.
    ok("DatePart day of year", "DatePart", {S(u"y"), Dt(2024, 3, 1)}, I(61));
    ok("DatePart weekday", "DatePart", {S(u"w"), when}, I(6));
    ok("DatePart week Jan 1", "DatePart", {S(u"ww"), Dt(2024, 1, 1)}, I(1));
    ok("DatePart week year end", "DatePart", {S(u"ww"), Dt(2024, 12, 31)}, I(53));
    // The third and fourth arguments are the first day of the week and the first-week rule. With
    // Monday first and the 2 rule, 1 January 2010 and 31 December 2007 both fall in week 53, as
    // the rows show.
    ok("DatePart week four days", "DatePart", {S(u"ww"), Dt(2010, 1, 1), L(2), L(2)}, I(53));
    ok("DatePart week four days Dec", "DatePart", {S(u"ww"), Dt(2007, 12, 31), L(2), L(2)}, I(53));
    // With rule 3, 6 January 2024 still counts as week 53 and Sunday the 7th starts week 1.
    ok("DatePart week full", "DatePart", {S(u"ww"), Dt(2024, 1, 6), L(1), L(3)}, I(53));
    ok("DatePart week full 2", "DatePart", {S(u"ww"), Dt(2024, 1, 7), L(1), L(3)}, I(1));
    ok("DatePart hour", "DatePart", {S(u"h"), when}, I(13));
    ok("DatePart Null", "DatePart", {S(u"d"), Null()}, Null());
    // Only exact interval names are accepted, so "dd" raises 5.
    err("DatePart bad interval", "DatePart", {S(u"dd"), when}, 5);

    // DateSerial, TimeSerial, DateValue, TimeValue
    ok("DateSerial", "DateSerial", {L(2024), L(3), L(15)}, Dt(2024, 3, 15));
    // Days and months past their range carry over. Day 30 of February 2024 is 1 March, month 13 is
    // January of the next year, and month 0 or day 0 step back one unit.
    ok("DateSerial day carries", "DateSerial", {L(2024), L(2), L(30)}, Dt(2024, 3, 1));
    ok("DateSerial month carries", "DateSerial", {L(2024), L(13), L(1)}, Dt(2025, 1, 1));
    ok("DateSerial month 0", "DateSerial", {L(2024), L(0), L(1)}, Dt(2023, 12, 1));
    ok("DateSerial day 0", "DateSerial", {L(2024), L(1), L(0)}, Dt(2023, 12, 31));
    // Two-digit years are widened: 24 becomes 2024 and 99 becomes 1999.
    ok("DateSerial two digits", "DateSerial", {L(24), L(1), L(1)}, Dt(2024, 1, 1));
    ok("DateSerial two digits 1900s", "DateSerial", {L(99), L(1), L(1)}, Dt(1999, 1, 1));
    err("DateSerial out of range", "DateSerial", {L(10000), L(1), L(1)}, 5);
    err("DateSerial Null", "DateSerial", {Null(), L(1), L(1)}, 94);
    // A time-only result is a Date on 30 December 1899. Minutes past 59 carry into hours, so 90
    // minutes gives 1:30.
    ok("TimeSerial", "TimeSerial", {L(13), L(45), L(30)}, Dt(1899, 12, 30, 13, 45, 30));
    ok("TimeSerial carries", "TimeSerial", {L(0), L(90), L(0)}, Dt(1899, 12, 30, 1, 30));
    // DateValue drops the time, and TimeValue keeps only the time, moved onto 30 December 1899.
    ok("DateValue", "DateValue", {S(u"3/15/2024 1:45:30 PM")}, Dt(2024, 3, 15));
    ok("DateValue Date", "DateValue", {when}, Dt(2024, 3, 15));
    ok("DateValue Null", "DateValue", {Null()}, Null());
    err("DateValue word", "DateValue", {S(u"soon")}, 13);
    ok("TimeValue", "TimeValue", {S(u"1:45:30 PM")}, Dt(1899, 12, 30, 13, 45, 30));
    ok("TimeValue Date", "TimeValue", {when}, Dt(1899, 12, 30, 13, 45, 30));

    // Bounds
    ok("UBound", "UBound", {Arr({L(1), L(2), L(3)})}, L(2));
    ok("LBound", "LBound", {Arr({L(1)})}, L(0));
    // An empty array reports an upper bound of -1. A dimension beyond those the array has raises
    // 9.
    ok("UBound empty", "UBound", {Arr({})}, L(-1));
    err("UBound not array", "UBound", {S(u"x")}, 13);
    err("UBound bad dimension", "UBound", {Arr({L(1)}), L(2)}, 9);

    // Formatting (English conventions)
    ok("FormatNumber", "FormatNumber", {D(1234.5 * 3), L(2)}, S(u"3,703.50"));
    // The arguments after the digit count are leading digit, parentheses and grouping. Missing
    // leaves a setting at its default, and 0 turns grouping off.
    ok("FormatNumber no group", "FormatNumber", {D(1234.5), L(1), Missing(), Missing(), L(0)},
       S(u"1234.5"));
    // -1 in the parentheses position shows a negative number as (5).
    ok("FormatNumber parens", "FormatNumber", {D(-5), L(0), Missing(), L(-1)}, S(u"(5)"));
    ok("FormatPercent", "FormatPercent", {D(0.256), L(1)}, S(u"25.6%"));
    err("FormatNumber Null", "FormatNumber", {Null()}, 13); // no number to format
    err("FormatNumber bad digits", "FormatNumber", {D(1), L(-2)}, 5);
    err("FormatDateTime bad format", "FormatDateTime", {Dt(2024, 3, 15), L(5)}, 5);
    // Format 4 is the short time, which under the English locale is a 24-hour "13:05".
    ok("FormatDateTime short time", "FormatDateTime", {Dt(2024, 3, 15, 13, 5), L(4)}, S(u"13:05"));
    err("FormatNumber text", "FormatNumber", {S(u"x")}, 13);
}

// The error number is always compared, so a row that expects success also fails when the call
// raises. The value is checked only when no error was expected.
void TestBuiltins::functions()
{
    QFETCH(QString, name);
    QFETCH(Args, args);
    QFETCH(vb::Variant, expected);
    QFETCH(int, error);

    vb::Variant result;
    int raised = 0;
    try {
        // Only vb::Error is caught. A name that findBuiltin cannot find throws std::runtime_error
        // from call(), which escapes the test.
        result = call(name, args);
    } catch (const vb::Error& e) {
        raised = e.number();
    }
    QCOMPARE(raised, error);
    if (!error)
        QVERIFY2(same(result, expected),
                 qPrintable(QStringLiteral("got %1, want %2").arg(show(result), show(expected))));
}

void TestBuiltins::lookup()
{
    // Lookup ignores case and returns the entry with its own spelling, "Left".
    const vbs::Builtin* b = vbs::findBuiltin(QStringLiteral("lEFT"));
    QVERIFY(b);
    QCOMPARE(QLatin1String(b->name), QLatin1String("Left"));
    QCOMPARE(b->minArgs, 2);
    QCOMPARE(b->maxArgs, 2);
    // A maxArgs of -1 means unlimited arguments, which call() skips when checking arity.
    QCOMPARE(vbs::findBuiltin(QStringLiteral("Array"))->maxArgs, -1);
    // The interpreter keeps these for itself.
    QVERIFY(!vbs::findBuiltin(QStringLiteral("Eval")));
    QVERIFY(!vbs::findBuiltin(QStringLiteral("Execute")));
    QVERIFY(!vbs::findBuiltin(QStringLiteral("GetRef")));
    QVERIFY(!vbs::findBuiltin(QStringLiteral("Shell")));
    // Gives a lower bound on the size of the table, so a lost block of entries shows up here.
    QVERIFY(vbs::builtins().size() > 80);
    // The script classes are creatable without any set-up call.
    QVERIFY(automation::ClassRegistry::instance().contains(QStringLiteral("VBScript.RegExp")));
}

void TestBuiltins::constants()
{
    vb::Variant v;
    // Constant lookup ignores case as well ("VBCRLF"), while constantNames() keeps the spelling
    // "vbCrLf". findConstant reports success through its return value and writes the constant into
    // v.
    QVERIFY(vbs::findConstant(QStringLiteral("VBCRLF"), &v));
    QCOMPARE(v.string(), QStringLiteral("\r\n"));
    QVERIFY(vbs::findConstant(QStringLiteral("vbNullChar"), &v));
    QCOMPARE(v.string(), QString(QChar(0)));
    QVERIFY(vbs::findConstant(QStringLiteral("vbTextCompare"), &v));
    QCOMPARE(vb::toLong(v), 1);
    QVERIFY(vbs::findConstant(QStringLiteral("vbSaturday"), &v));
    QCOMPARE(vb::toLong(v), 7);
    QVERIFY(vbs::findConstant(QStringLiteral("vbArray"), &v));
    QCOMPARE(vb::toLong(v), 8192);
    QVERIFY(vbs::findConstant(QStringLiteral("vbObjectError"), &v));
    // vbObjectError is a negative Long, so it is compared through toLong.
    QCOMPARE(vb::toLong(v), -2147221504);
    QVERIFY(vbs::findConstant(QStringLiteral("vbRed"), &v));
    QCOMPARE(vb::toLong(v), 255);
    QVERIFY(vbs::findConstant(QStringLiteral("vbShortTime"), &v));
    QCOMPARE(vb::toLong(v), 4);
    QVERIFY(!vbs::findConstant(QStringLiteral("vbNothingHere"), &v));
    QVERIFY(vbs::constantNames().contains(QStringLiteral("vbCrLf")));
}

void TestBuiltins::objects()
{
    const vb::Variant answer = vb::Variant::fromObject(std::make_shared<Answer>());
    // TypeName reports the name given in the object's member table.
    QCOMPARE(call(QStringLiteral("TypeName"), {answer}).string(), QStringLiteral("Answer"));
    // VarType and the conversions look through the default member.
    COMPARE_VALUE(call(QStringLiteral("VarType"), {answer}), I(3));
    QCOMPARE(call(QStringLiteral("CStr"), {answer}).string(), QStringLiteral("42"));
    COMPARE_VALUE(call(QStringLiteral("Abs"), {answer}), L(42));
    COMPARE_VALUE(call(QStringLiteral("IsNumeric"), {answer}), B(true));
    // Len measures the default value's text, "42", so the result is 2.
    COMPARE_VALUE(call(QStringLiteral("Len"), {answer}), L(2));

    // A borrowed object that is gone reads as Nothing, and using its value is 424.
    vb::Variant dead;
    {
        // gone lives only inside this block, so dead refers to an object that no longer exists
        // when the calls below run.
        Answer gone;
        dead = vb::Variant::fromBorrowed(&gone);
    }
    QCOMPARE(call(QStringLiteral("TypeName"), {dead}).string(), QStringLiteral("Nothing"));
    try {
        call(QStringLiteral("CStr"), {dead});
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 424);
    }
}

void TestBuiltins::randomSequence()
{
    // The generator's sequence is fixed: seeding with a negative number repeats it.
    const vb::Variant first = call(QStringLiteral("Rnd"), {L(-1)});
    // Rnd returns a Single, so the value is read out of the Variant's storage as a float.
    QCOMPARE(first.type(), vb::VarType::Single);
    QCOMPARE(std::get<float>(first.storage()), 0.2240070104598999f);
    // Rnd with no argument takes the next number after the seeded first one. The next lines trace
    // the sequence: Rnd(0) repeats second, Rnd(-1) reseeds and gives first again, and Missing acts
    // as no argument, so it gives second once more.
    const vb::Variant second = call(QStringLiteral("Rnd"), {});
    COMPARE_VALUE(call(QStringLiteral("Rnd"), {L(0)}), second); // 0 repeats the last number
    COMPARE_VALUE(call(QStringLiteral("Rnd"), {L(-1)}), first);
    COMPARE_VALUE(call(QStringLiteral("Rnd"), {Missing()}), second);
    // After Randomize the values are no longer fixed, so the loop checks only that each of 100
    // draws lies in [0, 1).
    call(QStringLiteral("Randomize"), {L(42)});
    for (int i = 0; i < 100; ++i) {
        const float r = std::get<float>(call(QStringLiteral("Rnd"), {}).storage());
        QVERIFY(r >= 0 && r < 1);
    }
}

void TestBuiltins::bounds()
{
    // Dim a(1 To 2, 0 To 4)
    auto arr = std::make_shared<vb::Array>();
    arr->bounds = {vb::Array::Bound{1, 2}, vb::Array::Bound{0, 4}};
    // Two rows times five columns gives 10 elements.
    arr->data.resize(10);
    const vb::Variant a(arr);
    // Without a dimension argument, LBound reads the first dimension, 1 to 2.
    COMPARE_VALUE(call(QStringLiteral("LBound"), {a}), L(1));
    COMPARE_VALUE(call(QStringLiteral("UBound"), {a, L(2)}), L(4));
    COMPARE_VALUE(call(QStringLiteral("LBound"), {a, L(2)}), L(0));
    try {
        // The array has only two dimensions, so dimension 3 raises 9.
        call(QStringLiteral("UBound"), {a, L(3)});
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 9);
    }
    try {
        call(QStringLiteral("Join"), {a});
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 13); // a table is the wrong type for Join
    }
}

void TestBuiltins::createObject()
{
    // Class names are matched without regard to case, and the object reports its type as IRegExp2.
    const vb::Variant re = call(QStringLiteral("CreateObject"), {S(u"vbscript.regexp")});
    QVERIFY(re.isObject());
    QCOMPARE(re.object().get()->typeName(), QStringLiteral("IRegExp2"));
    // Nothing outside this program's own classes, and no remote servers.
    for (const char16_t* name : {u"WScript.Shell", u"Scripting.FileSystemObject", u"MSXML2.XMLHTTP",
                                 u"ADODB.Stream", u""}) {
        try {
            call(QStringLiteral("CreateObject"), {S(name)});
            QFAIL("created");
        } catch (const vb::Error& e) {
            // Every refused name, including the empty one, raises 429 instead of creating an
            // object.
            QCOMPARE(e.number(), 429);
        }
    }
    try {
        // A second argument naming a server is refused even for a class that can otherwise be
        // created.
        call(QStringLiteral("CreateObject"), {S(u"VBScript.RegExp"), S(u"otherhost")});
        QFAIL("created");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 429);
    }
}

// Runs the tests without a GUI application object. The moc include provides the meta-object code
// for the Q_OBJECT test class.
QTEST_GUILESS_MAIN(TestBuiltins)
#include "tst_builtins.moc"
