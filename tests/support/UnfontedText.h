#pragma once

// Rows of text that no installed face draws, for the tests of PDF output: a letter of
// each script the test fonts (and a usual Latin-only machine) lack, and characters of no
// face at all. Each alone, and beside Latin text.

#include <QString>
#include <QTest>

namespace vortest {

// Adds the rows to a test's _data function: columns "text" (a field's value) and
// "letters" (what reads back from the PDF: the Latin text, nothing when alone).
inline void addUnfontedTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("letters");
    const struct
    {
        const char* name;
        const char32_t* text;
    } unfonted[] = {{"Devanagari", U"\u0928\u092E\u0938\u094D\u0924\u0947"},
                    {"Bengali", U"\u0995"},
                    {"Gujarati", U"\u0A95"},
                    {"Gurmukhi", U"\u0A15"},
                    {"Oriya", U"\u0B15"},
                    {"Tamil", U"\u0B95"},
                    {"Telugu", U"\u0C15"},
                    {"Kannada", U"\u0C95"},
                    {"Malayalam", U"\u0D15"},
                    {"Sinhala", U"\u0D9A"},
                    {"Khmer", U"\u1780"},
                    {"Adlam", U"\U0001E900"},
                    {"emoji", U"\U0001F9FF"},
                    {"private use", U"\U000F0000\U0010FFFD"}};
    for (const auto& u : unfonted) {
        const QString text = QString::fromUcs4(u.text);
        QTest::addRow("%s alone", u.name) << text << QString();
        QTest::addRow("%s beside Latin", u.name)
            << QStringLiteral("Customer: Rajesh %1 Kumar").arg(text)
            << QStringLiteral("Customer: Rajesh Kumar");
    }
}

} // namespace vortest
