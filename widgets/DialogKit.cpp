#include "widgets/DialogKit.h"

#include "platform/xml/XmlChars.h"
#include "report/KelFont.h"
#include "widgets/DialogNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <utility>

namespace dialogkit {

QPushButton* button(const QString& text, QWidget* parent, const char* name)
{
    // Qt's own push button: in a dialog it is an auto-default one, which presses itself
    // on Enter while it has the focus.
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

namespace {

// Enter or the keypad's Enter, without modifiers.
bool isEnter(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    return (key->key() == Qt::Key_Return && modifiers == Qt::NoModifier) ||
           (key->key() == Qt::Key_Enter && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier);
}

void press(QPushButton* b)
{
    if (b && b->isVisible() && b->isEnabled())
        b->click();
}

// Enter and Escape once they reach the dialog, that is once no control has taken them
// for itself: a focused auto-default button has pressed itself, a box of several lines
// has started a new one.
class DialogKeys : public QObject
{
    Q_OBJECT
public:
    DialogKeys(QDialog* dialog, QPushButton* defaultButton, QPushButton* cancelButton)
        : QObject(dialog), m_dialog(dialog), m_default(defaultButton), m_cancel(cancelButton)
    {
        if (defaultButton)
            defaultButton->setDefault(true);
        dialog->installEventFilter(this);
        fitTitle(dialog);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show && !m_default)
            noAutoDefault();
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Cancel)) {
            if (!m_cancel)
                return false; // QDialog rejects
            press(m_cancel);
            return true;
        }
        if (!isEnter(key))
            return false;
        // A focused button that is no auto-default one leaves Enter to its dialog.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        press(focused && focused->window() == m_dialog ? focused : m_default.data());
        return true;
    }

private:
    // Shown without a default button, a dialog would make its first auto-default button
    // the default one (and every button that takes the focus after it): its buttons press
    // only themselves.
    void noAutoDefault()
    {
        const auto buttons = m_dialog->findChildren<QPushButton*>();
        for (QPushButton* b : buttons)
            if (b->window() == m_dialog)
                b->setAutoDefault(false);
    }

    QDialog* m_dialog;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_cancel;
};

// Enter in one box, taken before the box (and so before its dialog) sees it. While the
// box has the focus its button shows as the default one, as it is the one Enter presses.
class BoxEnter : public QObject
{
    Q_OBJECT
public:
    BoxEnter(QWidget* box, QPushButton* button) : QObject(box), m_button(button)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (!m_button)
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_previous = nullptr;
            const auto buttons = m_button->window()->findChildren<QPushButton*>();
            for (QPushButton* b : buttons)
                if (b->isDefault() && b != m_button)
                    m_previous = b;
            m_button->setDefault(true);
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            m_button->setDefault(false);
            if (m_previous)
                m_previous->setDefault(true);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
            return false;
        press(m_button.data());
        return true;
    }

private:
    QPointer<QPushButton> m_button;
    // The default button while the box does not have the focus.
    QPointer<QPushButton> m_previous;
};

// Ctrl+Tab and Ctrl+Shift+Tab in a box that keeps Tab, taken before the box sees them:
// the focus moves on as Tab and Shift+Tab move it from any other control. On a tab page
// the page stays; the next control of the window's tab chain takes the focus.
class CtrlTabLeaves : public QObject
{
    Q_OBJECT
public:
    explicit CtrlTabLeaves(QWidget* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool forward = key->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier;
        const bool back = (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab) &&
                          modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!forward && !back)
            return false;
        // The box takes the key before any shortcut of its window can.
        event->accept();
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        // Handed to the window as a plain Tab, the key walks the tab chain from the box
        // the way Qt walks it, focus proxies and hidden pages included.
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(m_box->window(), &tab);
        return true;
    }

private:
    QWidget* m_box;
};

} // namespace

namespace {

// Qt's input dialog, whose OK (or Enter) closes it only on an answer the check takes.
class CheckedInput : public QInputDialog
{
public:
    CheckedInput(QWidget* owner, InputCheck accepts)
        : QInputDialog(owner), m_accepts(std::move(accepts))
    {}

    void done(int result) override
    {
        if (result == QDialog::Accepted && m_accepts && !m_accepts(this, textValue())) {
            if (auto* box = findChild<QLineEdit*>()) {
                box->setFocus(Qt::OtherFocusReason);
                box->selectAll();
            }
            return;
        }
        QInputDialog::done(result);
    }

private:
    InputCheck m_accepts;
};

} // namespace

