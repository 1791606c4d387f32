/*
 * Holds a whole report: its page and printing settings, scripts, parameters, default field, shape
 * and RTF objects, add-ins, undo and redo stacks, a database connection, and a chain of groups
 * running from m_firstGroup through SubGroup. ClearReport tears all of this down, and
 * InitNewReport then recreates the stacks and defaults; the constructor runs InitNewReport. saveTo
 * writes everything as one REPORT element. LoadNew either reads a fresh file into a separate
 * Vorbook and hands it over through takeReport, or rereads settings into this report in place. The
 * services object supplies the add-in factory, the script memory limit and the message presenter.
 */
#include "report/Vorbook.h"

#include "common/ErrorReport.h"
#include "common/XmlText.h"
#include "objects/ObjectClipboard.h"
#include "objects/VorField.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "output/PaperSize.h"
#include "platform/ado/Connection.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/Logging.h"
#include "report/ReportFileElements.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorList.h"

namespace {

// The declaration that saveTo writes ends in "?>\r\n", which is the exact sequence LoadNew looks
// for to strip it.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>");

} // namespace

// A null argument falls back to the engine's services. The script memory limit is passed on every
// time, so the runtime always follows the current services.
void Vorbook::setServices(std::shared_ptr<const ReportServices> services)
{
    m_services = services ? std::move(services) : engineReportServices();
    m_runtime->setScriptMemoryLimit(m_services->scriptMemoryLimit);
}
// Without a factory, this returns null, which AddAddin treats as an add-in that cannot be made.
std::shared_ptr<vb::Object> Vorbook::CreateAddinObject(const QString& className) const
{
    return m_services->addinFactory ? m_services->addinFactory(className) : nullptr;
}
QString Vorbook::newFieldTextFormat() const
{
    return m_services->newFieldTextFormat ? m_services->newFieldTextFormat() : QString();
}

namespace {
// Throws ObjectVariableNotSet with a source such as "Vorbook.FieldDefaults" when the pointer is
// empty, as it is between ClearReport and the next InitNewReport.
template <typename T> T& required(const std::shared_ptr<T>& p, const char* what)
{
    if (!p)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet,
                                 QStringLiteral("Vorbook.") + QLatin1String(what));
    return *p;
}
} // namespace

VorField& Vorbook::fieldDefaults() const
{
    return required(FieldDefaults, "FieldDefaults");
}
VorShape& Vorbook::shapeDefaults() const
{
    return required(ShapeDefaults, "ShapeDefaults");
}
VorRTF& Vorbook::rtfDefaults() const
{
    return required(RTFDefaults, "RTFDefaults");
}

// m_parameters and m_runtime are built before InitNewReport runs, because its ClearReport calls
// m_parameters->Clear().
Vorbook::Vorbook()
    : m_services(engineReportServices()), m_runtime(std::make_unique<ReportRuntime>()),
      m_parameters(std::make_unique<ReportParameters>()), m_catalogue(gdi::pdfPrinterCatalogue())
{
    InitNewReport();
}

Vorbook::~Vorbook()
{
    // Blocks the signals that ClearReport would send while the object is being destroyed, namely
    // DirtyChanged and the UndoRedo signals from the stacks.
    const QSignalBlocker block(this);
    // Code a host left in the script control may still name the report: it goes while
    // the report is whole.
    m_runtime->unloadScriptControl();
    ClearReport();
}

void Vorbook::InitNewReport()
{
    // The previous report is torn down first, so calling this on a loaded report starts from
    // nothing.
    ClearReport();
    stackUndo = std::make_unique<VorList>();
    // The undo stack holds at most 21 items. Pushes and pops on either stack are forwarded as
    // UndoRedo, with true for undo and false for redo.
    stackUndo->iMaxItems = 21;
    stackUndo->StackChanged = [this](bool pushed) { Q_EMIT UndoRedo(true, pushed); };
    stackRedo = std::make_unique<VorList>();
    stackRedo->StackChanged = [this](bool pushed) { Q_EMIT UndoRedo(false, pushed); };
    FieldDefaults = std::make_shared<VorField>();
    ShapeDefaults = std::make_shared<VorShape>();
    RTFDefaults = std::make_shared<VorRTF>();
}

