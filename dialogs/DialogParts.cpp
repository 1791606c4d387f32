#include "dialogs/DialogParts.h"

#include "dialogs/DialogServices.h"
#include "platform/vb/Text.h"
#include "widgets/ScriptEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace dialogparts {

QPushButton* button(const QString& text, QWidget* parent, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(entries);
    return c;
}

void bindHelp(QWidget* dialog, QPushButton* helpButton, std::function<void()> help)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, help);
    QObject::connect(helpButton, &QPushButton::clicked, dialog, std::move(help));
}

QHBoxLayout* row(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : left)
        layout->addWidget(w);
    layout->addStretch();
    for (QWidget* w : right)
        layout->addWidget(w);
    return layout;
}

ScriptEditor* scriptBox(QWidget* dialog, const DialogServices& services, const char* name,
                        bool group, bool section, std::function<QString()> caption)
{
    auto* box = new ScriptEditor(dialog);
    box->setObjectName(QString::fromLatin1(name));
    box->initObjectModel(group, section);
    QObject::connect(box, &ScriptEditor::doubleClicked, dialog, [dialog, &services, box, caption] {
        editInScriptWindow(services, dialog, caption(), box);
    });
    return box;
}

QString trimBox(QLineEdit* box)
{
    box->setText(vb::trimBlanks(box->text()));
    return box->text();
}

int checkValue(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

void setCheckValue(QCheckBox* box, qint32 value)
{
    box->setChecked(value != 0);
}

} // namespace dialogparts
