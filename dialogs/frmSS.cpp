/*
 * Two dialogs for a report's source-control settings. frmSS shows the machine's databases as
 * ini-file paths and the user's recent projects. It checks and normalizes the entries on OK,
 * copies them into the public fields, and saves the recent list with the chosen project first. Its
 * project Browse opens frmSSProjects with the entries typed so far. That browser opens a fresh
 * store from the factory for each fill and each Add, loads tree levels only when expanded through
 * untagged placeholder children, and keeps each node's project path as its tag under TagRole,
 * which selectedProject returns.
 */
#include "dialogs/frmSS.h"

#include "common/Helpers.h"
#include "platform/settings/Settings.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"
#include "widgets/DialogKit.h"
#include "widgets/FileDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where the recent-project list lives in the user's settings, as keys Recent1 to Recent15.
const QString RecentApp = QStringLiteral("QivoSSafeUtil");
const QString RecentSection = QStringLiteral("AppSettings");
constexpr int RecentCount = 15;
// The style handed to the message presenter with each warning these dialogs show.
constexpr int Exclamation = 48;
const QString BadDatabase = QStringLiteral("Enter or select a valid VSS database");
const QString BadProject = QStringLiteral("Enter or select a valid VSS project");
// Each tree item keeps its project path under this role; placeholders have none, and that is how
// nodeExpanded tells them apart.
constexpr int TagRole = Qt::UserRole;

// Empty for a null node and for a placeholder, which carries no tag.
QString tagOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, TagRole).toString() : QString();
}

// A child's tag: "/" and the name under the root, else the parent's tag, "/" and the name.
QString childTag(const QTreeWidgetItem* parent, const QString& name)
{
    // For example, root "/" and "Reports" give "/Reports", and "/Reports" and "May" give
    // "/Reports/May".
    const QString tag = tagOf(parent);
    return (tag == QLatin1String("/") ? QString() : tag) + u'/' + name;
}

QToolButton* browseButton(QWidget* parent, const char* name)
{
    return dialogkit::toolButton(QStringLiteral("\u00B7\u00B7\u00B7"), parent, name);
}

} // namespace

// ------------------------------------------------------------------- settings dialog

