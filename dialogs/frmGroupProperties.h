#pragma once

#include "dialogs/DialogServices.h"
#include "widgets/DialogKit.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ScriptEditor;
class VorGroup;
class VorList;
class Vorbook;

// One group's properties: name, where its records come from, its named queries, its
// group-by fields and its two scripts. Everything is edited on the dialog's controls
// and written to the group in one pass by Update; Cancel discards it.
class frmGroupProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmGroupProperties(DialogServices services = standardDialogServices(),
                                QWidget* parent = nullptr);
    ~frmGroupProperties() override;

    void Init(Vorbook* report, VorGroup* group);

    // The end of renaming a query row (the row's text edited in place): the new name is
    // checked and made unique.
    void renameRow(QListWidgetItem* row, const QString& newName);

    QLineEdit* txtName = nullptr;
    QTabWidget* tabFrames = nullptr;
    QListWidget* lvwQueries = nullptr;
    QPushButton* cmdAddQuery = nullptr;
    QPushButton* cmdDelQuery = nullptr;
    QPushButton* cmdQueryBuilder = nullptr;
    dialogkit::TextBox* txtQueryString = nullptr;
    QRadioButton* optDataSrcType[4] = {};
    dialogkit::TextBox* txtGroupByFields = nullptr;
    QWidget* fraCrossTab = nullptr;
    QComboBox* cbCrossTabType = nullptr;
    QLineEdit* txtCTRowsField = nullptr;
    QLineEdit* txtCTColsField = nullptr;
    QLineEdit* txtCTCellsField = nullptr;
    ScriptEditor* txtPreScript = nullptr;
    ScriptEditor* txtScript = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // The position (1-based) of the row the query editor holds, 0 for none.
    int editedRow() const { return m_editedRow; }

private:
    QWidget* makeDataPage();
    QListWidgetItem* addRow(const QString& name, const QString& sql);
    void setRowName(QListWidgetItem* row, const QString& name);
    void openRow(QListWidgetItem* row);
    // Makes `row` the current and selected row, with the editor holding it.
    void selectRow(QListWidgetItem* row);
    void clearQuerySelection();
    void saveCurrentQuery();
    void cmdAddQuery_Click();
    void cmdDelQuery_Click();
    void cmdQueryBuilder_Click();
    void cmdUpdate_Click();
    void refuse(const QString& message, QWidget* focus);

    DialogServices m_services;
    Vorbook* m_report = nullptr;
    VorGroup* m_group = nullptr;
    // Names of the rows, deleted ones included: they decide new and renamed names.
    std::unique_ptr<VorList> m_queryNames;
    int m_editedRow = 0;
    int m_dataSourceType = 0;
    // Set while the dialog itself changes a row's name.
    bool m_quiet = false;
};

// The group-properties command: shows the dialog over `parent` for the group; true
// when the user confirmed (the group is then written and the report marked changed).
bool showGroupProperties(Vorbook* report, VorGroup* group, QWidget* parent,
                         DialogServices services = standardDialogServices());