// The clipboard is created on first use, unless setObjectClipboard has already installed one,
// possibly shared with other reports.
ObjectClipboard& Vorbook::objectClipboard()
{
    if (!m_clipboard)
        m_clipboard = std::make_shared<ObjectClipboard>();
    return *m_clipboard;
}

void Vorbook::setObjectClipboard(std::shared_ptr<ObjectClipboard> clipboard)
{
    m_clipboard = std::move(clipboard);
}

// Resets the page and print settings. A reload calls this before reading, so any element the file
// lacks takes these values, because readReport uses the current value as its default.
void Vorbook::InitDefaults()
{
    PreferredPrinter.clear();
    CharacterMap.clear();
    sSSIniFile.clear();
    sSSProject.clear();
    sSSUserName.clear();
    sSSPassword.clear();
    Orientation = 0;
    PaperSize = 1;
    ScaleFactor = 1.0;
    m_pageWidth = 216;
    m_pageHeight = 279;
    fObjectsLocked = false;
    ExcelGraphExtend.clear();
    PreScript.clear();
    Script.clear();
    PagePostScript.clear();
    PreScriptObject.clear();
    UserMarginLeft = 0;
    UserMarginTop = 0;
    NumberOfCopies = 1;
    CollateCopies = 0;
    UsePrinterMargins = 1;
    TargetDevice = 0;
    sXmlDataSource.clear();
}

// Order matters here. Pages are cleared before the groups they point into are destroyed. Each
// default object is destroyed before its pointer is dropped. The group chain is freed by a loop in
// which each Destroy hands back the next group.
void Vorbook::ClearReport()
{
    Name.clear();
    sConnectionString.clear();
    iConnectionTimeout = 30;
    iCommandTimeout = 30;
    Status = 0;
    p_DBType.clear();
    p_FileName.clear();
    CurrentCopy = 0;
    m_dirty = false;
    InitDefaults();
    Margins.Left = Margins.Top = Margins.Right = Margins.Bottom = 0;
    m_parameters->Clear();
    // Copies on the stored pages point at the sections destroyed below.
    ClearPages();
    m_destination = nullptr;
    for (auto* def : {static_cast<IVorObject*>(FieldDefaults.get()),
                      static_cast<IVorObject*>(ShapeDefaults.get()),
                      static_cast<IVorObject*>(RTFDefaults.get())}) {
        if (def)
            def->Destroy();
    }
    FieldDefaults.reset();
    ShapeDefaults.reset();
    RTFDefaults.reset();
    for (auto* stack : {&stackUndo, &stackRedo}) {
        if (*stack) {
            (*stack)->Clear();
            stack->reset();
        }
    }
    std::unique_ptr<VorGroup> group = std::move(m_firstGroup);
    while (group)
        group = group->Destroy();
    // Each add-in's OBJECT entry is replaced by nothing, which releases the object, but the add-in
    // list itself stays.
    if (m_addins) {
        for (int i = 1; i <= m_addins->count(); ++i)
            m_addins->item(i)->Add(QStringLiteral("OBJECT"), vb::Variant::nothing());
    }
    ScriptObjects.reset();
    if (m_connection) {
        // The connection is moved out before it is closed, so the report no longer holds it even
        // when close throws.
        std::shared_ptr<ado::Connection> connection = std::move(m_connection);
        try {
            connection->close();
        } catch (const vb::Error& e) {
            // The report lets go of it either way.
            qCDebug(lcModel) << "closing the connection failed:" << e.what();
        }
    }
    m_connectFailure.reset();
    m_passwords.clear();
    setIsDirty(false);
}

// Emits DirtyChanged on every call, even when the value does not change.
void Vorbook::setIsDirty(bool dirty)
{
    m_dirty = dirty;
    Q_EMIT DirtyChanged();
}

