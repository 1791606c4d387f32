/*
 * Turns database column descriptions into ADO field descriptions and moves values between
 * database, VB and field form. Column metadata from SQLite (declared type text) or ODBC (type
 * codes) becomes a FieldInfo, and completeField then fills in sizes, the long-data bit and
 * precision. valueFromDatabase converts each value read by Qt into the VB value the field's ADO
 * type calls for. If the value does not fit that type it falls back to natural, which converts by
 * the value's own Qt type. valueForField converts values assigned by callers with VB's rules, and
 * byteArray/bytesOf translate between QByteArray and VB Byte arrays.
 */
#include "platform/ado/TypeMap.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Native.h"
#include "platform/vb/Convert.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QVariant>

#include <cmath>
#include <limits>

namespace ado {

namespace {

// Defined size given to long types that have no size of their own. It is also the bound at or
// above which an ODBC column size selects the long type.
constexpr qint32 LongSize = std::numeric_limits<qint32>::max();

// SQLite storage classes.
constexpr int SqliteInteger = 1;
constexpr int SqliteFloat = 2;
constexpr int SqliteBlob = 4;

// Exact, case-sensitive comparison, so callers must upper-case the text first, as fieldFromSqlite
// does.
bool oneOf(const QString& s, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (s == QLatin1String(n))
            return true;
    }
    return false;
}

// Digit counts per ADO type, used when a field's precision is still 255 (unset). For example
// adInteger gets 10 and adCurrency 19; non-numeric types keep 255.
int defaultPrecision(int type)
{
    switch (type) {
    case adTinyInt:
    case adUnsignedTinyInt:
        return 3;
    case adSmallInt:
    case adUnsignedSmallInt:
        return 5;
    case adInteger:
    case adUnsignedInt:
        return 10;
    case adBigInt:
        return 19;
    case adUnsignedBigInt:
        return 20;
    case adSingle:
        return 7;
    case adDouble:
        return 15;
    case adCurrency:
        return 19;
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        return 18;
    default:
        return 255;
    }
}

// Conversion by the value's own Qt type, used when it does not fit the declared field type. Small
// integers become Long, other integers become Long only if they fit, and unknown types become
// text.
vb::Variant natural(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return vb::Variant::fromLong(v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 x = v.toLongLong();
        // ULongLong always becomes Double, even for small values. A LongLong of 5000000000 is
        // outside the Long range and also becomes Double 5e9.
        if (x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max() &&
            v.typeId() != QMetaType::ULongLong)
            return vb::Variant::fromLong(qint32(x));
        return vb::Variant::fromDouble(v.toDouble());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::Variant::fromDouble(v.toDouble());
    case QMetaType::Bool:
        return vb::Variant(v.toBool());
    case QMetaType::QString:
        return vb::Variant(v.toString());
    case QMetaType::QByteArray:
        return byteArray(v.toByteArray());
    case QMetaType::QDateTime:
        return vb::Variant(vb::dateFromDateTime(v.toDateTime()));
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return vb::Variant(vb::dateFromParts(d.year(), d.month(), d.day()));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        // A time alone is a fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
        return vb::Variant(vb::Date{t.msecsSinceStartOfDay() / 86400000.0});
    }
    default:
        return vb::Variant(v.toString());
    }
}

