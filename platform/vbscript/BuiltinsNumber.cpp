/*
 * Implements the numeric built-ins: conversions, Int, Fix and Round, Hex and Oct, type tests, math
 * functions, Rnd, Randomize and RGB. The rounding, radix and Abs functions take their argument
 * through ops::valueOf and switch on its variant type, so Null comes back unchanged and Empty
 * counts as zero. Rnd and Randomize share the 24-bit seed kept in BuiltinState, one per engine.
 */
#include "platform/vbscript/BuiltinsPrivate.h"
#include "platform/vbscript/Logging.h"
#include "platform/vbscript/Operators.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>

namespace vbs::detail {

namespace {

// Int and Fix. Null passes through, Empty gives Integer 0 and Boolean gives Integer -1 or 0. Whole
// types come back unchanged; Single, Currency and Date keep their type; everything else becomes a
// Double. Int(-2.5) is -3 and Fix(-2.5) is -2.
vb::Variant wholeLike(const vb::Variant& in, double (*op)(double))
{
    vb::Variant v = ops::valueOf(in);
    switch (v.type()) {
    case vb::VarType::Null:
        return v;
    case vb::VarType::Empty:
        return vb::Variant::fromInteger(0);
    case vb::VarType::Boolean:
        return vb::Variant::fromInteger(std::get<bool>(v.storage()) ? -1 : 0);
    case vb::VarType::Byte:
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return v;
    case vb::VarType::Single:
        return vb::Variant::fromSingle(float(op(std::get<float>(v.storage()))));
    case vb::VarType::Currency: {
        const qint64 s = std::get<vb::Currency>(v.storage()).scaled;
        const double whole = op(double(s) / vb::Currency::Scale);
        // The whole part is scaled back up, so the Currency keeps no fraction.
        return vb::Variant(vb::Currency{qint64(whole) * vb::Currency::Scale});
    }
    case vb::VarType::Date:
        return vb::Variant(vb::Date{op(std::get<vb::Date>(v.storage()).serial)});
    default:
        return vb::Variant::fromDouble(op(vb::toDouble(v)));
    }
}

double floorOp(double d)
{
    return std::floor(d);
}
double truncOp(double d)
{
    return std::trunc(d);
}

// Half-even rounding to digits places: 2.5 rounds to 2 and 3.5 to 4, and 1.25 to one place scales
// to 12.5, rounds to 12 and gives 1.2.
double roundTo(double d, int digits)
{
    if (digits == 0)
        return vb::roundHalfEven(d);
    // More than 22 places, infinities and NaN come back unchanged.
    if (digits > 22 || !std::isfinite(d))
        return d;
    const double scale = std::pow(10.0, digits);
    const double scaled = d * scale;
    // Once the scaled value reaches 2^53 every double is already whole, so rounding could change
    // nothing and d is returned as it is.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0)
        return d;
    return vb::roundHalfEven(scaled) / scale;
}

// Byte, Integer and Boolean show as at most 16 bits and everything else as a 32-bit pattern:
// Integer -1 is FFFF, True is FFFF, Long -1 is FFFFFFFF. Letters are upper case.
QString radixText(const vb::Variant& v, int radix)
{
    quint32 bits;
    switch (v.type()) {
    case vb::VarType::Byte:
        bits = std::get<quint8>(v.storage());
        break;
    case vb::VarType::Integer:
        bits = quint16(std::get<qint16>(v.storage()));
        break;
    case vb::VarType::Boolean:
        bits = std::get<bool>(v.storage()) ? 0xFFFF : 0;
        break;
    default:
        bits = quint32(vb::toLong(v));
        break;
    }
    return QString::number(bits, radix).toUpper();
}

// Null passes through and Empty gives "0" before any conversion.
vb::Variant radixFunction(Args a, int radix)
{
    vb::Variant v = ops::valueOf(a[0]);
    if (v.isNull())
        return v;
    if (v.isEmpty())
        return QStringLiteral("0");
    return radixText(v, radix);
}

double doubleArg(const vb::Variant& v)
{
    return vb::toDouble(ops::valueOf(v));
}

} // namespace

vb::Variant fnCStr(State&, Args a)
{
    return vb::toString(a[0]);
}
vb::Variant fnCInt(State&, Args a)
{
    return vb::Variant::fromInteger(vb::toInteger(a[0]));
}
vb::Variant fnCLng(State&, Args a)
{
    return vb::Variant::fromLong(vb::toLong(a[0]));
}
vb::Variant fnCDbl(State&, Args a)
{
    return vb::Variant::fromDouble(vb::toDouble(a[0]));
}
vb::Variant fnCSng(State&, Args a)
{
    return vb::Variant::fromSingle(vb::toSingle(a[0]));
}
vb::Variant fnCBool(State&, Args a)
{
    return vb::Variant(vb::toBool(a[0]));
}
vb::Variant fnCByte(State&, Args a)
{
    return vb::Variant::fromByte(vb::toByte(a[0]));
}
vb::Variant fnCCur(State&, Args a)
{
    return vb::Variant(vb::toCurrency(a[0]));
}
vb::Variant fnCDate(State&, Args a)
{
    return vb::Variant(vb::toDate(a[0]));
}

vb::Variant fnInt(State&, Args a)
{
    return wholeLike(a[0], floorOp);
}

vb::Variant fnFix(State&, Args a)
{
    return wholeLike(a[0], truncOp);
}

vb::Variant fnRound(State&, Args a)
{
    qint32 digits = 0;
    if (given(a, 1)) {
        digits = longArg(a[1]);
        // A negative digit count raises InvalidProcedureCall; large counts reach roundTo, which
        // leaves the value alone past 22 places.
        if (digits < 0)
            fail(vb::err::InvalidProcedureCall);
    }
    vb::Variant v = ops::valueOf(a[0]);
    switch (v.type()) {
    case vb::VarType::Null:
        return v;
    case vb::VarType::Empty:
        return vb::Variant::fromInteger(0);
    case vb::VarType::Boolean: // already whole: keeps its type, unlike Int and Fix
    case vb::VarType::Byte:
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return v;
    case vb::VarType::Single:
        return vb::Variant::fromSingle(float(roundTo(std::get<float>(v.storage()), digits)));
    case vb::VarType::Currency: {
        const qint64 s = std::get<vb::Currency>(v.storage()).scaled;
        // The loop below treats the scaled value as having four decimal places, so four or more
        // digits leave it unchanged.
        if (digits >= 4)
            return v;
        qint64 unit = 1;
        for (int i = digits; i < 4; ++i)
            unit *= 10;
        // unit is 10^(4 - digits), and rounding is half-even on the scaled integer. With digits 1
        // (unit 1000), 12500 stays at 12000 because 12 is even, 13500 goes to 14000, and -13500
        // goes to -14000.
        qint64 q = s / unit;
        const qint64 r = s % unit;
        const qint64 twice = 2 * (r < 0 ? -r : r);
        if (twice > unit || (twice == unit && (q % 2) != 0))
            q += s < 0 ? -1 : 1;
        return vb::Variant(vb::Currency{q * unit});
    }
    case vb::VarType::Date:
        return vb::Variant(vb::Date{roundTo(std::get<vb::Date>(v.storage()).serial, digits)});
    default:
        return vb::Variant::fromDouble(roundTo(vb::toDouble(v), digits));
    }
}

vb::Variant fnHex(State&, Args a)
{
    return radixFunction(a, 16);
}

vb::Variant fnOct(State&, Args a)
{
    return radixFunction(a, 8);
}

vb::Variant fnIsNumeric(State&, Args a)
{
    // Null and arrays are never numeric, whatever vb::isNumeric would say.
    return vb::Variant(!a[0].isNull() && !a[0].isArray() && vb::isNumeric(a[0]));
}

vb::Variant fnIsDate(State&, Args a)
{
    vb::Variant v = a[0];
    // Only objects go through ops::valueOf; an object whose value cannot be read is not a date.
    if (v.isObject()) {
        try {
            v = ops::valueOf(v);
        } catch (const vb::Error&) {
            return vb::Variant(false);
        }
    }
    if (v.isDate())
        return vb::Variant(true);
    // Strings count when vb::parseDate accepts them; numbers and every other type give False.
    if (v.isString())
        return vb::Variant(vb::parseDate(v.string(), nullptr));
    return vb::Variant(false);
}

vb::Variant fnIsEmpty(State&, Args a)
{
    return vb::Variant(a[0].isEmpty());
}
vb::Variant fnIsNull(State&, Args a)
{
    return vb::Variant(a[0].isNull());
}
vb::Variant fnIsObject(State&, Args a)
{
    return vb::Variant(a[0].isObject());
}
vb::Variant fnIsArray(State&, Args a)
{
    return vb::Variant(a[0].isArray());
}

vb::Variant fnTypeName(State&, Args a)
{
    const vb::Variant& v = a[0];
    switch (v.type()) {
    case vb::VarType::Empty:
        return QStringLiteral("Empty");
    case vb::VarType::Null:
        return QStringLiteral("Null");
    case vb::VarType::Integer:
        return QStringLiteral("Integer");
    case vb::VarType::Long:
        return QStringLiteral("Long");
    case vb::VarType::Single:
        return QStringLiteral("Single");
    case vb::VarType::Double:
        return QStringLiteral("Double");
    case vb::VarType::Currency:
        return QStringLiteral("Currency");
    case vb::VarType::Date:
        return QStringLiteral("Date");
    case vb::VarType::String:
        return QStringLiteral("String");
    case vb::VarType::Error:
        return QStringLiteral("Error");
    case vb::VarType::Boolean:
        return QStringLiteral("Boolean");
    case vb::VarType::Byte:
        return QStringLiteral("Byte");
    case vb::VarType::Array:
        // Every array reports as an array of Variants.
        return QStringLiteral("Variant()");
    case vb::VarType::Object: {
        const vb::Object* o = v.object().get();
        // A null object reference is Nothing; otherwise the object names its own type.
        return o ? o->typeName() : QStringLiteral("Nothing");
    }
    default:
        return QStringLiteral("Unknown");
    }
}

vb::Variant fnVarType(State&, Args a)
{
    const vb::Variant& v = a[0];
    if (v.isObject()) {
        // An object with a default value reports the type of that value.
        vb::Object* o = v.object().get();
        if (o) {
            try {
                // An empty name with PropertyGet reads the default value. A default value that is
                // itself an object leaves the answer as Object.
                const vb::Variant d = o->invoke(QString(), vb::CallType::PropertyGet, {});
                if (!d.isObject())
                    return vb::Variant::fromInteger(qint16(d.varType()));
            } catch (const vb::Error& e) {
                // No default value: the object is reported as an object.
                qCDebug(lcVbscript) << "VarType: no default value:" << e.what();
            }
        }
        return vb::Variant::fromInteger(qint16(vb::VarType::Object));
    }
    return vb::Variant::fromInteger(qint16(v.varType()));
}

vb::Variant fnAbs(State&, Args a)
{
    vb::Variant v = ops::valueOf(a[0]);
    const auto& s = v.storage();
    switch (v.type()) {
    case vb::VarType::Null:
        return v;
    case vb::VarType::Empty:
        return vb::Variant::fromInteger(0);
    case vb::VarType::Boolean:
        return vb::Variant::fromInteger(std::get<bool>(s) ? 1 : 0);
    case vb::VarType::Byte:
        return v;
    case vb::VarType::Integer: {
        // Computed in a wider type so that -32768 gives 32768, which no longer fits an Integer and
        // comes back as a Long; the Long minimum likewise comes back as a Double.
        const qint32 i = std::abs(qint32(std::get<qint16>(s)));
        return i > 32767 ? vb::Variant::fromLong(i) : vb::Variant::fromInteger(qint16(i));
    }
    case vb::VarType::Long: {
        const qint64 l = std::abs(qint64(std::get<qint32>(s)));
        return l > std::numeric_limits<qint32>::max() ? vb::Variant::fromDouble(double(l))
                                                      : vb::Variant::fromLong(qint32(l));
    }
    case vb::VarType::Single:
        return vb::Variant::fromSingle(std::fabs(std::get<float>(s)));
    case vb::VarType::Currency: {
        const qint64 c = std::get<vb::Currency>(s).scaled;
        // The smallest Currency has no positive counterpart.
        if (c == std::numeric_limits<qint64>::min())
            fail(vb::err::Overflow);
        return vb::Variant(vb::Currency{c < 0 ? -c : c});
    }
    case vb::VarType::Date:
        return vb::Variant(vb::Date{std::fabs(std::get<vb::Date>(s).serial)});
    default:
        return vb::Variant::fromDouble(std::fabs(vb::toDouble(v)));
    }
}

vb::Variant fnSgn(State&, Args a)
{
    // Any type is compared as a Double; the result is an Integer -1, 0 or 1.
    const double d = doubleArg(a[0]);
    return vb::Variant::fromInteger(qint16(d > 0 ? 1 : (d < 0 ? -1 : 0)));
}

vb::Variant fnSqr(State&, Args a)
{
    const double d = doubleArg(a[0]);
    if (d < 0)
        fail(vb::err::InvalidProcedureCall);
    return vb::Variant::fromDouble(std::sqrt(d));
}

vb::Variant fnExp(State&, Args a)
{
    const double r = std::exp(doubleArg(a[0]));
    // Raises Overflow once the result no longer fits a double, from Exp(710) up.
    if (std::isinf(r))
        fail(vb::err::Overflow);
    return vb::Variant::fromDouble(r);
}

vb::Variant fnLog(State&, Args a)
{
    const double d = doubleArg(a[0]);
    // Written as !(d > 0) so that zero, negatives and NaN all raise InvalidProcedureCall.
    if (!(d > 0))
        fail(vb::err::InvalidProcedureCall);
    return vb::Variant::fromDouble(std::log(d));
}

vb::Variant fnSin(State&, Args a)
{
    return vb::Variant::fromDouble(std::sin(doubleArg(a[0])));
}
vb::Variant fnCos(State&, Args a)
{
    return vb::Variant::fromDouble(std::cos(doubleArg(a[0])));
}
vb::Variant fnTan(State&, Args a)
{
    return vb::Variant::fromDouble(std::tan(doubleArg(a[0])));
}
vb::Variant fnAtn(State&, Args a)
{
    return vb::Variant::fromDouble(std::atan(doubleArg(a[0])));
}

// The generator of Rnd: a 24-bit linear congruential sequence, so a seeded run gives
// the same numbers every time. Each engine keeps its own.
vb::Variant fnRnd(State& st, Args a)
{
    float n = 1;
    if (given(a, 0))
        n = vb::toSingle(ops::valueOf(a[0]));
    // A negative argument reseeds from its float bit pattern before the step below, so the same
    // negative number always gives the same result.
    if (n < 0) {
        quint32 bits;
        std::memcpy(&bits, &n, sizeof bits);
        st.rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    // Zero repeats the last number without advancing. The 32-bit product wraps, but the mask keeps
    // only the low 24 bits, which the wrap does not change. The result, seed / 2^24, is always at
    // least 0 and below 1.
    if (n != 0)
        st.rndSeed = (st.rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
    return vb::Variant::fromSingle(float(st.rndSeed) / 16777216.0f);
}

vb::Variant fnRandomize(State& st, Args a)
{
    double n;
    // Without an argument the seed comes from the seconds since midnight.
    if (given(a, 0)) {
        n = doubleArg(a[0]);
    } else {
        const QTime t = QTime::currentTime();
        n = t.msecsSinceStartOfDay() / 1000.0;
    }
    quint64 bits;
    std::memcpy(&bits, &n, sizeof bits);
    const quint32 high = quint32(bits >> 32);
    // The high 32 bits of the double are folded to 16 bits and placed in bits 8 to 23 of the seed.
    // The low 8 bits of the old seed stay, so the same Randomize value does not always start the
    // same sequence.
    const quint32 mixed = ((high ^ (high >> 16)) & 0xFFFF) << 8;
    st.rndSeed = (st.rndSeed & 0xFF) | mixed;
    return {};
}

vb::Variant fnRGB(State&, Args a)
{
    qint32 c[3];
    for (int i = 0; i < 3; ++i) {
        // Each part must not be negative and is cut to 255, and red is the low byte: RGB(255, 0,
        // 0) is 255, RGB(0, 0, 1) is 65536, and RGB(300, 0, 0) is 255.
        c[i] = longArg(a[std::size_t(i)]);
        if (c[i] < 0)
            fail(vb::err::InvalidProcedureCall);
        c[i] = std::min(c[i], 255);
    }
    return vb::Variant::fromLong(c[0] + c[1] * 256 + c[2] * 65536);
}

} // namespace vbs::detail