QString inputText(QWidget* owner, const QString& title, const QString& prompt,
                  const InputCheck& accepts)
{
    CheckedInput dialog(owner, accepts);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    if (auto* box = dialog.findChild<QLineEdit*>())
        boxRules(box);
    fitTitle(&dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void dialogKeys(QDialog* dialog, QPushButton* defaultButton, QPushButton* cancelButton)
{
    new DialogKeys(dialog, defaultButton, cancelButton);
}

void enterPresses(QWidget* box, QPushButton* button)
{
    new BoxEnter(box, button);
}

void ctrlTabLeaves(QWidget* box)
{
    new CtrlTabLeaves(box);
}

namespace {

// Qt's longest text for a box, which Qt would cut even text set by code to; the kit's
// boxes take any length.
constexpr int AnyLength = std::numeric_limits<int>::max();

// Why the last edit a box's rules refused was refused.
enum class Refusal
{
    None,
    Limit,
    Characters
};

} // namespace

QAction* pasteAction(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions)
        if (a->objectName() == u"edit-paste" || a->text().startsWith(QLineEdit::tr("&Paste")))
            return a;
    return nullptr;
}

namespace {

// The rules of a box of one line, as its validator: Qt asks it after every change of the
// text (what was set, typed, pasted, dropped, undone) and undoes an edit it answers
// Invalid for, keeping the selection and the undo history. Text set by code leaves the
// box unmodified and is taken as it is. Of an edit it sees what was inserted: an edit
// that brings characters a report cannot hold is refused, and so is one that inserts
// anything while leaving the text over the limit. A text the box held before is taken
// again as it is (undo and redo).
class BoxRules : public QValidator
{
    Q_OBJECT
public:
    BoxRules(QLineEdit* box, int limit) : QValidator(box), m_box(box), m_limit(limit)
    {
        box->setMaxLength(AnyLength);
        m_last = box->text();
        m_held.insert(qHash(m_last));
        connect(box, &QLineEdit::inputRejected, this, &BoxRules::tell);
        box->installEventFilter(this);
    }

    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }

    // The keys of an editable list reach its box through the list: the list has the
    // focus (the box's focus proxy) and hands the box its key presses and context menu
    // itself, past the box's event filters. The rules take them where the list gets them.
    void takeKeysOf(QComboBox* list)
    {
        m_list = list;
        list->installEventFilter(this);
    }
    bool takesKeysOf(const QComboBox* list) const { return list && m_list == list; }

    State validate(QString& input, int& /*pos*/) const override
    {
        const size_t key = qHash(input);
        if (!m_box->isModified() || m_held.contains(key)) {
            m_last = input;
            m_held.insert(key);
            return Acceptable;
        }
        // What the edit inserted: the text between what it kept at either end.
        const QString& before = m_last;
        const qsizetype most = qMin(before.size(), input.size());
        qsizetype head = 0;
        while (head < most && before.at(head) == input.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < most - head &&
               before.at(before.size() - 1 - tail) == input.at(input.size() - 1 - tail))
            ++tail;
        const QStringView inserted = QStringView(input).sliced(head, input.size() - head - tail);
        if (xml::firstNonXmlChar(inserted) >= 0) {
            m_refusal = Refusal::Characters;
            return Invalid;
        }
        if (m_limit > 0 && input.size() > m_limit && !inserted.isEmpty()) {
            m_refusal = Refusal::Limit;
            return Invalid;
        }
        m_last = input;
        m_held.insert(key);
        return Acceptable;
    }

protected:
    // A paste of text holding characters a report cannot hold inserts the rest of it;
    // any other paste is Qt's own.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box && !handedOn(event))
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->matches(QKeySequence::Paste) || !needsCleanPaste(QClipboard::Clipboard))
                return false;
            key->accept();
            if (event->type() == QEvent::KeyPress)
                cleanPaste(QClipboard::Clipboard);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection() ||
                !needsCleanPaste(QClipboard::Selection))
                return false;
            m_box->setCursorPosition(m_box->cursorPositionAt(mouse->position().toPoint()));
            cleanPaste(QClipboard::Selection);
            return true;
        }
        case QEvent::ContextMenu: {
            if (!needsCleanPaste(QClipboard::Clipboard))
                return false;
            // The box's own menu, its Paste inserting what can be kept.
            QMenu* menu = m_box->createStandardContextMenu();
            if (QAction* paste = pasteAction(menu)) {
                disconnect(paste, &QAction::triggered, nullptr, nullptr);
                connect(paste, &QAction::triggered, this,
                        [this] { cleanPaste(QClipboard::Clipboard); });
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (m_redropping || !data || !data->hasText() || storable(data->text()))
                return false;
            // Dropped again as the text that can be kept.
            QMimeData kept;
            kept.setText(pastedText(m_box, data->text()));
            QDropEvent again(drop->position(), drop->possibleActions(), &kept, drop->buttons(),
                             drop->modifiers());
            again.setDropAction(drop->dropAction());
            m_redropping = true;
            QCoreApplication::sendEvent(m_box, &again);
            m_redropping = false;
            drop->setDropAction(again.dropAction());
            drop->setAccepted(again.isAccepted());
            return true;
        }
        default:
            return false;
        }
    }

