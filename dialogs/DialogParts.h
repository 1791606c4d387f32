#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

struct DialogServices;
class QCheckBox;
class QHBoxLayout;
class ScriptEditor;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the property dialogs build themselves from.
namespace dialogparts {

QPushButton* button(const QString& text, QWidget* parent, const char* name);
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0);
QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name);
QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& entries);
// F1 anywhere in the dialog, and the help button, run `help`.
void bindHelp(QWidget* dialog, QPushButton* helpButton, std::function<void()> help);
// A row of widgets: `left` at the left, `right` at the right.
QHBoxLayout* row(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right = {});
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