// Bool counts as a number, so numberOf reads true as 1 and false as 0.
bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A number from the database: numbers as they are, text read in the C locale.
bool numberOf(const QVariant& v, double* out)
{
    if (isNumberType(v.typeId())) {
        *out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

// Integer types are read directly. ULongLong, doubles and text go through numberOf and are rounded
// half to even, so "2.5" gives 2 and "3.5" gives 4. Values that are not finite or exceed 9.2e18 in
// magnitude are refused so the cast to qint64 stays in range.
bool wholeOf(const QVariant& v, qint64* out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
    case QMetaType::SChar:
    case QMetaType::UChar:
        *out = v.toLongLong();
        return true;
    default: {
        double d = 0;
        if (!numberOf(v, &d) || !std::isfinite(d) || std::fabs(d) > 9.2e18)
            return false;
        *out = qint64(vb::roundHalfEven(d));
        return true;
    }
    }
}

// Date texts as databases write them: "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.fff]]"
// (with " " or "T"), or a time "hh:mm[:ss]".
bool dateOf(const QVariant& v, vb::Date* out)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        *out = vb::dateFromDateTime(v.toDateTime());
        return true;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        *out = vb::dateFromParts(d.year(), d.month(), d.day());
        return true;
    }
    case QMetaType::QTime:
        *out = vb::Date{v.toTime().msecsSinceStartOfDay() / 86400000.0};
        return true;
    case QMetaType::QString: {
        static const QRegularExpression re(QStringLiteral(
            R"(^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2}))?(?:(?:^|[ T])\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*$)"));
        const QString s = v.toString();
        const QRegularExpressionMatch m = re.match(s);
        // Blank text matches the pattern because both parts are optional, so it is refused here.
        if (!m.hasMatch() || s.trimmed().isEmpty())
            return false;
        double serial = 0;
        // With no date part the serial starts at 0, so "12:00" alone gives 0.5.
        if (m.capturedLength(1) > 0) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // QDate refuses impossible dates such as month 2 day 30, and the text then fails.
            if (!d.isValid())
                return false;
            serial = vb::dateFromParts(d.year(), d.month(), d.day()).serial;
        }
        if (m.capturedLength(4) > 0) {
            const int h = m.captured(4).toInt();
            const int mi = m.captured(5).toInt();
            const int se = m.captured(6).toInt();
            // Out-of-range times such as "25:00" are refused.
            if (h > 23 || mi > 59 || se > 59)
                return false;
            const double t = (h * 3600 + mi * 60 + se) / 86400.0;
            // For a negative day serial the time is subtracted, so it adds to the magnitude: day
            // -1 at 12:00 gives -1.5.
            serial = serial < 0 ? serial - t : serial + t;
        }
        *out = vb::Date{serial};
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Only values still unset are filled in. Long types always get the adFldLong bit and, if unsized,
// LongSize. Fixed-size types get their fixed byte size. Precision 255 becomes the type's default,
// and scale 255 on decimal types becomes 0.
FieldInfo completeField(FieldInfo info)
{
    const int fixed = fixedSize(info.type);
    if (isLongType(info.type)) {
        info.attributes |= adFldLong;
        if (info.definedSize <= 0)
            info.definedSize = LongSize;
    } else if (fixed > 0 && info.definedSize <= 0) {
        info.definedSize = fixed;
    }
    if (info.precision == 255)
        info.precision = defaultPrecision(info.type);
    if (info.numericScale == 255 &&
        (info.type == adDecimal || info.type == adNumeric || info.type == adVarNumeric))
        info.numericScale = 0;
    return info;
}