private:
    static bool storable(const QString& text) { return xml::firstNonXmlChar(text) < 0; }

    // Whether the list hands `event` on to this box: its keys and its context menu, while
    // the box is the list's own.
    bool handedOn(const QEvent* event) const
    {
        const QEvent::Type type = event->type();
        return m_list && m_list->lineEdit() == m_box &&
               (type == QEvent::ShortcutOverride || type == QEvent::KeyPress ||
                type == QEvent::ContextMenu);
    }

    bool needsCleanPaste(QClipboard::Mode mode) const
    {
        return !m_box->isReadOnly() && !storable(QGuiApplication::clipboard()->text(mode));
    }

    // Inserts what of the clipboard's text a report can hold, as Qt's paste inserts it
    // all: over the selection, as one edit of the undo history.
    void cleanPaste(QClipboard::Mode mode)
    {
        const QString text = pastedText(m_box, QGuiApplication::clipboard()->text(mode));
        if (!text.isEmpty() || m_box->hasSelectedText())
            m_box->insert(text);
    }

    void tell()
    {
        const Refusal why = std::exchange(m_refusal, Refusal::None);
        if (why == Refusal::Limit)
            tellUser(m_box, limitText(m_limit));
        else if (why == Refusal::Characters)
            tellUser(m_box,
                     QCoreApplication::translate(
                         "dialogkit", "Not taken: a report cannot hold control characters."));
    }

    QLineEdit* m_box;
    QPointer<QComboBox> m_list;
    int m_limit;
    bool m_redropping = false;
    // The text as last taken.
    mutable QString m_last;
    // The texts the box has held, by their hash.
    mutable QSet<size_t> m_held;
    mutable Refusal m_refusal = Refusal::None;
};

const BoxRules* rulesOf(const QLineEdit* box)
{
    return qobject_cast<const BoxRules*>(box->validator());
}

} // namespace

QLineEdit* lineEdit(QWidget* parent, const char* name, int limit)
{
    auto* e = new QLineEdit(parent);
    if (name)
        e->setObjectName(QString::fromLatin1(name));
    boxRules(e, limit);
    return e;
}

void boxRules(QLineEdit* box, int limit)
{
    if (!rulesOf(box))
        box->setValidator(new BoxRules(box, qMax(0, limit)));
}

void listRules(QComboBox* list, int limit)
{
    if (!list->isEditable())
        list->setEditable(true);
    QLineEdit* box = list->lineEdit();
    boxRules(box, limit);
    const_cast<BoxRules*>(rulesOf(box))->takeKeysOf(list);
    // What is typed stays as typed: no completion (Qt's default completes inline and
    // takes the entry's case), no entry matched to the text when the box is left or
    // Enter is pressed, and nothing typed added to the list.
    list->setCompleter(nullptr);
    QObject::disconnect(box, &QLineEdit::editingFinished, list, nullptr);
    list->setInsertPolicy(QComboBox::NoInsert);
}

bool followsBoxRules(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return rulesOf(line) && line->maxLength() == AnyLength;
    if (const auto* list = qobject_cast<const QComboBox*>(box)) {
        if (!list->isEditable())
            return true;
        const QLineEdit* line = list->lineEdit();
        return line && followsBoxRules(line) && rulesOf(line)->takesKeysOf(list) &&
               !list->completer() && list->insertPolicy() == QComboBox::NoInsert;
    }
    return qobject_cast<const TextBox*>(box) || qobject_cast<const RichTextEdit*>(box);
}

int typingLimit(const QLineEdit* box)
{
    const BoxRules* rules = rulesOf(box);
    return rules ? rules->limit() : 0;
}

