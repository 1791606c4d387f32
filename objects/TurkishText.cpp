#include "objects/TurkishText.h"

#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Text.h"

#include <iterator>

namespace {

// The Turkish letter pairs, upper then lower.
constexpr char16_t kPairs[][2] = {
    {u'Ğ', u'ğ'}, {u'Ü', u'ü'}, {u'Ş', u'ş'}, {u'Ö', u'ö'},
    {u'Ç', u'ç'}, {u'İ', u'i'}, {u'I', u'ı'},
};

// Index of the pair that holds c, or -1.
int pairOf(QChar c)
{
    for (int i = 0; i < int(std::size(kPairs)); ++i)
        if (c.unicode() == kPairs[i][0] || c.unicode() == kPairs[i][1])
            return i;
    return -1;
}

bool isLatinLetter(QChar c)
{
    const QChar u = c.toUpper();
    return u >= QLatin1Char('A') && u <= QLatin1Char('Z');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QChar upperOf(QChar c)
{
    const int p = pairOf(c);
    if (p >= 0)
        return QChar(kPairs[p][0]);
    return isLatinLetter(c) ? c.toUpper() : c;
}

QChar lowerOf(QChar c)
{
    const int p = pairOf(c);
    if (p >= 0)
        return QChar(kPairs[p][1]);
    return isLatinLetter(c) ? c.toLower() : c;
}

// Index 0 is empty, so a zero digit adds no word.
const char16_t* const kUnits[] = {u"",    u"bir",  u"iki",  u"üç",    u"dört",
                                  u"beş", u"altı", u"yedi", u"sekiz", u"dokuz"};
const char16_t* const kTens[] = {u"",     u"on",     u"yirmi",  u"otuz",   u"kırk",
                                 u"elli", u"altmış", u"yetmiş", u"seksen", u"doksan"};
const char16_t* const kScales[] = {u"", u"bin", u"milyon", u"milyar", u"trilyon", u"katrilyon"};

// Words of a group of three digits ("123" -> "yüzyirmiüç").
QString groupWords(const QString& digits)
{
    // Short groups are padded: "5" becomes "005" and reads "beş"; "000" gives the empty text,
    // which the caller skips.
    const QString g = digits.rightJustified(3, QLatin1Char('0'));
    const int h = g.at(0).digitValue();
    const int t = g.at(1).digitValue();
    const int u = g.at(2).digitValue();
    QString w;
    // One hundred is "yüz" alone; only 2-9 hundreds get a unit word, e.g. "200" -> "ikiyüz".
    if (h > 1)
        w += QString::fromUtf16(kUnits[h]);
    if (h > 0)
        w += QStringLiteral("yüz");
    w += QString::fromUtf16(kTens[t]);
    w += QString::fromUtf16(kUnits[u]);
    return w;
}

QString ordinalOf(QString words)
{
    // A final t turns to d before the suffix: "dört" -> "dörd" -> "dördüncü".
    if (words.endsWith(QLatin1Char('t')))
        words[words.size() - 1] = QLatin1Char('d');
    // Scans back to the last vowel, whose upper form picks the suffix. E.g. "iki" ends in i (İ),
    // so "inci" less its vowel gives "ikinci".
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        const QChar v = upperOf(words.at(i));
        QString suffix;
        if (v == QLatin1Char('A') || v == QLatin1Char('I'))
            suffix = QStringLiteral("ıncı");
        else if (v == QLatin1Char('E') || v == QChar(u'İ'))
            suffix = QStringLiteral("inci");
        else if (v == QLatin1Char('O') || v == QLatin1Char('U'))
            suffix = QStringLiteral("uncu");
        else if (v == QChar(u'Ö') || v == QChar(u'Ü'))
            suffix = QStringLiteral("üncü");
        else
            continue;
        // After a final vowel the suffix drops its own vowel: "altı" -> "altıncı".
        return words + (i == words.size() - 1 ? suffix.mid(1) : suffix);
    }
    return words;
}

} // namespace

QString TurkishLowerCase(const QString& text)
{
    QString r(text);
    for (QChar& c : r)
        c = lowerOf(c);
    return r;
}

QString TurkishUpperCase(const QString& text)
{
    QString r(text);
    for (QChar& c : r)
        c = upperOf(c);
    return r;
}

QString TurkishToDosCodePage(const QString& text)
{
    // Code page 857 bytes of the Turkish letters. The capital C-cedilla goes out as a
    // plain "C": text printers already in the field expect it that way.
    static constexpr struct
    {
        char16_t letter;
        unsigned char byte;
    } kMap[] = {
        {u'Ğ', 166}, {u'ğ', 167}, {u'Ü', 154}, {u'ü', 129}, {u'Ş', 158}, {u'ş', 159},
        {u'Ö', 153}, {u'ö', 148}, {u'Ç', 'C'}, {u'ç', 135}, {u'İ', 152}, {u'ı', 141},
    };
    QString r(text);
    for (QChar& c : r) {
        for (const auto& m : kMap) {
            if (c.unicode() == m.letter) {
                // The letter becomes whatever character windows-1254 decodes this byte to, so
                // encoding the text as 1254 yields the 857 byte; break stops at the first match.
                const char b = char(m.byte);
                c = vb::decode1254(QByteArrayView(&b, 1)).at(0);
                break;
            }
        }
    }
    return r;
}