// Example: "/reports/sales.vor" gives "sales.vor". A path without a slash, including an empty one,
// gives Name plus ".vor".
QString Vorbook::FileTitle() const
{
    const qsizetype slash = p_FileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return Name + QStringLiteral(".vor");
    return p_FileName.mid(slash + 1);
}

// Compares names in lower case and returns the first match along the chain, counting from the
// first group.
VorGroup* Vorbook::Groups(const QString& GrpName) const
{
    const QString wanted = vb::lcase(GrpName);
    for (VorGroup* g = m_firstGroup.get(); g; g = g->SubGroup()) {
        if (vb::lcase(g->Name()) == wanted)
            return g;
    }
    return nullptr;
}

// The new group takes the place of the active group under that group's parent, and the active
// group moves down one. For example, in the chain A→B→C with C active, the chain becomes
// A→B→New→C. With no active group, or with the top group active, the new group becomes first. Its
// sections are made only after it is linked in.
VorGroup* Vorbook::InsertNewGroup(const QString& GrpName, VorGroup* opActiveGroup)
{
    VorGroup* parent = opActiveGroup ? opActiveGroup->ParentGroup() : nullptr;
    auto group = std::make_unique<VorGroup>();
    group->setParentReport(this);
    group->setName(GrpName);
    VorGroup* result = group.get();
    if (!parent) {
        group->SetSubGroup(std::move(m_firstGroup));
        m_firstGroup = std::move(group);
    } else {
        group->SetSubGroup(parent->TakeSubGroup());
        parent->SetSubGroup(std::move(group));
    }
    result->makeSections();
    setIsDirty(true);
    return result;
}

void Vorbook::DeleteGroup(VorGroup* opGrp)
{
    VorGroup* parent = nullptr;
    VorGroup* g = m_firstGroup.get();
    // Walks the chain while keeping the predecessor, so the group can be unlinked from it.
    while (g && g != opGrp) {
        parent = g;
        g = g->SubGroup();
    }
    // A group that is not in this report's chain is left alone.
    if (!g || !opGrp)
        return;
    // The chain ends in the group that holds the body: without it the group above
    // would hold a header and a footer around nothing.
    if (parent && g->Body())
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.DeleteGroup"),
                        QStringLiteral("Body group cannot be deleted !"));
    std::unique_ptr<VorGroup> owned;
    // The removed group's subgroup takes its place, either as the first group or under its
    // predecessor.
    if (!parent) {
        owned = std::move(m_firstGroup);
        m_firstGroup = owned->TakeSubGroup();
    } else {
        owned = parent->TakeSubGroup();
        parent->SetSubGroup(owned->TakeSubGroup());
    }
    // Stored pages hold copies that point at the group's sections.
    ClearPages();
    owned->Destroy();
    owned.reset();
    setIsDirty(true);
}

// value and opExtendedProperties are passed by reference, so handlers connected directly can
// change what the caller receives.
void Vorbook::RaiseCalculateFieldValue(const QString& spFieldName, const QString& spEventParameter,
                                       QString& value,
                                       std::shared_ptr<PropertyCache>& opExtendedProperties)
{
    Q_EMIT CalculateFieldValue(spFieldName, spEventParameter, value, opExtendedProperties);
}

void Vorbook::AddAddin(const QString& spClassName)
{
    // Empty names and names already listed are ignored, as is a class the factory cannot make.
    if (spClassName.isEmpty())
        return;
    try {
        if (m_addins && m_addins->contains(spClassName))
            return;
        std::shared_ptr<vb::Object> addin = CreateAddinObject(spClassName);
        if (!addin)
            return;
        try {
            vb::Variant args[] = {vb::Variant(sConnectionString)};
            addin->invoke(QStringLiteral("Connect"), vb::CallType::Method, args);
        } catch (const vb::Error& e) {
            // The add-in is kept: it is told again when the report connects.
            qCWarning(lcModel).noquote() << "add-in Connect failed:" << addinErrorText(*this, e);
        }
        // The list is created only once there is an add-in to put in it, so a report without
        // add-ins has none.
        if (!m_addins)
            m_addins = std::make_unique<AddinList>();
        auto entry = std::make_shared<PropertyCache>();
        entry->Add(QStringLiteral("NAME"), spClassName);
        entry->Add(QStringLiteral("OBJECT"), vb::Variant::fromObject(addin));
        m_addins->add(entry, spClassName);
        // A newly added add-in may be the first one to name an XML data source.
        XmlDataSourceFromAddins();
    } catch (const std::exception& e) {
        // The report goes on without it, as without an add-in that is not installed.
        qCWarning(lcModel).noquote()
            << "add-in" << spClassName << "not added:" << addinErrorText(*this, e);
    }
}

