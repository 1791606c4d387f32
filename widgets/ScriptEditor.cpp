#include "widgets/ScriptEditor.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Convert.h"
#include "scripting/MemberResolve.h"
#include "scripting/ScriptColor.h"
#include "scripting/ScriptIndent.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"
#include "widgets/frmAddVariable.h"
#include "widgets/frmFindText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <climits>

namespace scriptedit {

// The text box of the editor, a box of the dialog kit (which gives back the text it was
// given, and what the user edited of it): it keeps Tab, and hands its keys, mouse,
// focus, drag and drop to the editor first.
class ScriptTextBox : public dialogkit::TextBox
{
public:
    ScriptTextBox(ScriptEditor* editor) : dialogkit::TextBox(editor), m_editor(editor)
    {
        setTabChangesFocus(false);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setAcceptDrops(true);
    }

    // The drop effect for dragged data with these keys held: copy with Ctrl, none with
    // Ctrl+Shift (or into a locked editor, or without text), move otherwise.
    Qt::DropAction dropEffect(const QMimeData* data, Qt::KeyboardModifiers keys) const
    {
        if (!dialogkit::canPaste(data) || isReadOnly())
            return Qt::IgnoreAction;
        const bool ctrl = keys & Qt::ControlModifier;
        const bool shift = keys & Qt::ShiftModifier;
        if (ctrl && shift)
            return Qt::IgnoreAction;
        return ctrl ? Qt::CopyAction : Qt::MoveAction;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_editor->keyDown(event->key(), event->modifiers())) {
            event->accept();
            return;
        }
        m_editor->keyPress(event->key(), event->text());
        dialogkit::TextBox::keyPressEvent(event);
        m_editor->placeMemberList(); // the list belongs under the text just typed
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_editor->mousePressed(event->button(), event->globalPosition().toPoint());
        if (event->button() != Qt::RightButton)
            QPlainTextEdit::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        Q_EMIT m_editor->doubleClicked();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept(); // the editor pops its own menu on the right button
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        m_editor->focusLeft();
        QPlainTextEdit::focusOutEvent(event);
    }

    void dragEnterEvent(QDragEnterEvent* event) override { dragOver(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { dragOver(event); }

    void dropEvent(QDropEvent* event) override
    {
        const Qt::DropAction effect = dropEffect(event->mimeData(), event->modifiers());
        if (effect == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        setTextCursor(cursorForPosition(event->position().toPoint()));
        m_editor->insertText(dialogkit::pastedText(this, event->mimeData()->text()));
        event->setDropAction(effect);
        event->accept();
    }

    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return dialogkit::canPaste(source) && !isReadOnly();
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (dialogkit::canPaste(source))
            m_editor->insertText(dialogkit::pastedText(this, source->text()));
    }

private:
    void dragOver(QDragMoveEvent* event)
    {
        const Qt::DropAction effect = dropEffect(event->mimeData(), event->modifiers());
        if (effect == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        setTextCursor(cursorForPosition(event->position().toPoint()));
        ensureCursorVisible();
        event->setDropAction(effect);
        event->accept();
    }

    ScriptEditor* m_editor;
};

} // namespace scriptedit

using scriptedit::ScriptTextBox;

namespace {

// Line ends as the text box keeps them: one LF each.
QString editorText(const QString& text)
{
    return dialogkit::boxLines(text);
}

// The box's characters as they are, each line end one LF: unlike the plain text, a
// no-break space stays one, so a command that rewrites lines keeps what it does not
// rewrite.
QString rawLines(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// The key's shift state as the key handler counts it: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

QIcon memberIcon(bool property)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (property) {
        painter.setBrush(QColor(0x40, 0x80, 0xC0));
        painter.setPen(QColor(0x20, 0x40, 0x80));
        painter.drawRect(3, 5, 10, 7);
    } else {
        painter.setBrush(QColor(0xC0, 0x40, 0xC0));
        painter.setPen(QColor(0x60, 0x20, 0x60));
        painter.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 8), QPoint(8, 14), QPoint(2, 8)}));
    }
    return QIcon(pixmap);
}

constexpr int EntryRole = Qt::UserRole;

} // namespace

