/*
 * Builds the designer's commands once, from one table: a QAction for each command, the toolbar's
 * drop-down buttons that gather several commands, and two sets of menus (the main window's own and
 * the designer's). Every trigger goes through run, so a drop-down button takes a chosen item as
 * its face before triggered is emitted. Actions are found by command, by menu or toolbar name, or
 * by toolbar key. enabled decides from a DesignerState snapshot whether a command can run, and
 * updateActions applies that to every action, drop-down button and the Select All submenu. The
 * same QAction sits in every menu or toolbar that shows it, so one setEnabled covers them all.
 */
#include "designer/DesignerActions.h"

#include "designer/ToolbarIcons.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <optional>

namespace {

using C = DesignerCommand;

// One row per command: the menu control's name and caption with its shortcut, the
// toolbar key (also the button's tag) with its caption and tool tip. A command without a
// menu item or toolbar key leaves those empty.
struct CommandRow
{
    DesignerCommand command;
    const char* name;
    const char* caption;
    QKeyCombination shortcut;
    const char* key;
    const char* tip;
};

// Its key() is Qt::Key(0), which make() takes as no shortcut.
constexpr QKeyCombination none{};

// Table order is the order make() creates the actions and shortcutActions lists them. row()
// returns the first match, and every command it is asked for must have a row here.
const CommandRow commandRows[] = {
    {C::New, "mnuNew", "&New...", none, "new", "New"},
    {C::Open, "mnuOpen", "&Open...", none, "open", "Open"},
    {C::Revert, "mnuRevert", "R&evert...", none, nullptr, nullptr},
    {C::Close, "mnuClose", "&Close", none, nullptr, nullptr},
    {C::CloseAll, "mnuCloseAll", "C&lose All", none, nullptr, nullptr},
    {C::Save, "mnuSave", "&Save", Qt::CTRL | Qt::Key_S, "save", "Save"},
    {C::SaveAs, "mnuSaveAs", "Save &As...", none, nullptr, nullptr},
    {C::SaveAll, "mnuSaveAll", "Sa&ve All", none, "saveall", "Save All"},
    {C::Options, "mnuOptions", "O&ptions...", none, nullptr, nullptr},
    {C::Exit, "mnuExit", "E&xit", none, nullptr, nullptr},

    {C::Undo, "mnuUndo", "&Undo", Qt::CTRL | Qt::Key_Z, "undo", "Undo"},
    {C::Redo, "mnuRedo", "&Redo", Qt::CTRL | Qt::Key_Y, "redo", "Redo"},
    {C::GroupProperties, "mnuGroupProperties", "&Group Properties...", QKeyCombination(Qt::Key_F2),
     nullptr, nullptr},
    {C::SectionProperties, "mnuSectionProperties", "&Section Properties...",
     QKeyCombination(Qt::Key_F3), nullptr, nullptr},
    {C::ObjectProperties, "mnuObjectProperties", "&Object Properties...",
     QKeyCombination(Qt::Key_F4), nullptr, nullptr},
    {C::InsertQueryFields, "mnuInsertQueryFields", "&Insert Query Fields...", none, nullptr,
     nullptr},
    {C::Cut, "mnuCut", "Cu&t", Qt::CTRL | Qt::Key_X, nullptr, nullptr},
    {C::Copy, "mnuCopy", "&Copy", Qt::CTRL | Qt::Key_C, nullptr, nullptr},
    {C::Paste, "mnuPaste", "&Paste", Qt::CTRL | Qt::Key_V, nullptr, nullptr},
    {C::Delete, "mnuDelete", "&Delete", QKeyCombination(Qt::Key_Delete), nullptr, nullptr},
    {C::ObjectList, "mnuObjectsList", "Object List...", Qt::CTRL | Qt::Key_O, nullptr, nullptr},
    {C::SelectAllObjects, "mnuSelectAll0", "&Objects", Qt::CTRL | Qt::Key_A, nullptr, nullptr},
    {C::SelectAllFields, "mnuSelectAll1", "&Fields", none, nullptr, nullptr},
    {C::SelectAllShapes, "mnuSelectAll2", "&Shapes", none, nullptr, nullptr},
    {C::SelectAllLines, "mnuSelectAll3", "&Lines", none, nullptr, nullptr},
    {C::SelectAllRectangles, "mnuSelectAll4", "&Rectangles", none, nullptr, nullptr},
    {C::SelectAllCircles, "mnuSelectAll5", "&Circles", none, nullptr, nullptr},
    // Each item of a menu has an access key of its own: F is the fields'.
    {C::SelectAllRtfs, "mnuSelectAll6", "R&TFs", none, nullptr, nullptr},
    {C::SendToBack, "mnuSendToBack", "Send To &Back", none, nullptr, nullptr},
    {C::BringToFront, "mnuBringToFront", "Bring To &Front", none, nullptr, nullptr},

    {C::ReportProperties, "mnuReportProperties", "&Properties...", QKeyCombination(Qt::Key_F6),
     nullptr, nullptr},
    {C::FieldDefaults, "mnuFieldDefaults", "&Field Defaults...", none, nullptr, nullptr},
    {C::ShapeDefaults, "mnuShapeDefaults", "&Shape Defaults...", none, nullptr, nullptr},
    // A is the Add-Ins'.
    {C::ReportParameters, "mnuReportParameters", "Pa&rameters...", Qt::CTRL | Qt::Key_P, nullptr,
     nullptr},
    {C::Addins, "mnuReportAddins", "&Add-Ins...", none, nullptr, nullptr},
    {C::EstablishConnection, "mnuEstablishConnection", "Establish &Connection",
     Qt::CTRL | Qt::Key_D, nullptr, nullptr},
    {C::InsertGroup, "mnuInsertGroup", "&Insert Group...", none, "insgrp", "Insert Group"},
    {C::DeleteGroup, "mnuDeleteGroup", "&Delete Group...", none, "delgrp", "Delete Group"},
    {C::Preview, "mnuPreview", "Pre&view", QKeyCombination(Qt::Key_F5), "preview", "Preview"},

    {C::SourceSafeConfig, "mnuSSConfig", "&Configuration...", none, nullptr, nullptr},
    {C::CheckIn, "mnuSSCheckIn", "Check&in", none, "sscin", "Check In"},
    {C::CheckOut, "mnuSSCheckOut", "Check&out", none, "sscout", "Check Out"},
    {C::UndoCheckout, "mnuSSUndo", "&Undo Checkout", none, "ssundo", "Undo Checkout"},
    {C::GetLatestVersion, "mnuSSLatest", "&Get Latest Version", none, "ssget",
     "Get Latest Version"},
    {C::Compare, "mnuSSCompare", "Com&pare...", none, nullptr, nullptr},

    {C::TileHorizontally, "mnuWinTileHorz", "Tile &Horizontally", none, nullptr, nullptr},
    {C::TileVertically, "mnuWinTileVert", "Tile &Vertically", none, nullptr, nullptr},
    {C::Cascade, "mnuWinCascade", "&Cascade", none, nullptr, nullptr},
    {C::ArrangeIcons, "mnuWinArrangeIcons", "&ArrangeIcons", none, nullptr, nullptr},

    {C::HelpContents, "mnuHelpContents", "Contents...", QKeyCombination(Qt::Key_F1), nullptr,
     nullptr},
    {C::About, "mnuAbout", "&About...", none, nullptr, nullptr},

    {C::NewField, nullptr, nullptr, none, "newfld", "New Field"},
    {C::NewRtf, nullptr, nullptr, none, "newrtf", "New RTF"},
    {C::NewLine, nullptr, nullptr, none, "newline", "New Line"},
    {C::NewRectangle, nullptr, nullptr, none, "newrect", "New Rectangle"},
    {C::NewCircle, nullptr, nullptr, none, "newcir", "New Circle"},
    {C::LockObjects, nullptr, nullptr, none, "lock", "Lock Objects"},
    {C::AllSections, nullptr, nullptr, none, "allsections", "Apply To All Sections"},
    {C::AlignLeft, nullptr, nullptr, none, "haleft", "Align Left"},
    {C::AlignCenter, nullptr, nullptr, none, "hacenter", "Align Center"},
    {C::AlignRight, nullptr, nullptr, none, "haright", "Align Right"},
    {C::AlignTop, nullptr, nullptr, none, "vatop", "Align Top"},
    {C::AlignMiddle, nullptr, nullptr, none, "vamiddle", "Align Middle"},
    {C::AlignBottom, nullptr, nullptr, none, "vabottom", "Align Bottom"},
    {C::SameWidth, nullptr, nullptr, none, "sswidth", "Make Widths Same"},
    {C::SameHeight, nullptr, nullptr, none, "ssheight", "Make Heights Same"},
    {C::SameSize, nullptr, nullptr, none, "ssboth", "Make Both Same"},
    {C::HorizontalEqual, nullptr, nullptr, none, "hdequal", "Horizontal Distribute Equal"},
    {C::HorizontalRemove, nullptr, nullptr, none, "hdremove", "Horizontal Remove Space"},
    {C::HorizontalIncrease, nullptr, nullptr, none, "hdincrease", "Horizontal Increase Space"},
    {C::HorizontalDecrease, nullptr, nullptr, none, "hddecrease", "Horizontal Decrease Space"},
    {C::VerticalEqual, nullptr, nullptr, none, "vdequal", "Vertical Distribute Equal"},
    {C::VerticalRemove, nullptr, nullptr, none, "vdremove", "Vertical Remove Space"},
    {C::VerticalIncrease, nullptr, nullptr, none, "vdincrease", "Vertical Increase Space"},
    {C::VerticalDecrease, nullptr, nullptr, none, "vddecrease", "Vertical Decrease Space"},
};

// The toolbar, left to right, in groups with a separator between them: a command's key
// or a drop-down button's key. The drop-down buttons' items follow in `dropDownRows`.
const QList<QList<const char*>>& toolbarGroups()
{
    // Each key must name a toolbar action left in m_toolbar after buildDropDowns: either a command
    // row's key that is no drop-down item, or a drop-down row's key.
    static const QList<QList<const char*>> groups = {
        {"new", "open", "save", "saveall"},
        {"preview"},
        {"insgrp", "delgrp"},
        {"newfld", "newrtf", "newline", "newrect", "newcir"},
        {"lock", "undo", "redo"},
        {"allsections", "hacombo", "vacombo", "sscombo", "hdcombo", "vdcombo"},
        {"ssget", "sscin", "sscout", "ssundo"},
    };
    return groups;
}

// Items are named by command. buildDropDowns takes their actions off the toolbar and puts them in
// the button's menu.
struct DropDownRow
{
    const char* key;
    QList<DesignerCommand> items; // the first is the button's face at the start
};

const QList<DropDownRow>& dropDownRows()
{
    static const QList<DropDownRow> rows = {
        {"hacombo", {C::AlignLeft, C::AlignCenter, C::AlignRight}},
        {"vacombo", {C::AlignTop, C::AlignMiddle, C::AlignBottom}},
        {"sscombo", {C::SameWidth, C::SameHeight, C::SameSize}},
        {"hdcombo",
         {C::HorizontalEqual, C::HorizontalRemove, C::HorizontalIncrease, C::HorizontalDecrease}},
        {"vdcombo",
         {C::VerticalEqual, C::VerticalRemove, C::VerticalIncrease, C::VerticalDecrease}},
    };
    return rows;
}

// A linear search of the table. A command without a row reaches Q_UNREACHABLE.
const CommandRow& row(DesignerCommand command)
{
    for (const CommandRow& r : commandRows)
        if (r.command == command)
            return r;
    Q_UNREACHABLE();
}

} // namespace