frmSS::frmSS(MessagePresenter messages, SourceStoreFactory store, QWidget* parent)
    : QDialog(parent), m_messages(std::move(messages)), m_store(std::move(store))
{
    setWindowTitle(QStringLiteral("Source Safe Settings"));
    txtIniFile = dialogkit::editableList(this, "txtIniFile");
    txtIniFile->setMinimumWidth(320);
    cmdBrowseIni = browseButton(this, "cmdBrowseIni");
    txtProject = dialogkit::editableList(this, "txtProject");
    cmdBrowsePrj = browseButton(this, "cmdBrowsePrj");
    txtUserName = dialogkit::lineEdit(this, "txtUserName");
    txtPassword = dialogkit::lineEdit(this, "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = dialogkit::button(QStringLiteral("&OK"), this, "cmdOK");
    cmdCancel = dialogkit::button(QStringLiteral("&Cancel"), this, "cmdCancel");
    dialogkit::dialogKeys(this, cmdOK, cmdCancel);

    // The entry stretches and the optional button keeps its size to its right.
    auto row = [](QWidget* box, QWidget* button) {
        auto* h = new QHBoxLayout;
        h->addWidget(box, 1);
        if (button)
            h->addWidget(button);
        return h;
    };
    auto* form = new QFormLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        return dialogkit::buddyLabel(text, buddy, this);
    };
    form->addRow(label(QStringLiteral("&Database"), txtIniFile), row(txtIniFile, cmdBrowseIni));
    form->addRow(label(QStringLiteral("Pro&ject"), txtProject), row(txtProject, cmdBrowsePrj));
    form->addRow(label(QStringLiteral("&User Name"), txtUserName), txtUserName);
    form->addRow(label(QStringLiteral("&Password"), txtPassword), txtPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(dialogkit::row({}, {cmdOK, cmdCancel}));

    // Every edit sets the flag, including text the code itself puts in the boxes, which is why
    // Init clears it at its end.
    auto changed = [this] { m_changed = true; };
    connect(txtIniFile, &QComboBox::editTextChanged, this, changed);
    connect(txtProject, &QComboBox::editTextChanged, this, changed);
    connect(txtUserName, &QLineEdit::textChanged, this, changed);
    connect(txtPassword, &QLineEdit::textChanged, this, changed);
    connect(cmdOK, &QPushButton::clicked, this, &frmSS::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSS::cmdCancel_Click);
    connect(cmdBrowseIni, &QToolButton::clicked, this, &frmSS::cmdBrowseIni_Click);
    connect(cmdBrowsePrj, &QToolButton::clicked, this, &frmSS::cmdBrowsePrj_Click);
    // Closing by the window's close box is Cancel.
    connect(this, &QDialog::rejected, this, [this] { m_changed = false; });
}

void frmSS::Init(bool silent, bool& ok)
{
    m_silent = silent;
    ok = false;
    // Databases come from the machine-wide settings; with none, `ok` stays false and the boxes
    // keep what they held.
    const QList<settings::NameValue> databases =
        settings::machineValues(QString::fromLatin1(vss::DatabaseListKey));
    if (databases.isEmpty())
        return;
    txtIniFile->clear();
    for (const settings::NameValue& db : databases) {
        // Each value is a folder cut to 1000 characters, given a trailing slash when it lacks one,
        // then "srcsafe.ini"; "C:/VSS" becomes "C:/VSS/srcsafe.ini".
        QString folder = db.second.left(1000);
        if (!folder.endsWith(u'/'))
            folder += u'/';
        txtIniFile->addItem(folder + QStringLiteral("srcsafe.ini"));
    }
    // Set after the list is filled, so the current database shows even when it is not one of the
    // listed ones.
    txtIniFile->setEditText(sSSIniFile);
    txtProject->clear();
    // Empty keys are skipped, so the combo holds between 0 and 15 projects.
    for (int i = 1; i <= RecentCount; ++i) {
        const QString recent =
            settings::GetSetting(RecentApp, RecentSection, QStringLiteral("Recent%1").arg(i));
        if (!recent.isEmpty())
            txtProject->addItem(recent);
    }
    txtProject->setEditText(sSSProject);
    txtUserName->setText(sSSUserName);
    txtPassword->setText(sSSPassword);
    ok = true;
    m_changed = false; // filling the entries is no change
}

void frmSS::cmdOK_Click()
{
    // Without edits the dialog closes with no checks and leaves the four fields and the recent
    // list as they were.
    if (!m_changed) {
        accept();
        return;
    }
    const QString ini = txtIniFile->currentText().trimmed();
    // In silent mode an empty database passes.
    if (!m_silent && ini.isEmpty()) {
        m_messages(BadDatabase, Exclamation, windowTitle());
        return;
    }
    QString project = txtProject->currentText().trimmed();
    // Backslashes become slashes and one trailing slash is dropped, except for the root itself:
    // "\Reports\May\" becomes "/Reports/May".
    project.replace(u'\\', u'/');
    if (!project.isEmpty() && project != QLatin1String("/") && project.endsWith(u'/'))
        project.chop(1);
    // The normalized text goes back into the box before the check, so the user sees what was
    // checked.
    txtProject->setEditText(project);
    if (!m_silent && (project.isEmpty() || !project.startsWith(u'/'))) {
        m_messages(BadProject, Exclamation, windowTitle());
        txtProject->setFocus();
        return;
    }
    sSSIniFile = ini;
    sSSProject = project;
    sSSUserName = txtUserName->text();
    sSSPassword = txtPassword->text();
    // Changed then answers true to the caller after this Accept.
    m_changed = true;

    // The recent list is the combo's items with the first case-insensitive match of the project
    // removed and the project put in front. Items "/a", "/b", "/C" with project "/c" give "/c",
    // "/a", "/b". Only the first 15 are written.
    QStringList recent;
    for (int i = 0; i < txtProject->count(); ++i)
        recent << txtProject->itemText(i);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent[i].compare(project, Qt::CaseInsensitive) == 0) {
            recent.removeAt(i);
            break;
        }
    }
    recent.prepend(project);
    for (int i = 0; i < RecentCount && i < recent.size(); ++i)
        settings::SaveSetting(RecentApp, RecentSection, QStringLiteral("Recent%1").arg(i + 1),
                              recent[i]);
    done(QDialog::Accepted);
}

