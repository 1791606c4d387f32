#pragma once

#include <QComboBox>
#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <functional>
#include <initializer_list>
#include <memory>

class KelFont;
class QAction;
class QApplication;
class QCheckBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QMenu;
class QMimeData;
class QObject;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

// The pieces every dialog of the program is built from: named controls, labelled rows,
// the "Definition" frame of the object dialogs, the font a KelFont stands for and the
// wait cursor. A control's object name is the name the dialog's tests find it by.
namespace dialogkit {

// A push button of a dialog: while it has the focus, Enter presses it (and it shows as
// the default button); otherwise Enter goes to the dialog's default button (dialogKeys).
QPushButton* button(const QString& text, QWidget* parent, const char* name);
// The keys of a dialog: Enter presses the push button that has the focus, else
// `defaultButton` when it is shown and enabled; Escape presses `cancelButton`. Without
// a default button Enter away from a push button presses nothing (no button takes the
// default's place); without a cancel button Escape rejects the dialog. A box that takes
// Enter itself (several lines of text) keeps it.
void dialogKeys(QDialog* dialog, QPushButton* defaultButton, QPushButton* cancelButton);
// Enter in `box` presses `button` (when it is shown and enabled) instead of the dialog's
// default button: a box whose text is for that button, not for the dialog.
void enterPresses(QWidget* box, QPushButton* button);
// A box that keeps Tab for itself (a script box, a rich-text box): Ctrl+Tab and
// Ctrl+Shift+Tab leave it for the next and the previous control of its window, as Tab
// and Shift+Tab leave any other control. On a tab page the focus leaves the box, not
// the page: the next control in the tab chain takes it.
void ctrlTabLeaves(QWidget* box);
// The width a window needs for the window manager to show its whole title: the title as
// it reaches the window manager (Qt adds a dash and the program's name), in a bold face,
// with the title bar's icon and buttons and the frame's borders beside it; no more than
// the free area of its screen holds beside the frame's borders.
int titleWidth(const QWidget* window);
// Keeps `window` at least titleWidth wide whenever it is shown or its title changes
// while it is shown (dialogKeys does it for every dialog), and its frame on the free
// area of its screen: a window shows no wider or taller than that area (as far as its
// minimum size allows) and moves back onto it when it grows. When the title shortens,
// the minimum width it was given goes back down, and a window widened for a title
// takes back the width and place it had, unless it was sized since. A window whose
// layout fixes its size (QLayout::SetFixedSize) is as wide as that layout says: such a
// layout is to allow the title's width itself. A window put inside another (a report
// window in a workspace) is sized there: it loses the title's minimum width.
void fitTitle(QWidget* window);
// Does what fitTitle does for every framed top-level window of `app`, each time one is
// shown, retitled or placed in another: a program's main installs it on its own
// application, so that no window it opens can miss it. The watcher is the
// application's child; deleting it ends the fitting.
QObject* fitEveryTitle(QApplication& app);
// A line of text asked for in Qt's input dialog, as wide as its title needs; empty when
// cancelled. An answer `accepts` refuses keeps the dialog open with that answer, selected,
// for the user to mend or cancel; `accepts` says why itself, over the dialog it is given.
using InputCheck = std::function<bool(QWidget* dialog, const QString& answer)>;
QString inputText(QWidget* owner, const QString& title, const QString& prompt,
                  const InputCheck& accepts = {});
// Every box of text follows the same rules, whichever dialog holds it:
// - Text that code puts into a box keeps every character, however long: a stored value
//   longer than the box's limit (or than Qt's own 32,767) is shown whole and given back
//   whole while the user leaves it alone.
// - A paste or a drop brings only what a report file can hold (storableText): the
//   characters Read from File refuses are left out, and the user is told so.
// - A box's limit bounds what the user types, pastes, drops or undoes. An edit that
//   would leave the text longer than the limit is refused whole, unless it only deletes
//   (the selection and the undo history stay), and the user hears a beep and reads the
//   limit in a tool tip.
//
// A box of one line following those rules. A `limit` above 0 bounds the user's edits.
QLineEdit* lineEdit(QWidget* parent, const char* name, int limit = 0);
// Gives a one-line box Qt makes itself (an input dialog's, a font list's) the rules of
// the kit's own boxes; once per box.
void boxRules(QLineEdit* box, int limit = 0);
// Gives an editable list Qt makes itself (a font list) the rules of the kit's own
// (EditableList): its box follows boxRules, keys and a paste the list hands its box
// follow them too, and the list gives back exactly what was typed. Once per list.
void listRules(QComboBox* list, int limit = 0);
// Whether `box` (a one-line box, an editable list, a box of several lines, of rich text
// or of script) follows the kit's rules.
bool followsBoxRules(const QWidget* box);
// The limit a box of the kit was given (0: none), and a new one.
int typingLimit(const QLineEdit* box);
void setTypingLimit(QLineEdit* box, int limit);
// What of `text` a report file can hold: `text` without the characters Read from File
// refuses (xml::firstNonXmlChar). `leftOut` counts those left out.
QString storableText(QStringView text, qsizetype* leftOut = nullptr);
// What a paste or drop into `box` inserts of `text`: its storable text. When characters
// were left out the user is told (tellUser).
QString pastedText(QWidget* box, const QString& text);
// Tells the user why `box` did not take what they typed or pasted: a beep, and `why` in
// a tool tip under the box.
void tellUser(QWidget* box, const QString& why);
// The Paste item of a box's standard context menu; null when it has none.
QAction* pasteAction(const QMenu* menu);
// The tool tip of a box the limit refused an edit of.
QString limitText(int limit);
// A short box for a number of at most `digits` typed characters (0: any length), no
// wider than 70 pixels.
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

// A small button beside a box: a browse button, a button with a menu.
QToolButton* toolButton(const QString& text, QWidget* parent, const char* name);
// One of a set of option buttons; the set is the buttons of one parent (or a
// QButtonGroup the dialog makes).
QRadioButton* optionButton(const QString& text, QWidget* parent, const char* name);
// A caption whose access key moves the focus to `buddy`.
QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent);
// What a paste or a drop may put into a box of text: plain text, and for a box of rich
// text (`rich`) HTML too. An empty clipboard (nothing copied yet, or its owner gone) or
// a picture holds neither and pastes nothing.
bool canPaste(const QMimeData* source, bool rich = false);
// A copy of what canPaste accepts of `source`, and nothing else of it; null when it
// accepts nothing. The boxes hand Qt this copy, never the clipboard's own data.
std::unique_ptr<QMimeData> pastedData(const QMimeData* source, bool rich = false);

