#pragma once

#include "designer/DesignerActions.h"
#include "designer/DesignerServices.h"
#include "editing/EditTypes.h"
#include "platform/vb/Error.h"

#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DataTypeDefaults;
class IVorObject;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
class SourceControlCommands;
class VorGroup;
class VorGroupSection;
class VorSection;
class Vorbook;
class frmVorlane;
struct SourceControlWindow;

// The window that edits one report: one band per shown section, stacked header 1,
// header 2, ..., body, ..., footer 2, footer 1, with scroll bars counting 100 twips and
// a status bar (selection count, position or object, version). It owns its report;
// the main window owns the window (or, for an automation client, the client does).
namespace editing {
class ReportEditor;
}

class frmDesigner : public QWidget
{
    Q_OBJECT
public:
    // `main` is the main window: its toolbar, recent list, dialogs' owner.
    frmDesigner(frmVorlane* main, DesignerServices services, DataTypeDefaults* defaults,
                QWidget* parent = nullptr);
    ~frmDesigner() override;

    // The number under which the main window keeps this window.
    qint32 iChildIndex = 0;
    // The report edited here; null while there is none.
    Vorbook* Vorlane() const { return m_report.get(); }
    editing::ReportEditor* editor() const { return m_editor.get(); }
    // The band that last had the focus; null when none.
    VorGroupSection* ActiveSection() const { return m_active; }
    // Loads a report: from `spXML` when not empty, else from the file `spFileName`,
    // else from a file the Open dialog asks for (spFileName then gets it). True when a
    // report was loaded and shown.
    bool OpenReport(QString& spFileName, QString& spXML, bool fpXMLEdit);
    bool NewReport(const QString& spName, const QString& spConnection, bool fpXMLEdit);
    // Saves under `spFileName`, or with an empty name under the report's own (asking
    // for one when it has none). A failed write says why and leaves the report changed.
    void SaveReport(const QString& spFileName);
    void SaveReportAs();
    // Runs a command of the menus, the toolbar or the keys in this window. The main
    // window routes the shared actions here while this window is active.
    void runCommand(DesignerCommand command);
    // What the commands' enabled states follow, as this window sees it.
    DesignerState designerState() const;

    // The window's caption: report name, file title (or "New Report"), "*" when changed.
    QString caption() const { return windowTitle(); }
    bool IsReportDirty() const;
    void SetReportDirty(bool dirty);
    // Asks whether to save a changed report; false when the user cancelled (or the
    // save did not happen, so the report is still changed).
    bool ConfirmSaveChanges();

    // Commands, as the menus and the toolbar run them.
    void Revert();
    void InsertGroup();
    void DeleteGroup();
    void Undo();
    void Redo();
    void CutCommand();
    void CopyCommand();
    void PasteCommand();
    void DeleteCommand();
    void SelectAllCommand(int item);
    void ArmTool(editing::Tool tool);
    void SetLock(bool pressed);
    void Preview();
    void EscapeTool();
    void ReportProperties();
    void ObjectList();
    void Addins();
    void EstablishConnection();

    // The bands by index (VorSections); a removed band's place stays null.
    const QVector<VorGroupSection*>& bands() const { return m_bands; }
    VorGroupSection* band(int index) const;
    // Status bar panels 1-3.
    QString panelText(int panel) const;
    // The menus the main window shows while this window is active, and their actions
    // by the object model's names (shared by all designer windows, see DesignerActions).
    QList<QMenu*> menus() const;
    QMenu* editMenu() const;
    QAction* action(const QString& name) const;
    QScrollBar* horizontalBar() const { return m_sbHorz; }
    QScrollBar* verticalBar() const { return m_sbVert; }

    // Opens entry `index` of the recent list, chosen from this window's File menu.
    void OpenRecent(int index);
    // Activation and deactivation as the main window sees them.
    void Activated();
    // The report-dependent and selection-dependent state: the status panels, and, while
    // this window is the active one, the shared actions.
    void UpdateReportUI();
    void UpdateSelectionUI();
    // After a change of the undo and redo stacks.
    void UpdateUndoRedoUI();

    // The text of status panel 2 for an object.
    static QString ObjectInfo(const IVorObject* obj);

