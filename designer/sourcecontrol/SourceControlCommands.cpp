#include "designer/sourcecontrol/SourceControlCommands.h"

#include "platform/settings/Settings.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QFile>

namespace {

// Message-box styles and answers the commands use.
constexpr int YesNoQuestion = 36;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int AnswerCancel = 2;
constexpr int AnswerYes = 6;
constexpr int AnswerNo = 7;

const QString SaveFirst = QStringLiteral("You must save changes before, save now ?");
const QString ChangesLost = QStringLiteral("Changes will be lost, continue ?");

// Configuration on a machine that names no version store: the message, and below it what
// is missing and where an administrator names a store.
QString noStoreText()
{
    const QString group = QString::fromLatin1(vss::DatabaseListKey).replace(u'\\', u'/');
    const QString file = QDir(settings::machineRoot()).filePath(QStringLiteral("registry.ini"));
    return QStringLiteral("VSS not installed\n\nNo version store is named for this machine. "
                          "An administrator names each store by the folder that holds its "
                          "srcsafe.ini, as a value of the group [%1] in %2, such as "
                          "Sales=/srv/stores/sales.")
        .arg(group, file);
}

// Removes the read-only mark of a kept local file, so that the designer can save it.
void makeWritable(const QString& path)
{
    QFile file(path);
    if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser))
        throw vb::Error(75, QStringLiteral("Vorlane"),
                        QStringLiteral("Path/File access error: ") + path);
}

} // namespace

// One command's hold on the store: the opened database and the report's item.
struct SourceControlCommands::Session
{
    std::unique_ptr<vss::Database> database;
    std::shared_ptr<vss::Item> item;
};

SourceControlCommands::SourceControlCommands(SourceControlWindow window)
    : m_window(std::move(window))
{}

SourceControlCommands::Session SourceControlCommands::open(Vorbook& report)
{
    Session s;
    s.database = m_window.openStore();
    s.database->Open(report.sSSIniFile, report.sSSUserName, report.sSSPassword);
    s.item = s.database->VSSItem(QStringLiteral("$") + report.sSSProject + QLatin1Char('/') +
                                 report.FileTitle());
    return s;
}

bool SourceControlCommands::dirty() const
{
    Vorbook* report = m_window.report();
    return report && report->IsDirty();
}

// The answer to "Changes will be lost" was yes: the edits in memory go without a
// second question about saving them.
void SourceControlCommands::reload()
{
    if (Vorbook* report = m_window.report())
        report->setIsDirty(false);
    m_window.reloadReport();
}

void SourceControlCommands::mirror()
{
    if (menusChanged)
        menusChanged();
}

void SourceControlCommands::UpdateSourceSafeState()
{
    Vorbook* report = m_window.report();
    m_menus = SourceControlMenus();
    m_menus.config = report != nullptr;
    if (!report || report->FileName().isEmpty() || report->sSSIniFile.isEmpty() ||
        report->sSSProject.isEmpty()) {
        mirror();
        return;
    }
    try {
        Session s = open(*report);
        if (auto parent = s.item->Parent())
            parent->setLocalSpec(report->FileName());
        const int checkedOut = s.item->IsCheckedOut();
        m_menus.checkIn = checkedOut == vss::CheckedOutMe;
        m_menus.checkOut = checkedOut != vss::CheckedOutMe && checkedOut != vss::CheckedOutOther;
        m_menus.undoCheckout = m_menus.checkIn;
        m_menus.getLatest = true;
        m_menus.compare = true;
    } catch (const vb::Error&) {
        // The query only informs the menus: a report not in the store yet, a store out
        // of reach or a wrong password all leave the commands off, without a word.
    }
    mirror();
}

void SourceControlCommands::Configure()
{
    Vorbook* report = m_window.report();
    if (!report)
        return;
    if (report->IsDirty() || report->FileName().isEmpty()) {
        if (m_window.showMessage(SaveFirst, YesNoQuestion, QStringLiteral("Configure SS")) ==
            AnswerNo)
            return;
        m_window.saveReport(); // the settings can be chosen whatever the save did
        report = m_window.report();
        if (!report)
            return;
    }
    SourceControlSettings settings{report->sSSIniFile, report->sSSProject, report->sSSUserName,
                                   report->sSSPassword};
    bool changed = false;
    if (!m_window.configure(settings, changed)) {
        m_window.showMessage(noStoreText(), Exclamation, m_window.settingsCaption);
        return;
    }
    if (!changed)
        return;
    report->sSSIniFile = settings.iniFile;
    report->sSSProject = settings.project;
    report->sSSUserName = settings.userName;
    report->sSSPassword = settings.password;
    // The settings live in the report file: changed until it is saved. Adding the file
    // saves it; a file the store holds already is left alone, and the close then asks.
    report->setIsDirty(true);
    if (!report->sSSIniFile.isEmpty() && !report->sSSProject.isEmpty())
        AddToSourceSafe();
}

