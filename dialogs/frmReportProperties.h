#pragma once

#include "dialogs/DialogServices.h"
#include "report/ConnectionPassword.h"
#include "widgets/DialogKit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ScriptEditor;
class VorSpin;
class Vorbook;

// The report's properties, also the settings of a new report (a report without a
// name). Init fills the controls, the caller shows the dialog modally, and when
// Changed says so, SetProperties writes the values into the report. Update checks
// the entries and keeps the page and connection settings the next new report starts
// from.
class frmReportProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmReportProperties(DialogServices services = standardDialogServices(),
                                 QWidget* parent = nullptr);

    void Init(Vorbook* report);
    bool Changed() const { return m_changed; }
    void SetProperties();

    // The connection string the dialog holds; the connection box shows it with its
    // password masked.
    QString connectionString() const;

    QLineEdit* txtName = nullptr;
    QTabWidget* tabFrames = nullptr;
    QLineEdit* txtConnection = nullptr;
    QPushButton* cmdConnection = nullptr;
    QLineEdit* txtConnectionTimeout = nullptr;
    QLineEdit* txtCommandTimeout = nullptr;
    QComboBox* cbTargetDevice = nullptr;
    QComboBox* txtPreferredPrinter = nullptr;
    VorSpin* spnCopies = nullptr;
    QLabel* lblCopies = nullptr;
    QCheckBox* chkCollate = nullptr;
    QComboBox* cbPaperSize = nullptr;
    QComboBox* cbOrientation = nullptr;
    QLineEdit* txtUserMarginLeft = nullptr;
    QLineEdit* txtUserMarginTop = nullptr;
    QLineEdit* txtPageWidth = nullptr;
    QLineEdit* txtPageHeight = nullptr;
    QCheckBox* chkUsePrinterMargins = nullptr;
    ScriptEditor* txtPreScript = nullptr;
    ScriptEditor* txtScript = nullptr;
    ScriptEditor* txtPagePostScript = nullptr;
    QWidget* fraCharMap = nullptr;
    dialogkit::TextBox* txtCharMap = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdUpdate = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    QWidget* makePropertiesPage();
    void FillPaperSizes();
    void paperSelected();
    void copiesChanged();
    void cmdUpdate_Click();
    void cmdConnection_Click();
    void setConnection(const QString& connection);
    bool check(QLineEdit* box, const QString& message, bool firstTab);
    qint32 selectedPaper() const;

    DialogServices m_services;
    Vorbook* m_report = nullptr;
    bool m_new = false;
    bool m_changed = false;
    // The connection string with its password; the box shows it masked.
    QString m_connection;
    PasswordMemo m_memo;
};

// The report-properties command: shows the dialog over `parent` for the report and,
// when the user confirmed, writes the values into it. True when it did.
bool showReportProperties(Vorbook* report, QWidget* parent,
                          DialogServices services = standardDialogServices());

// The paper codes and names the dialog offers after "<Default>" and "<User Defined>",
// in list order.
QList<QPair<qint32, QString>> offeredPaperSizes();
