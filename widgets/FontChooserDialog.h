#pragma once

#include "report/KelFont.h"

#include <QColor>
#include <QDialog>
#include <optional>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The font dialog behind KelFont::Choose: family, size, bold, italic, underline,
// strike-out and colour, with a sample.
class FontChooserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontChooserDialog(QWidget* parent = nullptr);

    // Fills the controls from a font and a colour (an RGB value as the report stores
    // it: red in the low byte). Sizes outside minSize..maxSize are refused when a
    // limit is given (1 to 1638 points otherwise).
    void setFont(const KelFont& font, qint32 color, qint32 minSize = 0, qint32 maxSize = 0);
    // The chosen values; the character set is kept from the font given. The family is
    // the name the family list shows: the font's own as setFont showed it (a family
    // this machine lacks included) while the user leaves it, else the one chosen from
    // the list (without the foundry the list may add) or typed, as typed. A size box
    // that holds no size in range leaves the size.
    void apply(KelFont& font) const;
    // OK: a size that is no number as typed here, or out of range, is refused with a
    // message naming the box, and the dialog stays open.
    void accept() override;
    qint32 color() const;
    void setColor(qint32 rgb);

    QFontComboBox* familyBox() const { return m_family; }
    QLineEdit* sizeBox() const { return m_size; }
    QCheckBox* boldBox() const { return m_bold; }
    QCheckBox* italicBox() const { return m_italic; }
    QCheckBox* underlineBox() const { return m_underline; }
    QCheckBox* strikeOutBox() const { return m_strikeOut; }
    QPushButton* colorButton() const { return m_colorButton; }

    // Shows this dialog for KelFont::Choose; a program with windows hands it to its
    // reports (ReportServices::fontChooser).
    static KelFont::Chooser chooser();

private:
    static constexpr int LargestSize = 1638;

    void chooseColor();
    void updateSample();
    std::optional<double> typedSize() const;
    bool inRange(double size) const;

    QFontComboBox* m_family;
    QLineEdit* m_size;
    int m_minSize = 1;
    int m_maxSize = LargestSize;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QCheckBox* m_strikeOut;
    QPushButton* m_colorButton;
    QLabel* m_sample;
    QColor m_color;
    // The family name setFont showed; empty before.
    QString m_shownFamily;
};