// Only the class names are stored. Loading makes each add-in again through the factory and calls
// Connect on it.
void Vorbook::saveAddins(automation::BudgetedText& out) const
{
    if (!m_addins || m_addins->isEmpty())
        return;
    XmlAppendElement(out, QStringLiteral("ADDINS"), QString(), false);
    for (int i = 1; i <= m_addins->count(); ++i) {
        XmlAppendElement(out, QStringLiteral("ADDIN"), QString(), false);
        XmlAppendElement(out, QStringLiteral("NAME"),
                         m_addins->item(i)->Item(QStringLiteral("NAME"))->Value(), true);
        XmlAppendElement(out, QStringLiteral("/ADDIN"), QString(), false);
    }
    XmlAppendElement(out, QStringLiteral("/ADDINS"), QString(), false);
}

// The data source is looked up even when the file has no ADDINS, so add-ins already listed can
// still name it.
void Vorbook::loadAddins(const xml::Node& node)
{
    if (!node.isNull()) {
        for (const xml::Node& a : node.selectNodes(QStringLiteral("ADDIN")))
            AddAddin(vb::toText(XmlNodeText(a, QStringLiteral("NAME"), QString())));
    }
    XmlDataSourceFromAddins();
}

// Never overrides a source that is already set. The add-ins are asked in list order, and the first
// non-blank answer wins.
void Vorbook::XmlDataSourceFromAddins()
{
    if (!sXmlDataSource.isEmpty() || !m_addins)
        return;
    for (int i = 1; i <= m_addins->count(); ++i) {
        const vb::Variant object = m_addins->item(i)->Item(QStringLiteral("OBJECT"))->Value();
        if (!object.isObject() || !object.object().get())
            continue;
        try {
            const QString source = vb::trimBlanks(vb::toText(object.object().get()->invoke(
                QStringLiteral("XmlDataSource"), vb::CallType::PropertyGet, {})));
            if (!source.isEmpty()) {
                sXmlDataSource = source;
                return;
            }
        } catch (const std::exception& e) {
            // An add-in that names no source has no such property: the next is asked.
            qCDebug(lcModel).noquote()
                << "add-in names no XML data source:" << addinErrorText(*this, e);
        }
    }
}

// The text is built inside the report's memory budget.
QString Vorbook::buildText()
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out);
    return out.take();
}

