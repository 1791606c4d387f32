#pragma once

#include <QString>
#include <functional>
#include <memory>

class Vorbook;
namespace vb {
class Error;
}
namespace vss {
class Database;
class Item;
} // namespace vss

// The designer window's source-control commands (the "&Source Safe" menu): configure,
// check in, check out, undo check-out, get latest version and compare, and the query
// that enables them. The commands keep nothing between runs: each opens the version
// store, works and lets it go.
//
// What the commands need of their window comes in as a `SourceControlWindow`; the menu
// states are read back with `state()`, and `menusChanged` tells the window to bring
// its toolbar keys in line.

// The four source-control settings of a report, as the settings dialog edits them.
struct SourceControlSettings
{
    QString iniFile;
    QString project;
    QString userName;
    QString password;
};

struct SourceControlWindow
{
    // The window's report, or null.
    std::function<Vorbook*()> report;
    // Saves the report under its own file name; false when it was not saved.
    std::function<bool()> saveReport;
    // Reads the report again from its file, discarding what is in memory.
    std::function<void()> reloadReport;
    // The message box and the error report of the program.
    std::function<int(const QString& message, int style, const QString& caption)> showMessage;
    std::function<void(const QString& title, const vb::Error& error)> reportError;
    // Makes the version store's access object.
    std::function<std::unique_ptr<vss::Database>()> openStore;
    // Runs the settings dialog on `settings`. Gives false when no database list exists
    // on the machine (nothing shown); else true, with `changed` telling whether the user
    // confirmed changed settings, which are then in `settings`.
    std::function<bool(SourceControlSettings& settings, bool& changed)> configure;
    // The caption of the settings dialog, for its messages.
    QString settingsCaption = QStringLiteral("Source Safe Settings");
};

struct SourceControlMenus
{
    bool config = false;
    bool checkIn = false;
    bool checkOut = false;
    bool undoCheckout = false;
    bool getLatest = false;
    bool compare = false;
    friend bool operator==(const SourceControlMenus&, const SourceControlMenus&) = default;
};

class SourceControlCommands
{
public:
    explicit SourceControlCommands(SourceControlWindow window);

    const SourceControlMenus& state() const { return m_menus; }
    // Called where the toolbar is to mirror the menus again.
    std::function<void()> menusChanged;

    // Queries the store and sets the menus; silent on every failure.
    void UpdateSourceSafeState();

    void Configure();
    void CheckIn();
    void CheckOut();
    void UndoCheckout();
    void GetLatest();
    void Compare();

    // Adds the report's file to the store when the store does not hold it yet.
    void AddToSourceSafe();

private:
    struct Session;
    Session open(Vorbook& report);
    // Runs a command on the report's item: errors go to the error report under `title`,
    // and the toolbar mirrors the menus afterwards.
    template <typename F> void onItem(const QString& title, F&& body);
    bool dirty() const;
    void reload();
    void mirror();

    SourceControlWindow m_window;
    SourceControlMenus m_menus;
};
