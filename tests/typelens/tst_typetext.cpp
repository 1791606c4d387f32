// The texts Typelens gives for types, parameters, functions and constants, and the
// types of D-Bus signatures, as tables.
#include "platform/vb/Locale.h"
#include "typelens/FunctionDesc.h"
#include "typelens/description/DescriptionFile.h"
#include "typelens/description/TypeText.h"

#include <QTest>

using namespace typelens;

// Registering both types with the metatype system lets QTest::addColumn store them in data rows
// and lets QFETCH read them back.
Q_DECLARE_METATYPE(typelens::TypeDesc)
Q_DECLARE_METATYPE(typelens::VarDesc)

namespace {

// Builds a description of a plain type from a bare vartype number, flag bits included. The tables
// use it for named types as well as for numbers with high bits set, such as 16396.
TypeDesc T(quint16 vt)
{
    return TypeDesc::of(vt);
}

// Returns a user-defined type whose reference is never given a name here. With refFound false the
// text reports that GetRefTypeInfo failed; with true it reports that GetDocumentation failed.
TypeDesc unresolved(bool found)
{
    TypeDesc t = T(VT_USERDEFINED);
    t.refFound = found;
    return t;
}

// Every constant row is built as VAR_CONST. The rows at the end of varDescToText_data build their
// VarDesc directly to try other kinds.
VarDesc constant(const char* name, TypeDesc type, vb::Variant value)
{
    return VarDesc{QString::fromLatin1(name), VAR_CONST, std::move(type), std::move(value)};
}

} // namespace

// Each private slot X with an X_data partner is run once for every row that X_data adds. The rows
// are fetched by column name.
class TestTypeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void varTypeToText_data();
    void varTypeToText();
    void typeDescToText_data();
    void typeDescToText();
    void paramText_data();
    void paramText();
    void countsAsOptional_data();
    void countsAsOptional();
    void functionDesc();
    void invokeKinds();
    void varDescToText_data();
    void varDescToText();
    void signatures_data();
    void signatures();
};

// Pins the text of every vartype from 0 to 72, two out-of-range values, and flagged values whose
// low 12 bits fall both inside and outside that range.
void TestTypeText::varTypeToText_data()
{
    QTest::addColumn<int>("vt");
    QTest::addColumn<QString>("text");
    const char* const names[] = {
        "void",           "null",          "short",   "long",       "single", "double",
        "CURRENCY",       "DATE",          "BSTR",    "IDispatch*", "SCODE",  "boolean",
        "VARIANT",        "IUnknown*",     "wchar_t", "",           "char",   "unsigned char",
        "unsigned short", "unsigned long", "int64",   "uint64",     "int",    "unsigned int",
        "void",           "HRESULT",       "PTR",     "SAFEARRAY",  "CARRAY", "USERDEFINED",
        "LPSTR",          "LPWSTR"};
    // Indexes 0 to 31 follow the names table in order, so 15 expects an empty text and 24 repeats
    // "void".
    for (int vt = 0; vt < 32; ++vt)
        QTest::addRow("%d", vt) << vt << QString::fromLatin1(names[vt]);
    // Numbers 32 to 63 have no name and expect an empty QString.
    for (int vt = 32; vt < 64; ++vt)
        QTest::addRow("%d", vt) << vt << QString();
    const char* const high[] = {
        "FILETIME",      "BLOB",        "STREAM", "STORAGE", "STREAMED_OBJECT",
        "STORED_OBJECT", "BLOB_OBJECT", "CF",     "CLSID"};
    // Numbers 64 to 72 read high[vt - 64], for example 72 gives high[8], "CLSID".
    for (int vt = 64; vt <= 72; ++vt)
        QTest::addRow("%d", vt) << vt << QString::fromLatin1(high[vt - 64]);
    // 73 is the first number past the table, and 4095 is the largest number that fits in 12 bits;
    // both read "BAD VARTYPE".
    QTest::newRow("73") << 73 << "BAD VARTYPE";
    QTest::newRow("4095") << 4095 << "BAD VARTYPE";
    // Only the low 12 bits count: by reference, array and vector flags are ignored.
    QTest::newRow("byref variant") << 16396 << "VARIANT";
    // 8200 is 0x2008. Its low 12 bits are 8, so it reads names[8], "BSTR".
    QTest::newRow("array of strings") << 8200 << "BSTR";
    QTest::newRow("vector of longs") << (0x1000 | 3) << "long";
    QTest::newRow("byref clsid") << (0x4000 | 72) << "CLSID";
    // Removing the 0x4000 flag leaves 73, which is still past the table, so the flag cannot turn a
    // bad number into a good one.
    QTest::newRow("byref 73") << (0x4000 | 73) << "BAD VARTYPE";
}