FieldInfo fieldFromSqlite(const native::ColumnDesc& column)
{
    FieldInfo f;
    f.name = column.name;
    // A declaration such as "DECIMAL(10, 2)" is split into base "DECIMAL" and arguments [10, 2].
    // Arguments that are not numbers become 0.
    const QString decl = column.declType.trimmed().toUpper();
    QString base = decl;
    QList<int> args;
    const qsizetype open = decl.indexOf(QLatin1Char('('));
    if (open >= 0) {
        base = decl.left(open).trimmed();
        const qsizetype close = decl.indexOf(QLatin1Char(')'), open);
        // If the closing parenthesis is missing, the rest of the text is taken as the arguments.
        const QString inner = decl.mid(open + 1, close < 0 ? -1 : close - open - 1);
        for (const QString& a : inner.split(QLatin1Char(',')))
            args << a.trimmed().toInt();
    }
    // Runs of inner whitespace collapse to one space, so "DOUBLE   PRECISION" still matches its
    // list entry.
    base = base.simplified();
    const int size = args.isEmpty() ? 0 : args[0];

    // A positive first argument gives the sized type with that defined size. No size or size 0
    // gives the long type: "VARCHAR(40)" is adVarChar of 40, while "VARCHAR" is adLongVarChar.
    auto sized = [&](int sizedType, int longType) {
        if (size > 0) {
            f.type = sizedType;
            f.definedSize = size;
        } else {
            f.type = longType;
        }
    };

    if (base.isEmpty()) {
        // An expression: the storage class of its first value decides.
        switch (column.sqliteValueType) {
        case SqliteInteger:
            f.type = adInteger;
            break;
        case SqliteFloat:
            f.type = adDouble;
            break;
        case SqliteBlob:
            f.type = adLongVarBinary;
            break;
        // Any other storage class of the first value gives a long text column.
        default:
            f.type = adLongVarChar;
            break;
        }
    } else if (oneOf(base, {"INTEGER", "INT", "MEDIUMINT", "INT4", "LONG"})) {
        f.type = adInteger;
    } else if (oneOf(base, {"BIGINT", "INT8", "UNSIGNED BIG INT"})) {
        f.type = adBigInt;
    } else if (oneOf(base, {"SMALLINT", "INT2", "SHORT"})) {
        f.type = adSmallInt;
    } else if (base == QLatin1String("TINYINT")) {
        f.type = adTinyInt;
    } else if (oneOf(base, {"BOOLEAN", "BOOL", "BIT", "YESNO"})) {
        f.type = adBoolean;
    } else if (oneOf(base, {"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"})) {
        f.type = adDouble;
    } else if (oneOf(base, {"SINGLE", "FLOAT4"})) {
        f.type = adSingle;
    } else if (oneOf(base, {"MONEY", "CURRENCY", "SMALLMONEY"})) {
        f.type = adCurrency;
    } else if (oneOf(base, {"DECIMAL", "NUMERIC", "NUMBER"})) {
        f.type = adNumeric;
        // Without arguments a numeric column gets precision 18 and scale 0.
        f.precision = size > 0 ? size : 18;
        f.numericScale = args.size() > 1 ? args[1] : 0;
    } else if (base == QLatin1String("DATE")) {
        f.type = adDBDate;
    } else if (base == QLatin1String("TIME")) {
        f.type = adDBTime;
    } else if (oneOf(base, {"DATETIME", "TIMESTAMP", "SMALLDATETIME", "DATETIME2"})) {
        f.type = adDBTimeStamp;
    } else if (oneOf(base, {"VARCHAR", "CHARACTER VARYING", "VARYING CHARACTER", "VARCHAR2"})) {
        sized(adVarChar, adLongVarChar);
    } else if (oneOf(base,
                     {"NVARCHAR", "NATIONAL VARCHAR", "NATIONAL CHARACTER VARYING", "NVARCHAR2"})) {
        sized(adVarWChar, adLongVarWChar);
    } else if (oneOf(base, {"CHAR", "CHARACTER"})) {
        f.type = adChar;
        f.definedSize = size > 0 ? size : 1;
    } else if (oneOf(base, {"NCHAR", "NATIONAL CHARACTER", "NATIONAL CHAR"})) {
        f.type = adWChar;
        f.definedSize = size > 0 ? size : 1;
    } else if (oneOf(base, {"TEXT", "CLOB", "LONGTEXT", "MEDIUMTEXT", "MEMO", "LONGCHAR"})) {
        f.type = adLongVarChar;
    } else if (oneOf(base, {"NTEXT", "NCLOB"})) {
        f.type = adLongVarWChar;
    } else if (oneOf(base, {"BLOB", "LONGBLOB", "IMAGE", "LONGBINARY", "BYTEA"})) {
        f.type = adLongVarBinary;
    } else if (base == QLatin1String("VARBINARY")) {
        sized(adVarBinary, adLongVarBinary);
    } else if (base == QLatin1String("BINARY")) {
        f.type = adBinary;
        f.definedSize = size > 0 ? size : 1;
    } else if (oneOf(base, {"GUID", "UUID", "UNIQUEIDENTIFIER"})) {
        f.type = adGUID;
    } else if (base.contains(QLatin1String("INT"))) {
        // SQLite's affinity rules for the names above did not catch.
        f.type = adInteger;
    } else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("CLOB")) ||
               base.contains(QLatin1String("TEXT"))) {
        sized(adVarChar, adLongVarChar);
    } else if (base.contains(QLatin1String("BLOB"))) {
        f.type = adLongVarBinary;
    } else if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) ||
               base.contains(QLatin1String("DOUB"))) {
        f.type = adDouble;
    } else {
        // A name matching no rule gets numeric, as in SQLite's affinity rules.
        f.type = adNumeric;
    }
    // Any nonzero nullability, including an unknown one, sets both nullable bits.
    if (column.nullable != 0)
        f.attributes |= adFldIsNullable | adFldMayBeNull;
    return completeField(f);
}

