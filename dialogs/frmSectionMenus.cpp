/*
 * Two dialogs edit the popup-menu entries of one report section. The list dialog shows one row per
 * entry of the section's Menus collection, loaded in collection order, so a row's top-level index
 * plus one is taken as that entry's position when editing, deleting or moving it. Add and Edit go
 * through openEntry, which by default runs a modal frmSectionMenu; in add mode that dialog creates
 * entries in the collection and reports each through entryAdded, which appends a row here. Every
 * change is written to the section at once and marks the parent report dirty, so Close only
 * rejects. Init must run before any button is used, since the handlers read m_section.
 */
#include "dialogs/frmSectionMenus.h"

#include "common/Helpers.h"
#include "dialogs/DialogParts.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"
#include "widgets/ComboHelpers.h"
#include "widgets/DialogKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace dialogkit;
using namespace dialogparts;

namespace {

const QString HelpTopic = QStringLiteral("Defining and using report parameters.htm");

// Turns a 0-based tree row into the collection's 1-based position: row 0 gives 1, row 3 gives 4.
vb::Variant position(int row)
{
    return vb::Variant::fromLong(row + 1);
}

} // namespace

frmSectionMenus::frmSectionMenus(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmSectionMenus"));
    setWindowTitle(QStringLiteral("Section Menu List"));
    // The five columns are the ones Param2LItem fills, in the same order.
    lvwMenus = headedList(this, "lvwMenus",
                          {QStringLiteral("Menu Type"), QStringLiteral("Name"),
                           QStringLiteral("Menu Caption"), QStringLiteral("Value"),
                           QStringLiteral("Value From Field")});
    // The caption column (index 2) takes the spare width instead of the last column.
    lvwMenus->header()->setStretchLastSection(false);
    lvwMenus->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    cmdAdd = button(QStringLiteral("&Add"), this, "cmdAdd");
    cmdEdit = button(QStringLiteral("&Edit"), this, "cmdEdit");
    cmdDelete = button(QStringLiteral("&Delete"), this, "cmdDelete");
    cmdClose = button(QStringLiteral("&Close"), this, "cmdClose");
    cmdHelp = button(QStringLiteral("&Help..."), this, "cmdHelp");
    cmdUp = button(QStringLiteral("\u2191"), this, "cmdUp");
    cmdDown = button(QStringLiteral("\u2193"), this, "cmdDown");
    dialogKeys(this, cmdEdit, cmdClose);
    // Both stay off until rowClicked enables them for a selected row, and cmdDelete_Click turns
    // them off again.
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete})
        side->addWidget(b);
    side->addSpacing(8);
    side->addWidget(cmdUp);
    side->addWidget(cmdDown);
    side->addStretch();
    side->addWidget(cmdHelp);
    side->addWidget(cmdClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvwMenus, 1);
    layout->addLayout(side);
    lvwMenus->setMinimumSize(540, 220);
    lvwMenus->setColumnWidth(0, 100);
    lvwMenus->setColumnWidth(1, 90);
    lvwMenus->setColumnWidth(3, 90);

    // A null entry opens the entry dialog in add mode. While it is open, each entry it adds is
    // appended here through entryAdded, so the list grows without a reload.
    openEntry = [this](VorSection* section, std::shared_ptr<VorSectionMenu> entry) {
        frmSectionMenu dialog(m_services, this);
        dialog.entryAdded = [this](const VorSectionMenu& added) { AddItem(added); };
        dialog.Init(section, std::move(entry));
        dialog.exec();
    };
    bindHelp(this, cmdHelp, [this] { dialogHelp(m_services, HelpTopic); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { move(true); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { move(false); });
    // A row selected by the keys counts as clicked, as one selected by the pointer.
    connect(lvwMenus, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Selection changes also fire when the selection is cleared; the check keeps the buttons
        // from being enabled then.
        if (selectedRow())
            rowClicked();
    });
    connect(lvwMenus, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (selectedRow())
            cmdEdit_Click();
    });
}