void TestTypeText::varTypeToText()
{
    QFETCH(int, vt);
    QFETCH(QString, text);
    // The column is an int, so it is narrowed to the quint16 that VarTypeToText takes.
    QCOMPARE(VarTypeToText(quint16(vt)), text);
}

void TestTypeText::typeDescToText_data()
{
    QTest::addColumn<TypeDesc>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("long") << T(VT_I4) << "long";
    // A pointer appends "*" to its pointee's text. Two levels of pointer give "Recordset**".
    QTest::newRow("pointer") << TypeDesc::pointerTo(T(VT_I4)) << "long*";
    QTest::newRow("pointer to variant") << TypeDesc::pointerTo(T(VT_VARIANT)) << "VARIANT*";
    QTest::newRow("pointer to pointer to user type")
        << TypeDesc::pointerTo(TypeDesc::pointerTo(TypeDesc::userDefined("Recordset")))
        << "Recordset**";
    // For a pointer to a C array, the "*" follows all of the dimensions rather than the element
    // type.
    QTest::newRow("pointer to C array")
        << TypeDesc::pointerTo(TypeDesc::cArrayOf(T(VT_I2), {10})) << "short[10]*";
    // Dimensions print in the order given, each in its own brackets.
    QTest::newRow("C array of two dimensions")
        << TypeDesc::cArrayOf(T(VT_I4), {3, 4}) << "long[3][4]";
    // The bound 4294967295 must print as an unsigned 32-bit number, not as a negative one.
    QTest::newRow("C array beyond 31 bits")
        << TypeDesc::cArrayOf(T(VT_UI1), {4294967295u}) << "unsigned char[4294967295]";
    QTest::newRow("safe array") << TypeDesc::safeArrayOf(T(VT_BSTR)) << "SAFEARRAY(BSTR)";
    QTest::newRow("safe array of safe arrays")
        << TypeDesc::safeArrayOf(TypeDesc::safeArrayOf(T(VT_VARIANT)))
        << "SAFEARRAY(SAFEARRAY(VARIANT))";
    QTest::newRow("user type") << TypeDesc::userDefined("Colors") << "Colors";
    QTest::newRow("user type not found") << unresolved(false) << "<GetRefTypeInfo failed>";
    QTest::newRow("user type without name")
        << unresolved(true) << "ITypeInfo::GetDocumentation() failed in VT_USERDEFINED";
    // Plain types fall back to VarTypeToText, so 16396 loses its flag and 36 gives an empty text.
    QTest::newRow("byref variant") << T(16396) << "VARIANT";
    QTest::newRow("wchar_t") << T(14) << "wchar_t";
    QTest::newRow("36") << T(36) << "";
    QTest::newRow("73") << T(73) << "BAD VARTYPE";

    // Arrays are told by the low 12 bits, pointers and user types by the whole number.
    TypeDesc flagged = TypeDesc::cArrayOf(T(VT_I4), {2});
    // A C array is still recognised after VT_BYREF is added, because arrays are matched on the low
    // 12 bits. The element text is kept.
    flagged.vt |= VT_BYREF;
    QTest::newRow("C array with a flag") << flagged << "long[2]";
    flagged = TypeDesc::safeArrayOf(T(VT_R8));
    flagged.vt |= 0x2000;
    QTest::newRow("safe array with a flag") << flagged << "SAFEARRAY(double)";
    flagged = TypeDesc::pointerTo(T(VT_I4));
    flagged.vt |= VT_BYREF;
    // A pointer or user type with a flag no longer matches as a whole number. It drops to the
    // plain name of its low bits, names[26] "PTR" or names[29] "USERDEFINED".
    QTest::newRow("pointer with a flag") << flagged << "PTR";
    flagged = TypeDesc::userDefined("Colors");
    flagged.vt |= VT_BYREF;
    QTest::newRow("user type with a flag") << flagged << "USERDEFINED";
}

void TestTypeText::typeDescToText()
{
    QFETCH(TypeDesc, type);
    QFETCH(QString, text);
    QCOMPARE(TypeDescToText(type), text);
}

