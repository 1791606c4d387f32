#pragma once

#include "dialogs/DialogHelpers.h"
#include "report/ReportServices.h"

#include <QDialog>
#include <QVector>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportParameterDef;
class Vorbook;

// "Report Parameters": asks for the values of a report's visible parameters before a
// run, one caption and one input per parameter in the report's order: a check box
// (yes/no), a date picker, a text box, or a drop-down list filled from literal lines
// or from a query that may name other parameters ("@name@"); such lists are refilled
// when those parameters change. OK checks every input, shows all the problems at once
// and writes the values back into the parameters; Cancel and Esc cancel the run. The
// close box closes the prompt without checks or write-back, and the run goes on with
// the values the parameters held when the prompt opened.
class frmParameters : public QDialog
{
    Q_OBJECT
public:
    explicit frmParameters(QWidget* parent = nullptr);
    ~frmParameters() override;

    void Init(Vorbook& report);
    // True only when Cancel (or Esc) ended the prompt.
    bool fCancelled = false;

    // The message box of the checks; the program's own unless another is given.
    void setAsk(DialogAsk ask) { m_ask = std::move(ask); }

    // The inputs of the visible parameters, numbered from 1 as the parameters are;
    // index 0 is unused. Exactly one of the four is set for each parameter.
    QVector<QLabel*> Label1;
    QVector<QLineEdit*> Text1;
    QVector<QComboBox*> Combo1;
    QVector<QCheckBox*> Check1;
    QVector<QDateTimeEdit*> Date1;
    QWidget* picButtons = nullptr;
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The value behind the selected entry of list i ("" when none is selected).
    QString GetComboValue(int i) const;
    // The value parameter i holds in the prompt now.
    QString currentValue(int i) const { return m_current.value(i).value; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDefaults_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Current
    {
        QString name;
        QString value;
        QString dataType;
        QString listSource; // the parameter's Values for a list, else empty
        std::shared_ptr<ReportParameterDef> def;
    };

    QWidget* input(int i) const;
    void SelectComboValue(int i, const QString& value);
    void AddComboItem(int i, const QString& caption, const QString& value);
    void ClearComboList(int i);
    void FillCombo(int i);
    void FillComboFromList(int i);
    void FillComboFromQuery(int i);
    void RefreshDependentLists(int i, bool clearOnly);
    QString ValidateParameter(int i, QString& value) const;
    void inputLeft(int i);
    QString captionOf(int i) const;
    int ask(const QString& text, int style);

    Vorbook* m_report = nullptr;
    QVector<Current> m_current;   // 1-based as the inputs
    QVector<QString> m_comboTags; // the query text each list last ran
    DialogAsk m_ask;
};

// The prompt a program hands its reports (ReportServices::parameterPrompt): shows
// frmParameters modally over the window `parent` gives (none: no owner).
std::shared_ptr<ParameterPrompt> dialogParameterPrompt(std::function<QWidget*()> parent = {});
