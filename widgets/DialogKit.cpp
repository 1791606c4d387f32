#include "widgets/DialogKit.h"

#include "report/KelFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>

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

QString inputText(QWidget* owner, const QString& title, const QString& prompt)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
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

// The limit of a box of one line. Qt's own maximum length would cut text set by code
// as well; this bounds only the box's edits. Qt asks it after every change of the text
// (what was set, typed, pasted, dropped, undone) and takes the text it answers.
class TypingLimit : public QValidator
{
    Q_OBJECT
public:
    TypingLimit(QLineEdit* box, int limit) : QValidator(box), m_box(box), m_limit(limit)
    {
        m_last = box->text();
    }

    int limit() const { return m_limit; }

    State validate(QString& input, int& pos) const override
    {
        // Text set by code leaves the box unmodified (so does undoing every edit since).
        if (!m_box->isModified()) {
            m_last = input;
            m_longer.clear();
            if (input.size() > m_limit)
                m_longer.append(input);
            return Acceptable;
        }
        // Within the limit, or a longer text the box held before (undo, redo).
        if (input.size() <= m_limit || m_longer.contains(input)) {
            m_last = input;
            return Acceptable;
        }
        // What the edit removed and inserted: the text between what it kept at either
        // end. Inserted characters fill the room up to the limit, or up to the length
        // the removal left when that is longer.
        const QString& before = m_last;
        const qsizetype most = qMin(before.size(), input.size());
        qsizetype head = 0;
        while (head < most && before.at(head) == input.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < most - head &&
               before.at(before.size() - 1 - tail) == input.at(input.size() - 1 - tail))
            ++tail;
        const qsizetype kept = head + tail;
        const qsizetype room = qMax<qsizetype>(m_limit, kept) - kept;
        if (input.size() - kept > room) {
            // Nothing of the edit is left: the box undoes it, as Qt does a key past its
            // own maximum, and keeps its undo history.
            if (room == 0 && kept == before.size())
                return Invalid;
            input = input.left(head + room) + input.right(tail);
            pos = int(head + room);
        }
        if (input.size() > m_limit)
            m_longer.append(input);
        m_last = input;
        return Acceptable;
    }

private:
    QLineEdit* m_box;
    int m_limit;
    // The text as last answered.
    mutable QString m_last;
    // The texts over the limit the box has held since code last set its text.
    mutable QStringList m_longer;
};

} // namespace

QLineEdit* lineEdit(QWidget* parent, const char* name, int limit)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (limit > 0)
        setTypingLimit(e, limit);
    return e;
}

int typingLimit(const QLineEdit* box)
{
    const auto* limit = qobject_cast<const TypingLimit*>(box->validator());
    return limit ? limit->limit() : 0;
}

void setTypingLimit(QLineEdit* box, int limit)
{
    const QValidator* old = box->validator();
    box->setValidator(limit > 0 ? new TypingLimit(box, limit) : nullptr);
    if (qobject_cast<const TypingLimit*>(old))
        delete old;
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

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

QString TextBox::shown() const
{
    // The raw characters keep what the plain text would change (a no-break space
    // becomes a space there); only the line ends are made LF.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QString TextBox::text() const
{
    const QString now = shown();
    return now == m_shown ? m_given : withLineEnd(now, m_lineEnd);
}

void TextBox::setText(const QString& text)
{
    m_given = text;
    m_lineEnd = lineEndOf(text);
    setPlainText(boxLines(text));
    m_shown = shown();
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && dialogkit::canPaste(source);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    // Qt's own insertion misreads data without any format (the clipboard before
    // anything was copied) and ends the program: it is handed only the checked copy.
    if (const std::unique_ptr<QMimeData> data = pastedData(source))
        QPlainTextEdit::insertFromMimeData(data.get());
}

TextBox* textBox(QWidget* parent, const char* name)
{
    return named(new TextBox(parent), name);
}

RichTextEdit::RichTextEdit(QWidget* parent) : QTextEdit(parent) {}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && dialogkit::canPaste(source, acceptRichText());
}

void RichTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (const std::unique_ptr<QMimeData> data = pastedData(source, acceptRichText()))
        QTextEdit::insertFromMimeData(data.get());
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

QComboBox* editableList(QWidget* parent, const char* name, const QStringList& entries)
{
    QComboBox* c = dropDownList(parent, name, entries);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace dialogkit

#include "DialogKit.moc"
