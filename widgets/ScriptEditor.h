#pragma once

#include "scripting/ScriptModel.h"
#include "widgets/AskUser.h"

#include <QFont>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class frmFindText;

namespace scriptedit {
class ScriptTextBox;
}

// The script editor control: one VBScript text, coloured as it is typed (keywords,
// declared script variables, comments), with re-indentation, member lists and call tips
// from the object model, find and replace, and its own context menu.
//
// What a host needs of it is small, and a QPlainTextEdit-like stand-in can offer the
// same: script()/setScript() for the text, isLocked()/setLocked() for read-only, the
// signals changed() and doubleClicked(), and initObjectModel(group, section) to learn
// the object model ("VorT", and "VorG"/"VorS" for group and section scripts).
class ScriptEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget* parent = nullptr);
    ~ScriptEditor() override;

    // The whole text: what was set, every character and line end of it, and what the
    // user edited of it (a line the user begins ends as the text's first line did, CR
    // LF when it had none). Setting it colours it (keywords and variables
    // take their canonical spelling), empties the undo history, raises changed() once
    // and leaves the editor not dirty.
    QString script() const;
    void setScript(const QString& text);

    // A locked editor shows its text but nothing changes it: typing, paste, cut, delete,
    // indent, drop and replace are refused.
    bool isLocked() const;
    void setLocked(bool locked);

    // True after any change the user made since the script was last set.
    bool isDirty() const { return m_dirty; }

    // The text's font: the whole text is coloured again and the undo history emptied.
    QFont scriptFont() const;
    void setScriptFont(const QFont& font);

    // Colours as Long colour values (red in the low byte); a change applies from the
    // next colouring on.
    qint32 keywordColor() const { return m_keywordColor; }
    void setKeywordColor(qint32 color) { m_keywordColor = color; }
    qint32 variableColor() const { return m_variableColor; }
    void setVariableColor(qint32 color) { m_variableColor = color; }
    qint32 commentColor() const { return m_commentColor; }
    void setCommentColor(qint32 color) { m_commentColor = color; }

    // The object model: the editor's own document (read by the first initObjectModel or
    // addReferenceWithXML with no text), references and declared variables.
    QString typeLibXml() const { return m_model.typeLibXml(); }
    void setTypeLibXml(const QString& text) { m_model.setTypeLibXml(text); }
    int addReferenceWithXML(const QString& document);
    // References from Typelens, made by class name through the program's class registry
    // when it is installed; without it addReference answers 0 (an empty `fileName`
    // still adds an empty reference) and addInterfaceFromObject adds nothing.
    // addReference reads a description file's dispatch interfaces; addInterfaceFromObject
    // adds a live object's members as interface `interfaceName` of a reference.
    int addReference(const QString& fileName, const QString& libName);
    void addInterfaceFromObject(int referenceId, const vb::Variant& object,
                                const QString& interfaceName);
    void addVariable(const QString& name, int referenceId, const vb::Variant& interfaceId);
    const scripting::ScriptModel& model() const { return m_model; }
    // Reads the object model (the editor's own document, or the built-in one) and
    // declares "VorT", with `group` "VorG" and with `section` "VorS".
    void initObjectModel(bool group, bool section);

    // Selection, 0-based.
    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;
    void setSelText(const QString& text);

    // Commands of the context menu and the keys.
    void copy();
    void cut();
    void deleteSelection();
    void paste();
    void undo();
    void find();
    void replace();
    void findNext();
    // Moves the caret to the start of 1-based line `line`; below 0 asks for the line.
    void gotoLine(int line);
    // Re-indents the whole script; no change() and dirtiness stays as it was.
    void indent();
    // Asks for a variable name and an interface, and declares it.
    void addVariableCommand();

    // Collaborators; tests hand in their own. The find dialog defaults to the program's
    // shared one, questions to the program's message box, the Goto Line question to an
    // input box.
    void setFindDialog(frmFindText* dialog) { m_findDialog = dialog; }
    void setAsk(AskUser ask) { m_ask = std::move(ask); }
    void setLineAsk(std::function<QString()> ask) { m_lineAsk = std::move(ask); }

    // The parts, for hosts and tests.
    QPlainTextEdit* textBox() const;
    QListWidget* memberList() const { return m_list; }
    QLabel* callTip() const { return m_tip; }
    // The context menu as it would pop up now.
    QMenu* contextMenu();

Q_SIGNALS:
    void changed();
    void doubleClicked();
    // The 1-based line that holds the end of the selection, on every selection change.
    void lineChanged(int line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class scriptedit::ScriptTextBox;

    // Events of the text box.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyPress(int key, const QString& text);
    void textChanged();
    void selectionChanged();
    void mousePressed(Qt::MouseButton button, const QPoint& globalPos);
    void focusLeft();
    void insertText(const QString& text);

    // Colouring.
    void colorizeRange(int start, int length);
    void colorBlocks(int first, int last);
    void resetLineColor(int line);
    int caretLine() const;

    // Indentation.
    void blockIndent(int shift);

    // Member lists and call tips.
    void showMemberList(bool callTip);
    void placeMemberList();
    void commitMember();
    void showCallTip(bool space);
    void drawCallTip(int ref, int iface, int member);
    void hidePopups();
    void selectFilterEntry();
    void moveListSelection(int by);
    QPoint pointOfChar(int position) const;

    scriptedit::ScriptTextBox* m_txt = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_tip = nullptr;
    QMenu* m_menu = nullptr;
    frmFindText* m_findDialog = nullptr;
    AskUser m_ask;
    std::function<QString()> m_lineAsk;

    scripting::ScriptModel m_model;
    qint32 m_keywordColor = 0xFF0000;
    qint32 m_variableColor = 255;
    qint32 m_commentColor = 32768;
    bool m_dirty = false;

    bool m_internalEdit = false;
    bool m_coloringReady = false;
    int m_editedLine = -1;
    int m_indentFromLine = -1;

    int m_memberStart = 0;
    QString m_listFilter;
    int m_tipLine = -1;
};
