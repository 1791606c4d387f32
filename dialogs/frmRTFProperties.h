#pragma once

#include "dialogs/ObjectDialog.h"

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
namespace richedit {
class RichTextBox;
}

// The rich-text properties dialog: the selected rich-text objects of a section, their
// formatted text (edited in the box under the toolbar), print flags, geometry, border
// and fill.
class frmRTFProperties : public ObjectPropertyDialog
{
    Q_OBJECT
public:
    explicit frmRTFProperties(QWidget* parent = nullptr, DialogServices services = {});
    ~frmRTFProperties() override;

    QCheckBox* chkCanExpand = nullptr;
    QCheckBox* chkCanShrink = nullptr;
    QCheckBox* chkCanSplit = nullptr;
    QCheckBox* chkEvaluateValue = nullptr;
    QTextEdit* RTF = nullptr;
    QToolBar* RTFToolbar = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QCheckBox* chkVisible = nullptr;
    QLineEdit* txtDrawWidth = nullptr;
    ColorLabel* lblForeColor = nullptr;
    QComboBox* cbDrawStyle = nullptr;
    ColorLabel* lblFillColor = nullptr;
    QComboBox* cbFillStyle = nullptr;

    // The toolbar's buttons and drop-down menus by key ("open", "bold", "italic",
    // "underline", "align", "font", "fontsize").
    QAction* toolbarButton(const QString& key) const;
    QMenu* toolbarMenu(const QString& key) const;
    // The box's content as a rich-text document.
    QString textRTF() const;

protected:
    void fill(IVorObject& primary) override;
    bool check() override;
    void write(IVorObject& obj) override;

private:
    QAction* addButton(const QString& key, const QString& tip, const QString& text);
    QMenu* addMenu(const QString& key, const QString& tip, const QString& text);
    void buttonClick(const QString& key);
    void menuClick(const QString& key, QAction* item);
    void SetToolbarButtonState(std::optional<bool> value, const QString& key);
    void selectionChanged();
    // The selection's state of one attribute: nullopt when it is mixed.
    std::optional<bool> selectionHas(bool (*has)(const QTextCharFormat&)) const;
    void markBox();
    void layOutForScreen();

    std::unique_ptr<richedit::RichTextBox> m_box;
    QString m_value;
};

// Opens the dialog on the section's objects (the primary selected object a rich-text
// object) and returns when it has closed; true when an apply wrote.
bool ShowRTFProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                       const DialogServices& services = {});