FieldInfo fieldFromOdbc(const native::ColumnDesc& column)
{
    FieldInfo f;
    f.name = column.name;
    const qint64 size = column.size;
    auto sized = [&](int sizedType, int longType) {
        // Sizes of 0, negative sizes and sizes of LongSize or more all give the long type.
        if (size > 0 && size < LongSize) {
            f.type = sizedType;
            f.definedSize = qint32(size);
        } else {
            f.type = longType;
        }
    };
    switch (column.odbcType) {
    case 1: // SQL_CHAR
        sized(adChar, adLongVarChar);
        break;
    case 12: // SQL_VARCHAR
        sized(adVarChar, adLongVarChar);
        break;
    case -1:   // SQL_LONGVARCHAR
    case -152: // SQL Server xml
        f.type = adLongVarChar;
        break;
    case -8: // SQL_WCHAR
        sized(adWChar, adLongVarWChar);
        break;
    case -9: // SQL_WVARCHAR
        sized(adVarWChar, adLongVarWChar);
        break;
    case -10: // SQL_WLONGVARCHAR
        f.type = adLongVarWChar;
        break;
    case 2: // SQL_NUMERIC
    case 3: // SQL_DECIMAL
        f.type = adNumeric;
        // A precision outside 1..255 falls back to 18, and the digits become the scale.
        f.precision = size > 0 && size < 256 ? int(size) : 18;
        f.numericScale = column.digits;
        break;
    case 4: // SQL_INTEGER
        f.type = adInteger;
        break;
    case 5: // SQL_SMALLINT
        f.type = adSmallInt;
        break;
    case 6: // SQL_FLOAT
    case 8: // SQL_DOUBLE
        f.type = adDouble;
        break;
    case 7: // SQL_REAL
        f.type = adSingle;
        break;
    case -5: // SQL_BIGINT
        f.type = adBigInt;
        break;
    case -6: // SQL_TINYINT
        // Tiny integers map to the unsigned byte type.
        f.type = adUnsignedTinyInt;
        break;
    case -7: // SQL_BIT
        f.type = adBoolean;
        break;
    case 9:  // SQL_DATE (ODBC 2)
    case 91: // SQL_TYPE_DATE
        f.type = adDBDate;
        break;
    case 10:   // SQL_TIME (ODBC 2)
    case 92:   // SQL_TYPE_TIME
    case -154: // SQL Server time
        f.type = adDBTime;
        break;
    case 11: // SQL_TIMESTAMP (ODBC 2)
    case 93: // SQL_TYPE_TIMESTAMP
        f.type = adDBTimeStamp;
        break;
    case -2: // SQL_BINARY
        sized(adBinary, adLongVarBinary);
        break;
    case -3: // SQL_VARBINARY
        sized(adVarBinary, adLongVarBinary);
        break;
    case -4: // SQL_LONGVARBINARY
        f.type = adLongVarBinary;
        break;
    case -11: // SQL_GUID
        f.type = adGUID;
        break;
    default:
        // Unknown type codes are treated as wide text, sized if the size allows.
        sized(adVarWChar, adLongVarWChar);
        break;
    }
    if (column.nullable != 0)
        f.attributes |= adFldIsNullable | adFldMayBeNull;
    return completeField(f);
}

FieldInfo fieldFromOdbc(const QSqlField& field)
{
    native::ColumnDesc c;
    c.name = field.name();
    c.odbcType = field.typeID();
    c.size = field.length();
    // A negative precision from Qt becomes 0 digits.
    c.digits = qMax(0, field.precision());
    // Required gives 0, Optional 1 and unknown 2. Since 2 is nonzero, fieldFromOdbc treats unknown
    // nullability as nullable.
    c.nullable = field.requiredStatus() == QSqlField::Required   ? 0
                 : field.requiredStatus() == QSqlField::Optional ? 1
                                                                 : 2;
    return fieldFromOdbc(c);
}

