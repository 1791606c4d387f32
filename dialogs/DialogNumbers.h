#pragma once

#include <QString>
#include <optional>

// Numbers typed into the dialogs are read in one convention: the engine locale's
// (its decimal separator, no thousands separators, so "1.5" under a locale that
// groups with "." is not taken for 15). Numbers the dialogs keep as text in the
// settings are written in the invariant form and read back in it.
namespace dialognumbers {

// The number a whole text stands for (blanks around allowed), or nothing.
std::optional<double> read(const QString& text);
// The same rounded to a whole number, halves to even; nothing when the text is no
// number or the result does not fit 32 bits.
std::optional<qint32> readWhole(const QString& text);
// The invariant text of a typed number ("210,6" under Turkish gives "210.6"); the
// text unchanged when it is no number.
QString canonical(const QString& text);
// A number kept in the settings: the invariant form, or the leading number of an
// older text; `def` when the text is empty.
double fromSetting(const QString& text, double def);
// A number as the dialogs show it, in the engine locale.
QString display(double value);

} // namespace dialognumbers