void setTypingLimit(QLineEdit* box, int limit)
{
    boxRules(box, limit);
    const_cast<BoxRules*>(rulesOf(box))->setLimit(qMax(0, limit));
}

QString storableText(QStringView text, qsizetype* leftOut)
{
    return xml::xmlCharsOnly(text, leftOut);
}

namespace {

void tellLeftOut(QWidget* box, qsizetype leftOut)
{
    if (leftOut == 1)
        tellUser(box, QCoreApplication::translate("dialogkit",
                                                  "Left out 1 character a report cannot hold."));
    else if (leftOut > 1)
        tellUser(box, QCoreApplication::translate("dialogkit",
                                                  "Left out %1 characters a report cannot hold.")
                          .arg(leftOut));
}

} // namespace

QString pastedText(QWidget* box, const QString& text)
{
    qsizetype leftOut = 0;
    QString kept = storableText(text, &leftOut);
    tellLeftOut(box, leftOut);
    return kept;
}

void tellUser(QWidget* box, const QString& why)
{
    QApplication::beep();
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why, box);
}

QString limitText(int limit)
{
    return QCoreApplication::translate("dialogkit", "This box takes at most %1 characters.")
        .arg(limit);
}

QLineEdit* numberBox(QWidget* parent, const char* name, int digits)
{
    QLineEdit* e = lineEdit(parent, name, digits);
    e->setMaximumWidth(70);
    return e;
}

QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& entries,
                        ListHeight height)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(entries);
    if (height == ListHeight::AllEntries)
        c->setMaxVisibleItems(int(entries.size()));
    return c;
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

void addLabelled(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
                 int span)
{
    QWidget* parent = grid->parentWidget() ? grid->parentWidget() : field->parentWidget();
    grid->addWidget(label(caption, parent), row, column);
    grid->addWidget(field, row, column + 1, 1, span);
}

void bindHelp(QWidget* dialog, QPushButton* helpButton, std::function<void()> help)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, help);
    QObject::connect(helpButton, &QPushButton::clicked, dialog, std::move(help));
}

DefinitionFrame definitionFrame(QWidget* dialog, QLineEdit* name)
{
    DefinitionFrame d;
    d.frame = new QGroupBox(QStringLiteral("Definition"), dialog);
    name->setParent(d.frame);
    d.left = numberBox(d.frame, "txtLeft", 4);
    d.top = numberBox(d.frame, "txtTop", 4);
    d.width = numberBox(d.frame, "txtWidth", 4);
    d.height = numberBox(d.frame, "txtHeight", 4);
    dialognumbers::markNumberBox(d.left, QStringLiteral("Left"));
    dialognumbers::markNumberBox(d.top, QStringLiteral("Top"));
    dialognumbers::markNumberBox(d.width, QStringLiteral("Width"));
    dialognumbers::markNumberBox(d.height, QStringLiteral("Height"));
    d.visible = checkBox(QStringLiteral("Visible"), d.frame, "chkVisible");
    d.grid = new QGridLayout(d.frame);
    addLabelled(d.grid, 0, 0, QStringLiteral("Name:"), name, 3);
    d.grid->addWidget(d.visible, 0, 5);
    addLabelled(d.grid, 1, 0, QStringLiteral("Left:"), d.left);
    addLabelled(d.grid, 1, 2, QStringLiteral("Top:"), d.top);
    return d;
}

QFont toQFont(const KelFont& font)
{
    QFont f(font.Name);
    if (font.Size > 0)
        f.setPointSizeF(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.Strikethrough);
    return f;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_on)
        QApplication::restoreOverrideCursor();
    m_on = false;
}

namespace {

template <typename W> W* named(W* w, const char* name)
{
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

QToolButton* toolButton(const QString& text, QWidget* parent, const char* name)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    return b;
}

QRadioButton* optionButton(const QString& text, QWidget* parent, const char* name)
{
    return named(new QRadioButton(text, parent), name);
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    QLabel* l = label(text, parent);
    l->setBuddy(buddy);
    return l;
}

bool canPaste(const QMimeData* source, bool rich)
{
    return source && (source->hasText() || (rich && source->hasHtml()));
}

std::unique_ptr<QMimeData> pastedData(const QMimeData* source, bool rich)
{
    if (!canPaste(source, rich))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    if (rich && source->hasHtml())
        data->setHtml(source->html());
    if (source->hasText())
        data->setText(source->text());
    return data;
}

QString boxLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString lineEndOf(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            return QStringLiteral("\n");
        if (text.at(i) == u'\r')
            return QStringView(text).mid(i, 2) == u"\r\n" ? QStringLiteral("\r\n")
                                                          : QStringLiteral("\r");
    }
    return QStringLiteral("\r\n");
}

