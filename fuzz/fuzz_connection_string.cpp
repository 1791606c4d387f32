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

    const QString display = cs.toDisplayString();
    for (const auto& [key, value] : cs.pairs()) {
        if (!ado::ConnectionString::isPasswordKey(key))
            continue;
        fuzz::require(!shows(error, value), "a password in an error text", error);
        bool elsewhere = false;
        for (const auto& [k, v] : cs.pairs())
            elsewhere =
                elsewhere || (!ado::ConnectionString::isPasswordKey(k) && v.contains(value));
        fuzz::require(elsewhere || !shows(display, value), "a password in the display form",
                      display);
    }
    return 0;
}
