#include "widgets/frmAddVariable.h"

#include "platform/vb/Text.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddVariable::frmAddVariable(QWidget* parent) : QDialog(parent), m_ask(messageBoxAsk())
{
    setWindowTitle(tr("Add Variable"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    m_name = new QLineEdit(this);
    m_references = new QComboBox(this);
    m_interfaces = new QComboBox(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Variable Name:"), m_name);
    form->addRow(tr("References:"), m_references);
    form->addRow(tr("Interfaces:"), m_interfaces);
    auto* ok = new QPushButton(tr("&Add"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());

    connect(m_references, &QComboBox::currentIndexChanged, this, [this](int index) {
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
    if (!m_filled) {
        m_filled = true;
        Q_EMIT fillReferences(m_references);
        if (m_references->count() > 0) {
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
    const QString name = result() == QDialog::Accepted ? vb::trimBlanks(m_name->text()) : QString();
    *refid = -1;
    *intid = -1;
    if (!name.isEmpty()) {
        if (m_references->currentIndex() >= 0)
            *refid = m_references->currentData().toInt();
        if (m_interfaces->currentIndex() >= 0)
            *intid = m_interfaces->currentData().toInt();
    }
    return name;
}
