#pragma once

#include "widgets/AskUser.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class ScriptEditor;

namespace vb {
class Error;
class TemporaryFiles;
} // namespace vb

// The script window: one script from a property dialog in a large editor with file,
// edit, search and tag commands. Save hands the text back to the caller and comes back
// (iSaveStatus 2); Close asks about changes (1 keep the text, 0 not); the title shows
// "*" while the text differs from the one loaded or last saved. The editor's font is
// kept in the user's settings.
class frmScriptEditor : public QDialog
{
    Q_OBJECT
public:
    explicit frmScriptEditor(QWidget* parent = nullptr);

    // The program's one window, made on first use and deleted when the program ends.
    static frmScriptEditor* shared();

    // Prepares one use: the caption, the script, whether it may be changed and saved,
    // and the tags of the Insert Tag menu (text to insert, menu caption); without tags
    // that menu is hidden.
    void Init(const QString& caption, const QString& code, bool editable,
              const std::optional<QList<QPair<QString, QString>>>& tags = std::nullopt);

    // The outcome of the last showing: 0 keep the caller's text, 1 take the text and
    // stop, 2 take the text and show the window again.
    int iSaveStatus = 0;

    ScriptEditor* txtCode() const { return m_editor; }
    bool isModified() const { return m_modified; }
    QString currentFileName() const { return m_fileName; }

    // The menu commands.
    void save();
    void closeCommand();
    void readFromFile();
    void writeToFile();
    void chooseFont();
    void insertTag(int index);

    // Collaborators; tests hand in their own. The file question gets (save?, title,
    // initial name) and answers a path, empty for Cancel; the font question answers
    // nothing for Cancel.
    void setAsk(AskUser ask) { m_ask = std::move(ask); }
    // Where Write Text To File notes its named new file while it writes it (the
    // program's vb::ProgramSaves); none: not noted.
    void setTemporaryFiles(vb::TemporaryFiles* files) { m_temporaries = files; }
    void
    setFileAsk(std::function<QString(bool save, const QString& title, const QString& name)> ask)
    {
        m_fileAsk = std::move(ask);
    }
    void setFontAsk(std::function<std::optional<QFont>(const QFont&)> ask)
    {
        m_fontAsk = std::move(ask);
    }

    QAction* action(const QString& name) const;
    QMenu* tagMenu() const { return m_tagMenu; }

    // The property dialogs' way of editing a script here: shows the window (through
    // `show`, by default modally) until the user closes it, taking the text of every
    // Save and of a Close that keeps the changes, as the window gives it back. Answers true
    // when `script` was changed. The window keeps no text afterwards.
    static bool editScript(frmScriptEditor& window, const QString& caption, QString& script,
                           const std::function<void(frmScriptEditor&)>& show = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void textChanged();
    void setTitle();
    void reportError(const vb::Error& error);

    ScriptEditor* m_editor = nullptr;
    QMenu* m_tagMenu = nullptr;
    QAction* m_tagSeparator = nullptr;
    QList<QString> m_tags;
    AskUser m_ask;
    std::function<QString(bool, const QString&, const QString&)> m_fileAsk;
    std::function<std::optional<QFont>(const QFont&)> m_fontAsk;
    QString m_caption;
    QString m_fileName;
    vb::TemporaryFiles* m_temporaries = nullptr;
    bool m_modified = false;
    bool m_editable = true;
};
