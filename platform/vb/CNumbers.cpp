#include "platform/vb/CNumbers.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace vb {

SignificantDigits significantDigits(double d, int significant)
{
    significant = std::clamp(significant, 1, 17);
    // std::to_chars writes "D.DDDDe+XX" in no locale at all.
    char sci[48];
    const char* const end = std::to_chars(sci, sci + sizeof sci, std::fabs(d),
                                          std::chars_format::scientific, significant - 1)
                                .ptr;
    const char* const e = std::find(static_cast<const char*>(sci), end, 'e');
    SignificantDigits r;
    for (const char* c = sci; c < e && r.count < int(sizeof r.digits); ++c)
        if (*c != '.')
            r.digits[r.count++] = *c;
    while (r.count > 1 && r.digits[r.count - 1] == '0')
        --r.count;
    if (e + 2 < end) {
        std::from_chars(e + 2, end, r.exponent);
        if (e[1] == '-')
            r.exponent = -r.exponent;
    }
    return r;
}

double readCNumber(QStringView text)
{
    // strtod_l with a C locale of its own, not strtod: the process's LC_NUMERIC is the
    // user's. (std::from_chars would do, but it refuses a leading "+".)
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const QByteArray b = text.toLatin1();
    return strtod_l(b.constData(), nullptr, cLocale);
}

} // namespace vb
