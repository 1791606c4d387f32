#pragma once

#include "dialogs/DialogServices.h"
#include "dialogs/ObjectDialog.h"
#include "report/KelFont.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Vorbook;

// "Field Defaults": the report's default field, which every field made afterwards
// starts from. Update writes every value in one pass; fields that exist stay as they are.
class frmFieldDefaults : public QDialog
{
    Q_OBJECT
public:
    explicit frmFieldDefaults(DialogServices services = standardDialogServices(),
                              QWidget* parent = nullptr);

    void Init(Vorbook* report);

    // A colour label's colour (VB RGB: red in the low byte).
    static qint32 labelColor(const ColorLabel* label);
    static void setLabelColor(ColorLabel* label, qint32 color);

    // The font label's click and a colour label's click.
    void chooseFont();
    void chooseColor(ColorLabel* label);

    QComboBox* cbFieldType = nullptr;
    ClickLabel* lblFontName = nullptr;
    ColorLabel* lblTextColor = nullptr;
    QComboBox* cbHorzAlign = nullptr;
    QComboBox* cbVertAlign = nullptr;
    QComboBox* cbCase = nullptr;
    QLineEdit* txtAngle = nullptr;
    QCheckBox* chkMultiLine = nullptr;
    QCheckBox* chkNoClip = nullptr;
    QCheckBox* chkWordBreak = nullptr;
    QCheckBox* chkExpandTabs = nullptr;
    QComboBox* cbDrawStyle = nullptr;
    QLineEdit* txtDrawWidth = nullptr;
    ColorLabel* lblForeColor = nullptr;
    QComboBox* cbFillStyle = nullptr;
    ColorLabel* lblFillColor = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The font the dialog edits, copied from the default field by Init.
    const KelFont& workingFont() const { return m_font; }

private:
    void showFont(qint32 color);
    void cmdUpdate_Click();

    DialogServices m_services;
    Vorbook* m_report = nullptr;
    KelFont m_font;
};

// The field-defaults command: shows the dialog over `parent`; true when the user
// confirmed.
bool showFieldDefaults(Vorbook* report, QWidget* parent,
                       DialogServices services = standardDialogServices());
