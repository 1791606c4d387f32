#pragma once

#include "common/ErrorReport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace vss {
class Database;
}

// Opens the version store for the source-control dialogs; a program hands in how.
using SourceStoreFactory = std::function<std::unique_ptr<vss::Database>()>;

// "Source Safe Settings": the database (its ini file), the project, the user name and
// the password of a report's source control, with a per-user list of recent projects.
// The caller sets the four fields, calls Init, shows the dialog modally and reads
// Changed and the fields afterwards.
class frmSS : public QDialog
{
    Q_OBJECT
public:
    explicit frmSS(MessagePresenter messages, SourceStoreFactory store, QWidget* parent = nullptr);

    QString sSSIniFile;
    QString sSSProject;
    QString sSSUserName;
    QString sSSPassword;

    // Fills the dialog; `ok` false (the dialog unfilled) when the machine has no list
    // of databases. With `silent` OK does not check the database and the project.
    void Init(bool silent, bool& ok);
    bool Changed() const { return m_changed; }

    // Picks an ini file for Browse; empty when cancelled. A file dialog by default.
    std::function<QString(QWidget* parent)> chooseIniFile;
    // Runs the project browser modally; tests answer it themselves.
    std::function<void(class frmSSProjects& browser)> runBrowser;

    QComboBox* txtIniFile = nullptr;
    QToolButton* cmdBrowseIni = nullptr;
    QComboBox* txtProject = nullptr;
    QToolButton* cmdBrowsePrj = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowseIni_Click();
    void cmdBrowsePrj_Click();

    MessagePresenter m_messages;
    SourceStoreFactory m_store;
    bool m_silent = false;
    bool m_changed = false;
};

// "Select/Add VSS Project": the project tree of the database chosen in the settings
// dialog; a new subproject can be made under the selected one.
class frmSSProjects : public QDialog
{
    Q_OBJECT
public:
    frmSSProjects(MessagePresenter messages, SourceStoreFactory store, QString iniFile,
                  QString userName, QString password, QWidget* parent = nullptr);

    // Opens the database and fills the root; `ok` false (after the error report) when
    // it cannot be opened.
    void Init(const QString& spCurrentProject, bool& ok);
    bool SelDone() const { return m_selDone; }
    // The project path of the selected node, empty without one.
    QString selectedProject() const;

    QTreeWidget* tvwProjects = nullptr;
    QLineEdit* txtProject = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    std::unique_ptr<vss::Database> openStore();
    void FillProjectNode(vss::Database& db, QTreeWidgetItem* node);
    void nodeExpanded(QTreeWidgetItem* node);
    void cmdAdd_Click();

    MessagePresenter m_messages;
    SourceStoreFactory m_store;
    QString m_iniFile;
    QString m_userName;
    QString m_password;
    QString m_current;
    bool m_selDone = false;
};
