#pragma once

#include "platform/ado/SqlLexer.h"
#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"

#include "platform/vb/Collection.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"
#include "report/ConnectionPassword.h"
#include "report/RectClass.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class ObjectClipboard;
class PropertyCache;
struct ReportServices;
namespace ado {
class Connection;
class Recordset;
} // namespace ado
class ReportParameters;
class ReportRuntime;
class VorField;
class VorGroup;
class VorList;
class VorRTF;
class VorShape;
class VorSection;
class IVorObject;
class VorPages;
class GDIPrinter;
class GDIScreen;
namespace gdi {
class DrawingDevice;
class PrinterCatalogue;
struct PrinterInfo;
} // namespace gdi
namespace automation {
class MemberTable;
}

// The root of one report: its settings, the group chain, parameters, default
// objects, add-ins and the designer's undo and redo stacks, with the report file. It
// keeps the budget of the script engine that first reaches it, for the texts it builds
// for scripts.
class Vorbook : public QObject,
                public vb::Object,
                public automation::Described,
                public automation::BudgetHolder
{
    Q_OBJECT
public:
    Vorbook();
    ~Vorbook() override;
    QString typeName() const override { return QStringLiteral("Vorbook"); }

    QString Name;
    QString sConnectionString;
    qint32 iConnectionTimeout = 30;
    qint32 iCommandTimeout = 30;
    QString PreferredPrinter;
    QString CharacterMap;
    QString p_FileName;
    QString p_DBType;
    qint32 Orientation = 0;
    qint16 PaperSize = 1;
    QString PreScript;
    QString Script;
    QString PagePostScript;
    QString PreScriptObject;
    bool fObjectsLocked = false;
    QString ExcelGraphExtend;
    qint32 UsePrinterMargins = 1;
    qint32 TargetDevice = 0;
    qint32 UserMarginLeft = 0;
    qint32 UserMarginTop = 0;
    QString sSSIniFile;
    QString sSSProject;
    QString sSSUserName;
    QString sSSPassword;
    std::shared_ptr<VorField> FieldDefaults;
    std::shared_ptr<VorShape> ShapeDefaults;
    std::shared_ptr<VorRTF> RTFDefaults;
    // The default objects; raise 91 when ClearReport has released them.
    VorField& fieldDefaults() const;
    VorShape& shapeDefaults() const;
    VorRTF& rtfDefaults() const;
    qint16 NumberOfCopies = 1;
    qint32 CollateCopies = 0;
    QString sXmlDataSource;
    qint16 CurrentCopy = 0;
    qint32 Status = 0;
    double ScaleFactor = 1.0;
    qint16 AutoRunning = 0;
    RectClass Margins;
    qint32 PageStart = 0;
    qint32 PageEnd = 0;
    std::shared_ptr<PropertyCache> ScriptObjects;
    std::unique_ptr<VorList> stackRedo;
    std::unique_ptr<VorList> stackUndo;

    // One PropertyCache per add-in ("NAME", "OBJECT"), keyed by class name; null
    // until the first add-in is added.
    using AddinList = vb::Collection<std::shared_ptr<PropertyCache>>;
    AddinList* Addins() const { return m_addins.get(); }
    void setAddins(std::unique_ptr<AddinList> list) { m_addins = std::move(list); }

    ReportParameters& Parameters() { return *m_parameters; }
    VorGroup* FirstGroup() const { return m_firstGroup.get(); }
    VorGroup* Groups(const QString& GrpName) const;

    bool IsDirty() const { return m_dirty; }
    void setIsDirty(bool dirty);
    qint32 PageWidth() const { return m_pageWidth; }
    void setPageWidth(qint32 w) { m_pageWidth = w; }
    qint32 PageHeight() const { return m_pageHeight; }
    void setPageHeight(qint32 h) { m_pageHeight = h; }
    // Paths stay native: the name is stored as given.
    const QString& FileName() const { return p_FileName; }
    void setFileName(const QString& name) { p_FileName = name; }
    QString FileTitle() const;
    QString DBType() const;
    // How the database reads SQL: told by the open connection, else by the
    // connection string (also for the XML data source, which reads no SQL itself).
    ado::SqlSyntax sqlSyntax() const;
    const QString& ConnectionString() const { return sConnectionString; }
    // Where a database file the connection string names relative is looked for before
    // the current folder: the report file's folder; empty while the report has no file.
    // The report's own connection and every connection opened for it use this folder.
    QString ConnectionFolder() const;

    // Run-time state, set by the print run.
    vb::Object* Destination() const { return m_destination; }
    void setDestination(vb::Object* d) { m_destination = d; }
    bool fPrinting() const { return m_destination != nullptr; }
    qint32 PageHeightRemained() const { return PageEnd - PageStart; }
    qint32 PrintablePageWidth() const { return m_printableWidth; }
    qint32 PrintablePageHeight() const { return m_printableHeight; }
    void setPrintablePage(qint32 width, qint32 height)
    {
        m_printableWidth = width;
        m_printableHeight = height;
    }
    PropertyCache* Variables() const { return m_variables.get(); }
    VorList* HistoryOfCurrentPage() const { return m_history.get(); }
    qint32 NextRunTimeSectionID() { return ++m_runTimeSectionCounter; }
    void resetRunTimeSectionID() { m_runTimeSectionCounter = 0; }
    // Where every run starts, whatever the run before did or where it failed: no page
    // store, devices, page history or page cursor, new script variables, counters at
    // 0; every group without sums, cross-tab matrix, record set, instance or footer
    // reservation, its queries closed with their record caches emptied; every section
    // and object without the values, continuation and printed parts of a run. The one
    // place that resets what a run leaves behind.
    void resetRunState();

    void InitNewReport();
    void InitDefaults();
    void ClearReport();
    // Links a new group directly above opActiveGroup, or above the whole chain without
    // one, and gives it its sections (VorGroup::makeSections): a header and a footer
    // around the group below it, or a body when the report had no group.
    VorGroup* InsertNewGroup(const QString& GrpName, VorGroup* opActiveGroup);
    // Takes a group of this report's chain out and destroys it (one of another report is
    // left alone). The group that ends the chain with its body goes only as the report's
    // one group: below another it raises "Body group cannot be deleted !" and nothing
    // changes.
    void DeleteGroup(VorGroup* opGrp);
    void RaiseCalculateFieldValue(const QString& spFieldName, const QString& spEventParameter,
                                  QString& value,
                                  std::shared_ptr<PropertyCache>& opExtendedProperties);

    // The whole report file; empty (and the error reported) on failure. A script that
    // asks for more than its bound gets "Out of memory" (7), nothing built, instead.
    QString SaveNew();
    // The same text, raising the error instead (for callers that report it themselves).
    QString buildText();
    // The same text added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out);
    // Reads a report file text. A fresh load takes effect only when the whole text
    // was read: text that does not parse, a root element that is not REPORT or a
    // value that cannot be read leave the report as it was, and give false with the
    // reason in `failure` (a syntax error names its line and column). With `reload`
    // the existing groups, sections and objects are read again in place (the restore
    // after a print run); errors there rise to the caller.
    bool LoadNew(const QString& text, xml::Document* document = nullptr, bool reload = false,
                 QString* failure = nullptr);
    void AddAddin(const QString& spClassName);

    // What the report takes from the program around it (add-in factory, parameter
    // prompt, font dialog, message presenter, ...): the engine's until the program hands
    // in its own. A report loaded from a file keeps the services it had.
    const ReportServices& services() const { return *m_services; }
    void setServices(std::shared_ptr<const ReportServices> services);
    // The text format new fields start with (the designer's defaults).
    QString newFieldTextFormat() const;
    // What this report runs its scripts and lays out its rich text with: its own, never
    // another report's (report/ReportRuntime.h).
    ReportRuntime& runtime() const { return *m_runtime; }
    // The clipboard the designer's Copy and Paste use: the one the program hands in,
    // shared by all its windows, else one of this report's own.
    ObjectClipboard& objectClipboard();
    void setObjectClipboard(std::shared_ptr<ObjectClipboard> clipboard);
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

    // Printing
    using ParameterValues = vb::Collection<std::shared_ptr<PropertyCache>>;
    bool PrintToPages(GDIPrinter* opRunPrinter, GDIScreen* opRunScreen, bool fpSaveState = false,
                      const ParameterValues* opParameters = nullptr);
    void PrintPages(gdi::DrawingDevice* opDestination, GDIPrinter* opRunPrinter, qint32 ipStartPage,
                    qint32 ipEndPage, qint16 ipCopies, qint32 fpCollate);
    bool PrintToPrinter(std::shared_ptr<GDIPrinter>& opDestination, bool fpSaveState,
                        qint32 ipStartPage, qint32 ipEndPage, qint16 ipCopies, qint32 fpCollate);
    void StartNewPage();
    void ClearPages();
    void SetupDevices(GDIPrinter* opPrinter, GDIScreen* opScreen);
    void ResetDevices();
    bool PrepareParameters(const ParameterValues* opParameters);
    void ParseCharacterMap(const gdi::DrawingDevice* opDevice);
    QString ApplyCharacterMap(const QString& text) const;
    // The printers this report prints on and takes its default paper from: the
    // engine's own (the PDF-file printer) until the program hands in its catalogue.
    const gdi::PrinterCatalogue& printerCatalogue() const { return *m_catalogue; }
    void setPrinterCatalogue(std::shared_ptr<const gdi::PrinterCatalogue> printers);
    std::optional<gdi::PrinterInfo> FindPreferredPrinter();
    std::shared_ptr<GDIPrinter> CreatePrinterDevice();
    void RunReportScript(qint32 ipKind);
    void GetIncludeScript(const QString& spScriptName, QString& spReturn);
    // The page store of the last run, or null.
    VorPages* Pages() const { return m_pages.get(); }
    // Where output goes now: the page store while paginating, the device while drawing.
    VorPages* DestinationPages() const { return m_destPages; }
    gdi::DrawingDevice* DestinationDevice() const { return m_destDevice; }
    GDIPrinter* PrinterDevice() const { return m_printer; }
    GDIScreen* ScreenDevice() const { return m_screen; }
    gdi::DrawingDevice* RunDevice() const;
    qint32 PrinterHorzSize() const { return m_printerHorz; }
    qint32 PrinterVertSize() const { return m_printerVert; }
    qint32 PhysicalPageWidth() const { return m_physicalWidth; }
    qint32 PhysicalPageHeight() const { return m_physicalHeight; }
    qint32 ReportTime() const { return m_reportTime; }
    qint32 CurrentPageNumber() const;
    qint32 TotalPageCount() const;
    // Data
    // Trimmed; a text that differs ignoring case is stored and connected at once.
    void setConnectionString(const QString& spConnectionString);
    void OpenConnection(bool fpOnDemand);
    // The open connection, connecting first when asked (errors then ignored); null
    // when there is none. A connection a bound cut (ado::Connection::isDead) counts as
    // none: it is dropped, and connected again when asked.
    ado::Connection* dbData(bool fpEstablishIfNothing);
    // Why the last connection made on demand failed; none after one succeeded.
    const std::optional<vb::Error>& connectFailure() const { return m_connectFailure; }
    // Whether a connection is open (a cut one is none); never connects.
    bool HasConnection() const;
    static QString DetectDbType(ado::Connection* connection);
    std::shared_ptr<ado::Recordset> OpenRS(const QString& spSql, int ipCursorType, int ipLockType);
    // A group's query for the walk: a read-only client cursor, with fpStreamRows one
    // that reads its rows as it moves.
    std::shared_ptr<ado::Recordset> OpenGroupRS(const QString& spSql, bool fpStreamRows);
    // An add-in instance through the report's factory (null when it cannot be made).
    std::shared_ptr<vb::Object> CreateAddinObject(const QString& className) const;

Q_SIGNALS:
    void DirtyChanged();
    void ConnectionEstablished(bool onDemand);
    void UndoRedo(bool fpUndo, bool fpPushed);
    // What the report's editor (editing/ReportEditor.h), when it has one, journals as
    // one edit each. Objects were added to a section as the user's edit (AddNew...
    // with drawing, query fields).
    void ObjectsAdded(VorSection* section, const std::vector<std::shared_ptr<IVorObject>>& objects);
    // Objects of a section were changed by a command (a property dialog); `before`
    // holds a snapshot of each one's state before the change, in the same order.
    void ObjectsChanged(VorSection* section,
                        const std::vector<std::shared_ptr<IVorObject>>& objects,
                        const std::vector<std::shared_ptr<IVorObject>>& before);
    void CalculateFieldValue(const QString& spFieldName, const QString& spEventParameter,
                             QString& value, std::shared_ptr<PropertyCache>& opExtendedProperties);
    void GetScript(const QString& spScriptName, QString& spReturn);

private:
    std::shared_ptr<ado::Recordset> openRecordset(const QString& spSql, int ipCursorType,
                                                  int ipLockType, bool fpStreamRows);
    void readReport(const xml::Node& root, bool reload);
    // Logs each group whose name the file gives breaks the rule of group names.
    void warnOfGroupNames() const;
    void takeReport(Vorbook& from);
    void saveAddins(automation::BudgetedText& out) const;
    void loadAddins(const xml::Node& node);
    // Takes the XML data source the first of the report's add-ins names (its
    // XmlDataSource property), while the report has none.
    void XmlDataSourceFromAddins();

    std::shared_ptr<const ReportServices> m_services;
    const std::unique_ptr<ReportRuntime> m_runtime;
    std::unique_ptr<ReportParameters> m_parameters;
    std::unique_ptr<VorGroup> m_firstGroup;
    std::unique_ptr<AddinList> m_addins;
    std::unique_ptr<PropertyCache> m_variables;
    std::unique_ptr<VorList> m_history;
    vb::Object* m_destination = nullptr;
    PasswordMemo m_passwords;
    qint32 m_pageWidth = 216;
    qint32 m_pageHeight = 279;
    qint32 m_printableWidth = 0;
    qint32 m_printableHeight = 0;
    qint32 m_runTimeSectionCounter = 0;
    bool m_dirty = false;
    std::shared_ptr<ObjectClipboard> m_clipboard;

    // Printing
    void setOutput(VorPages* pages, gdi::DrawingDevice* device);
    std::shared_ptr<const gdi::PrinterCatalogue> m_catalogue;
    std::shared_ptr<VorPages> m_pages;
    VorPages* m_destPages = nullptr;
    gdi::DrawingDevice* m_destDevice = nullptr;
    GDIPrinter* m_printer = nullptr;
    GDIScreen* m_screen = nullptr;
    std::optional<std::vector<std::pair<QChar, QString>>> m_charMap;
    qint32 m_printerHorz = 0;
    qint32 m_printerVert = 0;
    qint32 m_physicalWidth = 0;
    qint32 m_physicalHeight = 0;
    qint32 m_reportTime = 0;
    qint32 m_pageCounter = 0;
    // Data
    std::shared_ptr<ado::Connection> m_connection;
    // Why the last connection made on demand failed; none after one succeeded.
    std::optional<vb::Error> m_connectFailure;
};