// Colouring and re-indenting change the text and its colours without being edits of the
// user: change and selection notifications are ignored meanwhile, nothing is drawn and
// the view does not scroll. Frames nest; the outermost ends the internal edit.
class ColoringFrame
{
public:
    ColoringFrame(QPlainTextEdit* box, bool& internal, bool keepSelection = true)
        : m_box(box), m_internal(internal), m_wasInternal(internal),
          m_scroll(box->verticalScrollBar()->value()),
          m_hscroll(box->horizontalScrollBar()->value()), m_keepSelection(keepSelection),
          m_selection(box->textCursor()) // a cursor follows the edits made meanwhile
    {
        m_internal = true;
        if (!m_wasInternal)
            m_box->viewport()->setUpdatesEnabled(false);
    }
    ~ColoringFrame()
    {
        if (m_keepSelection)
            m_box->setTextCursor(m_selection);
        m_box->verticalScrollBar()->setValue(m_scroll);
        m_box->horizontalScrollBar()->setValue(m_hscroll);
        if (!m_wasInternal) {
            m_box->viewport()->setUpdatesEnabled(true);
            m_box->viewport()->update();
        }
        m_internal = m_wasInternal;
    }
    ColoringFrame(const ColoringFrame&) = delete;
    ColoringFrame& operator=(const ColoringFrame&) = delete;

private:
    QPlainTextEdit* m_box;
    bool& m_internal;
    bool m_wasInternal;
    int m_scroll;
    int m_hscroll;
    bool m_keepSelection;
    QTextCursor m_selection;
};

ScriptEditor::ScriptEditor(QWidget* parent) : QWidget(parent), m_ask(messageBoxAsk())
{
    m_txt = new ScriptTextBox(this);
    QFont font(QStringLiteral("Courier New TUR"));
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::TypeWriter);
    m_txt->setFont(font);
    // Tab and Shift+Tab shift lines here; Ctrl+Tab and Ctrl+Shift+Tab leave the editor.
    dialogkit::ctrlTabLeaves(m_txt);

    m_list = new QListWidget(this);
    m_list->setFont(QFont(QStringLiteral("Arial"), 9));
    m_list->setFixedSize(200, 150);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->hide();
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { commitMember(); });

    m_tip = dialogkit::label(QString(), this);
    m_tip->setFont(QFont(QStringLiteral("Arial"), 9));
    m_tip->setWordWrap(true);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tip->setContentsMargins(1, 1, 1, 1);
    m_tip->setAutoFillBackground(true);
    m_tip->setPalette(QToolTip::palette());
    m_tip->setFrameShape(QFrame::Box);
    m_tip->hide();

    m_lineAsk = [this] {
        // A line number is read as every typed number is; text that is none is refused
        // with the form a number takes, and the box stays open to mend it.
        const auto accepts = [](QWidget* dialog, const QString& answer) {
            if (answer.trimmed().isEmpty() || dialognumbers::read(answer))
                return true;
            ShowMessage(dialognumbers::refusal(ScriptEditor::tr("Line must be numeric!")),
                        MsgStyle::Exclamation, ScriptEditor::tr("Goto Line"), dialog);
            return false;
        };
        return dialogkit::inputText(this, tr("Goto Line"), tr("Enter Line:"), accepts);
    };

    connect(m_txt, &QPlainTextEdit::textChanged, this, &ScriptEditor::textChanged);
    connect(m_txt, &QPlainTextEdit::cursorPositionChanged, this, &ScriptEditor::selectionChanged);
    setFocusProxy(m_txt);
}

ScriptEditor::~ScriptEditor() = default;

QPlainTextEdit* ScriptEditor::textBox() const
{
    return m_txt;
}

QString ScriptEditor::script() const
{
    return m_txt->text();
}

void ScriptEditor::setScript(const QString& text)
{
    m_indentFromLine = -1;
    m_txt->setText(text); // an ordinary change: hosts hear of it once
    colorizeRange(0, 0);
    m_txt->document()->clearUndoRedoStacks();
    m_coloringReady = true;
    m_editedLine = -1;
    m_dirty = false;
}

bool ScriptEditor::isLocked() const
{
    return m_txt->isReadOnly();
}

void ScriptEditor::setLocked(bool locked)
{
    m_txt->setReadOnly(locked);
}

QFont ScriptEditor::scriptFont() const
{
    return m_txt->font();
}

void ScriptEditor::setScriptFont(const QFont& font)
{
    m_txt->setFont(font);
    m_indentFromLine = -1;
    colorizeRange(0, 0);
    m_txt->document()->clearUndoRedoStacks();
    m_coloringReady = true;
    m_editedLine = -1;
}

