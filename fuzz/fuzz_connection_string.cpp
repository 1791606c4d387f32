// The connection-string parser and writer: what the writer makes of a parsed string
// parses back cleanly to the same keys and values, and writes the same again; the
// parser's error texts and the display form never show a password.

#include "fuzz/FuzzSupport.h"
#include "platform/ado/ConnectionString.h"

namespace {

QString describe(const ado::ConnectionString& cs)
{
    QString out;
    for (const auto& [key, value] : cs.pairs())
        out += QStringLiteral("[%1]=[%2]\n").arg(key, value);
    return out;
}

// Whether a password value shows in a text although nothing else could have put it
// there: keys and other values may legitimately hold the same characters, but only a
// value can hold ";" (the separator ends every key).
bool shows(const QString& text, const QString& password)
{
    return password.contains(QLatin1Char(';')) && text.contains(password);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::utf8Of(data, size);
    QString error;
    const ado::ConnectionString cs = ado::ConnectionString::parse(text, &error);
    const QString written = cs.toString();

    QString again;
    const ado::ConnectionString back = ado::ConnectionString::parse(written, &again);
    fuzz::require(again.isEmpty(), "the written form must parse without error",
                  written + QStringLiteral("\n") + again);
    fuzz::require(back.pairs() == cs.pairs(), "the written form must give the same pairs",
                  describe(cs) + QStringLiteral("---\n") + describe(back));
    fuzz::require(back.toString() == written, "writing again must give the same text", written);

    // The display form is the string itself with every password masked: it parses back
    // to the same keys and values, a password's value replaced by the mask. (Looking
    // for a password's text in it would also find a separator, a key and its "=" that
    // happen to spell the same characters.)
    const QString display = cs.toDisplayString();
    QString shownError;
    const ado::ConnectionString shown = ado::ConnectionString::parse(display, &shownError);
    fuzz::require(shownError.isEmpty() && shown.pairs().size() == cs.pairs().size(),
                  "the display form must parse to as many pairs", display);
    for (qsizetype i = 0; i < cs.pairs().size(); ++i) {
        const auto& [key, value] = cs.pairs()[i];
        const bool password = ado::ConnectionString::isPasswordKey(key);
        fuzz::require(shown.pairs()[i].first == key &&
                          shown.pairs()[i].second ==
                              (password ? QStringLiteral("********") : value),
                      "a password in the display form", display);
        if (password)
            fuzz::require(!shows(error, value), "a password in an error text", error);
    }
    return 0;
}
