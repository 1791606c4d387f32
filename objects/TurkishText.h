#pragma once

#include "platform/vb/Variant.h"

#include <QString>

// Text helpers for Turkish: case conversion with the dotted and dotless I, the bytes
// of DOS code page 857 for text printers, dates and numbers written out in words,
// joining lines and the case formats of a field. None keeps state.

// Lower case, one character for one: Ğ Ş Ç İ I Ö Ü become ğ ş ç i ı ö ü; other
// letters A-Z their lower case; everything else unchanged.
QString TurkishLowerCase(const QString& text);

// Upper case, one character for one: ğ ü ş ö ç i ı become Ğ Ü Ş Ö Ç İ I; other
// characters whose upper case lies in A-Z take it; everything else unchanged.
QString TurkishUpperCase(const QString& text);

// Each Turkish letter replaced by the character whose windows-1254 byte is the
// letter's byte in code page 857, so the byte reaches a printer that prints in 857.
QString TurkishToDosCodePage(const QString& text);

// A date (or text that reads as one) as words: day, month name, year ("Yedi Şubat
// İkibinyirmialtı"). Any other value comes back as its text.
QString DateToWords(const vb::Variant& value);

// A number in Turkish words, written together ("İkibinüç"), or its ordinal
// ("Dördüncü"). Text that is not a number gives the empty text.
QString NumberToTurkishWords(const vb::Variant& value, bool ordinal);

// CR LF pairs replaced by the separator, then blanks trimmed at both ends.
QString JoinLines(const QString& text, const QString& separator);

// The case formats of a field: 1 UPPER CASE, 2 lower case, 3 Sentence case,
// 4 Title Case, 5 Name SURNAME; any other mode leaves the text unchanged.
QString ConvertCase(const QString& text, int mode);