int ScriptEditor::addReferenceWithXML(const QString& document)
{
    return m_model.addReferenceWithXML(document);
}

namespace {

std::shared_ptr<vb::Object> createRegisteredClass(const QString& className)
{
    return automation::ClassRegistry::instance().create(className);
}

} // namespace

int ScriptEditor::addReference(const QString& fileName, const QString& libName)
{
    return m_model.addReference(fileName, libName, createRegisteredClass);
}

void ScriptEditor::addInterfaceFromObject(int referenceId, const vb::Variant& object,
                                          const QString& interfaceName)
{
    m_model.addInterfaceFromObject(referenceId, object, interfaceName, createRegisteredClass);
}

void ScriptEditor::addVariable(const QString& name, int referenceId, const vb::Variant& interfaceId)
{
    m_model.addVariable(name, referenceId, interfaceId);
}

void ScriptEditor::initObjectModel(bool group, bool section)
{
    scripting::initScriptModel(m_model, group, section);
}

// ---- selection ----

int ScriptEditor::selStart() const
{
    return m_txt->textCursor().selectionStart();
}

void ScriptEditor::setSelStart(int start)
{
    QTextCursor c = m_txt->textCursor();
    c.setPosition(qBound(0, start, m_txt->document()->characterCount() - 1));
    m_txt->setTextCursor(c);
}

