#pragma once

#include <QString>
#include <functional>

struct DialogServices;
class QCheckBox;
class ScriptEditor;
class QLineEdit;
class QWidget;

// The pieces of the report, group, section and field-default dialogs that know the
// dialog services; the rest of what they are built from is the dialog kit
// (widgets/DialogKit.h).
namespace dialogparts {

// A script box: the script editor control knowing the report's object model ("VorT",
// with `group` "VorG", with `section` "VorS"); a double click in it opens the script
// window under `caption`.
ScriptEditor* scriptBox(QWidget* dialog, const DialogServices& services, const char* name,
                        bool group, bool section, std::function<QString()> caption);
// Trims blanks at both ends of a box's text and writes the result back.
QString trimBox(QLineEdit* box);
int checkValue(const QCheckBox* box);
void setCheckValue(QCheckBox* box, qint32 value);

} // namespace dialogparts
