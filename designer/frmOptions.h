#pragma once

#include <QDialog>
#include <QVector>
#include <optional>

class DataTypeDefaults;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Options": the field defaults by data-type category, a height, a width and (but for
// the last row) a format per row. Set writes the table and the settings; Defaults
// resets the table at once (kept for the run even if the dialog is then closed);
// Close (Esc) leaves everything as it was.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    frmOptions(DataTypeDefaults& defaults, QWidget* owner = nullptr);

    // The format suggestions each format list offers.
    static const QStringList& formatSuggestions();
    // A size box's text as the dialog keeps it: the number typed (as every typed number
    // is read), rounded to a whole number (halves to even) and held to 1..1000; nothing
    // when the text is no number.
    static std::optional<int> normaliseSize(const QString& text);

    QVector<QLineEdit*> txtHeight;
    QVector<QLineEdit*> txtWidth;
    QVector<QComboBox*> txtFormat;
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdClose = nullptr;

    void Fill();
    void DefaultsClicked();
    void SetClicked();

private:
    DataTypeDefaults& m_defaults;
};