// Writes the entry's fields into the row by column. ValueFromField shows "Yes" only for exactly 1;
// any other value shows "No".
void frmSectionMenus::Param2LItem(QTreeWidgetItem* row, const VorSectionMenu& entry)
{
    row->setText(0, entry.MenuType);
    row->setText(1, entry.Name);
    row->setText(2, entry.MenuCaption);
    row->setText(3, entry.Value);
    row->setText(4, entry.ValueFromField == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void frmSectionMenus::AddItem(const VorSectionMenu& entry)
{
    auto* row = new QTreeWidgetItem(lvwMenus);
    Param2LItem(row, entry);
    // Only the first row added to an empty list becomes current, so later additions do not move
    // the cursor.
    if (!lvwMenus->currentItem())
        lvwMenus->setCurrentItem(row);
}

// Rebuilds the rows from scratch. The collection is read by 1-based position, from 1 to Count, so
// the rows follow its order.
void frmSectionMenus::Init(VorSection* section)
{
    m_section = section;
    lvwMenus->clear();
    VorSectionMenus& menus = section->Menus();
    for (int i = 1; i <= menus.Count(); ++i)
        AddItem(*menus.Item(vb::Variant::fromLong(i)));
    // Enables Edit and Delete when loading left a row selected.
    if (selectedRow())
        rowClicked();
}

// A current item that is not selected counts as no selection, so a cleared selection disables the
// actions that depend on it.
QTreeWidgetItem* frmSectionMenus::selectedRow() const
{
    QTreeWidgetItem* row = lvwMenus->currentItem();
    return row && row->isSelected() ? row : nullptr;
}

// Warns and returns false when no row is selected; each action that needs a row stops on false.
bool frmSectionMenus::requireSelection()
{
    if (selectedRow())
        return true;
    dialogMessage(m_services, this, QStringLiteral("First select an item!"), 48, QString());
    return false;
}

void frmSectionMenus::rowClicked()
{
    cmdEdit->setEnabled(true);
    cmdDelete->setEnabled(true);
}

// A section without a parent report is still changed, but no report is marked dirty.
void frmSectionMenus::markChanged()
{
    if (m_section->ParentReport)
        m_section->ParentReport->setIsDirty(true);
}

void frmSectionMenus::cmdAdd_Click()
{
    // No row is added here; rows for new entries arrive through entryAdded while the entry dialog
    // is open.
    openEntry(m_section, nullptr);
    lvwMenus->setFocus();
}

void frmSectionMenus::cmdEdit_Click()
{
    if (!requireSelection())
        return;
    QTreeWidgetItem* row = selectedRow();
    // Finds the entry by the row's position; when none is found, nothing happens.
    const auto entry = m_section->Menus().Item(position(lvwMenus->indexOfTopLevelItem(row)));
    if (!entry)
        return;
    openEntry(m_section, entry);
    // The row is refreshed whether the user updated or closed, because the entry dialog writes
    // into this same shared entry, so the row shows whatever the entry now holds.
    Param2LItem(row, *entry);
    lvwMenus->setFocus();
}

void frmSectionMenus::cmdDelete_Click()
{
    if (!requireSelection())
        return;
    // Only Yes deletes: a closed question box is no answer to act on.
    if (dialogMessage(m_services, this, QStringLiteral("Selected item will be deleted, continue?"),
                      36, QString()) != 6)
        return;
    QTreeWidgetItem* row = selectedRow();
    // The position is read from the row before the row is deleted, so the entry removed and the
    // row removed match.
    m_section->Menus().Remove(position(lvwMenus->indexOfTopLevelItem(row)));
    delete row;
    markChanged();
    // Clearing the current item leaves no row counted as selected, which matches the disabled
    // buttons below.
    lvwMenus->setCurrentItem(nullptr);
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
}

// Moves the selected entry one place. For example, with the third row (at = 2) and up, to = 1. The
// bounds check stops the first row moving up and the last row moving down before the collection is
// touched.
void frmSectionMenus::move(bool up)
{
    if (!requireSelection())
        return;
    QTreeWidgetItem* row = selectedRow();
    const int at = lvwMenus->indexOfTopLevelItem(row);
    const int to = up ? at - 1 : at + 1;
    if (to < 0 || to >= lvwMenus->topLevelItemCount())
        return;
    VorSectionMenus& menus = m_section->Menus();
    const auto entry = menus.Item(position(at));
    if (!entry)
        return;
    // The collection finds the entry by its type and name. If it reports no move, the list is left
    // unchanged.
    const bool moved = up ? menus.MoveUp(entry->MenuType, entry->Name)
                          : menus.MoveDown(entry->MenuType, entry->Name);
    if (!moved)
        return;
    // The old row is removed and a fresh one is inserted at the new index, so the rows keep the
    // collection's order. Making it current keeps it selected, so repeated presses keep moving the
    // same entry.
    delete lvwMenus->takeTopLevelItem(at);
    auto* fresh = new QTreeWidgetItem;
    lvwMenus->insertTopLevelItem(to, fresh);
    Param2LItem(fresh, *entry);
    lvwMenus->setCurrentItem(fresh);
    markChanged();
}

void frmSectionMenus::keyPressEvent(QKeyEvent* event)
{
    // The Delete key goes through the same confirmation as the Delete button; all other keys get
    // the dialog's default handling.
    if (event->key() == Qt::Key_Delete) {
        cmdDelete_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

frmSectionMenu::frmSectionMenu(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmSectionMenu"));
    setWindowTitle(QStringLiteral("Section Menu Definition"));
    txtMenuType = lineEdit(this, "txtMenuType", 30);
    txtName = lineEdit(this, "txtName", 30);
    txtMenuCaption = lineEdit(this, "txtMenuCaption", 50);
    cbValue = editableList(this, "cbValue");
    chkValueFromField = checkBox(QStringLiteral("Value From Field"), this, "chkValueFromField");
    cmdUpdate = button(QStringLiteral("&Add"), this, "cmdUpdate");
    cmdClose = button(QStringLiteral("&Close"), this, "cmdClose");
    cmdHelp = button(QStringLiteral("&Help..."), this, "cmdHelp");
    dialogKeys(this, cmdUpdate, cmdClose);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Menu Type"), txtMenuType);
    form->addRow(QStringLiteral("Name"), txtName);
    form->addRow(QStringLiteral("Menu Caption"), txtMenuCaption);
    form->addRow(QStringLiteral("Value"), cbValue);
    form->addRow(QString(), chkValueFromField);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row({cmdHelp}, {cmdUpdate, cmdClose}));
    setMinimumWidth(400);

    bindHelp(this, cmdHelp, [this] { dialogHelp(m_services, HelpTopic); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    // Choosing a list entry (a field name) ticks Value From Field; typing a value does not.
    connect(cbValue, &QComboBox::activated, this, [this] { chkValueFromField->setChecked(true); });
}

// Fills the Value list with the names of the section's objects that are fields, in collection
// order, then shows no choice and empty text. It then sets the form up in add mode (no entry) or
// edit mode.
void frmSectionMenu::Init(VorSection* section, std::shared_ptr<VorSectionMenu> entry)
{
    m_section = section;
    m_entry = std::move(entry);
    cbValue->clear();
    VorObjects& objects = section->VorObjs();
    for (int i = 1; i <= objects.Count(); ++i) {
        if (const auto* field = dynamic_cast<const VorField*>(objects.Item(i).get()))
            cbValue->addItem(field->Name());
    }
    cbValue->setCurrentIndex(-1);
    cbValue->setEditText(QString());
    m_storedField.reset();
    // Type and name are what the collection looks entries up by (ItemExists, MoveUp, MoveDown), so
    // they are locked when editing.
    txtMenuType->setEnabled(!m_entry);
    txtName->setEnabled(!m_entry);
    if (!m_entry) {
        for (QLineEdit* box : {txtMenuType, txtName, txtMenuCaption})
            box->clear();
        chkValueFromField->setChecked(false);
        cmdUpdate->setText(QStringLiteral("&Add"));
        return;
    }
    cmdUpdate->setText(QStringLiteral("&Update"));
    txtMenuType->setText(m_entry->MenuType);
    txtName->setText(m_entry->Name);
    txtMenuCaption->setText(m_entry->MenuCaption);
    setCheckValue(chkValueFromField, m_entry->ValueFromField);
    if (m_entry->ValueFromField != 1) {
        // A plain value is shown as text only; nothing in the list is picked.
        cbValue->setEditText(m_entry->Value);
    } else {
        // A field the section no longer has (or has under another spelling) is shown
        // and kept as stored, not swapped for one of the section's.
        m_storedField = m_entry->Value;
        ComboSelectStored(cbValue, m_entry->Value);
    }
}

void frmSectionMenu::refuse(const QString& message, QWidget* focus)
{
    // Shows the warning under this dialog's title and puts the cursor in the box at fault.
    dialogMessage(m_services, this, message, 48, windowTitle());
    focus->setFocus();
}

// Checks run in order and the first failure stops with a warning, so nothing is written unless
// every check passes. Type is trimmed before testing, but the caption is not, so a caption of only
// spaces passes. The name is accepted when ValidateName returns an empty text.
void frmSectionMenu::cmdUpdate_Click()
{
    if (trimBox(txtMenuType).isEmpty())
        return refuse(QStringLiteral("Menu type cannot be blank"), txtMenuType);
    const QString nameProblem = ValidateName(trimBox(txtName));
    if (!nameProblem.isEmpty())
        return refuse(nameProblem, txtName);
    if (txtMenuCaption->text().isEmpty())
        return refuse(QStringLiteral("Menu caption cannot be blank"), txtMenuCaption);
    if (cbValue->currentText().isEmpty())
        return refuse(QStringLiteral("Value cannot be blank"), cbValue);
    // A typed value that happens to spell a field still needs the field picked; the
    // field the entry names as stored stands as it is.
    const bool picked = (cbValue->currentIndex() >= 0 &&
                         cbValue->itemText(cbValue->currentIndex()) == cbValue->currentText()) ||
                        (m_storedField && cbValue->currentText() == *m_storedField);
    if (chkValueFromField->isChecked() && !picked)
        return refuse(QStringLiteral("Select field from combo"), cbValue);
    VorSectionMenus& menus = m_section->Menus();
    // Duplicates are checked only in add mode; in edit mode type and name cannot change.
    if (!m_entry && menus.ItemExists(txtMenuType->text(), txtName->text()))
        return refuse(QStringLiteral("Menu already exists!"), txtName);
    // Add mode creates the entry first; the same assignments below then fill it in both modes.
    const auto target =
        m_entry ? m_entry
                : menus.Add(txtMenuType->text(), txtName->text(), QString(), QString(), 0);
    target->MenuCaption = txtMenuCaption->text();
    target->Value = cbValue->currentText();
    target->ValueFromField = checkValue(chkValueFromField);
    if (m_section->ParentReport)
        m_section->ParentReport->setIsDirty(true);
    // Edit mode closes with accept. Add mode clears the form for the next entry and only then
    // reports the new entry.
    if (m_entry) {
        accept();
        return;
    }
    for (QLineEdit* box : {txtMenuType, txtName, txtMenuCaption})
        box->clear();
    cbValue->setCurrentIndex(-1);
    cbValue->setEditText(QString());
    chkValueFromField->setChecked(false);
    txtMenuType->setFocus();
    if (entryAdded)
        entryAdded(*target);
}

// Runs the list dialog modally for the section; its changes are already written when it closes.
void showSectionMenus(VorSection* section, QWidget* parent, DialogServices services)
{
    frmSectionMenus dialog(std::move(services), parent);
    dialog.Init(section);
    dialog.exec();
}
