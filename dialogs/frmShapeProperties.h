#pragma once

#include "dialogs/ObjectDialog.h"

// The Shape Properties dialog: the selected lines, rectangles and circles of a section.
class frmShapeProperties : public ObjectPropertyDialog
{
    Q_OBJECT
public:
    explicit frmShapeProperties(QWidget* parent = nullptr, DialogServices services = {});

    QComboBox* cbShapeType = nullptr;
    QComboBox* cbExtend = nullptr;
    QLineEdit* txtX1 = nullptr;
    QLineEdit* txtY1 = nullptr;
    QLineEdit* txtX2 = nullptr;
    QLineEdit* txtY2 = nullptr;
    QLineEdit* txtDrawWidth = nullptr;
    ColorLabel* lblForeColor = nullptr;
    QComboBox* cbDrawStyle = nullptr;
    QCheckBox* chkVisible = nullptr;
    ColorLabel* lblFillColor = nullptr;
    QComboBox* cbFillStyle = nullptr;

protected:
    void fill(IVorObject& primary) override;
    bool check() override;
    void write(IVorObject& obj) override;
};

// Opens the dialog on the section's objects (the primary selected object a shape)
// and returns when it has closed; true when an apply wrote.
bool ShowShapeProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                         const DialogServices& services = {});
