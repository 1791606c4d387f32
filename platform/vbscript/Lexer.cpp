#include "platform/vbscript/Lexer.h"

#include "platform/vb/Convert.h"

#include <QHash>
#include <cmath>

namespace vbs {

namespace {

struct KwEntry
{
    const char* text;
    Kw kw;
};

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
    {"or", Kw::Or},         {"private", Kw::Private}, {"property", Kw::Property},
    {"public", Kw::Public}, {"redim", Kw::ReDim},     {"select", Kw::Select},
    {"set", Kw::Set},       {"step", Kw::Step},       {"stop", Kw::Stop},
    {"sub", Kw::Sub},       {"then", Kw::Then},       {"to", Kw::To},
    {"true", Kw::True},     {"until", Kw::Until},     {"wend", Kw::Wend},
    {"while", Kw::While},   {"with", Kw::With},       {"xor", Kw::Xor},
};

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

bool isIdentStart(QChar c)
{
    return c.isLetter();
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0);
}

} // namespace

QString keywordText(Kw kw)
{
    for (const KwEntry& e : kKeywords)
        if (e.kw == kw)
            return QString::fromLatin1(e.text);
    return QString();
}

std::vector<Token> tokenize(const QString& src)
{
    std::vector<Token> out;
    out.reserve(std::size_t(src.size() / 3 + 4));
    const qsizetype n = src.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lineStart = 0;
    bool space = true;

    auto fail = [&](int number, qsizetype at) -> CompileError {
        return CompileError{number, line, int(at - lineStart)};
    };
    auto push = [&](Tok t, qsizetype at) -> Token& {
        Token& tok = out.emplace_back();
        tok.type = t;
        tok.line = line;
        tok.col = int(at - lineStart);
        tok.spaceBefore = space;
        space = false;
        return tok;
    };
    auto newline = [&](qsizetype at, bool colon) {
        Token& t = push(Tok::Newline, at);
        t.colon = colon;
        space = true;
    };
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
        if (c == QLatin1Char('\'')) {
            while (i < n && src[i] != QLatin1Char('\r') && src[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('_')) {
            // line continuation: "_" followed only by blanks up to the line end
            qsizetype j = i + 1;
            while (j < n && isBlank(src[j]))
                ++j;
            if (j >= n || src[j] == QLatin1Char('\r') || src[j] == QLatin1Char('\n')) {
                i = j;
                if (i < n)
                    skipLineEnd();
                space = true;
                continue;
            }
            throw fail(1032, i);
        }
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
            push(Tok::String, start).text = std::move(s);
            continue;
        }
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
                const QChar d = src[j];
                int dv = -1;
                if (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                    dv = d.unicode() - '0';
                else if (hex && d.toLower() >= QLatin1Char('a') && d.toLower() <= QLatin1Char('f'))
                    dv = d.toLower().unicode() - 'a' + 10;
                if (dv < 0 || (!hex && dv > 7))
                    break;
                v = v * (hex ? 16 : 8) + quint64(dv);
                ++digits;
                ++j;
            }
            if (digits == 0 || v > 0xFFFFFFFFull)
                throw fail(1031, start);
            bool forceLong = false;
            if (j < n && src[j] == QLatin1Char('&')) {
                forceLong = true;
                ++j;
            }
            Token& t = push(Tok::Number, start);
            if (!forceLong && v <= 0xFFFF)
                t.value = vb::Variant::fromInteger(qint16(quint16(v)));
            else
                t.value = vb::Variant::fromLong(qint32(quint32(v)));
            i = j;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && src[i + 1].isDigit())) {
            const qsizetype start = i;
            qsizetype j = i;
            bool isFloat = false;
            while (j < n && src[j].isDigit())
                ++j;
            if (j < n && src[j] == QLatin1Char('.')) {
                isFloat = true;
                ++j;
                while (j < n && src[j].isDigit())
                    ++j;
            }
            if (j < n && (src[j] == QLatin1Char('e') || src[j] == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (src[k] == QLatin1Char('+') || src[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && src[k].isDigit()) {
                    isFloat = true;
                    while (k < n && src[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            const QString text = src.mid(start, j - start);
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throw fail(1031, start);
            Token& t = push(Tok::Number, start);
            if (!isFloat && d <= 32767)
                t.value = vb::Variant::fromInteger(qint16(d));
            else if (!isFloat && d <= 2147483647.0)
                t.value = vb::Variant::fromLong(qint32(d));
            else
                t.value = vb::Variant::fromDouble(d);
            i = j;
            if (i < n && isIdentStart(src[i]))
                throw fail(1025, i);
            continue;
        }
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
            const bool afterDot = !out.empty() && out.back().type == Tok::Dot && !space;
            Kw kw = Kw::None;
            if (!bracketed && !afterDot) {
                const QString lower = name.toLower();
                if (lower == QLatin1String("rem")) {
                    while (i < n && src[i] != QLatin1Char('\r') && src[i] != QLatin1Char('\n'))
                        ++i;
                    continue;
                }
                kw = keywordTable().value(lower, Kw::None);
            }
            Token& t = push(kw == Kw::None ? Tok::Ident : Tok::Keyword, start);
            t.kw = kw;
            t.text = std::move(name);
            continue;
        }
        const qsizetype start = i;
        auto two = [&](char a, char b) {
            return c == QLatin1Char(a) && i + 1 < n && src[i + 1] == QLatin1Char(b);
        };
        Tok t;
        int len = 1;
        if (two('<', '>')) {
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
                throw fail(1032, i);
            }
        }
        push(t, start);
        i += len;
    }
    newline(i, false);
    Token& e = out.emplace_back();
    e.type = Tok::End;
    e.line = line;
    e.col = int(i - lineStart);
    return out;
}

} // namespace vbs
