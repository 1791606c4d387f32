/*
 * Builds the engine's tables of built-in functions and named constants, and answers lookups on
 * them without regard to case through indexes keyed by vb::foldCase, each built once on first use.
 * A few functions are defined here (Array, LBound, UBound, CreateObject and the ScriptEngine
 * family); the other table entries point at functions defined elsewhere. Creation of objects by
 * name goes through createScriptObject, which passes only a fixed list of class names, registers
 * the script classes once and then asks automation::createObject.
 */
#include "platform/vbscript/Builtins.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Text.h"
#include "platform/vbscript/BuiltinsPrivate.h"
#include "platform/vbscript/RegExp.h"

#include <QHash>
#include <QStringList>

namespace vbs {

namespace detail {
namespace {

vb::Variant fnArray(State&, Args a)
{
    auto arr = std::make_shared<vb::Array>();
    // One dimension starting at 0: three arguments give bounds 0 to 2, and no arguments give 0 to
    // -1, an empty array whose count() is 0.
    arr->bounds.append(vb::Array::Bound{0, qint32(a.size()) - 1});
    arr->data.assign(a.begin(), a.end());
    // An argument passed as missingArgument() raises InvalidProcedureCall instead of being kept as
    // an element.
    for (vb::Variant& v : arr->data)
        if (isMissingArgument(v))
            fail(vb::err::InvalidProcedureCall);
    return vb::Variant(std::move(arr));
}

vb::Variant bound(Args a, bool upper)
{
    // Anything but an array, Empty included, is a type mismatch.
    if (!a[0].isArray())
        fail(vb::err::TypeMismatch);
    const vb::ArrayPtr& arr = a[0].array();
    // The dimension counts from 1 and defaults to 1; for a two-dimension array, 2 reads bounds[1].
    const qint32 dim = given(a, 1) ? longArg(a[1]) : 1;
    // An array Variant with no storage has no dimensions and raises SubscriptOutOfRange, as do
    // dimension 0 and any past the last.
    if (!arr || dim < 1 || dim > arr->bounds.size())
        fail(vb::err::SubscriptOutOfRange);
    const vb::Array::Bound& b = arr->bounds.at(dim - 1);
    // For the empty result of Array(), UBound gives -1 and LBound gives 0.
    return vb::Variant::fromLong(upper ? b.upper : b.lower);
}

vb::Variant fnUBound(State&, Args a)
{
    return bound(a, true);
}

vb::Variant fnLBound(State&, Args a)
{
    return bound(a, false);
}

vb::Variant fnCreateObject(State&, Args a)
{
    // A second argument naming a server is refused; an empty one, as in CreateObject("x", ""),
    // passes.
    if (given(a, 1) && !textArg(a[1]).isEmpty())
        fail(vb::err::CannotCreateObject); // no remote servers
    // Creation always goes through the allowed list in createScriptObject, never straight to the
    // registry.
    return createScriptObject(textArg(a[0]));
}

// The language and the version of it this engine follows.
vb::Variant fnScriptEngine(State&, Args)
{
    return QStringLiteral("VBScript");
}
vb::Variant fnScriptEngineMajorVersion(State&, Args)
{
    return vb::Variant::fromLong(5);
}
vb::Variant fnScriptEngineMinorVersion(State&, Args)
{
    return vb::Variant::fromLong(8);
}
vb::Variant fnScriptEngineBuildVersion(State&, Args)
{
    return vb::Variant::fromLong(16384);
}

// Serves as the largest argument count for Array, which takes any number of arguments.
constexpr int Any = -1;

// The two numbers in each entry are the smallest and largest argument counts; lookups go through
// functionIndex, so the order here only shows in what builtins() returns.
const Builtin table[] = {
    {"Abs", 1, 1, fnAbs},
    {"Array", 0, Any, fnArray},
    {"Asc", 1, 1, fnAsc},
    {"AscW", 1, 1, fnAscW},
    {"Atn", 1, 1, fnAtn},
    {"CBool", 1, 1, fnCBool},
    {"CByte", 1, 1, fnCByte, Builtin::ValueOnly},
    {"CCur", 1, 1, fnCCur, Builtin::ValueOnly},
    {"CDate", 1, 1, fnCDate, Builtin::ValueOnly},
    {"CDbl", 1, 1, fnCDbl, Builtin::ValueOnly},
    {"Chr", 1, 1, fnChr},
    {"ChrW", 1, 1, fnChrW},
    {"CInt", 1, 1, fnCInt, Builtin::ValueOnly},
    {"CLng", 1, 1, fnCLng, Builtin::ValueOnly},
    {"Cos", 1, 1, fnCos},
    {"CreateObject", 1, 2, fnCreateObject},
    {"CSng", 1, 1, fnCSng, Builtin::ValueOnly},
    {"CStr", 1, 1, fnCStr},
    {"Date", 0, 0, fnDate},
    {"DateAdd", 3, 3, fnDateAdd},
    {"DateDiff", 3, 5, fnDateDiff},
    {"DatePart", 2, 4, fnDatePart},
    {"DateSerial", 3, 3, fnDateSerial},
    {"DateValue", 1, 1, fnDateValue},
    {"Day", 1, 1, fnDay},
    {"Exp", 1, 1, fnExp},
    {"Filter", 2, 4, fnFilter},
    {"Fix", 1, 1, fnFix},
    {"FormatCurrency", 1, 5, fnFormatCurrency},
    {"FormatDateTime", 1, 2, fnFormatDateTime},
    {"FormatNumber", 1, 5, fnFormatNumber},
    {"FormatPercent", 1, 5, fnFormatPercent},
    {"Hex", 1, 1, fnHex},
    {"Hour", 1, 1, fnHour},
    {"InStr", 2, 4, fnInStr},
    {"InStrRev", 2, 4, fnInStrRev},
    {"Int", 1, 1, fnInt},
    {"IsArray", 1, 1, fnIsArray},
    {"IsDate", 1, 1, fnIsDate},
    {"IsEmpty", 1, 1, fnIsEmpty},
    {"IsNull", 1, 1, fnIsNull},
    {"IsNumeric", 1, 1, fnIsNumeric},
    {"IsObject", 1, 1, fnIsObject},
    {"Join", 1, 2, fnJoin},
    {"LBound", 1, 2, fnLBound},
    {"LCase", 1, 1, fnLCase},
    {"Left", 2, 2, fnLeft},
    {"Len", 1, 1, fnLen},
    {"Log", 1, 1, fnLog},
    {"LTrim", 1, 1, fnLTrim},
    {"Mid", 2, 3, fnMid},
    {"Minute", 1, 1, fnMinute},
    {"Month", 1, 1, fnMonth},
    {"MonthName", 1, 2, fnMonthName},
    {"Now", 0, 0, fnNow},
    {"Oct", 1, 1, fnOct},
    {"Randomize", 0, 1, fnRandomize, Builtin::NoValue},
    {"Replace", 3, 6, fnReplace},
    {"RGB", 3, 3, fnRGB},
    {"Right", 2, 2, fnRight},
    {"Rnd", 0, 1, fnRnd},
    {"ScriptEngine", 0, 0, fnScriptEngine},
    {"ScriptEngineBuildVersion", 0, 0, fnScriptEngineBuildVersion},
    {"ScriptEngineMajorVersion", 0, 0, fnScriptEngineMajorVersion},
    {"ScriptEngineMinorVersion", 0, 0, fnScriptEngineMinorVersion},
    {"Round", 1, 2, fnRound},
    {"RTrim", 1, 1, fnRTrim},
    {"Second", 1, 1, fnSecond},
    {"Sgn", 1, 1, fnSgn},
    {"Sin", 1, 1, fnSin},
    {"Space", 1, 1, fnSpace},
    {"Split", 1, 4, fnSplit},
    {"Sqr", 1, 1, fnSqr},
    {"StrComp", 2, 3, fnStrComp},
    {"String", 2, 2, fnString},
    {"StrReverse", 1, 1, fnStrReverse},
    {"Tan", 1, 1, fnTan},
    {"Time", 0, 0, fnTime},
    {"Timer", 0, 0, fnTimer},
    {"TimeSerial", 3, 3, fnTimeSerial},
    {"TimeValue", 1, 1, fnTimeValue},
    {"Trim", 1, 1, fnTrim},
    {"TypeName", 1, 1, fnTypeName},
    {"UBound", 1, 2, fnUBound},
    {"UCase", 1, 1, fnUCase},
    {"VarType", 1, 1, fnVarType},
    {"Weekday", 1, 2, fnWeekday},
    {"WeekdayName", 1, 3, fnWeekdayName},
    {"Year", 1, 1, fnYear},
};

const QHash<QString, const Builtin*>& functionIndex()
{
    // A static local runs this lambda once, on the first call, and the table's entries last as
    // long as the program, so the stored addresses stay valid.
    static const QHash<QString, const Builtin*> index = [] {
        QHash<QString, const Builtin*> h;
        for (const Builtin& b : table)
            h.insert(vb::foldCase(QLatin1String(b.name)), &b);
        return h;
    }();
    return index;
}

struct Constant
{
    const char* name;
    vb::Variant value;
};

// The constants with the language's types: most are Integer; colours, the newer
// message-box flags and vbObjectError are Long.
std::vector<Constant> makeConstants()
{
    // i makes Integer constants, l makes Long ones, and s makes strings from UTF-16 text.
    auto i = [](qint16 v) { return vb::Variant::fromInteger(v); };
    auto l = [](qint32 v) { return vb::Variant::fromLong(v); };
    auto s = [](const char16_t* text) { return vb::Variant(text); };
    return {
        // Text
        {"vbCr", s(u"\r")},
        {"vbLf", s(u"\n")},
        {"vbCrLf", s(u"\r\n")},
        {"vbNewLine", s(u"\r\n")},
        {"vbTab", s(u"\t")},
        {"vbNullString", vb::Variant(QString())},
        {"vbNullChar", vb::Variant(QString(QChar(0)))},
        {"vbFormFeed", s(u"\f")},
        {"vbVerticalTab", s(u"\v")},
        // Tristate
        {"vbTrue", i(-1)},
        {"vbFalse", i(0)},
        {"vbUseDefault", i(-2)},
        // Comparison
        {"vbBinaryCompare", i(0)},
        {"vbTextCompare", i(1)},
        {"vbDatabaseCompare", i(2)},
        // VarType
        {"vbEmpty", i(0)},
        {"vbNull", i(1)},
        {"vbInteger", i(2)},
        {"vbLong", i(3)},
        {"vbSingle", i(4)},
        {"vbDouble", i(5)},
        {"vbCurrency", i(6)},
        {"vbDate", i(7)},
        {"vbString", i(8)},
        {"vbObject", i(9)},
        {"vbError", i(10)},
        {"vbBoolean", i(11)},
        {"vbVariant", i(12)},
        {"vbDataObject", i(13)},
        {"vbDecimal", i(14)},
        {"vbByte", i(17)},
        {"vbArray", i(8192)},
        // Days and weeks
        {"vbUseSystemDayOfWeek", i(0)},
        {"vbSunday", i(1)},
        {"vbMonday", i(2)},
        {"vbTuesday", i(3)},
        {"vbWednesday", i(4)},
        {"vbThursday", i(5)},
        {"vbFriday", i(6)},
        {"vbSaturday", i(7)},
        {"vbUseSystem", i(0)},
        {"vbFirstJan1", i(1)},
        {"vbFirstFourDays", i(2)},
        {"vbFirstFullWeek", i(3)},
        // Date formats
        {"vbGeneralDate", i(0)},
        {"vbLongDate", i(1)},
        {"vbShortDate", i(2)},
        {"vbLongTime", i(3)},
        {"vbShortTime", i(4)},
        // Errors
        {"vbObjectError", l(vb::err::AutomationBase)},
        // Colours
        {"vbBlack", l(0x000000)},
        {"vbRed", l(0x0000FF)},
        {"vbGreen", l(0x00FF00)},
        {"vbYellow", l(0x00FFFF)},
        {"vbBlue", l(0xFF0000)},
        {"vbMagenta", l(0xFF00FF)},
        {"vbCyan", l(0xFFFF00)},
        {"vbWhite", l(0xFFFFFF)},
        // Message box styles and results
        {"vbOKOnly", i(0)},
        {"vbOKCancel", i(1)},
        {"vbAbortRetryIgnore", i(2)},
        {"vbYesNoCancel", i(3)},
        {"vbYesNo", i(4)},
        {"vbRetryCancel", i(5)},
        {"vbCritical", i(16)},
        {"vbQuestion", i(32)},
        {"vbExclamation", i(48)},
        {"vbInformation", i(64)},
        {"vbDefaultButton1", i(0)},
        {"vbDefaultButton2", i(256)},
        {"vbDefaultButton3", i(512)},
        {"vbDefaultButton4", i(768)},
        {"vbApplicationModal", i(0)},
        {"vbSystemModal", i(4096)},
        {"vbMsgBoxHelpButton", l(16384)},
        {"vbMsgBoxSetForeground", l(65536)},
        {"vbMsgBoxRight", l(524288)},
        {"vbMsgBoxRtlReading", l(1048576)},
        {"vbOK", i(1)},
        {"vbCancel", i(2)},
        {"vbAbort", i(3)},
        {"vbRetry", i(4)},
        {"vbIgnore", i(5)},
        {"vbYes", i(6)},
        {"vbNo", i(7)},
    };
}

struct ConstantIndex
{
    // The list is initialised before the constructor body runs, so byName can point into its
    // elements; the vector never changes afterwards, so those pointers stay valid.
    std::vector<Constant> list = makeConstants();
    QHash<QString, const vb::Variant*> byName;
    ConstantIndex()
    {
        for (const Constant& c : list)
            byName.insert(vb::foldCase(QLatin1String(c.name)), &c.value);
    }
};

const ConstantIndex& constantIndex()
{
    // Built once, on the first lookup or the first call to constantNames.
    static const ConstantIndex index;
    return index;
}

} // namespace
} // namespace detail

const Builtin* findBuiltin(const QString& name)
{
    // The name is folded the same way as the keys; an unknown name gives nullptr.
    return detail::functionIndex().value(vb::foldCase(name), nullptr);
}

bool findConstant(const QString& name, vb::Variant* value)
{
    const vb::Variant* v = detail::constantIndex().byName.value(vb::foldCase(name), nullptr);
    if (!v)
        return false;
    // The value pointer may be null, so a caller can test whether a name is a constant without
    // copying its value.
    if (value)
        *value = *v;
    return true;
}

std::span<const Builtin> builtins()
{
    // The span covers the whole table in its declared order.
    return detail::table;
}

QStringList constantNames()
{
    QStringList names;
    // Names come in makeConstants order with their declared spelling, not folded.
    for (const auto& c : detail::constantIndex().list)
        names << QLatin1String(c.name);
    return names;
}

// Scripts create only these classes of this program by name. Others in the class
// registry (the type inspector reads files by path) stay with the program, so a
// script cannot reach processes, files or the network this way.
vb::Variant createScriptObject(const QString& progId)
{
    static const QStringList allowed{QStringLiteral("Vorlanelib.PropertyCache"),
                                     QStringLiteral("Vorlanelib.PropertyItem"),
                                     QStringLiteral("VBScript.RegExp")};
    // The name is matched ignoring case and after trimming surrounding white space; any other name
    // raises CannotCreateObject before the registry is touched.
    if (!allowed.contains(progId.trimmed(), Qt::CaseInsensitive))
        detail::fail(vb::err::CannotCreateObject);
    // Registration comes before the first creation, so the RegExp class is known by the time it is
    // asked for.
    registerScriptClasses();
    return automation::createObject(progId);
}

void registerScriptClasses()
{
    // The static's initialiser runs once per program; later calls do nothing, and the cast to void
    // only marks done as used.
    static const bool done = [] {
        registerRegExpClass();
        return true;
    }();
    (void)done;
}

} // namespace vbs
