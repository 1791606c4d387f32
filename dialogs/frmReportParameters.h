#pragma once

#include "dialogs/DialogHelpers.h"
#include "widgets/DialogKit.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class PropertyCache;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class ReportParameterDef;
class Vorbook;

// What the parameter dialogs take from the program: its message box, its help and the
// query builder (BuildReportQuery unless replaced).
struct ParameterDialogServices
{
    DialogAsk ask;
    std::function<void(const QString& topic)> showHelp;
    std::function<QString(Vorbook& report, QWidget* parent, const QString& caption,
                          const QString& sql)>
        buildQuery;
};

// The caption of a parameter type letter: "Text", "Numeric", "Date", "Boolean", else
// the letter.
QString ParameterTypeCaption(const QString& dataType);

// "Report Parameters List": the report's parameter definitions in their order, to add,
// edit, delete and reorder; every change is stored at once and marks the report
// changed.
class frmReportParameters : public QDialog
{
    Q_OBJECT
public:
    explicit frmReportParameters(QWidget* parent = nullptr, ParameterDialogServices services = {});

    void Init(Vorbook& report);
    // Writes a definition's name, caption, type caption and value into a row.
    void Param2LItem(QTreeWidgetItem* item, const ReportParameterDef& def);
    void AddItem(const ReportParameterDef& def);

    QTreeWidget* lvwParams = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdDelete_Click();

    // Runs each definition dialog the list opens, after Init and before it is shown:
    // tests fill it in and press its buttons. Unset: shown modally.
    std::function<void(class frmReportParameter& dialog)> runDefinition;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<ReportParameterDef> selectedDefinition(bool tell);
    void move(int by);
    void openDefinition(const std::shared_ptr<ReportParameterDef>& def);

    Vorbook* m_report = nullptr;
    ParameterDialogServices m_services;
};

// "Report Parameter Definition": edits one definition, or adds new ones (each "&Add"
// stores one and clears the fields for the next).
class frmReportParameter : public QDialog
{
    Q_OBJECT
public:
    frmReportParameter(frmReportParameters* list, ParameterDialogServices services,
                       QWidget* parent = nullptr);
    ~frmReportParameter() override;

    // `def` null: add mode.
    void Init(Vorbook& report, std::shared_ptr<ReportParameterDef> def);

    QComboBox* cbDataType = nullptr;
    QLineEdit* txtParameterName = nullptr;
    QLineEdit* txtCaption = nullptr;
    QLineEdit* txtParameterValue = nullptr;
    QCheckBox* chkRequired = nullptr;
    QCheckBox* chkVisible = nullptr;
    dialogkit::TextBox* txtParameterValues = nullptr;
    QRadioButton* optList = nullptr;
    QRadioButton* optQuery = nullptr;
    QLabel* lblQuery = nullptr;
    QWidget* picAddins = nullptr;
    std::vector<QPushButton*> cmdAddin;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdUpdate_Click();
    void lblQuery_Click();
    void cmdAddin_Click(int j);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void makeAddinButtons();
    // The letter of the chosen type ("T", "N", "D" or "B").
    QString typeLetter() const;
    // Why the value box's text cannot be stored for the chosen type; empty when it can.
    QString valueProblem() const;
    // The value box's text as it is stored: a number in the form the definition reads
    // back whatever the desktop's grouping.
    QString typedValue() const;

    frmReportParameters* m_list = nullptr;
    ParameterDialogServices m_services;
    Vorbook* m_report = nullptr;
    std::shared_ptr<ReportParameterDef> m_def;
    std::shared_ptr<PropertyCache> m_edited;
    bool m_changed = false;
    // The list source as Init showed it: the box's text and whether "Query" was chosen.
    QString m_shownValues;
    bool m_shownQuery = false;
    // One per add-in button: the add-in's entry (CAPTION, KEY, ADDININDEX).
    std::vector<std::shared_ptr<PropertyCache>> m_addinButtons;
};

// The designer's report-parameters command: the list over `parent`.
void ShowReportParameters(Vorbook& report, QWidget* parent, ParameterDialogServices services = {});