// Line ends of a box of several lines. The box holds each line end as one LF; what it
// gives back takes the line end of the text it was given.
// `text` with each CR LF, and each CR alone, as one LF.
QString boxLines(QString text);
// The line end `text` uses (its first CR LF, LF or CR); CR LF, the report file's, when
// it has none.
QString lineEndOf(const QString& text);
// `lines` (line ends as LF) with each LF written as `lineEnd`.
QString withLineEnd(QString lines, const QString& lineEnd);

// A box of several lines of plain text (textBox). Tab and Shift+Tab move the focus on,
// as in every box of a dialog; the text holds no tab typed by the keyboard. Paste and
// drop insert only what canPaste accepts, and of it only its storable text. text()
// gives back what setText was given, every character and line end of it, while the user
// has not changed it; an edit changes only what it edited: every line end the user left
// alone stays as it was given (CR LF, LF, a lone CR, U+2029), and a line the user
// begins ends as the given text's first line did (lineEndOf). A dialog reads and writes
// a box's value through these two, not through the plain text. The script editor's box
// is one of these.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // Shift+Enter begins a new line as Enter does (the document would hold a line
    // separator of its own).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Follows each change of the document: the line ends it removes and adds.
    void documentChanged(int position, int removed, int added);

    QString m_given;
    QString m_lineEnd = QStringLiteral("\r\n");
    // The document's raw characters as setText left them.
    QString m_shown;
    // For each line end of the document, in order: what it stood for in m_given, or a
    // null text for a line end the user made.
    QStringList m_ends;
    bool m_setting = false;
};
TextBox* textBox(QWidget* parent, const char* name);

// A box of rich text whose paste and drop insert only what canPaste accepts for rich
// text (its plain text or HTML): of HTML, its text and formatting, never a picture or
// another object, and of the text only its storable characters. Nothing the box holds
// is read from disk or elsewhere: a picture, style sheet or background a paste names
// is never loaded.
class RichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QVariant loadResource(int type, const QUrl& name) override;
};
// The text and formatting of `html` as a document fragment: no picture or other object,
// no background picture, only storable characters, and nothing `html` names loaded.
// `leftOut` counts the characters and objects left out.
QTextDocumentFragment htmlFragment(const QString& html, qsizetype* leftOut = nullptr);
RichTextEdit* richTextBox(QWidget* parent, const char* name);
// A list of entries of one column.
QListWidget* listBox(QWidget* parent, const char* name);
// A list of rows of `columns` columns, without a header or tree lines.
QTreeWidget* listView(QWidget* parent, const char* name, int columns);
// A frame with a title; `name` may be null for a frame no test looks for.
QGroupBox* frame(const QString& title, QWidget* parent, const char* name = nullptr);
// A frame whose controls a grid places.
struct GridFrame
{
    QGroupBox* frame = nullptr;
    QGridLayout* grid = nullptr;
};
GridFrame gridFrame(const QString& title, QWidget* parent, const char* name = nullptr);
// Tabbed pages.
QTabWidget* tabs(QWidget* parent, const char* name);
// A plain widget that holds a group of controls (a button strip, a tab's page) placed
// by `layout` (may be null: the caller lays it out); `name` may be null.
QWidget* panel(QWidget* parent, const char* name, QLayout* layout = nullptr);
// A list of rows under column headers, without tree lines.
QTreeWidget* headedList(QWidget* parent, const char* name, const QStringList& headers);

// addLabelled with the caption made the field's label: its & letter moves the focus to
// the field, and assistive tools read the caption as the field's name.
void addLabelledBuddy(QGridLayout* grid, int row, int column, const QString& caption,
                      QWidget* field, int span = 1);
// An editable drop-down list: the text typed is the value, exactly as typed, and
// `entries` are suggestions. Typing completes nothing, and a typed text that spells an
// entry (in any case) does not take it: only a choice from the list (a click, the arrow
// keys, Enter on the open list) takes an entry, and emits `activated`. Enter leaves the
// list as it is. Its box is one of the kit's (lineEdit), the keys and the context menu
// the list hands it included: a value set by code (setEditText, an entry chosen) is kept
// whole, however long, and a paste leaves out what a report cannot hold.
class EditableList : public QComboBox
{
    Q_OBJECT
public:
    explicit EditableList(QWidget* parent = nullptr);
    // Runs before the list drops down: a list filled only when it is opened.
    void setBeforePopup(std::function<void()> fill) { m_beforePopup = std::move(fill); }
    void showPopup() override;

private:
    std::function<void()> m_beforePopup;
};
EditableList* editableList(QWidget* parent, const char* name, const QStringList& entries = {},
                           ListHeight height = ListHeight::Default);

} // namespace dialogkit
