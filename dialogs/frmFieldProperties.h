#pragma once

#include "dialogs/ObjectDialog.h"
#include "report/KelFont.h"
#include "widgets/DialogKit.h"

#include <memory>
#include <vector>

class PropertyCache;
class QGroupBox;

// The Field Properties dialog: the selected fields of a section, with the buttons the
// report's add-ins offer for the field's extension properties.
class frmFieldProperties : public ObjectPropertyDialog
{
    Q_OBJECT
public:
    explicit frmFieldProperties(QWidget* parent = nullptr, DialogServices services = {});

    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QCheckBox* chkVisible = nullptr;
    QComboBox* cbFieldType = nullptr;
    dialogkit::TextBox* txtValue = nullptr;
    QPushButton* cmdValueBuilder = nullptr;
    QPushButton* cmdQueryBuilder = nullptr;
    // Hidden: filled, never shown, never written.
    QGroupBox* fraCrossTab = nullptr;
    QComboBox* cbCrosstabRole = nullptr;
    QLineEdit* txtCrossValues = nullptr;
    QLineEdit* txtExcelCol = nullptr;
    QComboBox* cbHorzAlign = nullptr;
    QComboBox* cbVertAlign = nullptr;
    QComboBox* cbCase = nullptr;
    QComboBox* txtTextFormat = nullptr;
    ColorLabel* lblTextColor = nullptr;
    ClickLabel* lblFontName = nullptr;
    QLineEdit* txtAngle = nullptr;
    QCheckBox* chkMultiLine = nullptr;
    QCheckBox* chkNoClip = nullptr;
    QCheckBox* chkWordBreak = nullptr;
    QCheckBox* chkExpandTabs = nullptr;
    QLineEdit* txtDrawWidth = nullptr;
    ColorLabel* lblForeColor = nullptr;
    QComboBox* cbDrawStyle = nullptr;
    ColorLabel* lblFillColor = nullptr;
    QComboBox* cbFillStyle = nullptr;
    QCheckBox* chkRaisePostEvent = nullptr;
    QLineEdit* txtRaisePostEventParameter = nullptr;
    QWidget* fraEvents = nullptr;
    // The add-in strip and its buttons, one per entry the add-ins offered (button 0
    // always exists; its mark is the mark of the extension properties).
    QWidget* picAddins = nullptr;
    std::vector<QPushButton*> cmdAddin;

    // The font being edited and the working copy of the extension properties.
    const KelFont& editFont() const { return m_editFont; }
    const std::shared_ptr<PropertyCache>& workingProperties() const { return m_working; }

protected:
    void fill(IVorObject& primary) override;
    bool check() override;
    void write(IVorObject& obj) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* markCaption(QWidget* control) const override;

private:
    void buildAddinButtons();
    void cmdAddin_Click(size_t index);
    void cmdQueryBuilder_Click();
    void cmdValueBuilder_Click();
    void lblFontName_Click();
    void showFont(qint32 color);
    void setBuiltValue(const QString& value, int fieldType);

    KelFont m_editFont;
    std::shared_ptr<PropertyCache> m_working;
    std::vector<std::shared_ptr<PropertyCache>> m_entries;
    qint32 m_angle = 0;
};

// Opens the dialog on the section's objects (the primary selected object a field)
// and returns when it has closed; true when an apply wrote.
bool ShowFieldProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                         const DialogServices& services = {});
