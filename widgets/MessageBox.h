#pragma once

#include "common/ErrorReport.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QVector>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// Results of the message box, as the standard message-box results plus the two
// "to all" answers.
namespace MsgResult {
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, YesToAll = 8,
              NoToAll = 128;
}

// Style bits of ShowMessage: buttons 0..5, the two "to all" flags and the icons.
namespace MsgStyle {
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5, YesToAll = 8, Critical = 16, Question = 32, Exclamation = 48,
              Information = 64, NoToAll = 128;
}

// The program's own message box: an icon, a word-wrapped text and one to five
// buttons whose single-letter keys answer the box.
class frmMesajBox : public QDialog
{
    Q_OBJECT
public:
    explicit frmMesajBox(QWidget* owner = nullptr);

    // Lays the box out and shows it; a modal box returns when it is hidden.
    void DisplayMessage(QWidget* frmpOwner, const QString& spMessage, int vbpOptions,
                        const QString& spCaption, bool fpModeless);

    int lResponse = 0;

    // Read by tests: the icon number and the sound alias the last display chose.
    int iconNumber() const { return m_iconNumber; }
    QString soundAlias() const { return m_soundAlias; }
    QVector<QPushButton*> buttons() const { return m_buttons; }
    QLabel* messageLabel() const { return m_label; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddButton(int& count, const QString& caption, QChar key, int result, bool isDefault,
                   bool isCancel);
    void buttonClicked(int index);

    QLabel* m_icon = nullptr;
    QLabel* m_label = nullptr;
    QVector<QPushButton*> m_buttons;
    QVector<int> m_results;
    QVector<QChar> m_keys;
    int m_cancelIndex = -1;
    int m_iconNumber = 15;
    QString m_soundAlias;
};

// Stores the owner window and its icon for every later box.
void SetMessageOwner(QWidget* owner, const QIcon& icon);

// Shows the box and returns the answer; a modeless box returns 0 at once and stays
// on screen until UnloadModelessMessage.
int ShowMessage(const QString& spMessage, int vbpOptions = 0, const QString& spCaption = QString(),
                bool fpModeless = false);
void UnloadModelessMessage();
frmMesajBox* ModelessMessage();

// Plays a system sound by its alias ("SystemExclamation", …). Replaceable, so tests
// can record what would be heard; the default rings the desktop's bell.
void SetMessageSoundPlayer(std::function<void(const QString& alias)> player);

// Shows error reports (and other engine messages) in this message box; a program with
// windows hands it to its reports (ReportServices::messagePresenter).
MessagePresenter MessageBoxPresenter();
