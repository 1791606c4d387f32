#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class KelFont;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces every dialog of the program is built from: named controls, labelled rows,
// the "Definition" frame of the object dialogs, the font a KelFont stands for and the
// wait cursor. A control's object name is the name the dialog's tests find it by.
namespace dialogkit {

// A button that is no default button unless the dialog says so.
QPushButton* button(const QString& text, QWidget* parent, const char* name);
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0);
// A short box for a number of at most `digits` characters (0: any length), no wider
// than 70 pixels.
QLineEdit* numberBox(QWidget* parent, const char* name, int digits);
QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name);
QLabel* label(const QString& text, QWidget* parent);

// How many entries a drop-down list shows at once: Qt's default, or all of them (the
// style lists of the object dialogs).
enum class ListHeight
{
    Default,
    AllEntries
};
QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& entries,
                        ListHeight height = ListHeight::Default);

// A row of widgets: `left` at the left, `right` at the right.
QHBoxLayout* row(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right = {});
// A labelled row of a grid: the caption at (`row`, `column`), the field right of it over
// `span` columns.
void addLabelled(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
                 int span = 1);

// F1 anywhere in the dialog, and the help button, run `help`.
void bindHelp(QWidget* dialog, QPushButton* helpButton, std::function<void()> help);

// The "Definition" frame of the field and rich-text dialogs: "Name:" over three columns
// with "Visible" beside it, then "Left:" and "Top:"; the dialog places "Width:" and
// "Height:" (addLabelled) and whatever else it defines.
struct DefinitionFrame
{
    QGroupBox* frame = nullptr;
    QGridLayout* grid = nullptr;
    QLineEdit* left = nullptr;
    QLineEdit* top = nullptr;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    QCheckBox* visible = nullptr;
};
// Builds the frame in `dialog` and moves the dialog's name box into it.
DefinitionFrame definitionFrame(QWidget* dialog, QLineEdit* name);

// The screen font a report font stands for: face, size (when it has one) and styles.
QFont toQFont(const KelFont& font);

// Shows the wait cursor from construction until restore() or the end of the scope,
// whichever way the scope is left.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Puts the previous cursor back early (before a message box, say); once only.
    void restore();

private:
    bool m_on = true;
};

// A button that Enter presses while it has the focus (elsewhere Enter presses the
// dialog's default button): how a dialog's buttons answer unless it says otherwise.
QPushButton* focusButton(const QString& text, QWidget* parent, const char* name);

// A caption whose & letter moves the focus to `buddy`.
QLabel* label(const QString& text, QWidget* parent, QWidget* buddy);

// addLabelled with the caption made the field's label: its & letter moves the focus to
// the field, and assistive tools read the caption as the field's name.
void addLabelledBuddy(QGridLayout* grid, int row, int column, const QString& caption,
                      QWidget* field, int span = 1);

// An editable drop-down list: the text typed is the value and `entries` are
// suggestions; Enter leaves the list as it is.
QComboBox* editableList(QWidget* parent, const char* name, const QStringList& entries = {});

} // namespace dialogkit