int ScriptEditor::selLength() const
{
    const QTextCursor c = m_txt->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void ScriptEditor::setSelLength(int length)
{
    QTextCursor c = m_txt->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(qBound(start, start + qMax(0, length), m_txt->document()->characterCount() - 1),
                  QTextCursor::KeepAnchor);
    m_txt->setTextCursor(c);
}

QString ScriptEditor::selText() const
{
    return m_txt->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

void ScriptEditor::setSelText(const QString& text)
{
    if (isLocked())
        return;
    m_txt->textCursor().insertText(editorText(text));
}

// ---- commands ----

void ScriptEditor::copy()
{
    if (selLength() < 1)
        return;
    QApplication::clipboard()->setText(selText());
}

void ScriptEditor::cut()
{
    if (selLength() < 1 || isLocked())
        return;
    copy();
    m_txt->textCursor().removeSelectedText();
}

void ScriptEditor::deleteSelection()
{
    if (selLength() < 1 || isLocked())
        return;
    m_txt->textCursor().removeSelectedText();
}

void ScriptEditor::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (dialogkit::canPaste(data))
        insertText(dialogkit::pastedText(m_txt, data->text()));
}

void ScriptEditor::undo()
{
    if (!isLocked())
        m_txt->undo();
}

static frmFindText* findDialogOf(frmFindText* own)
{
    return own ? own : frmFindText::shared();
}

void ScriptEditor::find()
{
    findDialogOf(m_findDialog)->FindText(m_txt, selText());
}

void ScriptEditor::replace()
{
    findDialogOf(m_findDialog)->ReplaceText(m_txt, selText());
}

void ScriptEditor::findNext()
{
    findDialogOf(m_findDialog)->RepeatLastFind(m_txt);
}

void ScriptEditor::gotoLine(int line)
{
    if (line < 0) {
        const QString answer = m_lineAsk ? m_lineAsk() : QString();
        const std::optional<double> typed = dialognumbers::read(answer);
        if (answer.isEmpty() || !typed)
            return;
        const double number = vb::roundHalfEven(*typed);
        if (number < 1 || number > INT_MAX)
            return;
        line = int(number);
    }
    const QTextBlock block =
        line == 0 ? m_txt->textCursor().block() : m_txt->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor c = m_txt->textCursor();
    c.setPosition(block.position());
    m_txt->setTextCursor(c);
}

void ScriptEditor::indent()
{
    if (isLocked())
        return;
    {
        ColoringFrame frame(m_txt, m_internalEdit, false);
        m_coloringReady = false;
        const QString text = editorText(scripting::indentCode(rawLines(m_txt)));
        QTextCursor all(m_txt->document());
        all.select(QTextCursor::Document);
        all.insertText(text);
        colorizeRange(0, 0);
        m_coloringReady = true;
    }
}

void ScriptEditor::addVariableCommand()
{
    frmAddVariable dialog(this);
    dialog.setAsk(m_ask);
    connect(&dialog, &frmAddVariable::fillReferences, this, [this](QComboBox* cb) {
        cb->clear();
        for (int i = 0; i < m_model.references().size(); ++i)
            cb->addItem(m_model.references().at(i).libName, i + 1);
    });
    connect(&dialog, &frmAddVariable::fillInterfaces, this, [this](QComboBox* cb, int ref) {
        cb->clear();
        if (const scripting::ScriptReference* r = m_model.reference(ref)) {
            for (int i = 0; i < r->interfaces.size(); ++i)
                cb->addItem(r->interfaces.at(i).name, i + 1);
        }
    });
    int ref = -1;
    int iface = -1;
    const QString name = dialog.AddVariable(selText(), &ref, &iface);
    if (!name.isEmpty() && ref >= 1 && iface >= 1)
        m_model.addVariable(name, ref, vb::Variant(qint32(iface)));
}

QMenu* ScriptEditor::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(tr("Edit"), this);
        auto add = [this](const QString& caption, const QString& keys, auto slot) {
            QAction* action = m_menu->addAction(caption, this, slot);
            action->setShortcut(QKeySequence(keys));
            action->setShortcutVisibleInContextMenu(true);
            action->setShortcutContext(Qt::WidgetShortcut); // the keys go through keyDown
            return action;
        };
        add(tr("Undo"), "Ctrl+Z", &ScriptEditor::undo)->setObjectName("mnuUndo");
        m_menu->addSeparator();
        add(tr("Cut"), "Ctrl+X", &ScriptEditor::cut)->setObjectName("mnuCut");
        add(tr("Copy"), "Ctrl+C", &ScriptEditor::copy)->setObjectName("mnuCopy");
        add(tr("Paste"), "Ctrl+V", &ScriptEditor::paste)->setObjectName("mnuPaste");
        add(tr("Delete"), "Del", &ScriptEditor::deleteSelection)->setObjectName("mnuDelete");
        m_menu->addSeparator();
        add(tr("Goto Line..."), "Ctrl+G", [this] { gotoLine(-1); })->setObjectName("mnuGotoLine");
        add(tr("Indent"), "Ctrl+I", &ScriptEditor::indent)->setObjectName("mnuIndent");
        add(tr("Find..."), "Ctrl+F", &ScriptEditor::find)->setObjectName("mnuFind");
        add(tr("Replace..."), "Ctrl+H", &ScriptEditor::replace)->setObjectName("mnuReplace");
        add(tr("Repeat Last Find"), "F3", &ScriptEditor::findNext)->setObjectName("mnuRepeatFind");
        m_menu->addSeparator();
        m_menu->addAction(tr("Add Variable"), this, &ScriptEditor::addVariableCommand)
            ->setObjectName("mnuAddVariable");
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const bool selected = selLength() >= 1;
    const bool editable = !isLocked();
    auto enable = [this](const char* name, bool on) {
        m_menu->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(on);
    };
    enable("mnuUndo", editable && m_txt->document()->isUndoAvailable());
    enable("mnuCut", editable && selected);
    enable("mnuCopy", selected);
    enable("mnuPaste", editable && dialogkit::canPaste(data));
    enable("mnuDelete", editable && selected);
    enable("mnuIndent", editable);
    enable("mnuReplace", editable);
    return m_menu;
}

// ---- events of the text box ----

bool ScriptEditor::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const int shift = shiftState(modifiers);
    const bool ctrl = shift == 2;
    const bool ctrlOrCtrlShift = shift == 2 || shift == 3;
    const bool listShown = m_list->isVisible();
    switch (key) {
    case Qt::Key_Escape: {
        const bool shown = listShown || m_tip->isVisible();
        hidePopups();
        return shown;
    }
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!listShown)
            return false;
        moveListSelection(key == Qt::Key_Down       ? 1
                          : key == Qt::Key_Up       ? -1
                          : key == Qt::Key_PageDown ? 10
                                                    : -10);
        return true;
    case Qt::Key_Tab:
        blockIndent(shift);
        return true;
    case Qt::Key_Backtab:
        blockIndent(shift | 1);
        return true;
    case Qt::Key_Z:
        if (!ctrl)
            return false;
        undo();
        return true;
    case Qt::Key_C:
        if (!ctrlOrCtrlShift)
            return false;
        copy();
        return true;
    case Qt::Key_Insert:
        if (ctrl)
            copy();
        else if (shift == 1 || shift == 3)
            paste();
        else
            return false;
        return true;
    case Qt::Key_V:
        if (!ctrlOrCtrlShift)
            return false;
        paste();
        return true;
    case Qt::Key_X:
        if (!ctrlOrCtrlShift)
            return false;
        cut();
        return true;
    case Qt::Key_Delete:
        if (shift != 1)
            return false;
        cut();
        return true;
    case Qt::Key_F:
        if (!ctrl)
            return false;
        find();
        return true;
    case Qt::Key_H:
        if (!ctrl)
            return false;
        replace();
        return true;
    case Qt::Key_G:
        if (!ctrl)
            return false;
        gotoLine(-1);
        return true;
    case Qt::Key_F3:
        findNext();
        return true;
    case Qt::Key_Space:
        if (!ctrl)
            return false;
        showCallTip(false);
        return true;
    default:
        return false;
    }
}