QString withLineEnd(QString lines, const QString& lineEnd)
{
    if (lineEnd != u"\n")
        lines.replace(u'\n', lineEnd);
    return lines;
}

namespace {

// The line ends of `text` in order, each as `text` writes it: what the document makes
// one block separator of (CR LF, CR, LF, U+2029 and the frame marks U+FDD0, U+FDD1).
QStringList lineEndsOf(const QString& text)
{
    QStringList ends;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            ends.append(QStringLiteral("\r\n"));
            ++i;
        } else if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator ||
                   c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
            ends.append(QString(c));
        }
    }
    return ends;
}

} // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::documentChanged);
}

QString TextBox::text() const
{
    const QString raw = document()->toRawText();
    if (raw == m_shown)
        return m_given;
    // The raw characters keep what the plain text would change (a no-break space
    // becomes a space there); each block separator is the line end it stands for.
    QString out;
    out.reserve(raw.size() + m_ends.size());
    qsizetype line = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != QChar::ParagraphSeparator)
            continue;
        out += QStringView(raw).sliced(from, i - from);
        const QString end = m_ends.value(line++);
        out += end.isNull() ? m_lineEnd : end;
        from = i + 1;
    }
    out += QStringView(raw).sliced(from);
    return out;
}

void TextBox::setText(const QString& text)
{
    m_given = text;
    m_lineEnd = lineEndOf(text);
    m_ends = lineEndsOf(text);
    m_setting = true;
    setPlainText(boxLines(text));
    m_setting = false;
    m_shown = document()->toRawText();
    // Every separator the document holds was one of the given line ends.
    m_ends.resize(document()->blockCount() - 1);
}

void TextBox::documentChanged(int position, int /*removed*/, int added)
{
    if (m_setting)
        return;
    // The line ends before `position` are as they were; of those in the changed range,
    // the range now holds `now` where it held `before`. A change that keeps their number
    // (an edit inside lines, a replacement of every match, a word respelled) keeps each
    // of them; otherwise the range's line ends are the user's.
    const QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    const qsizetype first =
        qMin<qsizetype>(doc->findBlock(qBound(0, position, last)).blockNumber(), m_ends.size());
    const qsizetype now =
        qMax<qsizetype>(0, doc->findBlock(qBound(0, position + added, last)).blockNumber() - first);
    const qsizetype total = doc->blockCount() - 1;
    const qsizetype before =
        qMin(qMax<qsizetype>(0, now - (total - m_ends.size())), m_ends.size() - first);
    if (before != now || total != m_ends.size()) {
        m_ends.remove(first, before);
        m_ends.insert(first, now, QString());
        m_ends.resize(total);
    }
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && dialogkit::canPaste(source);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    // Qt's own insertion misreads data without any format (the clipboard before
    // anything was copied) and ends the program: it is handed only the checked copy.
    if (const std::unique_ptr<QMimeData> data = pastedData(source)) {
        data->setText(pastedText(this, data->text()));
        QPlainTextEdit::insertFromMimeData(data.get());
    }
}

TextBox* textBox(QWidget* parent, const char* name)
{
    return named(new TextBox(parent), name);
}

namespace {

// A document that reads nothing a text names: no picture, style sheet or background.
class NoResources : public QTextDocument
{
protected:
    QVariant loadResource(int /*type*/, const QUrl& /*name*/) override { return QVariant(); }
};

bool isObject(const QTextCharFormat& format)
{
    return format.objectType() != QTextFormat::NoObject || format.isImageFormat();
}

} // namespace

