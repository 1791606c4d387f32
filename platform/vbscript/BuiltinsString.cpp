#include "platform/vbscript/BuiltinsPrivate.h"
#include "platform/vbscript/Operators.h"

#include "platform/vb/Codec1254.h"
#include "platform/vb/Text.h"

namespace vbs::detail {

namespace {

vb::Variant makeArray(std::vector<vb::Variant> items)
{
    auto a = std::make_shared<vb::Array>();
    a->bounds.append(vb::Array::Bound{0, qint32(items.size()) - 1});
    a->data = std::move(items);
    return vb::Variant(std::move(a));
}

// Text with its case folded when comparing as text; the length stays the same, so
// positions found in the folded copy hold in the original.
QString keyed(const QString& s, int compare)
{
    return compare == 1 ? vb::foldCase(s) : s;
}

QString fromCode1254(qint32 code)
{
    const char byte = char(quint8(code));
    return vb::decode1254(QByteArrayView(&byte, 1));
}

// A length or count argument: Null raises 94, a negative number 5.
qint32 lengthArg(const vb::Variant& v)
{
    const qint32 n = longArg(v);
    if (n < 0)
        fail(vb::err::InvalidProcedureCall);
    return n;
}

// The length of a text built from a count.
qint32 builtLengthArg(const vb::Variant& v)
{
    const qint32 n = lengthArg(v);
    checkStringLength(n);
    return n;
}

// Before a text of that many characters is made.
void reserveText(const State& state, qsizetype characters)
{
    state.reserve(automation::textBytes(characters));
}

// What the copy `keyed` makes for a comparison without regard to case.
qsizetype keyedCopy(const QString& s, int compare)
{
    return compare == 1 ? s.size() : 0;
}

// What a list of that many elements takes, beside the texts it holds.
qint64 listBytes(std::size_t elements)
{
    return qint64(elements) * qint64(sizeof(vb::Variant)) + 4 * automation::AllocationOverhead;
}

} // namespace

vb::Variant fnLeft(State& state, Args a)
{
    const qint32 n = lengthArg(a[1]);
    if (a[0].isNull())
        return vb::Variant::null();
    const QString s = textArg(a[0]);
    reserveText(state, std::min<qsizetype>(n, s.size()));
    return s.left(n);
}

vb::Variant fnRight(State& state, Args a)
{
    const qint32 n = lengthArg(a[1]);
    if (a[0].isNull())
        return vb::Variant::null();
    const QString s = textArg(a[0]);
    reserveText(state, std::min<qsizetype>(n, s.size()));
    return s.right(n);
}

vb::Variant fnMid(State& state, Args a)
{
    // Null as a position is an error before anything else is checked; Null as the
    // text gives Null once the positions are known to be good.
    rejectNull(a.subspan(1));
    const qint32 start = longArg(a[1]);
    if (start < 1)
        fail(vb::err::InvalidProcedureCall);
    const qint32 length = given(a, 2) ? lengthArg(a[2]) : -1;
    if (a[0].isNull())
        return vb::Variant::null();
    const QString s = textArg(a[0]);
    reserveText(state, length < 0 ? s.size() : std::min<qsizetype>(length, s.size()));
    return s.mid(start - 1, length);
}

vb::Variant fnLen(State&, Args a)
{
    if (a[0].isNull())
        return vb::Variant::null();
    return vb::Variant::fromLong(qint32(textArg(a[0]).size()));
}

vb::Variant fnInStr(State&, Args a)
{
    // InStr(string1, string2) or InStr(start, string1, string2[, compare]): the form
    // follows from how many arguments were written.
    qint32 start = 1;
    std::size_t first = 0;
    if (a.size() >= 3) {
        first = 1;
        if (given(a, 0)) {
            start = longArg(a[0]);
            if (start < 1)
                fail(vb::err::InvalidProcedureCall);
        }
    }
    const int compare = compareArg(a, first + 2);
    const vb::Variant& v1 = a[first];
    const vb::Variant& v2 = a[first + 1];
    if (v1.isNull() || v2.isNull())
        return vb::Variant::null();
    const QString s1 = textArg(v1);
    const QString s2 = textArg(v2);
    if (s1.isEmpty() || start > s1.size())
        return vb::Variant::fromLong(0);
    if (s2.isEmpty())
        return vb::Variant::fromLong(start);
    const qsizetype at = keyed(s1, compare).indexOf(keyed(s2, compare), start - 1);
    return vb::Variant::fromLong(qint32(at + 1));
}

vb::Variant fnInStrRev(State&, Args a)
{
    rejectNull(a); // unlike InStr, Null texts are errors here too
    qint32 start = -1;
    if (given(a, 2)) {
        start = longArg(a[2]);
        if (start == 0 || start < -1)
            fail(vb::err::InvalidProcedureCall);
    }
    const int compare = compareArg(a, 3);
    const QString s1 = textArg(a[0]);
    const QString s2 = textArg(a[1]);
    if (s1.isEmpty())
        return vb::Variant::fromLong(0);
    if (start == -1)
        start = qint32(s1.size());
    if (start > s1.size())
        return vb::Variant::fromLong(0);
    if (s2.isEmpty())
        return vb::Variant::fromLong(start);
    const qsizetype from = start - s2.size();
    if (from < 0)
        return vb::Variant::fromLong(0);
    const qsizetype at = keyed(s1, compare).lastIndexOf(keyed(s2, compare), from);
    return vb::Variant::fromLong(qint32(at + 1));
}

vb::Variant fnReplace(State& state, Args a)
{
    const QString expr = textArg(a[0]);
    const QString find = textArg(a[1]);
    const QString with = textArg(a[2]);
    qint32 start = 1;
    if (given(a, 3)) {
        start = longArg(a[3]);
        if (start < 1)
            fail(vb::err::InvalidProcedureCall);
    }
    qint32 count = -1;
    if (given(a, 4)) {
        count = longArg(a[4]);
        if (count < -1)
            fail(vb::err::InvalidProcedureCall);
    }
    const int compare = compareArg(a, 5);
    // The result starts at `start`: what stands before it is dropped, as VB does.
    if (start > expr.size())
        return QString();
    reserveText(state, expr.size() - start + 1 + keyedCopy(expr, compare));
    QString source = expr.mid(start - 1);
    if (find.isEmpty() || count == 0)
        return source;
    const QString hay = keyed(source, compare);
    const QString needle = keyed(find, compare);
    // The result's length first: it is checked against the bounds before it is built,
    // and built in one block.
    qsizetype length = source.size();
    qint32 left = count;
    for (qsizetype at = hay.indexOf(needle); at >= 0 && left != 0;
         at = hay.indexOf(needle, at + needle.size())) {
        length += with.size() - find.size();
        checkStringLength(length);
        if (left > 0)
            --left;
    }
    reserveText(state, length);
    QString out;
    out.reserve(length);
    qsizetype pos = 0;
    while (count != 0) {
        const qsizetype at = hay.indexOf(needle, pos);
        if (at < 0)
            break;
        // what is built so far and what is still to come
        checkStringLength(out.size() + (at - pos) + with.size() +
                          (source.size() - at - find.size()));
        out += QStringView(source).mid(pos, at - pos);
        out += with;
        pos = at + find.size();
        if (count > 0)
            --count;
    }
    out += QStringView(source).mid(pos);
    return out;
}

vb::Variant fnSplit(State& state, Args a)
{
    const QString expr = textArg(a[0]);
    const QString delim = given(a, 1) ? textArg(a[1]) : QStringLiteral(" ");
    qint32 count = -1;
    if (given(a, 2)) {
        count = longArg(a[2]);
        if (count < -1)
            fail(vb::err::InvalidProcedureCall);
    }
    const int compare = compareArg(a, 3);
    std::vector<vb::Variant> parts;
    if (expr.isEmpty() || count == 0)
        return makeArray(std::move(parts));
    if (delim.isEmpty())
        return makeArray({vb::Variant(expr)});
    const QString hay = keyed(expr, compare);
    const QString needle = keyed(delim, compare);
    // The pieces are counted first: a text of millions of delimiters meets the array
    // bound before anything is built, and the list is made at its size. Both passes
    // can take seconds on such a text, so they give way to an interrupt.
    constexpr std::size_t InterruptEvery = 4096;
    std::size_t pieces = 1;
    for (qsizetype at = hay.indexOf(needle); at >= 0 && (count < 0 || pieces < std::size_t(count));
         at = hay.indexOf(needle, at + needle.size())) {
        checkArrayLength(++pieces);
        if (pieces % InterruptEvery == 0)
            state.checkInterrupt();
    }
    // The list and a text of its own for each piece, before any is made.
    const qsizetype characters = expr.size() - qsizetype(pieces - 1) * delim.size();
    state.reserve(listBytes(pieces) + qint64(pieces) * automation::textBytes(0) +
                  2 * qint64(characters));
    parts.reserve(pieces);
    qsizetype pos = 0;
    while (parts.size() + 1 < pieces) {
        const qsizetype at = hay.indexOf(needle, pos);
        parts.emplace_back(expr.mid(pos, at - pos));
        pos = at + delim.size();
        if (parts.size() % InterruptEvery == 0)
            state.checkInterrupt();
    }
    parts.emplace_back(expr.mid(pos));
    return makeArray(std::move(parts));
}

vb::Variant fnJoin(State& state, Args a)
{
    rejectNull(a);
    const vb::Variant list = ops::valueOf(a[0]);
    if (!list.isArray())
        fail(vb::err::TypeMismatch);
    const vb::ArrayPtr& arr = list.array();
    const QString delim = given(a, 1) ? textArg(a[1]) : QStringLiteral(" ");
    if (!arr || arr->bounds.isEmpty())
        return QString();
    if (arr->bounds.size() != 1)
        fail(vb::err::TypeMismatch);
    // The result's length first: it is checked against the bounds before it is built,
    // and built in one block.
    qsizetype length = 0;
    for (const vb::Variant& item : arr->data) {
        // an item that is no text (Null, an array) is a wrong type here, not Null
        if (item.isNull() || item.isArray())
            fail(vb::err::TypeMismatch);
        length +=
            (item.isString() ? item.string().size() : vb::toString(ops::valueOf(item)).size());
        checkStringLength(length);
    }
    length += qsizetype(arr->data.empty() ? 0 : arr->data.size() - 1) * delim.size();
    checkStringLength(length);
    reserveText(state, length);
    QString out;
    out.reserve(length);
    bool firstItem = true;
    for (const vb::Variant& item : arr->data) {
        if (!firstItem)
            out += delim;
        firstItem = false;
        // an item that is no text (Null, an array) is a wrong type here, not Null
        if (item.isNull() || item.isArray())
            fail(vb::err::TypeMismatch);
        const QString text = vb::toString(ops::valueOf(item));
        checkStringLength(out.size() + text.size());
        out += text;
    }
    return out;
}

vb::Variant fnFilter(State& state, Args a)
{
    if (!a[0].isArray())
        fail(vb::err::TypeMismatch);
    const vb::ArrayPtr& arr = a[0].array();
    if (arr && arr->bounds.size() > 1)
        fail(vb::err::TypeMismatch);
    const QString value = textArg(a[1]);
    const bool include = given(a, 2) ? vb::toBool(a[2]) : true;
    const int compare = compareArg(a, 3);
    const QString needle = keyed(value, compare);
    std::vector<vb::Variant> out;
    if (arr) {
        // What the result holds is counted first (the list, and a text for each item
        // that is not one already), so it is refused before it is built.
        std::size_t kept = 0;
        qint64 texts = 0;
        for (const vb::Variant& item : arr->data) {
            const QString s = vb::toString(item);
            if (keyed(s, compare).contains(needle) == include) {
                ++kept;
                if (!item.isString())
                    texts += automation::textBytes(s.size());
            }
        }
        state.reserve(listBytes(kept) + texts);
        out.reserve(kept);
        for (const vb::Variant& item : arr->data) {
            const QString s = vb::toString(item);
            if (keyed(s, compare).contains(needle) == include)
                out.emplace_back(s);
        }
    }
    return makeArray(std::move(out));
}

// A built-in that makes a text as long as its argument's at most.
template <QString (*Make)(const QString&)> vb::Variant sameLength(State& state, Args a)
{
    if (a[0].isNull())
        return a[0];
    const QString s = textArg(a[0]);
    reserveText(state, s.size());
    return Make(s);
}

vb::Variant fnTrim(State& state, Args a)
{
    return sameLength<vb::trimBlanks>(state, a);
}

vb::Variant fnLTrim(State& state, Args a)
{
    return sameLength<vb::ltrimBlanks>(state, a);
}

vb::Variant fnRTrim(State& state, Args a)
{
    return sameLength<vb::rtrimBlanks>(state, a);
}

vb::Variant fnUCase(State& state, Args a)
{
    return sameLength<vb::ucase>(state, a);
}

vb::Variant fnLCase(State& state, Args a)
{
    return sameLength<vb::lcase>(state, a);
}

vb::Variant fnSpace(State& state, Args a)
{
    const qint32 n = builtLengthArg(a[0]);
    reserveText(state, n);
    return QString(n, QLatin1Char(' '));
}

vb::Variant fnString(State& state, Args a)
{
    if (a[0].isNull() || a[1].isNull())
        return vb::Variant::null();
    const qint32 n = builtLengthArg(a[0]);
    reserveText(state, n);
    QChar c;
    if (a[1].isString()) {
        if (a[1].string().isEmpty())
            fail(vb::err::InvalidProcedureCall);
        c = a[1].string().at(0);
    } else {
        const qint32 code = vb::toLong(a[1]);
        c = fromCode1254(((code % 256) + 256) % 256).at(0);
    }
    return QString(n, c);
}

vb::Variant fnStrComp(State&, Args a)
{
    const int compare = compareArg(a, 2);
    if (a[0].isNull() || a[1].isNull())
        return vb::Variant::null();
    const QString s1 = textArg(a[0]);
    const QString s2 = textArg(a[1]);
    const int c = compare == 1 ? vb::compareText(s1, s2) : QString::compare(s1, s2);
    return vb::Variant::fromInteger(qint16(c < 0 ? -1 : (c > 0 ? 1 : 0)));
}

vb::Variant fnStrReverse(State& state, Args a)
{
    QString s = textArg(a[0]);
    reserveText(state, s.size());
    std::reverse(s.begin(), s.end());
    return s;
}

vb::Variant fnChr(State&, Args a)
{
    const qint32 code = longArg(a[0]);
    if (code < 0 || code > 255)
        fail(vb::err::InvalidProcedureCall);
    return fromCode1254(code);
}

vb::Variant fnChrW(State&, Args a)
{
    qint32 code = longArg(a[0]);
    if (code < -32768 || code > 65535)
        fail(vb::err::InvalidProcedureCall);
    if (code < 0)
        code += 65536;
    return QString(QChar(char16_t(code)));
}

vb::Variant fnAsc(State&, Args a)
{
    const QString s = textArg(a[0]);
    if (s.isEmpty())
        fail(vb::err::InvalidProcedureCall);
    const QByteArray b = vb::encode1254(QStringView(s).left(1));
    return vb::Variant::fromInteger(qint16(quint8(b.isEmpty() ? '?' : b.at(0))));
}

vb::Variant fnAscW(State&, Args a)
{
    const QString s = textArg(a[0]);
    if (s.isEmpty())
        fail(vb::err::InvalidProcedureCall);
    return vb::Variant::fromInteger(qint16(s.at(0).unicode()));
}

} // namespace vbs::detail
