#pragma once

#include "dialogs/DialogServices.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ScriptEditor;
class VorSection;
class Vorbook;

// The designer band that shows a section, as the section dialog uses it: its height in
// whole millimetres, and setting it (which lays the designer's bands out again).
// Without a band the section's own Height stands for it.
struct SectionBand
{
    std::function<qint32()> height;
    std::function<void(qint32)> setHeight;
};

// One section's properties: height, automatic sizing, visibility, paging flags,
// horizontal repeat (bodies), its popup menus and its two scripts. Update checks the
// entries and writes them all; the menus are changed at once by their own dialogs.
class frmSectionProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmSectionProperties(DialogServices services = standardDialogServices(),
                                  QWidget* parent = nullptr);

    void Init(Vorbook* report, VorSection* section, SectionBand band = {});

    QLineEdit* txtSectionHeight = nullptr;
    QCheckBox* chkAutoSize = nullptr;
    QLineEdit* txtAutoSizeGap = nullptr;
    QCheckBox* chkVisible = nullptr;
    QCheckBox* chkForceNewPage = nullptr;
    QCheckBox* chkRepeatEveryPage = nullptr;
    QCheckBox* chkAlign = nullptr;
    QCheckBox* chkKeepTogether = nullptr;
    QCheckBox* chkRepeat = nullptr;
    QLineEdit* txtRepeatCount = nullptr;
    QLineEdit* txtRepeatWidth = nullptr;
    QTabWidget* tabFrames = nullptr;
    ScriptEditor* txtPreScript = nullptr;
    ScriptEditor* txtScript = nullptr;
    QPushButton* cmdMenus = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

private:
    void forceNewPageClicked();
    void keepApartClicked(QCheckBox* ticked);
    void cmdUpdate_Click();
    bool refuse(const QString& message, QLineEdit* box);
    qint32 bandHeight() const;

    DialogServices m_services;
    Vorbook* m_report = nullptr;
    VorSection* m_section = nullptr;
    SectionBand m_band;
    // The words beside the repeat boxes, shown with them.
    QLabel* m_countLabel = nullptr;
    QLabel* m_widthLabel = nullptr;
};

// The section-properties command: shows the dialog over `parent`; true when the user
// confirmed.
bool showSectionProperties(Vorbook* report, VorSection* section, QWidget* parent,
                           SectionBand band = {},
                           DialogServices services = standardDialogServices());