void SourceControlCommands::AddToSourceSafe()
{
    const QString title = QStringLiteral("Add To VSS");
    Vorbook* report = m_window.report();
    if (!report)
        return;
    try {
        std::unique_ptr<vss::Database> database = m_window.openStore();
        database->Open(report->sSSIniFile, report->sSSUserName, report->sSSPassword);
        bool held = true;
        try {
            database->VSSItem(QStringLiteral("$") + report->sSSProject + QLatin1Char('/') +
                              report->FileTitle());
        } catch (const vb::Error&) {
            held = false; // not in the store yet: added below
        }
        if (!held) {
            m_window.saveReport();
            report = m_window.report();
            if (report) {
                database->VSSItem(QStringLiteral("$") + report->sSSProject)
                    ->Add(report->FileName(), QString(), vss::flags::KeepYes);
            }
        }
    } catch (const vb::Error& e) {
        m_window.reportError(title, e);
    }
    UpdateSourceSafeState();
}

template <typename F> void SourceControlCommands::onItem(const QString& title, F&& body)
{
    Vorbook* report = m_window.report();
    if (!report)
        return;
    try {
        Session s = open(*report);
        body(*report, *s.item);
    } catch (const vb::Error& e) {
        m_window.reportError(title, e);
    }
    mirror();
}

void SourceControlCommands::GetLatest()
{
    onItem(QStringLiteral("Get Latest"), [this](Vorbook& report, vss::Item& item) {
        const bool different = item.IsDifferent(report.FileName());
        if (dirty() || different) {
            if (m_window.showMessage(ChangesLost, YesNoQuestion, QStringLiteral("Get Latest")) ==
                AnswerNo)
                return;
            if (different)
                item.Get(report.FileName(), vss::flags::Replace);
        }
        if (dirty() || different)
            reload();
    });
}

void SourceControlCommands::CheckIn()
{
    Vorbook* report = m_window.report();
    if (!report)
        return;
    if (report->IsDirty()) {
        if (m_window.showMessage(SaveFirst, YesNoQuestion, QStringLiteral("Checkin")) == AnswerNo)
            return;
        // Checking in a file that could not be saved would store the old one.
        if (!m_window.saveReport())
            return;
    }
    onItem(QStringLiteral("Checkin"), [this](Vorbook& saved, vss::Item& item) {
        item.Checkin(QString(), saved.FileName(), vss::flags::KeepNo);
        m_menus.checkIn = false;
        m_menus.undoCheckout = false;
        m_menus.checkOut = true;
    });
}

void SourceControlCommands::CheckOut()
{
    onItem(QStringLiteral("Checkout"), [this](Vorbook& report, vss::Item& item) {
        int answer = 0;
        if (item.IsDifferent(report.FileName()) || dirty()) {
            answer = m_window.showMessage(
                QStringLiteral("File is different from latest checkin, overwrite ?"), YesNoQuestion,
                QStringLiteral("Checkout"));
            if (answer == AnswerCancel)
                return;
        }
        const int flags = answer == AnswerNo ? vss::flags::GetNo : vss::flags::GetDatabase;
        item.Checkout(QString(), report.FileName(), flags);
        if (answer == AnswerNo)
            makeWritable(report.FileName());
        m_menus.checkIn = true;
        m_menus.undoCheckout = true;
        m_menus.checkOut = false;
        if (answer == AnswerYes)
            reload();
    });
}

void SourceControlCommands::UndoCheckout()
{
    onItem(QStringLiteral("Undo Checkout"), [this](Vorbook& report, vss::Item& item) {
        const bool changes = item.IsDifferent(report.FileName()) || dirty();
        if (changes && m_window.showMessage(ChangesLost, YesNoQuestion,
                                            QStringLiteral("Undo Checkout")) == AnswerNo)
            return;
        item.UndoCheckout(report.FileName());
        m_menus.checkIn = false;
        m_menus.undoCheckout = false;
        m_menus.checkOut = true;
        mirror();
        if (changes)
            reload();
    });
}

void SourceControlCommands::Compare()
{
    onItem(QStringLiteral("Compare"), [this](Vorbook& report, vss::Item& item) {
        m_window.showMessage(item.IsDifferent(report.FileName())
                                 ? QStringLiteral("The files are different")
                                 : QStringLiteral("The files are identical"),
                             Information, QStringLiteral("Compare"));
    });
}
