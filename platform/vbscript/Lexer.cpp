/*
 * Turns VBScript source text into a flat token vector, converting literals to Variants as it goes:
 * numbers through wholeLiteral, radixLiteral and decimalLiteral, and dates through vb::parseDate.
 * tokenize makes one pass with an index i. It tracks line and lineStart to give each token a line
 * and zero-based column, and a space flag to record whether blanks came before it. Keywords are
 * found by lowercasing each plain name and looking it up in a hash built once from kKeywords;
 * keywordText scans the same array in reverse. Errors are thrown as CompileError values, and token
 * storage is charged to ScriptMemory before the vector grows.
 */
#include "platform/vbscript/Lexer.h"

#include "platform/vb/Convert.h"
#include "platform/vbscript/ScriptMemory.h"

#include <QHash>
#include <charconv>
#include <cmath>

namespace vbs {

namespace {

// Pairs a keyword's lowercase spelling with its Kw value.
struct KwEntry
{
    const char* text;
    Kw kw;
};

// The single source for both lookup directions: keywordTable builds its hash from it and
// keywordText scans it. "rem" is absent because tokenize treats it as a comment rather than a
// token.
constexpr KwEntry kKeywords[] = {
    {"and", Kw::And},       {"as", Kw::As},           {"byref", Kw::ByRef},
    {"byval", Kw::ByVal},   {"call", Kw::Call},       {"case", Kw::Case},
    {"class", Kw::Class},   {"const", Kw::Const},     {"dim", Kw::Dim},
    {"do", Kw::Do},         {"each", Kw::Each},       {"else", Kw::Else},
    {"elseif", Kw::ElseIf}, {"empty", Kw::Empty},     {"end", Kw::End},
    {"eqv", Kw::Eqv},       {"erase", Kw::Erase},     {"exit", Kw::Exit},
    {"false", Kw::False},   {"for", Kw::For},         {"function", Kw::Function},
    {"goto", Kw::GoTo},     {"if", Kw::If},           {"imp", Kw::Imp},
    {"in", Kw::In},         {"is", Kw::Is},           {"loop", Kw::Loop},
    {"me", Kw::Me},         {"mod", Kw::Mod},         {"new", Kw::New},
    {"next", Kw::Next},     {"not", Kw::Not},         {"nothing", Kw::Nothing},
    {"null", Kw::Null},     {"on", Kw::On},           {"option", Kw::Option},
    {"or", Kw::Or},         {"private", Kw::Private}, {"public", Kw::Public},
    {"redim", Kw::ReDim},   {"select", Kw::Select},   {"set", Kw::Set},
    {"stop", Kw::Stop},     {"sub", Kw::Sub},         {"then", Kw::Then},
    {"to", Kw::To},         {"true", Kw::True},       {"until", Kw::Until},
    {"wend", Kw::Wend},     {"while", Kw::While},     {"with", Kw::With},
    {"xor", Kw::Xor},
};

// Built on the first call and reused afterwards; every key is lowercase, so callers must lowercase
// a name before the lookup.
const QHash<QString, Kw>& keywordTable()
{
    static const QHash<QString, Kw> table = [] {
        QHash<QString, Kw> t;
        for (const KwEntry& e : kKeywords)
            t.insert(QString::fromLatin1(e.text), e.kw);
        return t;
    }();
    return table;
}

// Only a letter starts a name, so "_" at the start of a token is free to mean line continuation.
bool isIdentStart(QChar c)
{
    return c.isLetter();
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The non-breaking space U+00A0 counts as a blank, the same as a space or tab.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Returns -1 for anything that is not a digit of the radix: '9' in radix 8 gives 9, which is not
// below 8, so -1; 'f' or 'F' in radix 16 gives 15.
int digitValue(QChar c, int radix)
{
    int v = -1;
    if (isAsciiDigit(c))
        v = c.unicode() - '0';
    else if (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
        v = c.toLower().unicode() - 'a' + 10;
    return v < radix ? v : -1;
}

// A whole number is an Integer when it fits one, else a Long.
vb::Variant wholeLiteral(qint32 v)
{
    // For example, 32767 stays an Integer and 40000 becomes a Long.
    if (v >= -32768 && v <= 32767)
        return vb::Variant::fromInteger(qint16(v));
    return vb::Variant::fromLong(v);
}

// &H and &O literals: without the "&" suffix a value of four hex digits is read as
// 16 bits (&HFFFF is -1), with it as 32 bits (&HFFFF& is 65535); either way the
// value then takes the smallest type that holds it, so &H10& is an Integer.
vb::Variant radixLiteral(quint32 v, bool withAmp)
{
    // Traced: &HFFFF has v 0xFFFF and no "&", so it becomes qint16 -1 and an Integer -1; &H10000
    // exceeds 0xFFFF and becomes the Long 65536; &HFFFFFFFF casts to qint32 -1 and ends up as an
    // Integer -1.
    if (!withAmp && v <= 0xFFFF)
        return wholeLiteral(qint16(quint16(v)));
    return wholeLiteral(qint32(v));
}

// The decimal order of a number's text: its whole digits plus the exponent, or minus
// the zeros after the point when it has no whole digits. Tells a number too large for
// a Double (positive) from one too small (not positive).
qint64 decimalMagnitude(QStringView text)
{
    qint64 lead = 0;
    bool seen = false;
    bool fraction = false;
    qsizetype i = 0;
    for (; i < text.size() && text[i] != u'e' && text[i] != u'E'; ++i) {
        if (text[i] == u'.') {
            fraction = true;
            continue;
        }
        if (!seen && text[i] != u'0')
            seen = true;
        if (seen && !fraction)
            ++lead;
        else if (!seen && fraction)
            --lead;
    }
    qint64 exponent = 0;
    if (i < text.size()) {
        // Only a "-" directly after the "e" negates the exponent; a "+" is simply skipped because
        // it is not a digit. Accumulation stops growing near 1e9 so that huge exponents cannot
        // overflow.
        const bool negative = i + 1 < text.size() && text[i + 1] == u'-';
        for (++i; i < text.size(); ++i)
            if (isAsciiDigit(text[i]) && exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i].unicode() - '0');
        if (negative)
            exponent = -exponent;
    }
    return lead + exponent;
}

// A decimal literal: whole numbers as Integer or Long when they fit, else Double. A
// value too small for a Double is 0; one too large is no number (false).
bool decimalLiteral(QStringView text, bool isFloat, vb::Variant* out)
{
    // std::from_chars needs narrow characters; the text holds only digits, ".", "e", "E" and a
    // sign, so the Latin-1 form is exact.
    const QByteArray ascii = text.toLatin1();
    double d = 0;
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), d);
    // from_chars reports both overflow and underflow as out of range, and the magnitude tells them
    // apart. "1e400" has magnitude 401 and is rejected; "1e-400" has magnitude -399 and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        if (decimalMagnitude(text) > 0)
            return false;
        d = 0;
    } else if (ec != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(d)) {
        return false;
    }
    // The text never has a sign, because "-" is a separate token, so d is non-negative. 3000000000
    // has no point but still becomes a Double because it exceeds the Long range.
    if (!isFloat && d <= 2147483647.0)
        *out = wholeLiteral(qint32(d));
    else
        *out = vb::Variant::fromDouble(d);
    return true;
}

} // namespace