void ScriptEditor::keyPress(int key, const QString& text)
{
    if (isLocked())
        return; // nothing is typed
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool backspace = key == Qt::Key_Backspace;
    if (!enter && !backspace && text.isEmpty())
        return; // not a character
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    if (enter) {
        if (m_list->isVisible())
            commitMember();
        m_indentFromLine = m_txt->textCursor().blockNumber();
    } else {
        m_indentFromLine = -1;
    }
    if (ch == u'.') {
        if (m_list->isVisible())
            commitMember();
        else
            showMemberList(false);
    }
    if (m_list->isVisible()) {
        if (ch == u' ' || ch == u'(') {
            commitMember();
        } else if (backspace) {
            if (m_listFilter.isEmpty()) {
                m_list->hide();
            } else {
                m_listFilter.chop(1);
                selectFilterEntry();
            }
        } else if (!enter && ch.isLetter()) {
            m_listFilter += ch;
            selectFilterEntry();
        }
    } else if (ch == u' ' && !m_tip->isVisible()) {
        showCallTip(true);
    }
}

void ScriptEditor::textChanged()
{
    if (m_internalEdit)
        return;
    Q_EMIT changed();
    m_dirty = true;
    if (m_indentFromLine > -1) {
        const int count = scripting::countLeadingBlanks(
            m_txt->document()->findBlockByNumber(m_indentFromLine).text());
        m_indentFromLine = -1;
        if (count > 0 && !isLocked())
            m_txt->textCursor().insertText(QString(count, u' '));
    }
    if (m_coloringReady && m_editedLine < 0) {
        m_editedLine = caretLine();
        resetLineColor(m_editedLine);
    }
}

void ScriptEditor::selectionChanged()
{
    if (m_internalEdit)
        return;
    const QTextCursor c = m_txt->textCursor();
    Q_EMIT lineChanged(m_txt->document()->findBlock(c.selectionEnd()).blockNumber() + 1);
    if (m_editedLine < 0)
        return;
    const int line = caretLine();
    if (line != m_editedLine) {
        m_tip->hide();
        const QTextBlock edited = m_txt->document()->findBlockByNumber(m_editedLine);
        m_editedLine = -1;
        if (edited.isValid())
            colorizeRange(edited.position(), edited.length());
    } else if (m_tip->isVisible() && m_tipLine != line) {
        m_tip->hide();
    }
}

void ScriptEditor::mousePressed(Qt::MouseButton button, const QPoint& globalPos)
{
    m_list->hide();
    if (button == Qt::RightButton)
        contextMenu()->popup(globalPos);
}

void ScriptEditor::focusLeft()
{
    hidePopups();
}

void ScriptEditor::insertText(const QString& text)
{
    if (isLocked())
        return;
    {
        ColoringFrame frame(m_txt, m_internalEdit, false);
        QTextDocument* doc = m_txt->document();
        const int a = m_txt->textCursor().block().position();
        QTextCursor c = m_txt->textCursor();
        c.insertText(editorText(text));
        m_txt->setTextCursor(c);
        const QTextBlock next = c.block().next();
        const int b = next.isValid() ? next.position() : doc->characterCount() - 1;
        colorizeRange(a, b - a);
        resetLineColor(-1);
        m_editedLine = caretLine();
        m_indentFromLine = -1;
        m_coloringReady = true;
    }
    Q_EMIT changed();
    m_dirty = true;
}

void ScriptEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_txt->setGeometry(0, 0, width(), height());
}

// ---- colouring ----

int ScriptEditor::caretLine() const
{
    const QTextCursor c = m_txt->textCursor();
    return m_txt->document()->findBlock(c.selectionStart()).blockNumber();
}

