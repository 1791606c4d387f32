/*
 * Provides a find and replace dialog for a QPlainTextEdit, shared through shared(), and two
 * plain-string searches, findInText and replaceAllMatches. FindText and ReplaceText set the target
 * and text through prepare, then run the dialog modally; RepeatLastFind searches without showing
 * it. m_found is set when the target's selection is a match the dialog chose, so the next search
 * starts after it, and is cleared when a search fails or all is replaced. Searches read the text
 * through heldText, so their positions are document positions.
 */
#include "widgets/frmFindText.h"

#include "platform/vb/Text.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int WholeWord = 2;
constexpr int MatchCase = 4;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Created by the first shared() call and deleted through the post routine when the application
// object goes away.
frmFindText* sharedDialog = nullptr;

void deleteSharedDialog()
{
    delete sharedDialog;
    sharedDialog = nullptr;
}

// The characters the box holds, each at its place in the document: a no-break space
// stays one, and so does a line separator the text holds; only the line ends between
// the box's lines (each U+2029 of the document) read as "\n". The plain text would make
// a no-break space a space and a line separator a line end, and a search would take
// them for those.
QString heldText(const QPlainTextEdit* box)
{
    return box->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

int findInText(const QString& text, const QString& what, int start, int end, int options,
               bool backward)
{
    // An empty search text never matches; start and end are clamped into the text, and a negative
    // end means the text's end.
    if (what.isEmpty())
        return -1;
    start = qBound(0, start, int(text.size()));
    end = end < 0 ? int(text.size()) : qBound(0, end, int(text.size()));
    const bool matchCase = options & MatchCase;
    const QString hay = matchCase ? text : vb::foldCase(text);
    const QString needle = matchCase ? what : vb::foldCase(what);
    // A match must lie wholly within start..end; with WholeWord, the characters on both sides in
    // the unfolded text must not be letters, digits or underscores, and the text's edges count as
    // non-word.
    auto fits = [&](int at) {
        if (at < start || at + needle.size() > end)
            return false;
        if (!(options & WholeWord))
            return true;
        const int after = at + int(needle.size());
        return (at == 0 || !isWordChar(text.at(at - 1))) &&
               (after >= text.size() || !isWordChar(text.at(after)));
    };
    if (backward) {
        // Each lastIndexOf jumps to the nearest occurrence at or before at, and --at resumes just
        // before a rejected one. For "abcabc" and "abc" with end 5, at starts at 2 and lastIndexOf
        // gives 0.
        for (int at = end - int(needle.size()); at >= start; --at) {
            at = int(hay.lastIndexOf(needle, at));
            if (at < start)
                return -1;
            if (fits(at))
                return at;
        }
        return -1;
    }
    for (int at = int(hay.indexOf(needle, start)); at >= 0; at = int(hay.indexOf(needle, at + 1))) {
        // Later occurrences start further on, so once one overruns end, none can fit.
        if (at + needle.size() > end)
            return -1;
        if (fits(at))
            return at;
    }
    return -1;
}

frmFindText::frmFindText(QWidget* parent) : QDialog(parent), m_ask(messageBoxAsk())
{
    setWindowTitle(tr("Find"));
    m_find = dialogkit::editableList(this, "cboFind");
    m_replace = dialogkit::editableList(this, "cboReplace");
    auto* findLabel = dialogkit::buddyLabel(tr("&Find What:"), m_find, this);
    m_replaceLabel = dialogkit::buddyLabel(tr("Replace &With:"), m_replace, this);

    m_direction = dialogkit::dropDownList(this, "cboDirection", {tr("All"), tr("Down"), tr("Up")});
    auto* directionLabel = dialogkit::buddyLabel(tr("&Direction:"), m_direction, this);
    m_whole = dialogkit::checkBox(tr("Find Whole Word &Only"), this, "chkWholeWord");
    m_case = dialogkit::checkBox(tr("Match Cas&e"), this, "chkMatchCase");

    m_findButton = dialogkit::button(tr("Find &Next"), this, "cmdFind");
    // Find Next stays disabled while the find box is empty; the editTextChanged handler keeps it
    // in step.
    m_findButton->setEnabled(false);
    m_replaceButton = dialogkit::button(QString(), this, "cmdReplace");
    m_replaceAllButton = dialogkit::button(tr("Replace All"), this, "cmdReplaceAll");
    auto* cancel = dialogkit::button(tr("Cancel"), this, "cmdCancel");
    dialogkit::dialogKeys(this, m_findButton, cancel);

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(m_replaceLabel, 1, 0);
    fields->addWidget(m_replace, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* options = new QGridLayout;
    options->addWidget(directionLabel, 0, 0);
    options->addWidget(m_direction, 0, 1);
    options->addWidget(m_whole, 1, 0, 1, 2);
    options->addWidget(m_case, 2, 0, 1, 2);
    options->setColumnStretch(2, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_findButton, m_replaceButton, m_replaceAllButton, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // Find mode hides the replace row before the size hint is taken, so the first height fits the
    // shorter form.
    setReplaceMode(false);
    resize(420, sizeHint().height());

    connect(m_find, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_findButton->setEnabled(!text.isEmpty()); });
    connect(m_findButton, &QPushButton::clicked, this, &frmFindText::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &frmFindText::replace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &frmFindText::replaceAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmFindText* frmFindText::shared()
{
    if (!sharedDialog) {
        sharedDialog = new frmFindText;
        qAddPostRoutine(deleteSharedDialog);
    }
    return sharedDialog;
}

void frmFindText::prepare(QPlainTextEdit* target, const QString& s, bool replaceMode)
{
    setReplaceMode(replaceMode);
    m_target = target;
    // Without a proposed text, the box shows item 0 of its history.
    if (!s.isEmpty())
        m_find->setEditText(s);
    else if (m_find->count() > 0)
        m_find->setEditText(m_find->itemText(0));
    m_findButton->setEnabled(!m_find->currentText().isEmpty());
    // A fresh search starts from the caret or selection, not after it, and showEvent then focuses
    // the find box with its text selected.
    m_found = false;
    m_focusRequest = true;
}

void frmFindText::FindText(QPlainTextEdit* target, const QString& s)
{
    prepare(target, s, false);
    exec();
}

void frmFindText::ReplaceText(QPlainTextEdit* target, const QString& s)
{
    prepare(target, s, true);
    exec();
}

void frmFindText::RepeatLastFind(QPlainTextEdit* target)
{
    // The dialog is not shown: item 0 of the history is searched for at once, starting after the
    // current selection. With no history, nothing happens.
    m_target = target;
    if (m_find->count() == 0)
        return;
    m_find->setEditText(m_find->itemText(0));
    m_found = true;
    findNext();
}

void frmFindText::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        // Once: centred across the screen, a little below its top; the size stays.
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + 50);
        }
    }
    QDialog::showEvent(event);
    if (m_focusRequest) {
        m_focusRequest = false;
        m_find->setFocus();
        m_find->lineEdit()->selectAll();
    }
}