void TestTypeText::paramText_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("optional");
    QTest::addColumn<TypeDesc>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Short names keep the flag combinations in the rows readable.
    const int in = PARAMFLAG_FIN, out = PARAMFLAG_FOUT, lcid = PARAMFLAG_FLCID,
              retval = PARAMFLAG_FRETVAL;
    const TypeDesc pLong = TypeDesc::pointerTo(T(VT_I4));
    const TypeDesc pVariant = TypeDesc::pointerTo(T(VT_VARIANT));
    // Each expected text is pinned character for character, including the bracket shapes and the
    // separators that each flag combination produces.
    QTest::newRow("no flags") << 0 << false << T(VT_I4) << "count"
                              << "] long count";
    QTest::newRow("in") << in << false << T(VT_BSTR) << "name"
                        << "[in] BSTR name";
    QTest::newRow("out retval") << (out | retval) << false << pLong << "pVal"
                                << "[out, retval] long* pVal";
    // Together, in and out read "inout". The lcid flag written directly after in reads "inlcid",
    // while any flag after out is separated by ", ".
    QTest::newRow("in out") << (in | out) << false << pVariant << "value"
                            << "[inout] VARIANT* value";
    QTest::newRow("in lcid") << (in | lcid) << false << T(VT_I4) << "localeID"
                             << "[inlcid] long localeID";
    // The optional argument, not PARAMFLAG_FOPT, adds "[optional]" after the flag text. The row at
    // 176 shows that the flag alone adds nothing.
    QTest::newRow("in optional") << in << true << T(VT_VARIANT) << "index"
                                 << "[in[optional] VARIANT index";
    QTest::newRow("optional only") << 0 << true << T(VT_VARIANT) << "index"
                                   << "[optional] VARIANT index";
    // An empty name still leaves the space after the type.
    QTest::newRow("unnamed") << in << false << T(VT_I4) << ""
                             << "[in] long ";
    QTest::newRow("lcid retval") << (lcid | retval) << false << pLong << "x"
                                 << "[lcid, retval] long* x";
    QTest::newRow("out optional") << out << true << pVariant << "v"
                                  << "[out, [optional] VARIANT* v";
    QTest::newRow("optional flag only") << int(PARAMFLAG_FOPT) << false << T(VT_VARIANT) << "x"
                                        << "[] VARIANT x";
    QTest::newRow("every flag") << int(in | out | lcid | retval | PARAMFLAG_FOPT) << true << pLong
                                << "all"
                                << "[inout, lcid, retval, [optional] long* all";
}

void TestTypeText::paramText()
{
    QFETCH(int, flags);
    QFETCH(bool, optional);
    QFETCH(TypeDesc, type);
    QFETCH(QString, name);
    QFETCH(QString, text);
    // A ParamDesc is built from the row's name, type and flags, narrowed to quint16, and optional
    // is passed separately, as FunctionDesc decides it.
    QCOMPARE(ParamText(ParamDesc{name, type, quint16(flags)}, optional), text);
}

// Parameter k, counted from 0 among count parameters, is optional when it is among the last
// optionalCount. For example, k=1, count=2, optionalCount=1 gives true, and k=0 gives false.
void TestTypeText::countsAsOptional_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("optionalCount");
    QTest::addColumn<bool>("optional");
    QTest::newRow("none optional") << 1 << 2 << 0 << false;
    QTest::newRow("last of one optional") << 1 << 2 << 1 << true;
    QTest::newRow("first of one optional") << 0 << 2 << 1 << false;
    QTest::newRow("all optional") << 0 << 2 << 2 << true;
    // An optionalCount of -1 marks a variable argument list, where only the last parameter counts,
    // including when it is the only one.
    QTest::newRow("variable list, last") << 1 << 2 << -1 << true;
    QTest::newRow("variable list, first") << 0 << 2 << -1 << false;
    QTest::newRow("variable list, only") << 0 << 1 << -1 << true;
}

void TestTypeText::countsAsOptional()
{
    QFETCH(int, k);
    QFETCH(int, count);
    QFETCH(int, optionalCount);
    QFETCH(bool, optional);
    QCOMPARE(CountsAsOptional(k, count, optionalCount), optional);
}