void ScriptEditor::colorizeRange(int start, int length)
{
    ColoringFrame frame(m_txt, m_internalEdit);
    m_coloringReady = false;
    const QTextDocument* doc = m_txt->document();
    if (start < 1 || length < 1)
        colorBlocks(0, doc->blockCount() - 1);
    else
        colorBlocks(doc->findBlock(start).blockNumber(),
                    doc->findBlock(start + length - 1).blockNumber());
    m_coloringReady = true;
}

// Words, strings and comments never cross a line end, so the lines are coloured one by
// one. The colours are the lines' display formats: they are no edit of the text, so
// they neither enter the undo history nor mark the script changed.
void ScriptEditor::colorBlocks(int first, int last)
{
    QTextDocument* doc = m_txt->document();
    const QStringList variables = m_model.variableNames();
    auto format = [](qint32 colour) {
        QTextCharFormat f;
        f.setForeground(richedit::colorFromLong(colour));
        return f;
    };
    for (int n = first; n <= last; ++n) {
        const QTextBlock block = doc->findBlockByNumber(n);
        if (!block.isValid())
            break;
        const scripting::Coloring coloring = scripting::colorize(block.text(), variables);
        for (const scripting::Respelling& r : coloring.respellings) {
            QTextCursor c(doc);
            c.setPosition(block.position() + r.start);
            c.setPosition(block.position() + r.start + r.oldLength, QTextCursor::KeepAnchor);
            c.insertText(r.text);
        }
        QList<QTextLayout::FormatRange> ranges;
        for (const scripting::ColourRun& run : coloring.runs) {
            const qint32 colour = run.colour == scripting::Colour::Keyword    ? m_keywordColor
                                  : run.colour == scripting::Colour::Variable ? m_variableColor
                                                                              : m_commentColor;
            ranges.append({run.start, run.length, format(colour)});
        }
        block.layout()->setFormats(ranges);
        doc->markContentsDirty(block.position(), block.length());
    }
}

void ScriptEditor::resetLineColor(int line)
{
    ColoringFrame frame(m_txt, m_internalEdit);
    QTextDocument* doc = m_txt->document();
    const QTextBlock block = doc->findBlockByNumber(line < 0 ? caretLine() : line);
    if (!block.isValid())
        return;
    block.layout()->clearFormats();
    doc->markContentsDirty(block.position(), block.length());
}

// ---- indentation ----

void ScriptEditor::blockIndent(int shift)
{
    if (m_list->isVisible()) {
        commitMember();
        return;
    }
    if (isLocked())
        return;
    const QTextCursor c = m_txt->textCursor();
    const std::optional<scripting::BlockEdit> edit = scripting::blockIndent(
        rawLines(m_txt), c.selectionStart(), c.selectionEnd() - c.selectionStart(), shift);
    if (!edit)
        return;
    const int scroll = m_txt->verticalScrollBar()->value();
    if (edit->replaces) {
        QTextCursor replace(m_txt->document());
        replace.setPosition(edit->start);
        replace.setPosition(edit->start + edit->length, QTextCursor::KeepAnchor);
        replace.insertText(edit->text); // an ordinary edit: hosts hear of it
    }
    QTextCursor select(m_txt->document());
    select.setPosition(edit->selStart);
    select.setPosition(edit->selStart + edit->selLength, QTextCursor::KeepAnchor);
    m_txt->setTextCursor(select);
    if (edit->block)
        colorizeRange(edit->selStart, edit->selLength);
    m_txt->verticalScrollBar()->setValue(scroll);
}

// ---- member lists and call tips ----

QPoint ScriptEditor::pointOfChar(int position) const
{
    QTextCursor c(m_txt->document());
    c.setPosition(qBound(0, position, m_txt->document()->characterCount() - 1));
    return m_txt->viewport()->mapTo(this, m_txt->cursorRect(c).topLeft());
}

