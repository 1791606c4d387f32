// VB's text-to-number and text-to-date conversions and Format, under English or
// Turkish conventions. Input: a flags byte, then the value text and, after a NUL, a
// Format pattern. A number CStr writes must read back as the same kind of number.

#include "fuzz/FuzzSupport.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"

namespace {

template <typename F> void attempt(F&& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        fuzz::require(e.number() != 0, "an error without a number", e.description());
    }
}

void formatEach(const vb::Variant& v, const QString& pattern, int digits, int flags)
{
    attempt([&] { (void)vb::Format(v, pattern, 1 + flags % 7, 1 + flags % 3); });
    attempt([&] { (void)vb::FormatNumber(v, digits, -2 + flags % 3, -2 + (flags >> 2) % 3); });
    attempt([&] { (void)vb::FormatCurrency(v, digits); });
    attempt([&] { (void)vb::FormatPercent(v, digits, -2, -2, -2 + (flags >> 4) % 3); });
    attempt([&] { (void)vb::FormatDateTime(v, flags % 5); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int flags = data[0];
    const int digits = int(data[1] % 24) - 1;
    vb::setLocale(flags & 1 ? vb::Locale::turkish() : vb::Locale::english());
    const QString input = fuzz::utf8Of(data + 2, size - 2);
    const qsizetype nul = input.indexOf(QChar(0));
    const QString text = nul < 0 ? input : input.left(nul);
    const QString pattern = nul < 0 ? QString() : input.mid(nul + 1);
    const vb::Variant value(text);

    attempt([&] { (void)vb::val(text); });
    (void)vb::isNumeric(value);
    double number = 0;
    if (vb::parseNumber(text, &number)) {
        const QString shown = vb::doubleText(number);
        double back = 0;
        fuzz::require(vb::parseNumber(shown, &back), "CStr of a number must read as one", shown);
    }
    attempt([&] { (void)vb::toSingle(value); });
    attempt([&] { (void)vb::toLong(value); });
    attempt([&] { (void)vb::toInteger(value); });
    attempt([&] { (void)vb::toByte(value); });
    attempt([&] { (void)vb::toBool(value); });
    attempt([&] {
        const vb::Currency c = vb::toCurrency(value);
        const QString shown = vb::currencyText(c);
        fuzz::require(vb::toCurrency(vb::Variant(shown)) == c,
                      "CStr of a Currency must read back as the same amount", shown);
    });
    vb::Date date;
    if (vb::parseDate(text, &date))
        attempt([&] { (void)vb::dateText(date); });

    formatEach(value, pattern, digits, flags >> 1);
    attempt(
        [&] { formatEach(vb::Variant::fromDouble(vb::toDouble(value)), pattern, digits, flags); });
    attempt([&] { formatEach(vb::Variant(vb::toDate(value)), pattern, digits, flags); });
    attempt([&] { formatEach(vb::Variant(vb::toCurrency(value)), pattern, digits, flags); });
    return 0;
}
