#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's splash window, also its About box: the program's name and version on
// a light grey ground; the About box adds a Close button.
class frmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // "Vorlane Version <major>.<minor>".
    static QString versionText();
    void DrawPage();

    QLabel* LabelName = nullptr;
    QPushButton* cmdClose = nullptr;
};