void ScriptEditor::showMemberList(bool callTip)
{
    m_listFilter.clear();
    const int caret = m_txt->textCursor().selectionStart();
    m_memberStart = caret + 1;
    if (isLocked())
        return;
    const scripting::MemberList list =
        scripting::openMemberList(m_txt->toPlainText(), caret, m_model, callTip);
    if (list.ref < 1 || list.iface < 0)
        return;
    m_memberStart = list.memberStart;
    m_listFilter = list.filter;
    m_list->clear();
    for (const scripting::MemberEntry& e : list.entries) {
        auto* item = new QListWidgetItem(memberIcon(e.isProperty), e.name, m_list);
        item->setData(EntryRole, QList<QVariant>{e.ref, e.iface, e.member});
    }
    // Eight whole entries high.
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * 8 + 2 * m_list->frameWidth());
    bool show = true;
    if (!m_listFilter.isEmpty()) {
        const int first = scripting::findEntry(list.entries, m_listFilter);
        if (first < 0) {
            m_list->setCurrentRow(-1);
        } else {
            m_list->setCurrentRow(first);
            if (scripting::findEntry(list.entries, m_listFilter, first + 1) < 0) {
                show = false;
                commitMember();
            }
        }
    }
    if (!show)
        return;
    placeMemberList();
    if (m_listFilter.isEmpty())
        m_list->setCurrentRow(0);
    m_list->show();
    m_list->raise();
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
}

// 17 pixels below the top of the member's first character, moved left or above the line
// when it would leave the control.
void ScriptEditor::placeMemberList()
{
    QPoint p = pointOfChar(m_memberStart) + QPoint(0, 17);
    if (p.x() + m_list->width() > width())
        p.setX(width() - m_list->width());
    if (p.y() + m_list->height() > height())
        p.setY(p.y() - m_list->height() - 17);
    m_list->move(p);
}

void ScriptEditor::commitMember()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected() || isLocked())
        return;
    const QList<QVariant> tag = item->data(EntryRole).toList();
    const QString text = m_txt->toPlainText();
    if (m_memberStart > text.size()) {
        m_list->hide();
        return;
    }
    const int scroll = m_txt->verticalScrollBar()->value();
    QTextCursor c(m_txt->document());
    c.setPosition(m_memberStart);
    c.setPosition(m_memberStart + scripting::wordLengthAt(text, m_memberStart),
                  QTextCursor::KeepAnchor);
    m_txt->setTextCursor(c);
    m_txt->textCursor().insertText(item->text());
    m_list->hide();
    drawCallTip(tag.value(0).toInt(), tag.value(1).toInt(), tag.value(2).toInt());
    m_txt->verticalScrollBar()->setValue(scroll);
}

void ScriptEditor::showCallTip(bool space)
{
    const QString text = m_txt->toPlainText();
    const int caret = m_txt->textCursor().selectionStart();
    const scripting::Resolution r =
        scripting::resolveExpression(text, caret, m_model, true, true, caret + 1);
    m_memberStart = r.memberStart;
    if (r.ref > 0 && r.iface >= 0 && r.member > 0) {
        drawCallTip(r.ref, r.iface, r.member);
        return;
    }
    if (space || r.ref <= 0 || r.iface < 0 || caret < 1)
        return;
    const QChar c = text.at(caret - 1);
    if (c == u'.' ||
        ((c == u')' || scripting::charClass(c) == scripting::WordChar) && m_memberStart <= caret))
        showMemberList(true);
}

void ScriptEditor::drawCallTip(int ref, int iface, int member)
{
    const scripting::ScriptMethod* m = m_model.method(ref, iface, member);
    if (!m || m->isProperty) {
        m_tip->hide();
        return;
    }
    const QString text = scripting::callTipText(m->name, m->params, m->returnType);
    m_tipLine = m_txt->document()->findBlock(m_memberStart).blockNumber();
    QPoint p = pointOfChar(m_memberStart) + QPoint(0, 17);
    const QFontMetrics metrics(m_tip->font());
    int w = metrics.horizontalAdvance(text) + 5;
    if (width() - p.x() < w) {
        w = width() - p.x();
        if (w < 300) {
            w = 300;
            p.setX(width() - 300);
        }
    }
    const QRect measured = metrics.boundingRect(QRect(1, 1, w - 4, 10000), Qt::TextWordWrap, text);
    m_tip->setText(text);
    m_tip->setGeometry(p.x(), p.y(), w, measured.height() + 3 + 2);
    m_tip->show();
    m_tip->raise();
}

void ScriptEditor::hidePopups()
{
    m_list->hide();
    m_tip->hide();
}

void ScriptEditor::selectFilterEntry()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->text().startsWith(m_listFilter, Qt::CaseInsensitive)) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            return;
        }
    }
}

void ScriptEditor::moveListSelection(int by)
{
    const int row = m_list->currentRow() + by;
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
}
