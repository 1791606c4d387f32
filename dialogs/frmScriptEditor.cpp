/*
 * The script window: a resizable dialog with a menu bar around a ScriptEditor, usually one shared
 * instance reused for every script. Init prepares each use: whether editing is allowed, the script
 * loaded without counting as a change, the font from the user's settings, and the tag menu. Save
 * and Close set iSaveStatus and end the modal run. editScript keeps showing the window while the
 * status is 2 and copies the text back whenever the status is not 0. File and font choices and
 * every message go through replaceable callbacks, so tests can answer them.
 */
#include "dialogs/frmScriptEditor.h"

#include "common/ErrorReport.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ReadFile.h"
#include "platform/vb/SaveFile.h"
#include "platform/vb/Text.h"
#include "platform/xml/XmlChars.h"
#include "widgets/DialogKit.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"
#include "widgets/ScriptEditor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The user's settings key for the editor font's name, size and bold.
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("TextEditor");

// Made by shared() and deleted by the post routine when the application object is destroyed.
frmScriptEditor* sharedWindow = nullptr;

void deleteSharedWindow()
{
    delete sharedWindow;
    sharedWindow = nullptr;
}

} // namespace

// Questions go to message boxes until setAsk replaces them.
frmScriptEditor::frmScriptEditor(QWidget* parent) : QDialog(parent), m_ask(messageBoxAsk())
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_editor = new ScriptEditor(this);
    m_editor->setObjectName(QStringLiteral("txtCode"));

    auto* bar = new QMenuBar(this);
    // Each action gets an object name for action() to find it by, and a shortcut only when keys
    // are given.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption,
                      const QKeySequence& keys, auto slot) {
        QAction* a = menu->addAction(caption, this, slot);
        a->setObjectName(name);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        return a;
    };
    QMenu* file = bar->addMenu(tr("&File"));
    add(file, "mnuSave", tr("&Save"), QKeySequence("Ctrl+S"), &frmScriptEditor::save);
    file->addSeparator();
    add(file, "mnuWrite", tr("&Write to File..."), QKeySequence("Ctrl+W"),
        &frmScriptEditor::writeToFile);
    add(file, "mnuRead", tr("&Read from File..."), QKeySequence("Ctrl+R"),
        &frmScriptEditor::readFromFile);
    // This separator is named so Init can hide it together with Save in read-only use.
    file->addSeparator()->setObjectName("mnuSaveSeparator");
    add(file, "mnuFont", tr("&Font..."), QKeySequence(), &frmScriptEditor::chooseFont);
    file->addSeparator();
    add(file, "mnuClose", tr("&Close"), QKeySequence(), &frmScriptEditor::closeCommand);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    // Cut has T.
    m_tagMenu = edit->addMenu(tr("&Insert Tag"));
    m_tagMenu->menuAction()->setObjectName("mnuTag");
    m_tagSeparator = edit->addSeparator();
    ScriptEditor* e = m_editor;
    add(edit, "mnuCut", tr("Cu&t"), QKeySequence("Ctrl+X"), [e] { e->cut(); });
    add(edit, "mnuCopy", tr("&Copy"), QKeySequence("Ctrl+C"), [e] { e->copy(); });
    add(edit, "mnuPaste", tr("&Paste"), QKeySequence("Ctrl+V"), [e] { e->paste(); });
    add(edit, "mnuDelete", tr("&Delete"), QKeySequence(), [e] { e->deleteSelection(); });
    edit->addSeparator();
    // Selects by character offsets, from 0 to the length of the plain text.
    add(edit, "mnuSelectAll", tr("Select &All"), QKeySequence("Ctrl+A"), [e] {
        e->setSelStart(0);
        e->setSelLength(int(e->textBox()->toPlainText().size()));
    });
    QMenu* search = bar->addMenu(tr("&Search"));
    add(search, "mnuFind", tr("&Find ..."), QKeySequence("Ctrl+F"), [e] { e->find(); });
    add(search, "mnuFindNext", tr("Find &Next"), QKeySequence("F3"), [e] { e->findNext(); });
    add(search, "mnuReplace", tr("&Replace ..."), QKeySequence("Ctrl+H"), [e] { e->replace(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(m_editor);

    // Default file question: a Save or Open dialog filtered to text files; empty on Cancel.
    m_fileAsk = [this](bool saving, const QString& title, const QString& name) {
        const QString filter = tr("Text File (*.txt)");
        return saving ? dialogkit::saveFileName(this, title, name, filter)
                      : dialogkit::openFileName(this, title, name, filter);
    };
    // Default font question: the font dialog, nothing on Cancel.
    m_fontAsk = [this](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, this, tr("Select Font"));
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    connect(m_editor, &ScriptEditor::changed, this, &frmScriptEditor::textChanged);

    // 10000 by 8000 twips, in the middle of the screen; the object model once, with all
    // three script variables whatever script is edited later.
    resize(667, 533);
    // Centred in the primary screen's free area; without a screen the window keeps the default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    m_editor->initObjectModel(true, true);
    // Its title names the script's owner, which may be long.
    dialogkit::fitTitle(this);
}

frmScriptEditor* frmScriptEditor::shared()
{
    // Made without a parent and only once; later calls return the same window.
    if (!sharedWindow) {
        sharedWindow = new frmScriptEditor;
        qAddPostRoutine(deleteSharedWindow);
    }
    return sharedWindow;
}

QAction* frmScriptEditor::action(const QString& name) const
{
    // Null for a name no child carries. Init calls the result directly, so the names it uses must
    // match those given in the constructor.
    return findChild<QAction*>(name);
}

void frmScriptEditor::Init(const QString& caption, const QString& code, bool editable,
                           const std::optional<QList<QPair<QString, QString>>>& tags)
{
    m_editable = editable;
    action("mnuSave")->setVisible(editable);
    action("mnuSaveSeparator")->setVisible(editable);
    m_caption = caption;

    // The load's own change notice must not mark the window modified.
    m_modified = true;
    m_editor->setScript(code);
    m_modified = false;

    QFont font = m_editor->scriptFont();
    // Each setting falls back to the editor's current font value when it is absent.
    font.setFamily(settings::GetSetting(App, Section, "FontName", font.family()));
    // Kept with "."; a setting written in the user's notation ("10,5") is read in it.
    const QString size = settings::GetSetting(App, Section, "FontSize", QString());
    double points = 0;
    // "10.5" parses invariantly. For a value the invariant parse refuses, such as "10,5",
    // vb::localeVal is used. An empty or non-positive result keeps the current size.
    if (!vb::parseInvariantNumber(size, &points))
        points = vb::localeVal(size);
    if (points > 0)
        font.setPointSizeF(points);
    const QString bold = settings::GetSetting(App, Section, "FontBold", QString());
    // Bold changes only when the setting exists. A value that vb::equalsText does not match to
    // "True" gives a font without bold.
    if (!bold.isEmpty())
        font.setBold(vb::equalsText(bold, "True"));
    m_editor->setScriptFont(font);

    m_tags.clear();
    m_tagMenu->clear();
    if (tags) {
        // Each tag action keeps its index into m_tags, which holds the text to insert; the menu
        // shows the caption.
        for (int i = 0; i < tags->size(); ++i) {
            m_tags.append(tags->at(i).first);
            m_tagMenu->addAction(tags->at(i).second, this, [this, i] { insertTag(i); });
        }
    }
    // An empty list given as tags still shows the menu, just without entries.
    m_tagMenu->menuAction()->setVisible(tags.has_value());
    m_tagSeparator->setVisible(tags.has_value());

    m_editor->setLocked(!editable);
    // Read-only use disables the commands that change the text; Copy, Find and Write to File stay.
    for (const char* name : {"mnuRead", "mnuCut", "mnuDelete", "mnuPaste", "mnuReplace"})
        action(QString::fromLatin1(name))->setEnabled(editable);
    setTitle();
    // No file yet: the dialogs start with an empty name box ("*.txt" is their filter's).
    m_fileName.clear();
    iSaveStatus = 0;
}

void frmScriptEditor::setTitle()
{
    // An editable script with caption "Main" reads "Edit - [Main*]" while modified. A read-only
    // one shows only its caption and never the star.
    setWindowTitle(m_editable
                       ? QStringLiteral("Edit - [%1%2]").arg(m_caption, m_modified ? "*" : "")
                       : m_caption);
}

void frmScriptEditor::textChanged()
{
    // Only the first change after a load or a Save updates the title.
    if (m_modified)
        return;
    m_modified = true;
    setTitle();
}

void frmScriptEditor::save()
{
    // Unchanged text is not handed back. Otherwise status 2 ends the run, and editScript takes the
    // text and shows the window again.
    if (!m_modified)
        return;
    iSaveStatus = 2;
    m_modified = false;
    setTitle();
    done(QDialog::Accepted);
}

void frmScriptEditor::closeCommand()
{
    iSaveStatus = 0;
    // Unchanged or read-only text closes with status 0 and no question. Yes gives 1, No leaves 0,
    // and Cancel keeps the window open.
    if (m_modified && m_editable) {
        const int answer = m_ask(tr("Want to save changes ?"),
                                 MsgStyle::YesNoCancel | MsgStyle::Question, tr("Code Editor"));
        if (answer == MsgResult::Cancel)
            return;
        if (answer == MsgResult::Yes)
            iSaveStatus = 1;
    }
    done(QDialog::Rejected);
}

void frmScriptEditor::reject()
{
    closeCommand(); // Esc closes as the Close command does
}

void frmScriptEditor::closeEvent(QCloseEvent* event)
{
    // A close() called from code is not spontaneous and passes to QDialog unchanged.
    if (event->spontaneous()) {
        // The title bar's close box: the window is only hidden, as by Close.
        event->ignore();
        closeCommand();
        return;
    }
    QDialog::closeEvent(event);
}

void frmScriptEditor::insertTag(int index)
{
    // Replaces the selection; tag "Total" inserts "{#Total#}". Indexes out of range do nothing.
    if (index >= 0 && index < m_tags.size())
        m_editor->setSelText("{#" + m_tags.at(index) + "#}");
}

// A file or font command that fails shows the error report, titled as the window.
void frmScriptEditor::reportError(const vb::Error& error)
{
    // Shown through m_ask so a test's question sees it. The answer is ignored.
    ReportError(QString(), windowTitle(), true, error,
                [this](const QString& text, int style, const QString& caption) {
                    m_ask(text, style, caption);
                });
}

void frmScriptEditor::chooseFont()
{
    const std::optional<QFont> chosen = m_fontAsk(m_editor->scriptFont());
    if (!chosen)
        return;
    // Only family, size, bold, italic and underline are taken, onto the editor's current font.
    // Only name, size and bold are stored, so Init restores only these three.
    QFont font = m_editor->scriptFont();
    font.setFamily(chosen->family());
    font.setPointSizeF(chosen->pointSizeF());
    font.setBold(chosen->bold());
    font.setItalic(chosen->italic());
    font.setUnderline(chosen->underline());
    m_editor->setScriptFont(font);
    settings::SaveSetting(App, Section, "FontName", font.family());
    // Written with "." whatever the locale, which Init parses first.
    settings::SaveSetting(App, Section, "FontSize", vb::invariantNumberText(font.pointSizeF()));
    settings::SaveSetting(App, Section, "FontBold", font.bold() ? "True" : "False");
}

void frmScriptEditor::readFromFile()
{
    // Reading is refused for read-only use, matching the disabled menu item.
    if (!m_editable)
        return;
    const QString path = m_fileAsk(false, tr("Read Text From File"), m_fileName);
    // A path with no file name part, such as one ending in a separator, is ignored like Cancel.
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return;
    try {
        // Only a regular file of bounded size: a FIFO would block, a device never end.
        const QString source = QStringLiteral("frmScriptEditor.ReadFromFile");
        const QString text =
            vb::decode1254(vb::readRegularFileOrRaise(path, vb::MaxReadFileBytes, source));
        // A character the report file cannot hold (a binary file's NUL) is refused here,
        // where the user can still see which file brought it.
        if (const qsizetype bad = xml::firstNonXmlChar(text); bad >= 0)
            throw vb::Error(75, source,
                            QStringLiteral("Cannot read \"%1\" as a script: %2")
                                .arg(path, xml::invalidCharText(text, bad)));
        // The name is kept only after a successful read. The new text then marks the window
        // modified through the editor's change notice.
        m_fileName = path;
        m_editor->setScript(text);
    } catch (const vb::Error& e) {
        reportError(e);
    }
}

void frmScriptEditor::writeToFile()
{
    // Writing is allowed for read-only scripts too.
    const QString path = m_fileAsk(true, tr("Write Text To File"), m_fileName);
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return;
    try {
        // An existing file is replaced. A failure leaves m_fileName as it was.
        vb::saveFile(path, vb::encode1254(m_editor->script()), QStringLiteral("frmScriptEditor"),
                     vb::ExistingFile::Replace, 0666, m_temporaries);
        m_fileName = path;
    } catch (const vb::Error& e) {
        reportError(e);
    }
}

bool frmScriptEditor::editScript(frmScriptEditor& window, const QString& caption, QString& script,
                                 const std::function<void(frmScriptEditor&)>& show)
{
    const QString before = script;
    // Always editable, and without a tag menu.
    window.Init(caption, script, true);
    do {
        if (show)
            show(window);
        else
            window.exec();
        // What the window's box gives back: the text it was given and what the user
        // edited of it, blanks at the end included.
        if (window.iSaveStatus != 0)
            script = window.txtCode()->script();
    } while (window.iSaveStatus >= 2);
    // Emptied so the shared window holds no script between uses.
    window.txtCode()->setScript(QString());
    // True only when the text differs. Saving the unchanged text answers false.
    return script != before;
}
