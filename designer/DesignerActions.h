#pragma once

#include "designer/sourcecontrol/SourceControlCommands.h"

#include <QHash>
#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

// Every command of the designer: the menu items of a designer window, the keys of the
// main window's toolbar and the items of its drop-down buttons. A command that is both a
// menu item and a toolbar key (Save, Undo, Check In, ...) is one command. The Select All
// items, the align items and the distribute items stand in the order of the codes the
// object collection takes for them.
enum class DesignerCommand
{
    // File
    New,
    Open,
    Revert,
    Close,
    CloseAll,
    Save,
    SaveAs,
    SaveAll,
    Options,
    Exit,
    // Edit
    Undo,
    Redo,
    GroupProperties,
    SectionProperties,
    ObjectProperties,
    InsertQueryFields,
    Cut,
    Copy,
    Paste,
    Delete,
    ObjectList,
    SelectAllObjects,
    SelectAllFields,
    SelectAllShapes,
    SelectAllLines,
    SelectAllRectangles,
    SelectAllCircles,
    SelectAllRtfs,
    SendToBack,
    BringToFront,
    // Report
    ReportProperties,
    FieldDefaults,
    ShapeDefaults,
    ReportParameters,
    Addins,
    EstablishConnection,
    InsertGroup,
    DeleteGroup,
    Preview,
    // Source Safe
    SourceSafeConfig,
    CheckIn,
    CheckOut,
    UndoCheckout,
    GetLatestVersion,
    Compare,
    // Windows
    TileHorizontally,
    TileVertically,
    Cascade,
    ArrangeIcons,
    // Help
    HelpContents,
    About,
    // Toolbar only: the creation tools, the two toggles and the drop-down items
    NewField,
    NewRtf,
    NewLine,
    NewRectangle,
    NewCircle,
    LockObjects,
    AllSections,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignTop,
    AlignMiddle,
    AlignBottom,
    SameWidth,
    SameHeight,
    SameSize,
    HorizontalEqual,
    HorizontalRemove,
    HorizontalIncrease,
    HorizontalDecrease,
    VerticalEqual,
    VerticalRemove,
    VerticalIncrease,
    VerticalDecrease,
};

// What the enabled states of the commands depend on: the active designer window, its
// report, its active band and selection, the shared clipboard and the toolbar's
// "Apply To All Sections" toggle. The active designer window gathers it; the main window
// hands `DesignerState{}` (no designer window) when none is active.
struct DesignerState
{
    // The dialogs the program offers; a command whose dialog is missing stays disabled.
    struct Dialogs
    {
        bool reportProperties = true;
        bool groupProperties = true;
        bool sectionProperties = true;
        bool objectProperties = true;
        bool fieldDefaults = true;
        bool shapeDefaults = true;
        bool parameters = true;
        bool insertQueryFields = true;
        friend bool operator==(const Dialogs&, const Dialogs&) = default;
    };

    bool designer = false;   // a designer window is active
    bool report = false;     // it has a report
    bool activeBand = false; // and a band that last had the focus, showing a section
    int selected = 0;        // selected objects of the active band
    int selectedInAllBands = 0;
    int clipboard = 0; // objects on the shared clipboard
    int undo = 0;      // entries on the report's undo and redo stacks
    int redo = 0;
    bool hasFile = false; // the report has a file name
    bool dirty = false;
    bool objectsLocked = false;
    // Facts the window learns at its report refresh only (and, for the connection,
    // when one opens): the window does not ask for them on every selection change.
    bool connected = false;
    bool addinsRegistered = false;
    bool allSectionsPressed = false;
    Dialogs dialogs;
    SourceControlMenus sourceControl;

    friend bool operator==(const DesignerState&, const DesignerState&) = default;
};

// The designer's commands as actions: one QAction per command, owned here (the main
// window owns this), shared by the menus, the toolbar and the bands' context menu, and
// added to every designer window for its shortcuts. A triggered action is reported as
// `triggered(command)`; the main window runs it or routes it to the active designer
// window. `updateActions` sets every enabled state from one `DesignerState`.
class DesignerActions : public QObject
{
    Q_OBJECT
public:
    // `menuOwner` becomes the parent of the menus.
    explicit DesignerActions(QWidget* menuOwner);
    ~DesignerActions() override;

    QAction* action(DesignerCommand command) const;
    // By the object model's name: a menu control ("mnuSave", "mnuReportSepAddin",
    // "mnuSelectAllParent"), else a toolbar key or drop-down item key ("newfld",
    // "hacombo", "haleft"). Null for an unknown name.
    QAction* action(const QString& name) const;
    // A toolbar button by its key ("save", "hacombo"); null for an unknown key.
    QAction* toolbarButton(const QString& key) const;
    // The toolbar's keys, left to right.
    QStringList toolbarKeys() const;
    // The toolbar's buttons with their separators.
    void fillToolbar(QToolBar* toolbar) const;

    // The menus while a designer window is active: File, Edit, Report, Source Safe,
    // Windows and Help. The Edit menu is also the bands' context menu.
    QList<QMenu*> designerMenus() const { return m_designerMenus; }
    // The main window's own File and Help menus, while no designer window is active.
    QList<QMenu*> mainMenus() const { return m_mainMenus; }
    QMenu* editMenu() const { return m_edit; }
    QMenu* windowsMenu() const { return m_windows; }
    // "&Recent Reports", in both File menus.
    QMenu* recentMenu() const { return m_recent; }
    // The actions with a shortcut: a designer window adds them, so that their keys
    // work while the focus is inside it.
    QList<QAction*> shortcutActions() const;

    // The rule table: whether the command is enabled in the state.
    static bool enabled(DesignerCommand command, const DesignerState& state);
    // Every enabled state from the rule table, and what else follows the state: the lock
    // toggle, the connection item's caption, the Add-Ins item's visibility.
    void updateActions(const DesignerState& state);

    // Chooses an item of a drop-down button by their keys ("vacombo", "vabottom") and runs
    // it, enabled or not; false for keys that name no such item.
    bool chooseDropDownItem(const QString& buttonKey, const QString& itemKey);

    bool allSectionsPressed() const;
    bool objectsLockPressed() const;

Q_SIGNALS:
    void triggered(DesignerCommand command);

private:
    // A toolbar button with a drop-down list: its face runs the item chosen last.
    struct DropDown
    {
        QString key;
        QAction* button = nullptr;
        QList<DesignerCommand> items;
        DesignerCommand current{};
    };
    QAction* make(DesignerCommand command);
    void addTo(QMenu* menu, DesignerCommand command);
    void buildMenus(QWidget* menuOwner);
    void buildDropDowns(QWidget* menuOwner);
    void run(DesignerCommand command);
    void choose(DropDown& dropDown, DesignerCommand item);

    QHash<DesignerCommand, QAction*> m_actions;
    QHash<QString, QAction*> m_byName;
    QHash<QString, QAction*> m_toolbar;
    QList<DropDown> m_dropDowns;
    QList<QMenu*> m_designerMenus;
    QList<QMenu*> m_mainMenus;
    QMenu* m_edit = nullptr;
    QMenu* m_windows = nullptr;
    QMenu* m_recent = nullptr;
    QMenu* m_selectAll = nullptr;
    QAction* m_addinSeparator = nullptr;
};