void frmSS::cmdCancel_Click()
{
    reject();
}

void frmSS::cmdBrowseIni_Click()
{
    // The wait cursor covers the chooser. A test's chooser is used when set. An empty answer means
    // Cancel and leaves the box unchanged.
    const dialogkit::WaitCursor busy;
    const QString chosen =
        chooseIniFile ? chooseIniFile(this)
                      : dialogkit::openFileName(this, QStringLiteral("Open VSS Database"),
                                                QStringLiteral("srcsafe.ini"),
                                                QStringLiteral("VSS ini file (srcsafe.ini)"));
    if (!chosen.isEmpty())
        txtIniFile->setEditText(chosen);
}

void frmSS::cmdBrowsePrj_Click()
{
    // A project can only be browsed once a database is entered.
    const QString ini = txtIniFile->currentText().trimmed();
    const QString project = txtProject->currentText().trimmed();
    if (ini.isEmpty()) {
        m_messages(BadDatabase, Exclamation, windowTitle());
        txtIniFile->setFocus();
        return;
    }
    // The browser gets the user name and password as typed, even when OK has not been pressed yet.
    frmSSProjects browser(m_messages, m_store, ini, txtUserName->text(), txtPassword->text(), this);
    bool ok = false;
    browser.Init(project, ok);
    // When the store could not be opened, Init has already reported it, so nothing is shown.
    if (!ok)
        return;
    if (runBrowser)
        runBrowser(browser);
    else
        browser.exec();
    // The box changes only when the browser was closed by OK with a node selected.
    if (browser.SelDone())
        txtProject->setEditText(browser.selectedProject());
}

// ------------------------------------------------------------------ project browser

frmSSProjects::frmSSProjects(MessagePresenter messages, SourceStoreFactory store, QString iniFile,
                             QString userName, QString password, QWidget* parent)
    : QDialog(parent), m_messages(std::move(messages)), m_store(std::move(store)),
      m_iniFile(std::move(iniFile)), m_userName(std::move(userName)),
      m_password(std::move(password))
{
    setWindowTitle(QStringLiteral("Select/Add VSS Project"));
    // The project tree is the one tree of the dialogs: made here, not by the kit.
    tvwProjects = new QTreeWidget(this);
    tvwProjects->setObjectName(QStringLiteral("tvwProjects"));
    tvwProjects->setHeaderHidden(true);
    tvwProjects->setMinimumSize(300, 240);
    txtProject = dialogkit::lineEdit(this, "txtProject");
    cmdAdd = dialogkit::button(QStringLiteral("&Add"), this, "cmdAdd");
    cmdOK = dialogkit::button(QStringLiteral("&OK"), this, "cmdOK");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), this, "cmdClose");
    dialogkit::dialogKeys(this, cmdOK, cmdClose);
    // The name typed there is for Add, not for closing the browser.
    dialogkit::enterPresses(txtProject, cmdAdd);

    auto* add = new QHBoxLayout;
    add->addWidget(dialogkit::buddyLabel(QStringLiteral("New Project"), txtProject, this));
    add->addWidget(txtProject, 1);
    add->addWidget(cmdAdd);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvwProjects, 1);
    layout->addLayout(add);
    layout->addLayout(dialogkit::row({}, {cmdOK, cmdClose}));

    connect(tvwProjects, &QTreeWidget::itemExpanded, this, &frmSSProjects::nodeExpanded);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSSProjects::cmdAdd_Click);
    // OK counts as a selection only when a node is current. Close and the close box clear it
    // through rejected.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_selDone = tvwProjects->currentItem() != nullptr;
        done(QDialog::Accepted);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { m_selDone = false; });
}

std::unique_ptr<vss::Database> frmSSProjects::openStore()
{
    // A new store is opened for each use. Errors from Open reach the callers, which catch
    // vb::Error.
    std::unique_ptr<vss::Database> db = m_store();
    db->Open(m_iniFile, m_userName, m_password);
    return db;
}

