/*
 * Trims blanks and maps case one character for one, so a text keeps its length and every position
 * stays in step. compareText orders two texts by the key foldChar gives each character, and
 * equalsText builds on it.
 */
#include "platform/vb/Text.h"

namespace vb {

QString ltrimBlanks(const QString& s)
{
    qsizetype i = 0;
    // Only U+0020 counts as a blank, and a text of blanks alone yields the empty string, since i
    // reaches s.size().
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString rtrimBlanks(const QString& s)
{
    qsizetype n = s.size();
    // Walks back from the end: "ab  " stops at n = 2 and gives "ab".
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString trimBlanks(const QString& s)
{
    return ltrimBlanks(rtrimBlanks(s));
}

QString ucase(const QString& s)
{
    QString r(s);
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

QString lcase(const QString& s)
{
    QString r(s);
    for (QChar& c : r) {
        // U+0130 lowers to "i" plus a combining dot in full case mapping; one
        // character for one keeps positions in step.
        c = c.unicode() == 0x0130 ? QChar(u'i') : c.toLower();
    }
    return r;
}

QChar foldChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        // ASCII letters are raised by subtracting 32, so 'a' (0x61) becomes 'A' (0x41) without
        // consulting Qt's tables.
        if (u >= 'a' && u <= 'z')
            return QChar(char16_t(u - 32));
        return c;
    }
    if (u == 0x0130 || u == 0x0131) // İ and ı compare equal to I and i
        return QChar(u'I');
    // Every other UTF-16 unit takes QChar's single-unit uppercase on its own.
    return c.toUpper();
}

QString foldCase(const QString& s)
{
    QString r(s);
    for (QChar& c : r)
        c = foldChar(c);
    return r;
}

int compareText(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldChar(a.at(i)).unicode();
        const char16_t y = foldChar(b.at(i)).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // Once the shared prefix matches, the shorter text sorts first: "ab" against "AbC" gives -1.
    return a.size() < b.size() ? -1 : 1;
}

bool equalsText(const QString& a, const QString& b)
{
    // The size test settles texts of different lengths before any character is folded.
    return a.size() == b.size() && compareText(a, b) == 0;
}

} // namespace vb
