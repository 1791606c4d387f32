#pragma once

#include "widgets/AskUser.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "Find" dialog of the script editors: finds, and in its replace mode replaces, text
// in a text box. It keeps its target, the history of search texts (newest first) and its
// options between uses; one instance serves every editor of the program (shared()).
//
// Directions: "All" searches from the start of the text and, after a match, on after it;
// "Down" from the selection and, after a match, on after it; "Up" backwards from the
// selection start. Replace searches on from the text it put in: after it, or before it
// for "Up". A search that finds nothing clears the found state, so Replace then only
// searches and never writes over a selection that is not a match. A read-only target is
// searched but never replaced in.
class frmFindText : public QDialog
{
    Q_OBJECT
public:
    enum Direction
    {
        All = 0,
        Down = 1,
        Up = 2
    };

    explicit frmFindText(QWidget* parent = nullptr);

    // The program's one dialog, made on first use and deleted when the program ends.
    static frmFindText* shared();

    // Prepare a use and show the dialog modally, in find or replace mode; `s` (the
    // editor's selection) becomes the search text unless empty, when the newest history
    // entry is taken.
    void FindText(QPlainTextEdit* target, const QString& s);
    void ReplaceText(QPlainTextEdit* target, const QString& s);
    // Searches the newest history entry again without showing the dialog.
    void RepeatLastFind(QPlainTextEdit* target);

    // The preparation of FindText / ReplaceText without the modal show.
    void prepare(QPlainTextEdit* target, const QString& s, bool replaceMode);

    void setAsk(AskUser ask) { m_ask = std::move(ask); }

    // The buttons' commands.
    void findNext();
    void replace();
    void replaceAll();

    bool isReplaceMode() const { return m_replaceMode; }
    bool found() const { return m_found; }
    QComboBox* findBox() const { return m_find; }
    QComboBox* replaceBox() const { return m_replace; }
    QComboBox* directionBox() const { return m_direction; }
    QCheckBox* wholeWordBox() const { return m_whole; }
    QCheckBox* matchCaseBox() const { return m_case; }
    QPushButton* findButton() const { return m_findButton; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setReplaceMode(bool on);
    QString rememberFindText();
    // Searches in the target and selects the match; -1 when none. `from` >= 0 searches
    // forward from there (or after the selection while a match is selected).
    // `replacedAt` >= 0 is where a replacement just went in: the direction Up then
    // searches before it, so a replacement that holds the search text is not found.
    int findNextMatch(const QString& what, int from = -1, int replacedAt = -1);
    // Puts the replacement over the selection; answers where it starts, -1 when the
    // target takes no replacement.
    int replaceSelection();
    int searchOptions() const;
    void notFound();

    QPointer<QPlainTextEdit> m_target;
    AskUser m_ask;
    bool m_found = false;
    bool m_replaceMode = false;
    bool m_focusRequest = false;
    bool m_placed = false;

    QComboBox* m_find = nullptr;
    QComboBox* m_replace = nullptr;
    QLabel* m_replaceLabel = nullptr;
    QComboBox* m_direction = nullptr;
    QCheckBox* m_whole = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAllButton = nullptr;
};

// Searches `text` for `what` in [start, end): forward, the first match, or backward, the
// last one that ends by `end`. Options: the rich-text box's whole-word (2) and match-case
// (4) values; without match case the comparison ignores case the Turkish way.
int findInText(const QString& text, const QString& what, int start, int end, int options,
               bool backward);

// Where Replace All replaces `what` by `with` in `text` from `start` on, in one pass: the
// matches one after the other that findInText finds when each search starts after the
// replacement just put in (a whole word judged by the text as it stands then), as
// offsets into `text`.
QList<int> replaceAllMatches(const QString& text, const QString& what, const QString& with,
                             int start, int options);