// Every action must exist before buildDropDowns and buildMenus, because both look actions up by
// command. The actions are children of this object, the menus of menuOwner.
DesignerActions::DesignerActions(QWidget* menuOwner) : QObject(menuOwner)
{
    for (const CommandRow& r : commandRows)
        make(r.command);
    // These two toggles keep a checked state: allSectionsPressed and objectsLockPressed read it,
    // and updateActions sets the lock from the state.
    action(C::LockObjects)->setCheckable(true);
    action(C::AllSections)->setCheckable(true);
    buildDropDowns(menuOwner);
    buildMenus(menuOwner);
}

DesignerActions::~DesignerActions() = default;

// A row with both a menu name and a toolbar key ends up named by its key, with both names in
// m_byName pointing to the one action. Save, for example, is named "save" and is found as
// "mnuSave" or "save".
QAction* DesignerActions::make(DesignerCommand command)
{
    const CommandRow& r = row(command);
    auto* a = new QAction(this);
    if (r.name) {
        a->setObjectName(QString::fromLatin1(r.name));
        a->setText(QString::fromLatin1(r.caption));
        // Rows given none skip this block and keep no shortcut.
        if (r.shortcut.key() != Qt::Key(0)) {
            a->setShortcut(QKeySequence(r.shortcut));
            // Inside the designer window that has the focus only: a dialog's text box
            // keeps its Ctrl+C, Delete or F5. F1 works in the whole main window, also
            // while no designer window is open.
            a->setShortcutContext(command == C::HelpContents ? Qt::WindowShortcut
                                                             : Qt::WidgetWithChildrenShortcut);
        }
        m_byName.insert(a->objectName(), a);
    }
    if (r.key) {
        const QString key = QString::fromLatin1(r.key);
        const QString tip = QString::fromLatin1(r.tip);
        // Named by its toolbar key, as the toolbar's buttons are; the menu control's name
        // finds it as well.
        a->setObjectName(key);
        // A toolbar-only row has no caption, so its tool tip's words become its text.
        if (!r.name)
            a->setText(tip);
        // The toolbar shows the tool tip's words, the menus their own caption.
        a->setIconText(tip);
        a->setToolTip(tip);
        a->setProperty("tag", key);
        // The one place a command gets its picture. The menu bar's menus show none.
        a->setIcon(toolbarIcon(key));
        a->setIconVisibleInMenu(false);
        m_byName.insert(key, a);
        m_toolbar.insert(key, a);
    }
    // Through run rather than a direct emit, so an item picked from a drop-down list becomes the
    // button's face first.
    connect(a, &QAction::triggered, this, [this, command] { run(command); });
    m_actions.insert(command, a);
    return a;
}

