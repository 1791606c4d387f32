#pragma once

#include "dialogs/DialogServices.h"

#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class VorSection;
class VorSectionMenu;

// "Section Menu List": a section's popup-menu entries, with add, edit, delete and
// moving. Every change reaches the section at once and marks the report changed.
class frmSectionMenus : public QDialog
{
    Q_OBJECT
public:
    explicit frmSectionMenus(DialogServices services = standardDialogServices(),
                             QWidget* parent = nullptr);

    void Init(VorSection* section);
    // Appends a row for an entry (the entry dialog calls it after each entry it adds).
    void AddItem(const VorSectionMenu& entry);
    static void Param2LItem(QTreeWidgetItem* row, const VorSectionMenu& entry);

    QTreeWidget* lvwMenus = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;

    // The entry dialog: tests answer it; by default a modal frmSectionMenu.
    std::function<void(VorSection* section, std::shared_ptr<VorSectionMenu> entry)> openEntry;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* selectedRow() const;
    bool requireSelection();
    void rowClicked();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void move(bool up);
    void markChanged();

    DialogServices m_services;
    VorSection* m_section = nullptr;
};

// "Section Menu Definition": one entry; add mode (no entry) stays open for the next
// entry after each one added, edit mode closes after its Update.
class frmSectionMenu : public QDialog
{
    Q_OBJECT
public:
    explicit frmSectionMenu(DialogServices services = standardDialogServices(),
                            QWidget* parent = nullptr);

    void Init(VorSection* section, std::shared_ptr<VorSectionMenu> entry);
    // Told of each entry added (the list dialog appends its row).
    std::function<void(const VorSectionMenu&)> entryAdded;

    QLineEdit* txtMenuType = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtMenuCaption = nullptr;
    QComboBox* cbValue = nullptr;
    QCheckBox* chkValueFromField = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;

private:
    void cmdUpdate_Click();
    void refuse(const QString& message, QWidget* focus);

    DialogServices m_services;
    VorSection* m_section = nullptr;
    std::shared_ptr<VorSectionMenu> m_entry;
    // The field an edited entry names, as stored; none when its value is no field.
    std::optional<QString> m_storedField;
};

// The section dialog's "Menus" button: the list dialog over `parent`.
void showSectionMenus(VorSection* section, QWidget* parent,
                      DialogServices services = standardDialogServices());