    // A dialog, a message box, a menu or another window is about to take the mouse and
    // keys: the gesture of a held button ends as its release at the last point would
    // (one undo step for a move; a band's height grip keeps the height it shows and
    // marks the report changed), and the guide line that follows the pointer goes.
    // Called wherever such a window opens, and when the focus leaves for one.
    void EndGesture();
    // A mouse button is held in the window: an editing gesture or a band's height grip
    // is under way, and its release is still to come.
    bool gestureHeld() const;

    // Window layout (also after a band changed height).
    void LayoutBands(bool fpUpdateScroll);

Q_SIGNALS:
    void Closed();
    // A report edited for an automation owner and without a file: the owner takes the
    // text and sets bpSaved.
    void SaveReportRequested(QString& spXML, bool& bpSaved);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    SourceControlWindow sourceControlWindow();
    // Runs `removeBands`, which hides or removes bands, with the keyboard focus kept in
    // this window: a band that goes with the focus in it hands the focus to the next
    // widget in the chain, which can be in another report's window, and the workspace
    // then makes that report the active one.
    void withFocusKept(const std::function<void()>& removeBands);
    // The shared actions follow this window's state, when it is the active one.
    void refreshActions();
    // Runs the command when its rule enables it in this window's state.
    void runIfEnabled(DesignerCommand command);
    void UndoRedo(bool undo);
    void AddSectionBand(VorSection* section);
    void AddGroupBands(VorGroup* group);
    void LayoutGroupBands(VorGroup* group, double& top);
    void UpdateVerticalScroll();
    void RedrawAllBands();
    // Takes the guide line off every band.
    void RemoveGuides();
    // Takes band `index` off its section before the section goes, and off the active
    // band: band 0 is emptied and hidden, any other is removed. Every band that loses
    // its section goes through here, so a band on screen always shows a live one.
    void RemoveSectionBand(int index);
    void ClearBands();
    void ShowObjectInfo(const IVorObject* obj);
    // The selection's state (UpdateSelectionUI, which empties panel 2), then in panel 2
    // the place of the active band's selected object: after the selection changed, and
    // after an undo, a redo or inserted fields moved, added or took back objects.
    void ShowSelection();
    void Resized();
    void RefreshCaption();
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(int index);
    void takeReport(std::unique_ptr<Vorbook> report);
    std::unique_ptr<Vorbook> makeReport() const;
    VorGroup* activeGroup() const;
    void bandFocus(VorGroupSection* band);
    void bandMouseMove(VorGroupSection* band, int button, int shift, float x, float y);
    void bandMenu(VorGroupSection* band);
    void bandDoubleClick(VorGroupSection* band);
    void arrange(int align, bool width, bool height, int distribute);
    void reportError(const vb::Error& e, const QString& message, const QString& title);
    MessagePresenter errorPresenter() const;
    double twipsPerPixel() const;
    int statusHeight() const;
    double clientWidthTwips() const;
    double availableHeightTwips() const;
    int pixels(double twips) const;
    void setPanel(int panel, const QString& text);
    QWidget* owner() const;

    frmVorlane* m_main;
    DesignerServices m_services;
    DataTypeDefaults* m_defaults;
    std::unique_ptr<Vorbook> m_report;
    // The editing of m_report; goes before it.
    std::unique_ptr<editing::ReportEditor> m_editor;
    QVector<VorGroupSection*> m_bands;
    int m_lastBand = -1;
    // Null, or a band that shows a section.
    VorGroupSection* m_active = nullptr;
    bool m_keepingFocus = false; // withFocusKept is running
    bool m_xmlEdit = false;
    QScrollBar* m_sbHorz = nullptr;
    QScrollBar* m_sbVert = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panels[3] = {};
    std::unique_ptr<SourceControlCommands> m_ss;
    // Learnt at the report refresh (and the connection when one opens), not on every
    // selection change.
    bool m_connected = false;
    bool m_addinsRegistered = false;
    // While the bands' context menu is open, Group and Section Properties only note
    // their choice; it runs once the menu has closed.
    bool m_popupMenuOpen = false;
    std::optional<DesignerCommand> m_popupMenuChoice;
    // Closed: the window sets the shared actions no more.
    bool m_closed = false;
};
