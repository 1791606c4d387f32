// Fixture of the locale check: the one place may call the C library's conversions.
#include <clocale>
#include <cstdio>
#include <cstdlib>

double readNumber(const char* text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, c);
}

void writeNumber(char* out, double d)
{
    std::snprintf(out, 32, "%.15g", d);
}
