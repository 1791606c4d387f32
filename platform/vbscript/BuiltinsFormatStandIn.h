#pragma once

// Temporary: stands in for platform/vb/Format.h until it is available.

#include "platform/vb/Variant.h"

namespace vbs::detail::standin {

QString FormatNumber(const vb::Variant& v, int digits, int leadingDigit, int parens, int group);
QString FormatCurrency(const vb::Variant& v, int digits, int leadingDigit, int parens, int group);
QString FormatPercent(const vb::Variant& v, int digits, int leadingDigit, int parens, int group);
QString FormatDateTime(const vb::Variant& v, int namedFormat);

} // namespace vbs::detail::standin