void frmSSProjects::Init(const QString& spCurrentProject, bool& ok)
{
    ok = false;
    m_selDone = false;
    m_current = spCurrentProject;
    std::unique_ptr<vss::Database> db;
    try {
        // If the store cannot be opened, the error is reported with BadDatabase, `ok` stays false
        // and the tree stays empty.
        db = openStore();
    } catch (const vb::Error& e) {
        ReportError(BadDatabase, windowTitle(), true, e, m_messages);
        return;
    }
    // The root is made current so Add works under it by default. Filling may move the selection to
    // a child that matches the current project.
    auto* root = new QTreeWidgetItem(tvwProjects, {QStringLiteral("/")});
    root->setData(0, TagRole, QStringLiteral("/"));
    tvwProjects->setCurrentItem(root);
    try {
        FillProjectNode(*db, root);
    } catch (const vb::Error& e) {
        // A failure while listing still ends with `ok` true and the root filled as far as the
        // listing got.
        ReportError(QString(), windowTitle(), true, e, m_messages);
    }
    root->sortChildren(0, Qt::AscendingOrder);
    root->setExpanded(true);
    ok = true;
}

void frmSSProjects::FillProjectNode(vss::Database& db, QTreeWidgetItem* node)
{
    const dialogkit::WaitCursor busy;
    // The store's path of a node is "$" and its tag, as "$/Reports".
    const auto project = db.VSSItem(QStringLiteral("$") + tagOf(node));
    for (const auto& entry : project->Items()) {
        if (entry->Type() != vss::ProjectType)
            continue;
        const QString name = entry->Name();
        auto* child = new QTreeWidgetItem(node, {name});
        const QString tag = childTag(node, name);
        child->setData(0, TagRole, tag);
        // Only nodes loaded so far can match. A deeper current project is selected only when its
        // parent is expanded.
        if (tag.compare(m_current, Qt::CaseInsensitive) == 0)
            tvwProjects->setCurrentItem(child);
        // A child with subprojects gets one untagged placeholder so the tree shows it as
        // expandable. A child without subprojects gets none.
        bool hasSubprojects = false;
        for (const auto& grandchild : entry->Items())
            hasSubprojects = hasSubprojects || grandchild->Type() == vss::ProjectType;
        if (hasSubprojects)
            new QTreeWidgetItem(child); // placeholder: loaded when expanded
    }
    node->sortChildren(0, Qt::AscendingOrder);
}

void frmSSProjects::nodeExpanded(QTreeWidgetItem* node)
{
    // A node is loaded only when its sole child is the untagged placeholder; otherwise it was
    // filled already or has real children.
    if (node->childCount() != 1 || !tagOf(node->child(0)).isEmpty())
        return; // filled already
    // The placeholder goes before loading. After a failed load the node keeps what was listed and
    // is not retried on the next expansion.
    delete node->takeChild(0);
    try {
        std::unique_ptr<vss::Database> db = openStore();
        FillProjectNode(*db, node);
    } catch (const vb::Error& e) {
        ReportError(QString(), windowTitle(), true, e, m_messages);
    }
    // The expanded node becomes current, so Add puts a new project under it.
    tvwProjects->setCurrentItem(node);
}

void frmSSProjects::cmdAdd_Click()
{
    // The trimmed name is written back. ValidateName answers a reason to refuse, and empty when
    // the name is accepted.
    const QString name = txtProject->text().trimmed();
    txtProject->setText(name);
    const QString reason = ValidateName(name, QString());
    if (!reason.isEmpty()) {
        m_messages(reason, Exclamation, windowTitle());
        return;
    }
    // Without a current node the subproject goes under the root; with an empty tree nothing is
    // done.
    QTreeWidgetItem* selected = tvwProjects->currentItem();
    if (!selected)
        selected = tvwProjects->topLevelItem(0);
    if (!selected)
        return;
    try {
        std::unique_ptr<vss::Database> db = openStore();
        // The subproject is made in the store first, and the tree gets its node only if that
        // succeeds.
        db->VSSItem(QStringLiteral("$") + tagOf(selected))->NewSubproject(name);
        auto* child = new QTreeWidgetItem(selected, {name});
        child->setData(0, TagRole, childTag(selected, name));
        selected->sortChildren(0, Qt::AscendingOrder);
        tvwProjects->setCurrentItem(child);
        tvwProjects->scrollToItem(child);
    } catch (const vb::Error& e) {
        ReportError(QString(), windowTitle(), true, e, m_messages);
    }
}

QString frmSSProjects::selectedProject() const
{
    // With no current item tagOf gives the empty string.
    return tagOf(tvwProjects->currentItem());
}