vb::Variant valueFromDatabase(const QVariant& v, int type)
{
    // Invalid and null Qt values both give VB Null before any type test.
    if (!v.isValid() || v.isNull())
        return vb::Variant::null();
    // The common cases first, without Qt's conversion machinery: text in a text
    // column, whole numbers in an integer column, doubles in a double column.
    const int id = v.typeId();
    // These fast paths read the stored value directly, which is only valid because typeId was
    // checked first.
    if (id == QMetaType::QString && isTextType(type))
        return vb::Variant(*static_cast<const QString*>(v.constData()));
    if (id == QMetaType::LongLong && type == adInteger) {
        const qlonglong x = *static_cast<const qlonglong*>(v.constData());
        // A LongLong outside the Long range falls through to the switch. There wholeOf succeeds
        // but the range test fails, so natural returns Double: 3000000000 in an adInteger column
        // becomes Double 3e9.
        if (x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max())
            return vb::Variant::fromLong(qint32(x));
    }
    if (id == QMetaType::Int && type == adInteger)
        return vb::Variant::fromLong(*static_cast<const int*>(v.constData()));
    if (id == QMetaType::Double && type == adDouble)
        return vb::Variant::fromDouble(*static_cast<const double*>(v.constData()));
    // Each case returns only when the value fits. Otherwise it breaks to natural, so a value
    // SQLite stored against the declared type keeps its own type.
    switch (type) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    case adBSTR:
    case adGUID:
        if (v.typeId() == QMetaType::QString)
            return vb::Variant(v.toString());
        if (v.typeId() == QMetaType::QByteArray)
            return vb::Variant(QString::fromUtf8(v.toByteArray()));
        if (v.typeId() == QMetaType::Double)
            return vb::Variant(vb::doubleText(v.toDouble()));
        return vb::Variant(v.toString());
    case adInteger:
    // Unsigned small integers go to Long, because 65535 exceeds the VB Integer range.
    case adUnsignedSmallInt: {
        qint64 x = 0;
        if (wholeOf(v, &x) && x >= std::numeric_limits<qint32>::min() &&
            x <= std::numeric_limits<qint32>::max())
            return vb::Variant::fromLong(qint32(x));
        break;
    }
    case adSmallInt:
    // Tiny integers are held as VB Integer with the full Integer range, not only -128..127.
    case adTinyInt: {
        qint64 x = 0;
        if (wholeOf(v, &x) && x >= -32768 && x <= 32767)
            return vb::Variant::fromInteger(qint16(x));
        break;
    }
    case adUnsignedTinyInt: {
        qint64 x = 0;
        // Values outside 0..255 are not clamped. "300" in such a column comes back through natural
        // as text.
        if (wholeOf(v, &x) && x >= 0 && x <= 255)
            return vb::Variant::fromByte(quint8(x));
        break;
    }
    case adBigInt:
    case adUnsignedBigInt:
    case adUnsignedInt: {
        qint64 x = 0;
        if (wholeOf(v, &x)) {
            if (x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max())
                return vb::Variant::fromLong(qint32(x));
            // Whole numbers outside the Long range become Double. Above 2^53 the Double can no
            // longer hold every integer exactly.
            return vb::Variant::fromDouble(double(x));
        }
        break;
    }
    case adSingle: {
        double d = 0;
        if (numberOf(v, &d))
            return vb::Variant::fromSingle(float(d));
        break;
    }
    case adDouble:
    case adDecimal:
    case adNumeric:
    case adVarNumeric: {
        double d = 0;
        if (numberOf(v, &d))
            return vb::Variant::fromDouble(d);
        break;
    }
    case adCurrency: {
        double d = 0;
        // Numbers reaching 9.2e14 in magnitude are not made Currency and come back through
        // natural. Others are scaled and rounded half to even.
        if (numberOf(v, &d) && std::fabs(d) < 9.2e14)
            return vb::Variant(vb::Currency{qint64(vb::roundHalfEven(d * vb::Currency::Scale))});
        break;
    }
    case adBoolean: {
        if (v.typeId() == QMetaType::Bool)
            return vb::Variant(v.toBool());
        double d = 0;
        // Any nonzero number or numeric text is True. Text that is not a number falls back to
        // natural and stays text.
        if (numberOf(v, &d))
            return vb::Variant(d != 0);
        break;
    }
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adFileTime: {
        vb::Date d;
        if (dateOf(v, &d))
            return vb::Variant(d);
        break;
    }
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        // Only actual bytes become a Byte array. Text in a binary column comes back through
        // natural as text.
        if (v.typeId() == QMetaType::QByteArray)
            return byteArray(v.toByteArray());
        break;
    default:
        break;
    }
    return natural(v);
}

