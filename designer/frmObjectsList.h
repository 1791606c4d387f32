#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class frmDesigner;

// "Object List": the report's sections in page order and, for the chosen one, its
// objects by name and kind, so that objects hidden behind others or too small to click
// can be selected. "S&elect" makes the chosen rows the canvas's selection and gives the
// section's band the focus.
class frmObjectsList : public QDialog
{
    Q_OBJECT
public:
    explicit frmObjectsList(QWidget* owner = nullptr);

    // Lists the sections of the window's report; a window without one leaves both
    // lists empty.
    void Init(frmDesigner* window);

    QTreeWidget* lvwSections = nullptr;
    QTreeWidget* lvwObjects = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;

    // The band index of the section whose objects are listed; -1 when none.
    int listedBand() const { return m_listed; }

    void RefreshObjects();
    void SelectClicked();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showHelp();

    frmDesigner* m_window = nullptr;
    int m_listed = -1;
};