QString DateToWords(const vb::Variant& value)
{
    vb::Date d;
    // A date value is used as is and text must parse as a date; anything else goes back as text.
    bool isDate = value.isDate();
    if (isDate)
        d = std::get<vb::Date>(value.storage());
    else if (value.isString())
        isDate = vb::parseDate(value.string(), &d);
    if (!isDate)
        return vb::toText(value);
    const QDate date = vb::dateToDateTime(d).date();
    const vb::Variant dateValue(d);
    // Example: 7 February 2026 gives "Yedi", the month name from the "mmmm" format, and
    // "İkibinyirmialtı".
    return NumberToTurkishWords(vb::Variant(qint32(date.day())), false) + QLatin1Char(' ') +
           vb::Format(dateValue, QStringLiteral("mmmm")) + QLatin1Char(' ') +
           NumberToTurkishWords(vb::Variant(qint32(date.year())), false);
}

QString NumberToTurkishWords(const vb::Variant& value, bool ordinal)
{
    // A number as it is, a text as the engine reads data (the stored notation, else the
    // locale's): the same amount gives the same words in every locale.
    double number = 0;
    if (value.isString()) {
        if (!vb::parseDataNumber(value.string(), &number))
            return QString();
    } else if (!vb::isNumeric(value)) {
        return QString();
    } else {
        number = vb::dataNumber(value);
    }
    QString digits;
    if (number != 0) {
        // The "##0" format gives whole digits without grouping; the minus sign is dropped, so -5
        // reads "Beş".
        digits = vb::Format(vb::Variant(number), QStringLiteral("##0"));
        digits.remove(QLatin1Char('-'));
    }
    // A value that rounds to nought is "Sıfır" as well.
    if (digits.isEmpty() || digits.count(QLatin1Char('0')) == digits.size())
        return ordinal ? QStringLiteral("Sıfırıncı") : QStringLiteral("Sıfır");

    QString words;
    // At most six groups, one per entry of kScales. Example: "2026" has two groups, "2" and "026",
    // giving "ikibin" + "yirmialtı".
    const qsizetype groups = qMin<qsizetype>((digits.size() + 2) / 3, 6);
    for (qsizetype g = groups - 1; g >= 0; --g) {
        const qsizetype end = digits.size() - 3 * g;
        const qsizetype start = qMax<qsizetype>(0, end - 3);
        const QString w = groupWords(digits.mid(start, end - start));
        if (w.isEmpty())
            continue;
        // Example: for 1000, group 1 is "bir", read as "bin"; group 0 ("000") is empty and
        // skipped, so the result is "Bin".
        if (g == 1 && w == QLatin1String("bir"))
            words += QString::fromUtf16(kScales[1]); // one thousand is "bin" alone
        else
            words += w + QString::fromUtf16(kScales[g]);
    }
    if (ordinal)
        words = ordinalOf(words);
    // upperOf is used so that a leading i becomes İ, as in "İkibin".
    if (!words.isEmpty())
        words[0] = upperOf(words.at(0));
    return words;
}

QString JoinLines(const QString& text, const QString& separator)
{
    QString r = text;
    // Only CR LF pairs are replaced; a lone CR or LF stays.
    r.replace(QLatin1String("\r\n"), separator);
    return vb::trimBlanks(r);
}

QString ConvertCase(const QString& text, int mode)
{
    if (mode < 1 || mode > 5)
        return text;
    // upperNext sets the case of the next letter; it starts true in every mode except lower case.
    bool upperNext = mode != 2;
    qsizetype lastSeparator = -1;
    QString r(text);
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QChar c = r.at(i);
        const bool letter = pairOf(c) >= 0 || isLatinLetter(c);
        if (letter)
            r[i] = upperNext ? upperOf(c) : lowerOf(c);
        else if (!isDigit(c))
            lastSeparator = i;
        switch (mode) {
        case 1:
            upperNext = true;
            break;
        case 2:
            upperNext = false;
            break;
        // In sentence case any other character, such as a space, leaves upperNext as it was, so a
        // letter after ". " is still upper.
        case 3:
            if (letter || isDigit(c))
                upperNext = false;
            else if (c == QLatin1Char('.') || c == QLatin1Char('?') || c == QLatin1Char('!') ||
                     c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                upperNext = true;
            break;
        // Title and name modes capitalise after any character that is neither a letter nor a
        // digit.
        default:
            upperNext = !(letter || isDigit(c));
            break;
        }
    }
    if (mode == 5 && !r.isEmpty()) {
        // The last name goes fully upper case; a single word after its first letter.
        const qsizetype from = lastSeparator >= 0 ? lastSeparator + 1 : 1;
        // Example: "ali veli" is "Ali Veli" at this point and lastSeparator is 3, so "veli" is
        // redone in mode 1, giving "Ali VELİ". With no separator, everything after the first
        // letter goes upper.
        r = r.left(from) + ConvertCase(r.mid(from), 1);
    }
    return r;
}
