#pragma once

#include "dialogs/ObjectDialog.h"

class VorShape;

// The Shape Defaults dialog: the line and fill every shape drawn afterwards takes.
// Update writes all five settings (no marks, no undo entry, no redraw).
class frmShapeDefaults : public PropertyDialogBase
{
    Q_OBJECT
public:
    explicit frmShapeDefaults(QWidget* parent = nullptr, DialogServices services = {});

    // Fills the controls from the report's default shape; the caller shows the dialog.
    void Init(Vorbook* report);

    QLineEdit* txtDrawWidth = nullptr;
    ColorLabel* lblForeColor = nullptr;
    QComboBox* cbDrawStyle = nullptr;
    ColorLabel* lblFillColor = nullptr;
    QComboBox* cbFillStyle = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdUpdate_Click();

    Vorbook* m_report = nullptr;
};

// Opens the dialog on the report's default shape; true when Update wrote.
bool ShowShapeDefaults(Vorbook& report, QWidget* parent, const DialogServices& services = {});
