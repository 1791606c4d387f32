/*
 * Builds the Add Variable form and runs it modally through AddVariable. The owner's slots fill the
 * lists: fillReferences once on the first show, then fillInterfaces each time a reference is
 * chosen, with that reference's item data as its number. The Add button's add() accepts only when
 * all three entries are set, so AddVariable reads the choices only after an accepted close.
 */
#include "widgets/frmAddVariable.h"

#include "platform/vb/Text.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddVariable::frmAddVariable(QWidget* parent) : QDialog(parent), m_ask(messageBoxAsk())
{
    setWindowTitle(tr("Add Variable"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    m_name = dialogkit::lineEdit(this, "txtName");
    m_references = dialogkit::dropDownList(this, "cboReferences", {});
    m_interfaces = dialogkit::dropDownList(this, "cboInterfaces", {});
    auto* form = new QGridLayout;
    dialogkit::addLabelledBuddy(form, 0, 0, tr("Variable Name:"), m_name);
    dialogkit::addLabelledBuddy(form, 1, 0, tr("References:"), m_references);
    dialogkit::addLabelledBuddy(form, 2, 0, tr("Interfaces:"), m_interfaces);
    form->setColumnStretch(1, 1);
    auto* ok = dialogkit::button(tr("&Add"), this, "cmdAdd");
    auto* cancel = dialogkit::button(tr("Cancel"), this, "cmdCancel");
    dialogkit::dialogKeys(this, ok, cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(dialogkit::row({}, {ok, cancel}));
    resize(320, sizeHint().height());

    connect(m_references, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 comes from a cleared or emptied list, and no interfaces are asked for
        // then.
        if (index < 0)
            return;
        Q_EMIT fillInterfaces(m_interfaces, m_references->itemData(index).toInt());
        if (m_interfaces->count() > 0)
            m_interfaces->setCurrentIndex(0);
    });
    connect(ok, &QPushButton::clicked, this, &frmAddVariable::add);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_name->clear();
        reject();
    });
}

void frmAddVariable::showEvent(QShowEvent* event)
{
    // References are asked for only on the first show; a later AddVariable keeps the lists and
    // choices from before.
    if (!m_filled) {
        m_filled = true;
        Q_EMIT fillReferences(m_references);
        if (m_references->count() > 0) {
            // Passing through -1 makes the change to 0 emit currentIndexChanged even when filling
            // the list has already made item 0 current.
            m_references->setCurrentIndex(-1);
            m_references->setCurrentIndex(0); // a choice: the interfaces follow
        }
    }
    QDialog::showEvent(event);
}

void frmAddVariable::add()
{
    if (vb::trimBlanks(m_name->text()).isEmpty()) {
        m_ask(tr("Please enter variable name!"), MsgStyle::Exclamation, QString());
        m_name->setFocus();
    } else if (m_references->currentIndex() < 0) {
        m_ask(tr("Please select reference!"), MsgStyle::Exclamation, QString());
        m_references->setFocus();
    } else if (m_interfaces->currentIndex() < 0) {
        m_ask(tr("Please select Interfaces!"), MsgStyle::Exclamation, QString());
        m_interfaces->setFocus();
    } else {
        accept();
    }
}

QString frmAddVariable::AddVariable(const QString& varname, int* refid, int* intid)
{
    m_name->setText(varname);
    exec(); // closing by the frame declares nothing, as Cancel
    // Cancel or the frame's close button leave the result Rejected, so the name comes back empty.
    const QString name = result() == QDialog::Accepted ? vb::trimBlanks(m_name->text()) : QString();
    *refid = -1;
    *intid = -1;
    // Without a name, both numbers stay -1 whatever the lists show.
    if (!name.isEmpty()) {
        if (m_references->currentIndex() >= 0)
            *refid = m_references->currentData().toInt();
        if (m_interfaces->currentIndex() >= 0)
            *intid = m_interfaces->currentData().toInt();
    }
    return name;
}