// Each drop-down row becomes a button action carrying a menu of its items' actions. The button
// then replaces those items in m_toolbar, under its own key.
void DesignerActions::buildDropDowns(QWidget* menuOwner)
{
    for (const DropDownRow& r : dropDownRows()) {
        DropDown d;
        d.key = QString::fromLatin1(r.key);
        d.items = r.items;
        // The first item is the face until another is chosen.
        d.current = r.items.first();
        d.button = new QAction(this);
        d.button->setObjectName(d.key);
        // The button keeps the first item's words; its tool tip follows the choice.
        const QString first = QString::fromLatin1(row(d.current).tip);
        d.button->setText(first);
        d.button->setIconText(first);
        auto* menu = new QMenu(menuOwner);
        for (DesignerCommand item : r.items) {
            QAction* a = action(item);
            // An item is no toolbar button of its own: the drop-down button is. Its list
            // shows the items' pictures.
            m_toolbar.remove(a->objectName());
            a->setIconVisibleInMenu(true);
            menu->addAction(a);
        }
        d.button->setMenu(menu);
        m_byName.insert(d.key, d.button);
        m_toolbar.insert(d.key, d.button);
        m_dropDowns.append(d);
        DropDown& added = m_dropDowns.last();
        // Sets the button's picture, tag and tool tip from its current item, here the first one.
        choose(added, added.current);
        // The index is captured, not a reference, because later appends to the QList may move its
        // elements. Clicking the face emits the current item directly: it is already the face, so
        // choose is not needed.
        connect(added.button, &QAction::triggered, this, [this, index = m_dropDowns.size() - 1] {
            Q_EMIT triggered(m_dropDowns[index].current);
        });
    }
}

