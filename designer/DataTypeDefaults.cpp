/*
 * Holds the twelve field-default rows in memory and moves them to and from the user's settings,
 * with one text key per row and measure. Load starts from the built-in rows and passes each
 * current value as the setting's default, so a missing key leaves the built-in value in place.
 * Save writes all 36 keys back. Sizes read as text go through readSize, which rounds and bounds
 * them; formats are taken as stored.
 */
#include "designer/DataTypeDefaults.h"

#include "platform/settings/Settings.h"
#include "platform/vb/Convert.h"

namespace {
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("VorOptions");

// Row and measure letter make the key: key(3, 'W') gives "Df3W", and key(11, 'H') gives "Df11H".
QString key(int row, char what)
{
    return QStringLiteral("Df") + QString::number(row) + QLatin1Char(what);
}

// A stored size: the nearest whole number, kept in range; the current value when the
// text is no number at all.
qint16 readSize(const QString& text, qint16 current)
{
    // The text is trimmed so padded text still parses. It is rounded before the bound and then
    // cast, so any result fits qint16: "2000" gives 1000, "0" gives 1, and "abc" keeps current.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return current;
    return qint16(qBound(1.0, vb::roundHalfEven(v), 1000.0));
}
} // namespace

const std::array<QString, DataTypeDefaults::Rows>& DataTypeDefaults::categoryNames()
{
    static const std::array<QString, Rows> names = {
        QStringLiteral("Unbound"),         QStringLiteral("Text"),
        QStringLiteral("Tiny Integer"),    QStringLiteral("Small Integer"),
        QStringLiteral("Integer"),         QStringLiteral("Big Integer"),
        QStringLiteral("All Float Types"), QStringLiteral("Decimal"),
        QStringLiteral("Currency"),        QStringLiteral("Date / Time"),
        QStringLiteral("Boolean"),         QStringLiteral("Max Text Sizes")};
    return names;
}

std::array<DataTypeDefault, DataTypeDefaults::Rows> DataTypeDefaults::builtIn()
{
    std::array<DataTypeDefault, Rows> rows;
    rows[Rows - 1].Width = 75;
    rows[Rows - 1].Height = 15;
    return rows;
}

DataTypeDefault DataTypeDefaults::Get(int index) const
{
    // Out of range gives the built-in row 0 from a freshly built array, not the stored row 0 the
    // user may have changed.
    if (index < 0 || index >= Rows)
        return builtIn()[0];
    return m_rows[size_t(index)];
}

void DataTypeDefaults::Set(int index, const DataTypeDefault& row)
{
    // An index outside 0..11 is ignored and nothing reports it.
    if (index >= 0 && index < Rows)
        m_rows[size_t(index)] = row;
}

void DataTypeDefaults::Reset()
{
    m_rows = builtIn();
}

void DataTypeDefaults::Load()
{
    Reset();
    for (int i = 0; i < Rows; ++i) {
        DataTypeDefault& r = m_rows[size_t(i)];
        r.Height = readSize(
            settings::GetSetting(App, Section, key(i, 'H'), QString::number(r.Height)), r.Height);
        r.Width = readSize(
            settings::GetSetting(App, Section, key(i, 'W'), QString::number(r.Width)), r.Width);
        r.Format = settings::GetSetting(App, Section, key(i, 'F'), r.Format);
    }
}

void DataTypeDefaults::Save() const
{
    for (int i = 0; i < Rows; ++i) {
        const DataTypeDefault& r = m_rows[size_t(i)];
        settings::SaveSetting(App, Section, key(i, 'H'), QString::number(r.Height));
        settings::SaveSetting(App, Section, key(i, 'W'), QString::number(r.Width));
        settings::SaveSetting(App, Section, key(i, 'F'), r.Format);
    }
}
