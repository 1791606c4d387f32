#pragma once

#include "designer/DataTypeDefaults.h"
#include "designer/DesignerActions.h"
#include "designer/DesignerServices.h"
#include "designer/RecentList.h"

#include <QMainWindow>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class frmDesigner;

// The designer's main window: the designer windows (one per open report) in its
// workspace, the commands they share (menus, toolbar, shortcuts; see DesignerActions),
// the recent-reports list, the field defaults and the window placement, kept in the
// user's settings.
class frmVorlane : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmVorlane(DesignerServices services, QWidget* parent = nullptr);
    ~frmVorlane() override;

    // Every toolbar button disabled but New and Open: the commands as they are while no
    // designer window is active.
    void DisableToolbar();
    void mnuAbout_Click();
    // Closes every designer window, each asking to save; false when one stays open.
    bool CloseAll();
    void SaveAll();
    bool NewReport();
    void mnuHelpContents_Click();
    // Shows the report file in a designer window: a window that has it open already
    // (the same canonical path) is activated; an empty name asks for the file.
    bool OpenReport(const QString& spFileName);
    void RemoveChild(qint32 ipChildIndex);
    // Removes that window, when it is one of the children.
    void RemoveChild(frmDesigner* child);
    // Takes a designer window already in the workspace as one of the children: one an
    // automation client let go of that the user kept open.
    void AdoptChild(frmDesigner* child);
    void AddToRecentList(const QString& spFileName, bool fpAppend);
    void RemoveFromRecentlist(int index);
    const RecentList& recentList() const { return m_recent; }
    // The options dialog, modal.
    void ShowOptions();
    // Shows a designer window new in the workspace: sized to most of it, wholly inside
    // it and the active one.
    void showNewWindow(QMdiSubWindow* sub);
    void tile(bool horizontally);
    void cascade();
    void arrangeIcons();
    // Shows a designer window chosen from the Windows menu: restored when it was
    // minimised, the active one, and with the keys.
    void showChosenWindow(QMdiSubWindow* sub);

    // The designer windows the main window owns, in the order they were opened.
    QList<frmDesigner*> children() const;
    frmDesigner* activeDesigner() const;
    QMdiArea* workspace() const { return m_mdi; }
    DataTypeDefaults& defaults() { return m_defaults; }
    // What the main window hands its designer windows.
    const DesignerServices& services() const { return m_services; }

    // The commands, which the designer windows share.
    DesignerActions& actions() const { return *m_actions; }
    // Runs a command: the main window's own (New, Open, Save All, the window and help
    // commands, ...) here, the others in the active designer window, if any.
    void runCommand(DesignerCommand command);

    // The shared toolbar, its buttons by key.
    QToolBar* toolbar() const { return m_tbMain; }
    QAction* button(const QString& key) const;
    // A toolbar button as the user clicks it (the toggles flip first).
    void clickButton(const QString& key);
    // A drop-down item of a toolbar button, as the user chooses it (also while the
    // button is disabled).
    void clickButtonMenu(const QString& buttonKey, const QString& itemKey);

    // The placement read from the settings (twips), applied at construction.
    QRect storedPlacementTwips() const { return m_placement; }
    // The file menu while no designer window is active.
    QList<QMenu*> ownMenus() const { return m_ownMenus; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void showMenusOf(frmDesigner* child);
    void listWindows(QMenu* menu);
    void refreshRecentMenu();
    void openRecent(int index);
    bool registerChild(frmDesigner* child);
    frmDesigner* createChild();
    // How far cascaded windows lie apart: a title bar's height.
    int cascadeStep(const QMdiSubWindow* sub) const;
    void loadPlacement();
    void savePlacement();

    DesignerServices m_services;
    DataTypeDefaults m_defaults;
    RecentList m_recent;
    QMdiArea* m_mdi = nullptr;
    DesignerActions* m_actions = nullptr;
    QToolBar* m_tbMain = nullptr;
    QList<QMenu*> m_ownMenus;
    QList<QPair<QString, frmDesigner*>> m_children;
    qint32 m_childCounter = 0;
    QRect m_placement;
    bool m_closing = false;
};