// A command that belongs to no drop-down only gets emitted. Each command appears in at most one
// drop-down row, so at most one button changes.
void DesignerActions::run(DesignerCommand command)
{
    // An item of a drop-down button becomes the button's face before it runs.
    for (DropDown& d : m_dropDowns)
        if (d.items.contains(command))
            choose(d, command);
    Q_EMIT triggered(command);
}

// itemKey is matched against the item actions' object names, which make() set to their toolbar
// keys. ("hacombo", "haright") runs AlignRight and makes it the button's face. A button key that
// is unknown, or an item belonging to another button such as ("vacombo", "haleft"), runs nothing
// and returns false.
bool DesignerActions::chooseDropDownItem(const QString& buttonKey, const QString& itemKey)
{
    std::optional<DesignerCommand> chosen;
    for (const DropDown& d : m_dropDowns)
        if (d.key == buttonKey)
            for (DesignerCommand item : d.items)
                if (action(item)->objectName() == itemKey)
                    chosen = item;
    if (chosen)
        run(*chosen);
    return chosen.has_value();
}

// The tag and picture come from the item's toolbar key, so any code reading the button's tag sees
// the chosen item's key.
void DesignerActions::choose(DropDown& d, DesignerCommand item)
{
    const CommandRow& r = row(item);
    d.current = item;
    d.button->setIcon(toolbarIcon(QString::fromLatin1(r.key)));
    d.button->setProperty("tag", QString::fromLatin1(r.key));
    d.button->setToolTip(QString::fromLatin1(r.tip));
}

