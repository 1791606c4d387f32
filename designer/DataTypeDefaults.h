#pragma once

#include <QString>
#include <array>

// The size and format a new field takes, for one category of database column type.
struct DataTypeDefault
{
    qint16 Width = 25; // millimetres
    qint16 Height = 5; // millimetres
    QString Format;    // a format pattern or keyword; empty for none
};

// The designer's twelve rows of field defaults by data-type category, kept in the
// user's settings (VorlaneDesigner, section VorOptions, keys Df<row>H, W and F). Row 0
// sizes fields and rich-text objects made with one click and gives every new field its
// format; the others are edited and kept only.
class DataTypeDefaults
{
public:
    static constexpr int Rows = 12;
    // The category names, as the options dialog labels its rows.
    static const std::array<QString, Rows>& categoryNames();

    // A copy of row `index`; the built-in row 0 outside 0..11.
    DataTypeDefault Get(int index) const;
    void Set(int index, const DataTypeDefault& row);
    // Rows 0-10: 25 x 5; row 11: 75 x 15; no formats.
    void Reset();
    // Reset, then what the settings hold.
    void Load();
    void Save() const;

private:
    std::array<DataTypeDefault, Rows> m_rows = builtIn();
    static std::array<DataTypeDefault, Rows> builtIn();
};
