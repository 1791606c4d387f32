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
    // The chosen values; the character set is kept from the font given, and so is the
    // family unless the user chose another one than setFont showed: a family this
    // machine lacks shows as the one that stands in for it, and the report keeps its
    // own name for it. A size box that holds no size in range leaves the size.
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
    // The family the list showed for the font given to setFont; empty before.
    QString m_shownFamily;
};
