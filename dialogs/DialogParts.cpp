/*
 * Builds and reads small dialog controls: script boxes wired to open the script window on a double
 * click, and helpers that trim line edits and map check boxes to 0 or 1.
 */
#include "dialogs/DialogParts.h"

#include "dialogs/DialogServices.h"
#include "platform/vb/Text.h"
#include "widgets/ScriptEditor.h"

#include <QCheckBox>
#include <QLineEdit>

namespace dialogparts {

ScriptEditor* scriptBox(QWidget* dialog, const DialogServices& services, const char* name,
                        bool group, bool section, std::function<QString()> caption)
{
    auto* box = new ScriptEditor(dialog);
    box->setObjectName(QString::fromLatin1(name));
    box->initObjectModel(group, section);
    // The services are captured by reference and must outlive the dialog; the caption is asked for
    // at each double click, so it shows the dialog's state at that moment.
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
    // Any nonzero value ticks the box, so reading it back gives 1; e.g. a stored 5 comes back as
    // 1.
    box->setChecked(value != 0);
}

} // namespace dialogparts
