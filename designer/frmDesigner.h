#pragma once

#include "designer/DesignerServices.h"
#include "designer/RecentList.h"
#include "platform/vb/Error.h"

#include <QWidget>
#include <QVector>
#include <memory>

class DataTypeDefaults;
class IVorObject;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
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
    // A toolbar button of the main window, by its tag; a drop-down item by the key of
    // its button and its own key.
    void ToolbarButtonClick(const QString& tag);
    void ToolbarMenuClick(const QString& buttonKey, const QString& itemKey);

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
    void ArmTool(qint32 mode);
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
    // The window's menus, which the main window shows while this window is active.
    QList<QMenu*> menus() const { return m_menus; }
    QMenu* editMenu() const { return m_mnuEdit; }
    QAction* action(const QString& name) const;
    QScrollBar* horizontalBar() const { return m_sbHorz; }
    QScrollBar* verticalBar() const { return m_sbVert; }
    const RecentList& recentCopy() const { return m_recent; }

    // Brought up to date with the main window's list (on every activation).
    void SyncRecentMenu();
    // Activation and deactivation as the main window sees them.
    void Activated();
    // The menus' and the toolbar's enabled states.
    void UpdateReportUI();
    void UpdateSelectionUI();
    // Undo and Redo (menu items and toolbar keys) by the report's two stacks.
    void UpdateUndoRedoUI();

    // The text of status panel 2 for an object.
    static QString ObjectInfo(const IVorObject* obj);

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
    void buildMenus();
    QMenu* buildSourceSafeMenu();
    SourceControlWindow sourceControlWindow();
    void UpdateSourceSafeButtons();
    void UpdateAlignButtons();
    void UndoRedo(bool undo);
    void AddSectionBand(VorSection* section);
    void AddGroupBands(VorGroup* group);
    void LayoutGroupBands(VorGroup* group, double& top);
    void UpdateVerticalScroll();
    void RedrawAllBands();
    // Takes the guide line off every band.
    void RemoveGuides();
    void ClearBands();
    void ShowObjectInfo(const IVorObject* obj);
    void Resized();
    void RefreshCaption();
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(int index);
    void OpenRecent(int index);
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
    QVector<VorGroupSection*> m_bands;
    int m_lastBand = -1;
    VorGroupSection* m_active = nullptr;
    bool m_xmlEdit = false;
    QScrollBar* m_sbHorz = nullptr;
    QScrollBar* m_sbVert = nullptr;
    QWidget* m_statusBar = nullptr;
    QLabel* m_panels[3] = {};
    QList<QMenu*> m_menus;
    QMenu* m_mnuEdit = nullptr;
    QMenu* m_mnuRecent = nullptr;
    RecentList m_recent;
    std::unique_ptr<SourceControlCommands> m_ss;
    bool m_popupMenuOpen = false;
    QString m_popupMenuChoice;
};