void TestTypeText::functionDesc()
{
    FuncDesc f;
    f.name = QStringLiteral("Find");
    f.result = TypeDesc::userDefined(QStringLiteral("Item"));
    f.params = {ParamDesc{QStringLiteral("a"), T(VT_BSTR), PARAMFLAG_FIN},
                ParamDesc{QStringLiteral("b"), T(VT_VARIANT), PARAMFLAG_FIN | PARAMFLAG_FOPT}};
    // With one optional parameter, only b's text carries "[optional]", even though both parameters
    // are described to FunctionDesc together.
    f.optionalCount = 1;
    const FunctionDesc d(f);
    QCOMPARE(d.Name(), QStringLiteral("Find"));
    QCOMPARE(d.FunctionType(), QStringLiteral("method"));
    QCOMPARE(d.ReturnType(), QStringLiteral("Item"));
    QCOMPARE(d.ParamCount(), 2);
    QCOMPARE(d.OptionalParamCount(), 1);
    // This method has a result type, yet PermitedReturnCount reads 0.
    QCOMPARE(d.PermitedReturnCount(), 0);
    QCOMPARE(d.paramTexts(), QStringList({QStringLiteral("[in] BSTR a"),
                                          QStringLiteral("[in[optional] VARIANT b")}));

    // A variable argument list makes the last parameter optional.
    f.optionalCount = -1;
    QCOMPARE(
        FunctionDesc(f).paramTexts(),
        QStringList({QStringLiteral("[in] BSTR a"), QStringLiteral("[in[optional] VARIANT b")}));
    f.optionalCount = 0;
    // With optionalCount 0, b loses "[optional]" although its flags still include PARAMFLAG_FOPT,
    // which agrees with the row at 176.
    QCOMPARE(FunctionDesc(f).paramTexts().last(), QStringLiteral("[in] VARIANT b"));
}

// Only a function, a property get and a property put have a text. Any other kind gives an empty
// QString.
void TestTypeText::invokeKinds()
{
    QCOMPARE(InvokeKindText(INVOKE_FUNC), QStringLiteral("method"));
    QCOMPARE(InvokeKindText(INVOKE_PROPERTYGET), QStringLiteral("propget"));
    QCOMPARE(InvokeKindText(INVOKE_PROPERTYPUT), QStringLiteral("propput"));
    QCOMPARE(InvokeKindText(INVOKE_PROPERTYPUTREF), QString());
    QCOMPARE(InvokeKindText(3), QString());
}

// Every constant row runs under both an English and a Turkish locale. This checks that only the
// decimal separator depends on the locale.
void TestTypeText::varDescToText_data()
{
    QTest::addColumn<VarDesc>("var");
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    const VarDesc half = constant("Half", T(VT_R8), vb::Variant::fromDouble(1.5));
    // Row names are prefixed with the locale tag, for example "tr_TR fraction", so the two passes
    // do not clash.
    for (bool turkish : {false, true}) {
        const char* l = turkish ? "tr_TR" : "en_US";
        QTest::addRow("%s long", l) << constant("clrRed", T(VT_I4), vb::Variant::fromLong(255))
                                    << turkish << "const long clrRed = 255";
        QTest::addRow("%s zero", l) << constant("Name", T(VT_I4), vb::Variant::fromLong(0))
                                    << turkish << "const long Name = 0";
        QTest::addRow("%s negative", l)
            << constant("Less", T(VT_I2), vb::Variant::fromInteger(-1000)) << turkish
            << "const short Less = -1000";
        // Strings are quoted with single quotes, and an empty string gives ''.
        QTest::addRow("%s string", l) << constant("Title", T(VT_BSTR), QStringLiteral("Report"))
                                      << turkish << "const BSTR Title = 'Report'";
        QTest::addRow("%s string x", l) << constant("Name", T(VT_BSTR), QStringLiteral("x"))
                                        << turkish << "const BSTR Name = 'x'";
        QTest::addRow("%s empty string", l)
            << constant("E", T(VT_BSTR), QString()) << turkish << "const BSTR E = ''";
        // 1.5 reads "1,5" under Turkish and "1.5" under English. Whole numbers read the same in
        // both.
        QTest::addRow("%s fraction", l)
            << half << turkish << (turkish ? "const double Half = 1,5" : "const double Half = 1.5");
        // A double holding 4294967295.0 prints as a whole number, with no decimal part and no
        // exponent.
        QTest::addRow("%s wide whole number", l)
            << constant("Big", T(VT_UI4), vb::Variant::fromDouble(4294967295.0)) << turkish
            << "const unsigned long Big = 4294967295";
        QTest::addRow("%s boolean", l)
            << constant("Yes", T(VT_BOOL), true) << turkish << "const boolean Yes = True";
        // A null variant and an empty variant both leave nothing after "= ".
        QTest::addRow("%s null has no text", l)
            << constant("N", T(VT_VARIANT), vb::Variant::null()) << turkish << "const VARIANT N = ";
        QTest::addRow("%s no value", l)
            << constant("M", T(VT_I4), vb::Variant()) << turkish << "const long M = ";
        QTest::addRow("%s user type", l)
            << constant("Red", TypeDesc::userDefined("Colors"), vb::Variant::fromLong(1)) << turkish
            << "const Colors Red = 1";
        // For a kind other than VAR_CONST, the type and the value are both left out. This leaves
        // two spaces after "const" and nothing after "= ".
        QTest::addRow("%s field", l)
            << VarDesc{QStringLiteral("Left"), VAR_PERINSTANCE, T(VT_I4), vb::Variant()} << turkish
            << "const  Left = ";
        QTest::addRow("%s module variable", l)
            << VarDesc{QStringLiteral("Count"), 1, T(VT_I4), vb::Variant::fromLong(3)} << turkish
            << "const  Count = ";
    }
}