void frmFindText::setReplaceMode(bool on)
{
    m_replaceMode = on;
    m_replaceButton->setText(on ? tr("Replace") : tr("&Replace..."));
    m_replaceLabel->setVisible(on);
    m_replace->setVisible(on);
    m_replaceAllButton->setVisible(on);
}

QString frmFindText::rememberFindText()
{
    QString text = m_find->currentText();
    if (text.isEmpty())
        return text;
    // An exact, case-sensitive repeat is not added again, and an existing entry is not moved up;
    // setEditText puts the searched text back into the edit field after the insert.
    if (m_find->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_find->insertItem(0, text);
        m_find->setEditText(text);
    }
    return text;
}

int frmFindText::findNextMatch(const QString& what, int from, int replacedAt)
{
    if (!m_target)
        return -1;
    const QTextCursor cursor = m_target->textCursor();
    const int selStart = cursor.selectionStart();
    const int selEnd = cursor.selectionEnd();
    const int options = searchOptions();
    const QString text = heldText(m_target);
    int at;
    if (from >= 0) {
        // With from given, the search runs forward from it, or from the selection's end after a
        // match, whatever the direction box says.
        at = findInText(text, what, m_found ? selEnd : from, -1, options, false);
    } else {
        switch (m_direction->currentIndex()) {
        case Up:
            // Up looks backward for a match ending by the selection's start, or by the start of
            // the text just put in after a replacement, so the replacement itself is passed over.
            at = findInText(text, what, 0, replacedAt >= 0 ? replacedAt : selStart, options, true);
            break;
        case Down:
            // Down starts after the current match, or at the selection's start, so a selected
            // occurrence is found itself.
            at = findInText(text, what, m_found ? selEnd : selStart, -1, options, false);
            break;
        default:
            // All searches forward from the document's start, or after the current match; it does
            // not wrap round.
            at = findInText(text, what, m_found ? selEnd : 0, -1, options, false);
            break;
        }
    }
    if (at < 0) {
        m_found = false;
        return -1;
    }
    QTextCursor select(m_target->document());
    select.setPosition(at);
    select.setPosition(at + int(what.size()), QTextCursor::KeepAnchor);
    m_target->setTextCursor(select);
    m_found = true;
    return at;
}

