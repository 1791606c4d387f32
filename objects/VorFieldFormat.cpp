#include "objects/TurkishText.h"
#include "objects/VorField.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/Text.h"
#include "report/Logging.h"

// The value as printed, measured and exported. Format keywords write numbers and dates
// in Turkish words or join lines; any other format text is a Format pattern.
QString VorField::FormattedValue()
{
    QString value = CalculateValue();
    if (FieldType == fieldtype::Picture)
        return value; // a picture path

    // Each text made from the value is charged to the bound of the script that asked
    // for it before it is made: as long as the value and the format together at most,
    // or the value with each of its line breaks turned into the separator.
    automation::MemoryCharge made(VorObj().memoryBudget());
    const QString format = vb::trimBlanks(TextFormat);
    if (!format.isEmpty()) {
        const QString f = vb::ucase(format);
        if (f == QLatin1String("DATETEXT")) {
            value = DateToWords(vb::Variant(value));
        } else if (f.startsWith(QLatin1String("NUMBERTEXT"))) {
            value = NumberToTurkishWords(vb::Variant(value), f.mid(10) == QLatin1String("ORDER"));
        } else if (f.startsWith(QLatin1String("NOCR"))) {
            // The separator is what follows the keyword, trailing blanks included.
            QString separator = vb::ucase(vb::ltrimBlanks(TextFormat)).mid(4);
            if (separator.isEmpty())
                separator = QStringLiteral(" ");
            const qsizetype breaks = value.count(QLatin1String("\r\n"));
            made.add(automation::textBytes(value.size() + breaks * (separator.size() - 2)));
            value = JoinLines(value, separator);
        } else {
            made.add(automation::textBytes(value.size() + TextFormat.size()));
            try {
                // The value is data: "0.5" from a column or the file is one half on every
                // desktop; text in the desktop's notation reads as that.
                value = vb::FormatData(vb::Variant(value), TextFormat, 1, 1);
            } catch (const vb::Error& e) {
                // A pattern that does not fit the value leaves it unformatted.
                qCDebug(lcModel) << "format" << TextFormat << "not applied:" << e.what();
            }
        }
    }
    if (CaseFormat == 0)
        return value;
    made.add(automation::textBytes(value.size()));
    return ConvertCase(value, CaseFormat);
}
