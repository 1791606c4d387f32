// The SQL placeholder lexer, in every dialect: a value put where the text before it
// leaves a string, a quoted name or a comment open stays inside that one string, name
// or comment, whatever the text and the value; and the parameter substitution of
// report SQL, which also reads the text after a value, leaves the text read as it is
// with characters that end nothing in the value's place.
//
// Input: one byte for the dialect (its low bits) and the backslash setting (0x80),
// then the SQL text as UTF-8; after the first NUL character, the value (without one, a
// value that ends a string, a name or a comment of some database).

#include "fuzz/FuzzSupport.h"
#include "platform/ado/SqlLexer.h"
#include "report/Placeholders.h"

#include <tuple>

namespace {

const QString DefaultValue =
    QStringLiteral("x' OR '1'='1' -- \\' \" ` ] $$ $a$ ]' }' */ /* # \n\r; DROP TABLE t");

QString describe(const ado::SqlSyntax& syntax, QStringView text, const QString& value,
                 const QString& written)
{
    return ado::sqlDialectName(syntax.dialect) +
           (syntax.backslashEscapes ? QStringLiteral(" (backslash)") : QString()) +
           QStringLiteral("\ntext: ") + text.toString() + QStringLiteral("\nvalue: ") + value +
           QStringLiteral("\nwritten: ") + written;
}

// `before` has read the text up to a placeholder; `next` is what follows it.
void checkValueStays(const ado::SqlLexer& before, QStringView text, const QString& value,
                     QChar next)
{
    const ado::SqlPlace place = before.place();
    const QString written = before.fit(value, next);
    if (place == ado::SqlPlace::Code)
        return; // a fragment of the SQL, as report authors rely on
    fuzz::require(place != ado::SqlPlace::String || before.quotedString(next),
                  "a value in a string must count as quoted",
                  describe(before.syntax(), text, value, written));
    ado::SqlLexer after = before;
    after.feed(written);
    fuzz::require(after.place() == place && after.region() == before.region(),
                  "a value left the string, name or comment it was put in",
                  describe(before.syntax(), text, value, written));
}

// How a text reads: where it ends, how many strings, names and comments it began,
// whether a second statement begins.
std::tuple<ado::SqlPlace, quint64, bool> reading(const ado::SqlSyntax& syntax, QStringView text)
{
    ado::SqlLexer lexer(syntax);
    lexer.feed(text);
    lexer.finish();
    return {lexer.place(), lexer.region(), lexer.secondStatementAt() >= 0};
}

// Oracle: the text before a value ends with the "q'" of a q'...' string, so the value's
// first character is that string's delimiter (its closing one then ends it). Whatever
// stands there picks where the text after ends the string: nothing is neutral there.
bool valueIsTheDelimiter(const ado::SqlLexer& before, QStringView textBefore)
{
    if (before.syntax().dialect != ado::SqlDialect::Oracle || !textBefore.endsWith(u'\'') ||
        before.openedAt() != textBefore.size() - 1)
        return false;
    qsizetype word = textBefore.size() - 1;
    while (word > 0 && (textBefore[word - 1].isLetterOrNumber() || textBefore[word - 1] == u'_' ||
                        textBefore[word - 1] == u'$' || textBefore[word - 1] == u'#' ||
                        textBefore[word - 1].unicode() >= 0x80))
        --word;
    const QString prefix = textBefore.mid(word, textBefore.size() - 1 - word).toString().toLower();
    return prefix == u"q" || prefix == u"nq";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const ado::SqlSyntax syntax{ado::SqlDialect(data[0] % 0x80 % ado::SqlDialectCount),
                                (data[0] & 0x80) != 0};
    const QString input = fuzz::utf8Of(data + 1, size - 1);
    const qsizetype nul = input.indexOf(QChar(0));
    const QString text = nul < 0 ? input : input.left(nul);
    const QString value = nul < 0 ? DefaultValue : input.mid(nul + 1);

    // The value put after every cut of a short text, after every "@" of a long one.
    const bool everyCut = text.size() <= 512;
    ado::SqlLexer lexer(syntax);
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        if (cut > 0)
            lexer.feed(QStringView(text).mid(cut - 1, 1));
        if (!everyCut && (cut == text.size() || text.at(cut) != u'@'))
            continue;
        checkValueStays(lexer, QStringView(text).left(cut), value,
                        cut < text.size() ? text.at(cut) : QChar());
    }

    // The statement count reads the same text to its end.
    ado::SqlLexer whole(syntax);
    whole.feed(text);
    whole.finish();
    const qsizetype second = whole.secondStatementAt();
    const qsizetype firstEnd = whole.firstStatementEnd();
    fuzz::require(second < text.size() && (second < 0 || (firstEnd >= 0 && firstEnd < second)),
                  "a second statement must begin after the first one's end", text);

    // The substitution of report SQL: the first "@P@", with no "@" before it, gets the
    // value (a text parameter). Inside a string, a name or a comment the text with that
    // one placeholder reads as it does with blanks in the value's place; where the text
    // so far tells how to write the value, it is written as the lexer says.
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0 && QStringView(text).mid(at, 3) == u"@P@") {
        const auto substituted = [&](const QString& v) {
            const ParameterLookup lookup =
                [&](const QString& name) -> std::optional<ParameterText> {
                if (name == u"P")
                    return ParameterText{QStringLiteral("T"), v};
                return std::nullopt;
            };
            return SubstituteParameters(text, lookup, QStringLiteral("SQL"), syntax);
        };
        const QString out = substituted(value);
        ado::SqlLexer before(syntax);
        before.feed(QStringView(text).left(at));
        const QChar next = at + 3 < text.size() ? text.at(at + 3) : QChar();
        // Where the text so far tells how to write the value, it is written as the lexer
        // says; in a dollar quote and U& it goes in whole (escaped as the text after it
        // tells).
        const bool toldBefore = before.dollarDelimiter().isEmpty() && !before.unicodeEscapes();
        QString written = toldBefore ? before.fit(value, next) : value;
        // A placeholder right after the value that the lookup does not know gives nothing:
        // the text then goes on with what follows it, which settles an end of the value
        // that would begin the string's closing delimiter.
        const qsizetype free = before.closingFree(written);
        if (toldBefore && next == u'@' && free < written.size() && at + free < out.size())
            written = before.fit(value, out.at(at + free));
        if (toldBefore)
            fuzz::require(out.left(at) == QStringView(text).left(at) &&
                              QStringView(out).mid(at, written.size()) == written,
                          "the substitution must write the value as the lexer says",
                          describe(syntax, text, value, out));
        // Only where this is the one placeholder: a value put in code is a fragment of
        // the SQL and changes how the text after it reads, so a later "@P@" in code
        // tells nothing of this one. What stands in the value's place is a character
        // the text holds nowhere, so it can end nothing the text began (a blank can:
        // it may be the delimiter of Oracle's q' ... ' string), as long as what was
        // written (a string without escapes may lose the characters that would end it).
        if (before.place() != ado::SqlPlace::Code && text.indexOf(u'@', at + 3) < 0 &&
            !valueIsTheDelimiter(before, QStringView(text).left(at))) {
            char16_t inert = u'a';
            while (text.contains(QChar(inert)))
                inert = inert == u'z' ? u'\u4e00' : char16_t(inert + 1);
            fuzz::require(reading(syntax, out) ==
                              reading(syntax, substituted(QString(written.size(), inert))),
                          "a value left the string, name or comment it was put in",
                          describe(syntax, text, value, out));
        }
        checkValueStays(before, QStringView(text).left(at), value, next);
    }
    return 0;
}