QTextDocumentFragment htmlFragment(const QString& html, qsizetype* leftOut)
{
    NoResources doc;
    doc.setHtml(html);
    qsizetype dropped = 0;
    // Objects (pictures and the like) and characters a report cannot hold go, from the
    // end back, so that the positions before stay as they are.
    for (QTextBlock block = doc.lastBlock(); block.isValid(); block = block.previous()) {
        QList<std::pair<int, int>> spans; // position, length of what goes
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            const QString text = piece.text();
            if (isObject(piece.charFormat())) {
                spans.append({piece.position(), piece.length()});
                continue;
            }
            for (qsizetype i = 0; i < text.size(); ++i) {
                const qsizetype bad = xml::firstNonXmlChar(QStringView(text).sliced(i));
                if (bad < 0)
                    break;
                i += bad;
                spans.append({piece.position() + int(i), 1});
            }
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text.at(i) == QChar::ObjectReplacementCharacter &&
                    !std::any_of(spans.begin(), spans.end(),
                                 [&](const auto& s) { return s.first == piece.position() + i; }))
                    spans.append({piece.position() + int(i), 1});
        }
        std::sort(spans.begin(), spans.end());
        for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
            QTextCursor cut(&doc);
            cut.setPosition(it->first);
            cut.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
            dropped += it->second;
        }
        // A background picture is named, not held: it goes too.
        QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::BackgroundImageUrl)) {
            format.clearProperty(QTextFormat::BackgroundImageUrl);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    std::function<void(QTextFrame*)> plainFrames = [&](QTextFrame* frame) {
        QTextFrameFormat format = frame->frameFormat();
        if (format.hasProperty(QTextFormat::BackgroundImageUrl)) {
            format.clearProperty(QTextFormat::BackgroundImageUrl);
            frame->setFrameFormat(format);
        }
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                    if (cellFormat.hasProperty(QTextFormat::BackgroundImageUrl)) {
                        cellFormat.clearProperty(QTextFormat::BackgroundImageUrl);
                        cell.setFormat(cellFormat);
                    }
                }
        }
        const QList<QTextFrame*> children = frame->childFrames();
        for (QTextFrame* child : children)
            plainFrames(child);
    };
    plainFrames(doc.rootFrame());
    if (leftOut)
        *leftOut = dropped;
    return QTextDocumentFragment(&doc);
}

RichTextEdit::RichTextEdit(QWidget* parent) : QTextEdit(parent) {}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && dialogkit::canPaste(source, acceptRichText());
}

void RichTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !dialogkit::canPaste(source, acceptRichText()))
        return;
    QTextDocumentFragment fragment;
    if (acceptRichText() && source->hasHtml()) {
        qsizetype leftOut = 0;
        fragment = htmlFragment(source->html(), &leftOut);
        tellLeftOut(this, leftOut);
    } else {
        fragment = QTextDocumentFragment::fromPlainText(pastedText(this, source->text()));
    }
    textCursor().insertFragment(fragment);
    ensureCursorVisible();
}

QVariant RichTextEdit::loadResource(int /*type*/, const QUrl& /*name*/)
{
    // Not null, so that the document does not go on to read the file itself.
    return QVariant(QImage());
}

RichTextEdit* richTextBox(QWidget* parent, const char* name)
{
    return named(new RichTextEdit(parent), name);
}

QListWidget* listBox(QWidget* parent, const char* name)
{
    return named(new QListWidget(parent), name);
}

QTreeWidget* listView(QWidget* parent, const char* name, int columns)
{
    auto* list = named(new QTreeWidget(parent), name);
    list->setColumnCount(columns);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    return list;
}

QGroupBox* frame(const QString& title, QWidget* parent, const char* name)
{
    return named(new QGroupBox(title, parent), name);
}

GridFrame gridFrame(const QString& title, QWidget* parent, const char* name)
{
    GridFrame g;
    g.frame = frame(title, parent, name);
    g.grid = new QGridLayout(g.frame);
    return g;
}

QTabWidget* tabs(QWidget* parent, const char* name)
{
    return named(new QTabWidget(parent), name);
}

QWidget* panel(QWidget* parent, const char* name, QLayout* layout)
{
    auto* w = named(new QWidget(parent), name);
    if (layout)
        w->setLayout(layout);
    return w;
}

QTreeWidget* headedList(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* list = named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    return list;
}

void addLabelledBuddy(QGridLayout* grid, int row, int column, const QString& caption,
                      QWidget* field, int span)
{
    addLabelled(grid, row, column, caption, field, span);
    qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget())->setBuddy(field);
}

EditableList::EditableList(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(dialogkit::lineEdit(nullptr, nullptr));
    listRules(this);
}

void EditableList::showPopup()
{
    if (m_beforePopup)
        m_beforePopup();
    QComboBox::showPopup();
}

EditableList* editableList(QWidget* parent, const char* name, const QStringList& entries,
                           ListHeight height)
{
    auto* c = named(new EditableList(parent), name);
    c->addItems(entries);
    if (height == ListHeight::AllEntries)
        c->setMaxVisibleItems(int(entries.size()));
    return c;
}

} // namespace dialogkit

#include "DialogKit.moc"