// Most settings are written only when they differ from the value that readReport falls back to, so
// absent elements read back unchanged. The connection string and the SS password are written
// through m_passwords.protect forms. PreferredPrinter and CharacterMap are trimmed in place, so
// saving also changes the members.
void Vorbook::saveTo(automation::BudgetedText& out)
{
    out.append(kDeclaration);
    out.append(u"\r\n");
    XmlAppendElement(out, QStringLiteral("REPORT"), QString(), false);
    auto text = [&](const char* tag, const QString& v) {
        XmlAppendElement(out, QString::fromLatin1(tag), v, true);
    };
    auto num = [&](const char* tag, qint32 v) {
        XmlAppendElement(out, QString::fromLatin1(tag), vb::Variant::fromLong(v), true);
    };
    text("Name", Name);
    if (!sConnectionString.isEmpty())
        text("ConnectionString",
             protectConnectionString(sConnectionString, m_passwords, services().temporaries));
    num("CommandTimeout", iCommandTimeout);
    num("ConnectionTimeout", iConnectionTimeout);
    PreferredPrinter = vb::trimBlanks(PreferredPrinter);
    if (!PreferredPrinter.isEmpty())
        text("PreferredPrinter", PreferredPrinter);
    CharacterMap = vb::trimBlanks(CharacterMap);
    if (!CharacterMap.isEmpty())
        text("CharacterMap", CharacterMap);
    if (NumberOfCopies > 1)
        num("NumberOfCopies", NumberOfCopies);
    if (CollateCopies == 1)
        num("CollateCopies", 1);
    if (Orientation != 0)
        num("Orientation", Orientation);
    num("PaperSize", PaperSize);
    // Page width and height are written only for PaperSize 256. For every other size, readReport
    // takes them from the paper catalogue.
    if (PaperSize == 256) {
        num("PageWidth", m_pageWidth);
        num("PageHeight", m_pageHeight);
    }
    if (UserMarginLeft != 0)
        num("UserMarginLeft", UserMarginLeft);
    if (UserMarginTop != 0)
        num("UserMarginTop", UserMarginTop);
    if (UsePrinterMargins == 0)
        num("UsePrinterMargins", 0);
    if (TargetDevice != 0)
        num("TargetDevice", TargetDevice);
    if (!sSSIniFile.isEmpty())
        text("SSIniFile", sSSIniFile);
    if (!sSSProject.isEmpty())
        text("SSProject", sSSProject);
    if (!sSSUserName.isEmpty())
        text("SSUserName", sSSUserName);
    if (!sSSPassword.isEmpty())
        text("SSPassword", m_passwords.protect(sSSPassword, services().temporaries));
    text("DBType", DBType());
    if (fObjectsLocked)
        text("ObjectsLocked", QStringLiteral("1"));
    if (!ExcelGraphExtend.isEmpty())
        text("ExcelGraphExtend", ExcelGraphExtend);
    if (!PreScript.isEmpty())
        text("PreScript", PreScript);
    if (!Script.isEmpty())
        text("Script", Script);
    if (!PreScriptObject.isEmpty())
        text("PreScriptObject", PreScriptObject);
    if (!PagePostScript.isEmpty())
        text("PagePostScript", PagePostScript);
    m_parameters->saveTo(out);
    fieldDefaults().saveTo(out, *fieldDefaults().create(), true);
    shapeDefaults().saveTo(out, *shapeDefaults().create(), true);
    rtfDefaults().saveTo(out, *rtfDefaults().create(), true);
    saveAddins(out);
    if (m_firstGroup)
        m_firstGroup->saveTo(out);
    XmlAppendElement(out, QStringLiteral("/REPORT"), QString(), false);
}

// An OutOfMemory error from the budget goes back to the calling script. Any other failure is shown
// through the message presenter, and an empty string is returned.
QString Vorbook::SaveNew()
{
    try {
        return buildText();
    } catch (const vb::Error& e) {
        // The bound of the script that asked for the text is no fault of the report:
        // the script hears of it at its line, as of any value it cannot make.
        if (e.number() == vb::err::OutOfMemory)
            throw;
        ReportError(QStringLiteral("Error Saving Report"), QStringLiteral("Report.Save"), true, e,
                    m_services->messagePresenter);
    } catch (const std::exception& e) {
        ReportError(QStringLiteral("Error Saving Report"), QStringLiteral("Report.Save"), true,
                    vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.SaveNew"),
                              QString::fromLocal8Bit(e.what())),
                    m_services->messagePresenter);
    }
    return {};
}

namespace {

// Why a load stopped, for the user: our own messages say it all; errors of the
// object, section and group readers add where they came from.
QString loadFailure(const vb::Error& e)
{
    if (e.source().isEmpty())
        return e.description();
    return e.description() + QStringLiteral(" (") + e.source() + QLatin1Char(')');
}

} // namespace