int frmFindText::replaceSelection()
{
    // Returns -1 without editing when there is no target or it is read-only; otherwise it returns
    // where the replaced selection began.
    if (!m_target || m_target->isReadOnly())
        return -1;
    QTextCursor cursor = m_target->textCursor();
    const int at = cursor.selectionStart();
    cursor.insertText(m_replace->currentText());
    return at;
}

int frmFindText::searchOptions() const
{
    return (m_whole->isChecked() ? WholeWord : 0) | (m_case->isChecked() ? MatchCase : 0);
}

void frmFindText::notFound()
{
    m_ask(tr("Search text is not found"), MsgStyle::Exclamation, QString());
}

void frmFindText::findNext()
{
    const QString what = rememberFindText();
    if (what.isEmpty())
        return;
    if (findNextMatch(what) < 0)
        notFound();
}

void frmFindText::replace()
{
    if (!m_replaceMode) {
        setReplaceMode(true);
        m_find->setFocus();
        return;
    }
    const QString what = rememberFindText();
    if (what.isEmpty())
        return;
    // Only a selection this dialog found is replaced; otherwise the press just searches for the
    // next match.
    const int replacedAt = m_found ? replaceSelection() : -1;
    if (findNextMatch(what, -1, replacedAt) < 0)
        notFound();
}

void frmFindText::replaceAll()
{
    const QString what = rememberFindText();
    if (what.isEmpty() || !m_target || m_target->isReadOnly())
        return;
    const QTextCursor selection = m_target->textCursor();
    const QList<int> matches =
        replaceAllMatches(heldText(m_target), what, m_replace->currentText(),
                          m_found ? selection.selectionEnd() : 0, searchOptions());
    if (matches.isEmpty()) {
        m_found = false;
        notFound();
        return;
    }
    // One edit, one step of the undo history; the caret ends after the last replacement.
    const QString with = m_replace->currentText();
    // Matches are positions in the text before any edit, so each is moved by the growth of the
    // replacements before it: replacing "ab" with "xyz" at 0 and 5 edits 0..2, then 6..8.
    const int grow = int(with.size() - what.size());
    QTextCursor edit(m_target->document());
    edit.beginEditBlock();
    int shift = 0;
    for (const int at : matches) {
        edit.setPosition(at + shift);
        edit.setPosition(at + shift + int(what.size()), QTextCursor::KeepAnchor);
        edit.insertText(with);
        shift += grow;
    }
    edit.endEditBlock();
    m_target->setTextCursor(edit);
    m_found = false;
}

QList<int> replaceAllMatches(const QString& text, const QString& what, const QString& with,
                             int start, int options)
{
    QList<int> matches;
    if (what.isEmpty())
        return matches;
    const bool matchCase = options & MatchCase;
    const QString hay = matchCase ? text : vb::foldCase(text);
    const QString needle = matchCase ? what : vb::foldCase(what);
    const int n = int(needle.size());
    // Each search goes on after the text just put in, so a replacement that holds the
    // search text is not found again; a whole word is judged against the text as it
    // stands then, the replacements before it included.
    int from = qBound(0, start, int(text.size()));
    std::optional<QChar> before; // the character before `from` once replaced
    if (from > 0)
        before = text.at(from - 1);
    for (int at = int(hay.indexOf(needle, from)); at >= 0; at = int(hay.indexOf(needle, at + 1))) {
        if (options & WholeWord) {
            // For text "-a-a", search "-a" and replacement "--" with WholeWord, the match at 0
            // passes, before becomes '-', and the match at 2 then has '-' on its left and passes;
            // against the unchanged text, its left would be 'a'.
            const std::optional<QChar> left = at > from ? std::optional(text.at(at - 1)) : before;
            const int after = at + n;
            if ((left && isWordChar(*left)) || (after < text.size() && isWordChar(text.at(after))))
                continue;
        }
        matches.append(at);
        if (at > from)
            before = text.at(at - 1);
        // An empty replacement joins the text before the match to the text after it, so before
        // keeps the character left of the match.
        if (!with.isEmpty())
            before = with.back();
        from = at + n;
        // The next indexOf starts at from, so matches never overlap: "aa" in "aaaa" is found at 0
        // and 2 only.
        at = from - 1;
    }
    return matches;
}