void TestTypeText::varDescToText()
{
    QFETCH(VarDesc, var);
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    // The locale is set for the whole process before the text is made. It is put back to English
    // before QCOMPARE, because a failing QCOMPARE returns at once and would otherwise leave
    // Turkish in place for later rows.
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    const QString got = VarDescToText(var);
    vb::setLocale(vb::Locale::english());
    QCOMPARE(got, text);
}

// The basic D-Bus codes map to the nearest type names. "h" reads as unsigned long, and "s", "o"
// and "g" all read as BSTR. Arrays become SAFEARRAY, while dictionaries and structures become
// VARIANT.
void TestTypeText::signatures_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("text");
    QTest::newRow("y") << "y"
                       << "unsigned char";
    QTest::newRow("b") << "b"
                       << "boolean";
    QTest::newRow("n") << "n"
                       << "short";
    QTest::newRow("q") << "q"
                       << "unsigned short";
    QTest::newRow("i") << "i"
                       << "long";
    QTest::newRow("u") << "u"
                       << "unsigned long";
    QTest::newRow("x") << "x"
                       << "int64";
    QTest::newRow("t") << "t"
                       << "uint64";
    QTest::newRow("d") << "d"
                       << "double";
    QTest::newRow("h") << "h"
                       << "unsigned long";
    QTest::newRow("s") << "s"
                       << "BSTR";
    QTest::newRow("o") << "o"
                       << "BSTR";
    QTest::newRow("g") << "g"
                       << "BSTR";
    QTest::newRow("v") << "v"
                       << "VARIANT";
    QTest::newRow("as") << "as"
                        << "SAFEARRAY(BSTR)";
    QTest::newRow("aai") << "aai"
                         << "SAFEARRAY(SAFEARRAY(long))";
    // A dictionary reads as an array of variants whatever its key and value types, nested
    // dictionaries included.
    QTest::newRow("a{sv}") << "a{sv}"
                           << "SAFEARRAY(VARIANT)";
    QTest::newRow("a{sa{sv}}") << "a{sa{sv}}"
                               << "SAFEARRAY(VARIANT)";
    QTest::newRow("(ii)") << "(ii)"
                          << "VARIANT";
    QTest::newRow("a(si)") << "a(si)"
                           << "SAFEARRAY(VARIANT)";
    // 64 array codes before "i" nest 64 SAFEARRAYs around long. One more array code turns the
    // whole signature into VARIANT, so 64 is the deepest nesting that still reads as an array.
    const QString deep = QString(64, QLatin1Char('a')) + QLatin1Char('i');
    QTest::newRow("64 arrays deep") << deep
                                    << QStringLiteral("SAFEARRAY(").repeated(64) +
                                           QStringLiteral("long") + QString(64, QLatin1Char(')'));
    // What is not one complete type reads as a variant.
    QTest::newRow("65 arrays deep") << QLatin1Char('a') + deep << "VARIANT";
    // An empty text, two complete types, an array with no element, an unclosed or empty structure,
    // a dictionary without a value and an unknown code each read as VARIANT.
    QTest::newRow("empty") << ""
                           << "VARIANT";
    QTest::newRow("two types") << "ii"
                               << "VARIANT";
    QTest::newRow("array of nothing") << "a"
                                      << "VARIANT";
    QTest::newRow("open structure") << "(i"
                                    << "VARIANT";
    QTest::newRow("empty structure") << "()"
                                     << "VARIANT";
    QTest::newRow("dictionary without value") << "a{s}"
                                              << "VARIANT";
    QTest::newRow("unknown code") << "z"
                                  << "VARIANT";
    // A run of 100000 structure openings with no closings must still end as VARIANT.
    QTest::newRow("many open structures") << QString(100000, QLatin1Char('(')) << "VARIANT";
}

void TestTypeText::signatures()
{
    QFETCH(QString, signature);
    QFETCH(QString, text);
    // Signatures are checked through TypeDescToText, so each expected value is the text of the
    // type that the signature maps to.
    QCOMPARE(TypeDescToText(typeOfSignature(signature)), text);
}

// The test runs with a QCoreApplication and no widgets, since only texts are compared.
QTEST_GUILESS_MAIN(TestTypeText)
#include "tst_typetext.moc"
