/*
 * Reads the numbers people type in the engine locale's notation, refusing a text whose thousands
 * separators do not group its whole part in threes. read is the base: readWhole rounds its result,
 * canonical rewrites it in invariant text, and refuseBox builds its message from refusal,
 * expectedForm and the sample example and display give. fromSetting reads settings text in the
 * other direction. Number boxes carry their caption in a dynamic property: markNumberBox sets it,
 * and numberBoxCaption and numberBoxes read it.
 */
#include "widgets/DialogNumbers.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "widgets/MessageBox.h"

#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <limits>

namespace dialognumbers {

namespace {

// The property that marks a number box, holding its caption.
constexpr char NumberBoxProperty[] = "vorNumberBox";

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// `text` without the thousands separators that group its whole part, or nothing when
// a separator stands anywhere else or a group is not three digits long: such a text
// was written in another notation, and reading it in this one would give another
// number ("1.5" is no 15 where "." groups).
std::optional<QString> ungrouped(const QString& text, const QString& group)
{
    // Whatever comes before the first ASCII digit is skipped. A text with no digit, or with a
    // separator before its digits, is refused.
    qsizetype first = 0;
    while (first < text.size() && !asciiDigit(text.at(first)))
        ++first;
    if (first == text.size() || text.left(first).contains(group))
        return std::nullopt;
    // The run of digits and separators the whole part is.
    qsizetype end = first;
    while (end < text.size()) {
        if (asciiDigit(text.at(end)))
            ++end;
        else if (QStringView(text).mid(end).startsWith(group))
            end += group.size();
        else
            break;
    }
    const QString run = text.mid(first, end - first);
    // A separator after the run, in the decimal part for instance, refuses the text: under "," the
    // text "1,250.5,0" gives nothing.
    if (text.mid(end).contains(group))
        return std::nullopt;
    // The first group holds one to three digits and each later group exactly three. "1,250" splits
    // into "1" and "250" and passes. "12,50" fails on "50", and "1," fails on its empty last
    // group.
    const QStringList groups = run.split(group);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype digits = groups.at(i).size();
        if (i == 0 ? (digits < 1 || digits > 3) : digits != 3)
            return std::nullopt;
    }
    return text.left(first) + groups.join(QString()) + text.mid(end);
}

} // namespace

std::optional<double> read(const QString& text)
{
    const vb::Locale& loc = vb::locale();
    QString plain = text;
    // Ungrouping happens only when the locale's thousands separator is non-empty, differs from its
    // decimal separator and appears in the text. Otherwise the text goes to parseNumber unchanged.
    if (!loc.thousandSeparator.isEmpty() && loc.thousandSeparator != loc.decimalSeparator &&
        text.contains(loc.thousandSeparator)) {
        const std::optional<QString> whole = ungrouped(text, loc.thousandSeparator);
        if (!whole)
            return std::nullopt;
        plain = *whole;
    }
    double d = 0;
    if (!vb::parseNumber(plain, &d) || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint32> readWhole(const QString& text)
{
    const auto d = read(text);
    if (!d)
        return std::nullopt;
    // Rounding comes before the range check, so 2147483647.4 becomes 2147483647 and fits, while
    // 2147483648 is refused.
    const double r = vb::roundHalfEven(*d);
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(r);
}

QString canonical(const QString& text)
{
    const auto d = read(text);
    return d ? vb::invariantNumberText(*d) : text;
}

double fromSetting(const QString& text, double def)
{
    // Blank text gives the default, and invariant text is taken as it stands; anything else goes
    // to vb::val.
    if (text.trimmed().isEmpty())
        return def;
    double d = 0;
    if (vb::parseInvariantNumber(text.trimmed(), &d))
        return d;
    return vb::val(text);
}

QString display(double value)
{
    QString s = vb::invariantNumberText(value);
    // Only the decimal point is localised and no grouping is added, so this is the ungrouped form
    // that expectedForm offers beside example's.
    s.replace(QLatin1Char('.'), vb::locale().decimalSeparator);
    return s;
}

QString example()
{
    const vb::Locale& loc = vb::locale();
    // When both separators are the same character the sample is left ungrouped, because read would
    // not ungroup it.
    const QString group =
        loc.thousandSeparator == loc.decimalSeparator ? QString() : loc.thousandSeparator;
    return QStringLiteral("1") + group + QStringLiteral("250") + loc.decimalSeparator +
           QStringLiteral("5");
}

QString expectedForm()
{
    const QString grouped = example();
    const QString plain = display(1250.5);
    if (grouped == plain)
        return QStringLiteral("Type a number in the form %1.").arg(plain);
    return QStringLiteral("Type a number in the form %1 or %2.").arg(grouped, plain);
}

QString refusal(const QString& message)
{
    return message + u'\n' + expectedForm();
}

void refuseBox(QWidget* dialog, QLineEdit* box)
{
    ShowMessage(refusal(numberBoxCaption(box) + QStringLiteral(" must be numeric!")),
                MsgStyle::Exclamation, dialog->windowTitle(), dialog);
    box->setFocus();
    box->selectAll();
}

void markNumberBox(QWidget* box, const QString& caption)
{
    box->setProperty(NumberBoxProperty, caption);
}

QString numberBoxCaption(const QWidget* box)
{
    return box ? box->property(NumberBoxProperty).toString() : QString();
}

QList<QWidget*> numberBoxes(QWidget* window)
{
    QList<QWidget*> boxes;
    // The window itself comes first, then its descendants in the order findChildren returns them.
    if (!numberBoxCaption(window).isEmpty())
        boxes << window;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (!numberBoxCaption(w).isEmpty())
            boxes << w;
    return boxes;
}

} // namespace dialognumbers