// A caller's already-parsed document is used as it is; otherwise the text is parsed here. On
// failure the reason goes to *failure when one is given, and false is returned.
bool Vorbook::LoadNew(const QString& text, xml::Document* document, bool reload, QString* failure)
{
    auto fail = [&](const QString& why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (failure)
        failure->clear();
    xml::Document own;
    xml::Document* doc = document;
    if (!doc) {
        QString body = text;
        const qsizetype decl = body.indexOf(QStringLiteral("?>\r\n"));
        // The declaration goes (the text is decoded already); its line ends stay, so
        // a syntax error names the line of the file.
        if (decl >= 0)
            body = QString(body.left(decl + 4).count(QLatin1Char('\n')), QLatin1Char('\n')) +
                   body.mid(decl + 4);
        // A character reference to what XML text cannot hold (a lone surrogate, a
        // control character) is refused as broken XML is, with its line and column.
        if (!own.loadXML(body, xml::Document::References::XmlCharsOnly))
            return fail(own.parseError());
        doc = &own;
    }
    const xml::Node root = doc->selectSingleNode(QStringLiteral("REPORT"));
    // A parse error is named first. Otherwise the actual root is named, its name cut to 40
    // characters, together with its position.
    if (root.isNull()) {
        if (const QString why = doc->parseError(); !why.isEmpty())
            return fail(why);
        const xml::Node other = doc->documentElement();
        return fail(QStringLiteral("the root element is not REPORT") +
                    (other.isNull() ? QString()
                                    : QStringLiteral(": %1").arg(other.nodeName().left(40)) +
                                          other.position()));
    }
    // A reload rereads the settings straight into this report, so a failure part-way leaves it
    // partly read.
    if (reload) {
        InitDefaults();
        readReport(root, true);
        // The add-ins it keeps name the XML data source again, which InitDefaults emptied.
        XmlDataSourceFromAddins();
        return true;
    }
    // A fresh load is read into a report of its own and taken over only once the
    // whole file has been read, so a file that fails half-way changes nothing here.
    Vorbook loaded;
    loaded.m_catalogue = m_catalogue; // "default printer" paper sizes come from ours
    loaded.m_services = m_services;   // and add-ins from our factory
    try {
        // What the reader would not take is refused before anything is read.
        reportfile::checkReportElements(root);
        // An error that does not say where it stands is told of the report's element.
        XmlReadAt(root, [&] { loaded.readReport(root, false); });
    } catch (const vb::Error& e) {
        return fail(loadFailure(e));
    }
    takeReport(loaded);
    return true;
}

// InitNewReport clears this report and marks it clean first. The settings are copied. The
// passwords, add-ins, defaults and groups are moved. The parameters are swapped, so the temporary
// report disposes of the old ones. Each group is pointed back at this report, because it was read
// under the temporary one.
void Vorbook::takeReport(Vorbook& from)
{
    InitNewReport();
    Name = from.Name;
    sConnectionString = from.sConnectionString;
    iConnectionTimeout = from.iConnectionTimeout;
    iCommandTimeout = from.iCommandTimeout;
    PreferredPrinter = from.PreferredPrinter;
    CharacterMap = from.CharacterMap;
    p_DBType = from.p_DBType;
    Orientation = from.Orientation;
    PaperSize = from.PaperSize;
    m_pageWidth = from.m_pageWidth;
    m_pageHeight = from.m_pageHeight;
    PreScript = from.PreScript;
    Script = from.Script;
    PagePostScript = from.PagePostScript;
    PreScriptObject = from.PreScriptObject;
    fObjectsLocked = from.fObjectsLocked;
    ExcelGraphExtend = from.ExcelGraphExtend;
    UsePrinterMargins = from.UsePrinterMargins;
    TargetDevice = from.TargetDevice;
    UserMarginLeft = from.UserMarginLeft;
    UserMarginTop = from.UserMarginTop;
    sSSIniFile = from.sSSIniFile;
    sSSProject = from.sSSProject;
    sSSUserName = from.sSSUserName;
    sSSPassword = from.sSSPassword;
    NumberOfCopies = from.NumberOfCopies;
    CollateCopies = from.CollateCopies;
    m_passwords = std::move(from.m_passwords);
    m_parameters->swap(*from.m_parameters);
    m_addins = std::move(from.m_addins);
    sXmlDataSource = from.sXmlDataSource; // what its add-ins named
    FieldDefaults = std::move(from.FieldDefaults);
    ShapeDefaults = std::move(from.ShapeDefaults);
    RTFDefaults = std::move(from.RTFDefaults);
    m_firstGroup = std::move(from.m_firstGroup);
    for (VorGroup* g = m_firstGroup.get(); g; g = g->SubGroup())
        g->setParentReport(this);
    // Making the first group marks a loaded report dirty, as reading in place does.
    if (from.m_dirty)
        setIsDirty(true);
}

// Every value is read with its current value as the default, so an absent element keeps it: the
// InitDefaults values on a reload, and the fresh report's values on a first load.
void Vorbook::readReport(const xml::Node& root, bool reload)
{
    if (!reload)
        InitNewReport();

    auto str = [&](const char* tag, const QString& def, bool crlf = false) {
        return vb::toText(XmlNodeText(root, QString::fromLatin1(tag), def, crlf));
    };
    // Numbers: the stored number (else the leading one), halves to even; `def` when
    // absent or empty. One
    // that no member can hold fails the load unless the file format maps it.
    auto number = [&](const char* tag, qint32 def) {
        // Example: "2.5" reads as 2 and "3.5" as 4. An absent or empty element reads as def.
        return vb::roundHalfEven(vb::storedVal(str(tag, QString::number(def))));
    };
    auto whole = [&](const char* tag, qint32 def, double lo = -2147483648.0,
                     double hi = 2147483647.0) {
        // A value outside lo..hi, such as a ConnectionTimeout of "3000000000", is handed to
        // XmlNodeOutOfRange with an Overflow error, naming the element.
        const double d = number(tag, def);
        if (!(d >= lo && d <= hi))
            XmlNodeOutOfRange(root, QString::fromLatin1(tag),
                              vb::Error::runtime(vb::err::Overflow));
        return qint32(d);
    };
    // A number outside lo..hi reads as `other`, however large.
    auto within = [&](const char* tag, qint32 def, qint32 lo, qint32 hi, qint32 other) {
        const double d = number(tag, def);
        // Example: an Orientation of 7 reads as 0.
        return d >= lo && d <= hi ? qint32(d) : other;
    };
    auto script = [&](const char* tag, const QString& def) {
        return vb::trimBlanks(str(tag, def, true));
    };

    Name = vb::trimBlanks(str("Name", Name));
    p_DBType = vb::trimBlanks(str("DBType", DBType()));
    sConnectionString = unprotectConnectionString(
        vb::trimBlanks(str("ConnectionString", sConnectionString)), m_passwords);
    iConnectionTimeout = whole("ConnectionTimeout", iConnectionTimeout);
    iCommandTimeout = whole("CommandTimeout", iCommandTimeout);
    PreferredPrinter = vb::trimBlanks(str("PreferredPrinter", PreferredPrinter));
    CharacterMap = vb::trimBlanks(str("CharacterMap", CharacterMap));
    TargetDevice = within("TargetDevice", TargetDevice, 0, 2, 0);
    // Copies below 1 become 1, however far below.
    if (number("NumberOfCopies", NumberOfCopies) < 1)
        NumberOfCopies = 1;
    else
        NumberOfCopies = qint16(whole("NumberOfCopies", NumberOfCopies, 1, 32767));
    // Collation is kept only with more than one copy.
    if (NumberOfCopies > 1)
        CollateCopies = number("CollateCopies", CollateCopies) != 0 ? 1 : 0;
    else
        CollateCopies = 0;
    Orientation = within("Orientation", Orientation, 0, 2, 0);
    PaperSize = qint16(whole("PaperSize", PaperSize, -32768, 32767));
    // A stored 0 is read as 256. The page size is then read from the file only for 256; any other
    // size looks its dimensions up in the paper catalogue.
    if (PaperSize == 0)
        PaperSize = 256;
    if (PaperSize == 256) {
        m_pageWidth = whole("PageWidth", m_pageWidth);
        m_pageHeight = whole("PageHeight", m_pageHeight);
    } else {
        GetPaperSize(PaperSize, m_pageWidth, m_pageHeight, *m_catalogue);
    }
    UserMarginLeft = whole("UserMarginLeft", UserMarginLeft);
    UserMarginTop = whole("UserMarginTop", UserMarginTop);
    // Any value outside 0..1 means printer margins are used.
    UsePrinterMargins = within("UsePrinterMargins", UsePrinterMargins, 0, 1, 1);
    sSSIniFile = vb::trimBlanks(str("SSIniFile", sSSIniFile));
    sSSProject = vb::trimBlanks(str("SSProject", sSSProject));
    sSSUserName = vb::trimBlanks(str("SSUserName", sSSUserName));
    sSSPassword = m_passwords.unprotect(vb::trimBlanks(str("SSPassword", sSSPassword)));
    ExcelGraphExtend = str("ExcelGraphExtend", ExcelGraphExtend);
    PreScript = script("PreScript", PreScript);
    Script = script("Script", Script);
    PreScriptObject = script("PreScriptObject", PreScriptObject);
    PagePostScript = script("PagePostScript", PagePostScript);
    fObjectsLocked = number("ObjectsLocked", fObjectsLocked ? 1 : 0) != 0;

    // The file's own PARAMS, or the PARAMETERS of an older one; checkReportElements
    // refused a file holding both.
    auto only = [&](const char* tag) { return root.selectSingleNode(QString::fromLatin1(tag)); };
    xml::Node params = only("PARAMS");
    if (params.isNull())
        params = only("PARAMETERS");
    // Cleared first, so a reload replaces the parameters rather than merging new ones into the
    // old.
    m_parameters->Clear();
    XmlReadAt(params, [&] { m_parameters->LoadNew(params); });

    // A reload keeps the add-ins and default objects and reads into them with the reload flag. A
    // fresh load starts these from new objects.
    if (!reload) {
        // A fresh load names only the add-ins of this file.
        m_addins.reset();
        loadAddins(only("ADDINS"));
        FieldDefaults = std::make_shared<VorField>();
    }
    if (const xml::Node n = only("FIELDDEFAULTS"); !n.isNull())
        XmlReadAt(n, [&] { fieldDefaults().LoadNew(n, reload); });
    if (!reload)
        ShapeDefaults = std::make_shared<VorShape>();
    if (const xml::Node n = only("SHAPEDEFAULTS"); !n.isNull())
        XmlReadAt(n, [&] { shapeDefaults().LoadNew(n, reload); });
    if (!reload)
        RTFDefaults = std::make_shared<VorRTF>();
    if (const xml::Node n = only("RTFDEFAULTS"); !n.isNull())
        XmlReadAt(n, [&] { rtfDefaults().LoadNew(n, reload); });

    if (const xml::Node g = only("GROUP"); !g.isNull()) {
        // A fresh load first inserts an empty group, which also marks the report dirty, and then
        // the first group reads the GROUP element.
        if (!reload)
            InsertNewGroup(QStringLiteral("NewGroup"), nullptr);
        if (m_firstGroup)
            XmlReadAt(g, [&] { m_firstGroup->LoadNew(g, reload); });
    }
    if (!reload)
        warnOfGroupNames();
}

// Only logs a warning. A name is never changed.
void Vorbook::warnOfGroupNames() const
{
    // A file another program wrote may hold a name that breaks the rule of group names; it
    // is kept as it stands (placeholders and scripts name the group by it), and said.
    for (const VorGroup* g = m_firstGroup.get(); g; g = g->SubGroup())
        if (const QString problem = GroupNameProblem(*this, g->Name(), g); !problem.isEmpty())
            qCWarning(lcModel).noquote()
                << QStringLiteral("the report's group \"%1\" keeps the name its file gives "
                                  "it, which a group could not be given here: %2")
                       .arg(g->Name(), problem);
}