void DesignerActions::addTo(QMenu* menu, DesignerCommand command)
{
    menu->addAction(action(command));
}

// The main window's own File and Help menus serve while no designer window is active, and the
// designer's six menus serve otherwise. The Recent Reports submenu is one QMenu placed in both
// File menus.
void DesignerActions::buildMenus(QWidget* owner)
{
    auto menu = [owner](const char* title, const char* name = nullptr) {
        auto* m = new QMenu(QString::fromLatin1(title), owner);
        if (name)
            m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // The items of a menu in order; an empty item is a separator.
    auto fill = [this](QMenu* m, std::initializer_list<std::optional<DesignerCommand>> items) {
        for (const auto& item : items) {
            if (item)
                addTo(m, *item);
            else
                m->addSeparator();
        }
    };
    // A disengaged optional, which fill turns into a separator.
    const std::nullopt_t sep = std::nullopt;

    m_recent = new QMenu(QStringLiteral("&Recent Reports"), owner);
    m_recent->setObjectName(QStringLiteral("mnuRecentFiles"));

    // The main window's own menus, while no designer window is active.
    QMenu* ownFile = menu("&File");
    fill(ownFile, {C::New, C::Open, sep, C::Options, sep});
    ownFile->addMenu(m_recent);
    fill(ownFile, {sep, C::Exit});
    QMenu* ownHelp = menu("&Help");
    fill(ownHelp, {C::HelpContents, C::About});
    m_mainMenus = {ownFile, ownHelp};

    QMenu* file = menu("&File", "mnuFile");
    fill(file, {C::New, C::Open, C::Revert, C::Close, C::CloseAll, sep, C::Save, C::SaveAs,
                C::SaveAll, sep, C::Options, sep});
    file->addMenu(m_recent);
    fill(file, {sep, C::Exit});

    m_edit = menu("&Edit", "mnuEdit");
    fill(m_edit,
         {C::Undo, C::Redo, sep, C::GroupProperties, C::SectionProperties, C::ObjectProperties, sep,
          C::InsertQueryFields, sep, C::Cut, C::Copy, C::Paste, C::Delete, C::ObjectList});
    // The submenu's own action is named and registered in m_byName so it can be found by name.
    // updateActions enables it as a whole.
    m_selectAll = m_edit->addMenu(QStringLiteral("Select &All"));
    m_selectAll->setObjectName(QStringLiteral("mnuSelectAllParent"));
    m_selectAll->menuAction()->setObjectName(QStringLiteral("mnuSelectAllParent"));
    m_byName.insert(QStringLiteral("mnuSelectAllParent"), m_selectAll->menuAction());
    fill(m_selectAll,
         {C::SelectAllObjects, C::SelectAllFields, C::SelectAllShapes, C::SelectAllLines,
          C::SelectAllRectangles, C::SelectAllCircles, C::SelectAllRtfs});
    fill(m_edit, {sep, C::SendToBack, C::BringToFront});

    QMenu* report = menu("&Report", "mnuReport");
    fill(report, {C::ReportProperties, C::FieldDefaults, C::ShapeDefaults, C::ReportParameters});
    // Registered by name and kept so updateActions can hide it together with the Add-Ins item.
    m_addinSeparator = report->addSeparator();
    m_addinSeparator->setObjectName(QStringLiteral("mnuReportSepAddin"));
    m_byName.insert(m_addinSeparator->objectName(), m_addinSeparator);
    fill(report, {C::Addins, sep, C::EstablishConnection, sep, C::InsertGroup, C::DeleteGroup, sep,
                  C::Preview});

    QMenu* sourceSafe = menu("&Source Safe", "mnuSourceSafe");
    fill(sourceSafe, {C::SourceSafeConfig, C::CheckIn, C::CheckOut, C::UndoCheckout,
                      C::GetLatestVersion, C::Compare});

    // The main window lists its report windows below these.
    m_windows = menu("&Windows", "mnuWindows");
    fill(m_windows, {C::TileHorizontally, C::TileVertically, C::Cascade, C::ArrangeIcons});

    QMenu* help = menu("&Help", "mnuHelp");
    fill(help, {C::HelpContents, C::About});

    m_designerMenus = {file, m_edit, report, sourceSafe, m_windows, help};
}

QAction* DesignerActions::action(DesignerCommand command) const
{
    return m_actions.value(command);
}

QAction* DesignerActions::action(const QString& name) const
{
    return m_byName.value(name);
}

QAction* DesignerActions::toolbarButton(const QString& key) const
{
    return m_toolbar.value(key);
}

// Listed in toolbar order with the group boundaries dropped. A drop-down appears as its button's
// key, never as its items' keys.
QStringList DesignerActions::toolbarKeys() const
{
    QStringList keys;
    for (const QList<const char*>& group : toolbarGroups())
        for (const char* key : group)
            keys << QString::fromLatin1(key);
    return keys;
}

// A separator goes before each group except while the toolbar is still empty; a toolbar that
// already has actions also gets one before the first group. Drop-down buttons show a split button:
// the face runs the current item, and the arrow opens the list.
void DesignerActions::fillToolbar(QToolBar* toolbar) const
{
    for (const QList<const char*>& group : toolbarGroups()) {
        if (!toolbar->actions().isEmpty())
            toolbar->addSeparator();
        for (const char* key : group) {
            QAction* a = toolbarButton(QString::fromLatin1(key));
            toolbar->addAction(a);
            if (a->menu())
                if (auto* b = qobject_cast<QToolButton*>(toolbar->widgetForAction(a)))
                    b->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

// Rows without a shortcut are skipped, and drop-down buttons never appear because they are not in
// the table.
QList<QAction*> DesignerActions::shortcutActions() const
{
    QList<QAction*> out;
    for (const CommandRow& r : commandRows)
        if (!action(r.command)->shortcut().isEmpty())
            out << action(r.command);
    return out;
}

bool DesignerActions::allSectionsPressed() const
{
    return action(C::AllSections)->isChecked();
}

bool DesignerActions::objectsLockPressed() const
{
    return action(C::LockObjects)->isChecked();
}

// The levels nest as window, then report, then active band. n counts only when a band is active,
// so any test on n implies a band. With n = 1 and 3 selected across bands, several is true; with n
// = 1 and 1 across bands, it is false.
bool DesignerActions::enabled(DesignerCommand command, const DesignerState& s)
{
    const bool window = s.designer;
    const bool report = window && s.report;
    const bool band = report && s.activeBand;
    const int n = band ? s.selected : 0;
    // Several objects selected: here, or one here and more in the other bands.
    const bool several = band && (n >= 2 || (n == 1 && s.selectedInAllBands >= 2));
    switch (command) {
    case C::New:
    case C::Open:
    case C::Options:
    case C::Exit:
    case C::HelpContents:
    case C::About:
        return true;
    case C::Close:
    case C::CloseAll:
    case C::SelectAllObjects:
    case C::SelectAllFields:
    case C::SelectAllShapes:
    case C::SelectAllLines:
    case C::SelectAllRectangles:
    case C::SelectAllCircles:
    case C::SelectAllRtfs:
    case C::TileHorizontally:
    case C::TileVertically:
    case C::Cascade:
    case C::ArrangeIcons:
        return window;
    case C::Save:
    case C::SaveAs:
    case C::SaveAll:
    case C::ObjectList:
    case C::Addins:
    case C::EstablishConnection:
    case C::InsertGroup:
    case C::DeleteGroup:
    case C::Preview:
    case C::LockObjects:
        return report;
    case C::ReportProperties:
        return report && s.dialogs.reportProperties;
    case C::FieldDefaults:
        return report && s.dialogs.fieldDefaults;
    case C::ShapeDefaults:
        return report && s.dialogs.shapeDefaults;
    case C::ReportParameters:
        return report && s.dialogs.parameters;
    case C::Revert:
        return report && s.hasFile && s.dirty;
    case C::Undo:
        return report && s.undo >= 1;
    case C::Redo:
        return report && s.redo >= 1;
    case C::GroupProperties:
        return band && s.dialogs.groupProperties;
    case C::SectionProperties:
        return band && s.dialogs.sectionProperties;
    case C::InsertQueryFields:
        return band && s.dialogs.insertQueryFields;
    case C::NewField:
    case C::NewRtf:
    case C::NewLine:
    case C::NewRectangle:
    case C::NewCircle:
        return band;
    case C::ObjectProperties:
        return n >= 1 && s.dialogs.objectProperties;
    case C::Cut:
    case C::Copy:
    case C::Delete:
        return n >= 1;
    case C::Paste:
        return band && s.clipboard >= 1;
    case C::SendToBack:
    case C::BringToFront:
        return n == 1;
    case C::AllSections:
        return several;
    case C::AlignLeft:
    case C::AlignCenter:
    case C::AlignRight:
    case C::AlignTop:
    case C::AlignMiddle:
    case C::AlignBottom:
    case C::SameWidth:
    case C::SameHeight:
    case C::SameSize:
    case C::HorizontalEqual:
    case C::HorizontalRemove:
    case C::HorizontalIncrease:
    case C::HorizontalDecrease:
    case C::VerticalEqual:
    case C::VerticalRemove:
    case C::VerticalIncrease:
    case C::VerticalDecrease:
        // Across the bands one selected object here is enough; else two.
        return several && (s.allSectionsPressed || n >= 2);
    case C::SourceSafeConfig:
        return window && s.sourceControl.config;
    case C::CheckIn:
        return window && s.sourceControl.checkIn;
    case C::CheckOut:
        return window && s.sourceControl.checkOut;
    case C::UndoCheckout:
        return window && s.sourceControl.undoCheckout;
    case C::GetLatestVersion:
        return window && s.sourceControl.getLatest;
    case C::Compare:
        return window && s.sourceControl.compare;
    }
    // Reached only for a value that no case above names.
    return false;
}

// Each command action and each drop-down button is enabled from the same snapshot; a button
// follows its current item, not its other items.
void DesignerActions::updateActions(const DesignerState& s)
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(enabled(it.key(), s));
    // A drop-down button is enabled with its items.
    for (const DropDown& d : m_dropDowns)
        d.button->setEnabled(enabled(d.current, s));
    // The submenu needs a report, although its items need only a window.
    m_selectAll->menuAction()->setEnabled(s.designer && s.report);
    if (!s.designer)
        return; // the rest stays as the last designer window left it
    action(C::LockObjects)->setChecked(s.report && s.objectsLocked);
    action(C::EstablishConnection)
        ->setText(s.report && s.connected ? QStringLiteral("Refresh &Connection")
                                          : QStringLiteral("Establish &Connection"));
    // The Add-Ins item and its separator are shown or hidden together.
    action(C::Addins)->setVisible(s.addinsRegistered);
    m_addinSeparator->setVisible(s.addinsRegistered);
}