// Linear scan that returns the lowercase spelling, or an empty string for a Kw with no entry such
// as Kw::None.
QString keywordText(Kw kw)
{
    for (const KwEntry& e : kKeywords)
        if (e.kw == kw)
            return QString::fromLatin1(e.text);
    return QString();
}

std::vector<Token> tokenize(const QString& src, ScriptMemory* memory)
{
    std::vector<Token> out;
    // What the tokens hold, checked against the bound before the list grows: a text
    // that ExecuteGlobal compiles can be tens of millions of characters.
    qint64 textBytes = 0;
    // Charges the new capacity in tokens plus all string and name text gathered so far to memory,
    // then reserves the vector.
    auto grow = [&](std::size_t capacity) {
        if (memory)
            memory->reserve(qint64(capacity) * qint64(sizeof(Token)) + textBytes);
        out.reserve(capacity);
    };
    // The first guess is one token per three characters, plus slack so that very short sources
    // still get room.
    grow(std::size_t(src.size() / 3 + 4));
    const qsizetype n = src.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lineStart = 0;
    // Starts true so the first token counts as preceded by a blank; the flag lets a later check
    // tell "a.b" from "a .b".
    bool space = true;

    // The column is the offset from the current line's start, so it is zero-based.
    auto fail = [&](int number, qsizetype at) -> CompileError {
        return CompileError{number, line, int(at - lineStart)};
    };
    // Doubles capacity through grow when the vector is full. The returned reference is valid only
    // until the next push.
    auto push = [&](Tok t, qsizetype at) -> Token& {
        if (out.size() == out.capacity())
            grow(2 * out.capacity());
        Token& tok = out.emplace_back();
        tok.type = t;
        tok.line = line;
        tok.col = int(at - lineStart);
        tok.spaceBefore = space;
        space = false;
        return tok;
    };
    // Line breaks and ":" both end a statement with a Newline token; the colon flag records which
    // one it was.
    auto newline = [&](qsizetype at, bool colon) {
        Token& t = push(Tok::Newline, at);
        t.colon = colon;
        space = true;
    };
    // Precondition: i is on a CR or LF. A CR LF pair counts as one line.
    auto skipLineEnd = [&] {
        // at a CR or LF: consume CR LF, LF or CR
        if (src[i] == QLatin1Char('\r') && i + 1 < n && src[i + 1] == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
        lineStart = i;
    };

    while (i < n) {
        const QChar c = src[i];
        if (isBlank(c)) {
            ++i;
            space = true;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            newline(i, false);
            skipLineEnd();
            continue;
        }
        if (c == QLatin1Char(':')) {
            newline(i, true);
            ++i;
            continue;
        }
        // The comment runs to the line end but leaves the line break itself, so the next pass
        // still emits a Newline.
        if (c == QLatin1Char('\'')) {
            while (i < n && src[i] != QLatin1Char('\r') && src[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // A continuation emits no Newline but still advances the line count. A "_" followed by
        // anything other than blanks is error 1032, since names cannot start with "_".
        if (c == QLatin1Char('_')) {
            // line continuation: "_" followed only by blanks up to the line end
            qsizetype j = i + 1;
            while (j < n && isBlank(src[j]))
                ++j;
            if (j >= n || src[j] == QLatin1Char('\r') || src[j] == QLatin1Char('\n')) {
                i = j;
                // At the end of input there is no line end to consume.
                if (i < n)
                    skipLineEnd();
                space = true;
                continue;
            }
            throw fail(1032, i);
        }
        // A doubled quote inside the string stands for one quote. A string may not span a line,
        // and error 1033 points at its opening quote.
        if (c == QLatin1Char('"')) {
            const qsizetype start = i;
            QString s;
            ++i;
            for (;;) {
                if (i >= n || src[i] == QLatin1Char('\r') || src[i] == QLatin1Char('\n'))
                    throw fail(1033, start);
                if (src[i] == QLatin1Char('"')) {
                    if (i + 1 < n && src[i + 1] == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += src[i++];
            }
            // Adds the string's storage to the running total so the next grow charges it.
            textBytes += automation::textBytes(s.capacity());
            push(Tok::String, start).text = std::move(s);
            continue;
        }
        // A date literal sits between two "#" on one line: a missing closing "#" is error 1032,
        // and trimmed text that parseDate rejects is error 1002.
        if (c == QLatin1Char('#')) {
            const qsizetype start = i;
            qsizetype j = i + 1;
            while (j < n && src[j] != QLatin1Char('#') && src[j] != QLatin1Char('\r') &&
                   src[j] != QLatin1Char('\n'))
                ++j;
            if (j >= n || src[j] != QLatin1Char('#'))
                throw fail(1032, start);
            vb::Date d;
            if (!vb::parseDate(src.mid(i + 1, j - i - 1).trimmed(), &d))
                throw fail(1002, start);
            push(Tok::Date, start).value = vb::Variant(d);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('&') && i + 1 < n &&
            (src[i + 1] == QLatin1Char('H') || src[i + 1] == QLatin1Char('h') ||
             src[i + 1] == QLatin1Char('O') || src[i + 1] == QLatin1Char('o'))) {
            const qsizetype start = i;
            const bool hex = src[i + 1].toLower() == QLatin1Char('h');
            qsizetype j = i + 2;
            quint64 v = 0;
            int digits = 0;
            while (j < n) {
                const int dv = digitValue(src[j], hex ? 16 : 8);
                if (dv < 0)
                    break;
                v = v * (hex ? 16 : 8) + quint64(dv);
                ++digits;
                ++j;
                // v is 64-bit and is checked after each digit, so one more digit cannot wrap it
                // before the check: 0xFFFFFFFF * 16 + 15 still fits.
                if (v > 0xFFFFFFFFull)
                    throw fail(1031, start);
            }
            // Without digits "&" is the operator and "h..." a name: "x" &hi.
            if (digits > 0) {
                // A trailing "&" marks the literal as 32-bit and is consumed with it.
                const bool withAmp = j < n && src[j] == QLatin1Char('&');
                if (withAmp)
                    ++j;
                push(Tok::Number, start).value = radixLiteral(quint32(v), withAmp);
                i = j;
                continue;
            }
        }
        // A number may begin with "." only when a digit follows, so a lone "." stays the member
        // operator.
        if (isAsciiDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(src[i + 1]))) {
            const qsizetype start = i;
            qsizetype j = i;
            bool isFloat = false;
            while (j < n && isAsciiDigit(src[j]))
                ++j;
            if (j < n && src[j] == QLatin1Char('.')) {
                isFloat = true;
                ++j;
                while (j < n && isAsciiDigit(src[j]))
                    ++j;
            }
            // The exponent is taken only when digits follow it. In "1e" or "2E+" the "e" is left
            // over and hits the letter check, giving error 1025.
            if (j < n && (src[j] == QLatin1Char('e') || src[j] == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (src[k] == QLatin1Char('+') || src[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && isAsciiDigit(src[k])) {
                    isFloat = true;
                    while (k < n && isAsciiDigit(src[k]))
                        ++k;
                    j = k;
                }
            }
            vb::Variant value;
            if (!decimalLiteral(QStringView(src).mid(start, j - start), isFloat, &value))
                throw fail(1031, start);
            push(Tok::Number, start).value = std::move(value);
            i = j;
            // A number directly followed by a letter, as in "12abc", is error 1025.
            if (i < n && isIdentStart(src[i]))
                throw fail(1025, i);
            continue;
        }
        // A bracketed name may hold characters a plain name cannot, and it is never treated as a
        // keyword, so "[end]" is an identifier.
        if (isIdentStart(c) || c == QLatin1Char('[')) {
            const qsizetype start = i;
            QString name;
            bool bracketed = false;
            if (c == QLatin1Char('[')) {
                qsizetype j = i + 1;
                while (j < n && src[j] != QLatin1Char(']') && src[j] != QLatin1Char('\n'))
                    ++j;
                if (j >= n || src[j] != QLatin1Char(']'))
                    throw fail(1007, i);
                name = src.mid(i + 1, j - i - 1);
                i = j + 1;
                bracketed = true;
            } else {
                qsizetype j = i;
                while (j < n && isIdentChar(src[j]))
                    ++j;
                name = src.mid(i, j - i);
                i = j;
            }
            // A name right after "." with no blank between them is a member name, so "obj.End"
            // yields an Ident rather than a keyword.
            const bool afterDot = !out.empty() && out.back().type == Tok::Dot && !space;
            Kw kw = Kw::None;
            if (!bracketed && !afterDot) {
                const QString lower = name.toLower();
                // "Rem" is a comment only as a whole name, so "remark" stays an identifier.
                if (lower == QLatin1String("rem")) {
                    while (i < n && src[i] != QLatin1Char('\r') && src[i] != QLatin1Char('\n'))
                        ++i;
                    continue;
                }
                kw = keywordTable().value(lower, Kw::None);
            }
            // Keyword tokens also keep their text in its source case.
            Token& t = push(kw == Kw::None ? Tok::Ident : Tok::Keyword, start);
            t.kw = kw;
            textBytes += automation::textBytes(name.capacity());
            t.text = std::move(name);
            continue;
        }
        const qsizetype start = i;
        // Both orders of a comparison pair are accepted: "=<" is Le and "><" is Ne.
        auto two = [&](char a, char b) {
            return c == QLatin1Char(a) && i + 1 < n && src[i + 1] == QLatin1Char(b);
        };
        Tok t;
        int len = 1;
        if (two('<', '>') || two('>', '<')) {
            t = Tok::Ne;
            len = 2;
        } else if (two('<', '=') || two('=', '<')) {
            t = Tok::Le;
            len = 2;
        } else if (two('>', '=') || two('=', '>')) {
            t = Tok::Ge;
            len = 2;
        } else {
            switch (c.unicode()) {
            case '.':
                t = Tok::Dot;
                break;
            case '(':
                t = Tok::LParen;
                break;
            case ')':
                t = Tok::RParen;
                break;
            case ',':
                t = Tok::Comma;
                break;
            case '+':
                t = Tok::Plus;
                break;
            case '-':
                t = Tok::Minus;
                break;
            case '*':
                t = Tok::Star;
                break;
            case '/':
                t = Tok::Slash;
                break;
            case '\\':
                t = Tok::Backslash;
                break;
            case '^':
                t = Tok::Caret;
                break;
            case '&':
                t = Tok::Amp;
                break;
            case '=':
                t = Tok::Eq;
                break;
            case '<':
                t = Tok::Lt;
                break;
            case '>':
                t = Tok::Gt;
                break;
            default:
                // Any character not matched above, such as "$", is error 1032 at its position.
                throw fail(1032, i);
            }
        }
        push(t, start);
        i += len;
    }
    // The list always ends with a Newline and then End, even for empty source, so the last
    // statement is always terminated.
    newline(i, false);
    Token& e = out.emplace_back();
    e.type = Tok::End;
    e.line = line;
    e.col = int(i - lineStart);
    return out;
}

} // namespace vbs