vb::Variant valueForField(const vb::Variant& value, const FieldInfo& field)
{
    // Both Null and Empty are stored as Null. A field without either nullable bit, unless typed
    // variant or empty, raises a multiple-step error instead.
    if (value.isNull() || value.isEmpty()) {
        if (!(field.attributes & (adFldIsNullable | adFldMayBeNull)) && field.type != adVariant &&
            field.type != adEmpty)
            throw error(err::MultipleStepError, QStringLiteral("Field.Value"));
        return vb::Variant::null();
    }
    // Rounds half to even, then checks the inclusive bounds. For adTinyInt, 126.5 gives 126 but
    // 127.5 rounds to 128 and raises Overflow.
    auto ranged = [](double d, double lo, double hi) {
        d = vb::roundHalfEven(d);
        if (d < lo || d > hi)
            throw vb::Error::runtime(vb::err::Overflow);
        return d;
    };
    switch (field.type) {
    case adSmallInt:
        return vb::Variant::fromInteger(vb::toInteger(value));
    case adTinyInt:
        return vb::Variant::fromInteger(qint16(ranged(vb::toDouble(value), -128, 127)));
    case adUnsignedTinyInt:
        return vb::Variant::fromByte(vb::toByte(value));
    case adInteger:
        return vb::Variant::fromLong(vb::toLong(value));
    case adUnsignedSmallInt:
        return vb::Variant::fromLong(qint32(ranged(vb::toDouble(value), 0, 65535)));
    case adUnsignedInt:
        // Unsigned int and both big integer types are held as Double, checked against their
        // ranges.
        return vb::Variant::fromDouble(ranged(vb::toDouble(value), 0, 4294967295.0));
    case adBigInt:
        return vb::Variant::fromDouble(
            ranged(vb::toDouble(value), -9.2233720368547758e18, 9.2233720368547758e18));
    case adUnsignedBigInt:
        return vb::Variant::fromDouble(ranged(vb::toDouble(value), 0, 1.8446744073709552e19));
    case adSingle:
        return vb::Variant::fromSingle(vb::toSingle(value));
    case adDouble:
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        return vb::Variant::fromDouble(vb::toDouble(value));
    case adCurrency:
        return vb::Variant(vb::toCurrency(value));
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adFileTime:
        return vb::Variant(vb::toDate(value));
    case adBoolean:
        return vb::Variant(vb::toBool(value));
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        // An array is stored as it is. Any other value is stored as its text.
        if (value.isArray())
            return value;
        return vb::Variant(vb::toString(value));
    case adVariant:
    case adEmpty:
        return value;
    default:
        return vb::Variant(vb::toString(value));
    }
}

// Bounds are 0 to size - 1, so an empty QByteArray gives bounds 0..-1 and no elements. The cast to
// quint8 maps each char to 0..255.
vb::Variant byteArray(const QByteArray& bytes)
{
    auto a = std::make_shared<vb::Array>();
    a->bounds.append({0, qint32(bytes.size()) - 1});
    a->data.reserve(std::size_t(bytes.size()));
    for (char c : bytes)
        a->data.push_back(vb::Variant::fromByte(quint8(c)));
    return vb::Variant(std::move(a));
}

QByteArray bytesOf(const vb::Variant& value)
{
    QByteArray out;
    // A value that is not an array, or whose array is null, gives empty bytes.
    if (!value.isArray() || !value.array())
        return out;
    // Elements are taken in storage order, whatever the bounds, each converted by VB's Byte
    // conversion.
    for (const vb::Variant& b : value.array()->data)
        out.append(char(vb::toByte(b)));
    return out;
}

} // namespace ado
