#include "report/Vorbook.h"

#include "common/ErrorReport.h"
#include "common/XmlText.h"
#include "objects/VorField.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "output/PaperSize.h"
#include "platform/ado/Connection.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/VorList.h"

namespace {

Vorbook::AddinFactory& addinFactory()
{
    static Vorbook::AddinFactory f = &CreateAddin;
    return f;
}

std::function<QString()>& textFormatProvider()
{
    static std::function<QString()> f;
    return f;
}

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>");

} // namespace

void Vorbook::setAddinFactory(AddinFactory factory)
{
    addinFactory() = std::move(factory);
}
std::shared_ptr<vb::Object> Vorbook::CreateAddinObject(const QString& className)
{
    return addinFactory() ? addinFactory()(className) : nullptr;
}
void Vorbook::setNewFieldTextFormat(std::function<QString()> provider)
{
    textFormatProvider() = std::move(provider);
}
QString Vorbook::newFieldTextFormat()
{
    return textFormatProvider() ? textFormatProvider()() : QString();
}

namespace {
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

Vorbook::Vorbook() : m_parameters(std::make_unique<ReportParameters>())
{
    InitNewReport();
}

Vorbook::~Vorbook()
{
    const QSignalBlocker block(this);
    ClearReport();
}

void Vorbook::InitNewReport()
{
    ClearReport();
    stackUndo = std::make_unique<VorList>();
    stackUndo->iMaxItems = 21;
    stackUndo->StackChanged = [this](bool pushed) { Q_EMIT UndoRedo(true, pushed); };
    stackRedo = std::make_unique<VorList>();
    stackRedo->StackChanged = [this](bool pushed) { Q_EMIT UndoRedo(false, pushed); };
    FieldDefaults = std::make_shared<VorField>();
    ShapeDefaults = std::make_shared<VorShape>();
    RTFDefaults = std::make_shared<VorRTF>();
}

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
    if (m_addins) {
        for (int i = 1; i <= m_addins->count(); ++i)
            m_addins->item(i)->Add(QStringLiteral("OBJECT"), vb::Variant::nothing());
    }
    ScriptObjects.reset();
    if (m_connection) {
        std::shared_ptr<ado::Connection> connection = std::move(m_connection);
        try {
            connection->close();
        } catch (const vb::Error&) {
        }
    }
    m_passwords.clear();
    setIsDirty(false);
}

void Vorbook::setIsDirty(bool dirty)
{
    m_dirty = dirty;
    Q_EMIT DirtyChanged();
}

QString Vorbook::FileTitle() const
{
    const qsizetype slash = p_FileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return Name + QStringLiteral(".vor");
    return p_FileName.mid(slash + 1);
}

VorGroup* Vorbook::Groups(const QString& GrpName) const
{
    const QString wanted = vb::lcase(GrpName);
    for (VorGroup* g = m_firstGroup.get(); g; g = g->SubGroup()) {
        if (vb::lcase(g->Name()) == wanted)
            return g;
    }
    return nullptr;
}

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
    setIsDirty(true);
    return result;
}

void Vorbook::DeleteGroup(VorGroup* opGrp)
{
    VorGroup* parent = nullptr;
    VorGroup* g = m_firstGroup.get();
    while (g && g != opGrp) {
        parent = g;
        g = g->SubGroup();
    }
    // A group that is not in this report's chain is left alone.
    if (!g || !opGrp)
        return;
    std::unique_ptr<VorGroup> owned;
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

void Vorbook::RaiseCalculateFieldValue(const QString& spFieldName, const QString& spEventParameter,
                                       QString& value,
                                       std::shared_ptr<PropertyCache>& opExtendedProperties)
{
    Q_EMIT CalculateFieldValue(spFieldName, spEventParameter, value, opExtendedProperties);
}

void Vorbook::AddAddin(const QString& spClassName)
{
    if (spClassName.isEmpty())
        return;
    try {
        if (m_addins && m_addins->contains(spClassName))
            return;
        if (!addinFactory())
            return;
        std::shared_ptr<vb::Object> addin = addinFactory()(spClassName);
        if (!addin)
            return;
        try {
            vb::Variant args[] = {vb::Variant(sConnectionString)};
            addin->invoke(QStringLiteral("Connect"), vb::CallType::Method, args);
        } catch (const vb::Error&) {
        }
        if (!m_addins)
            m_addins = std::make_unique<AddinList>();
        auto entry = std::make_shared<PropertyCache>();
        entry->Add(QStringLiteral("NAME"), spClassName);
        entry->Add(QStringLiteral("OBJECT"), vb::Variant::fromObject(addin));
        m_addins->add(entry, spClassName);
    } catch (const vb::Error&) {
    } catch (const std::exception&) {
    }
}

QString Vorbook::saveAddins() const
{
    if (!m_addins || m_addins->isEmpty())
        return {};
    QString s = XmlElement(QStringLiteral("ADDINS"), QString(), false);
    for (int i = 1; i <= m_addins->count(); ++i) {
        s += XmlElement(QStringLiteral("ADDIN"), QString(), false);
        s += XmlElement(QStringLiteral("NAME"),
                        m_addins->item(i)->Item(QStringLiteral("NAME"))->Value(), true);
        s += XmlElement(QStringLiteral("/ADDIN"), QString(), false);
    }
    s += XmlElement(QStringLiteral("/ADDINS"), QString(), false);
    return s;
}

void Vorbook::loadAddins(const xml::Node& node)
{
    if (node.isNull())
        return;
    for (const xml::Node& a : node.selectNodes(QStringLiteral("ADDIN")))
        AddAddin(vb::toText(XmlNodeText(a, QStringLiteral("NAME"), QString())));
}

QString Vorbook::buildText()
{
    QString s;
    auto text = [&](const char* tag, const QString& v) {
        s += XmlElement(QString::fromLatin1(tag), v, true);
    };
    auto num = [&](const char* tag, qint32 v) {
        s += XmlElement(QString::fromLatin1(tag), vb::Variant::fromLong(v), true);
    };
    text("Name", Name);
    if (!sConnectionString.isEmpty())
        text("ConnectionString", protectConnectionString(sConnectionString, m_passwords));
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
        text("SSPassword", m_passwords.protect(sSSPassword));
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
    s += m_parameters->SaveNew();
    s += fieldDefaults().SaveNew(*fieldDefaults().create(), true);
    s += shapeDefaults().SaveNew(*shapeDefaults().create(), true);
    s += rtfDefaults().SaveNew(*rtfDefaults().create(), true);
    s += saveAddins();
    if (m_firstGroup)
        s += m_firstGroup->SaveNew();
    s += XmlElement(QStringLiteral("/REPORT"), QString(), false);
    return kDeclaration + QStringLiteral("\r\n") +
           XmlElement(QStringLiteral("REPORT"), QString(), false) + s;
}

QString Vorbook::SaveNew()
{
    try {
        return buildText();
    } catch (const vb::Error& e) {
        ReportError(QStringLiteral("Error Saving Report"), QStringLiteral("Report.Save"), true, e);
    } catch (const std::exception& e) {
        ReportError(QStringLiteral("Error Saving Report"), QStringLiteral("Report.Save"), true,
                    vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.SaveNew"),
                              QString::fromLocal8Bit(e.what())));
    }
    return {};
}

bool Vorbook::LoadNew(const QString& text, xml::Document* document, bool reload)
{
    xml::Document own;
    xml::Document* doc = document;
    if (!doc) {
        QString body = text;
        const qsizetype decl = body.indexOf(QStringLiteral("?>\r\n"));
        if (decl >= 0)
            body = body.mid(decl + 4);
        own.loadXML(body);
        doc = &own;
    }
    const xml::Node root = doc->selectSingleNode(QStringLiteral("REPORT"));
    if (root.isNull())
        return false;

    if (!reload)
        InitNewReport();
    else
        InitDefaults();

    auto str = [&](const char* tag, const QString& def, bool crlf = false) {
        return vb::toText(XmlNodeText(root, QString::fromLatin1(tag), def, crlf));
    };
    auto number = [&](const char* tag, qint32 def) {
        const QString t =
            vb::toText(XmlNodeText(root, QString::fromLatin1(tag), vb::Variant::fromLong(def)));
        return vb::toLong(vb::Variant(vb::roundHalfEven(vb::val(t))));
    };
    auto script = [&](const char* tag, const QString& def) {
        return vb::trimBlanks(str(tag, def, true));
    };

    Name = vb::trimBlanks(str("Name", Name));
    p_DBType = vb::trimBlanks(str("DBType", DBType()));
    sConnectionString = unprotectConnectionString(
        vb::trimBlanks(str("ConnectionString", sConnectionString)), m_passwords);
    iConnectionTimeout = number("ConnectionTimeout", iConnectionTimeout);
    iCommandTimeout = number("CommandTimeout", iCommandTimeout);
    PreferredPrinter = vb::trimBlanks(str("PreferredPrinter", PreferredPrinter));
    CharacterMap = vb::trimBlanks(str("CharacterMap", CharacterMap));
    TargetDevice = number("TargetDevice", TargetDevice);
    if (TargetDevice < 0 || TargetDevice > 2)
        TargetDevice = 0;
    NumberOfCopies = vb::toInteger(vb::Variant::fromLong(number("NumberOfCopies", NumberOfCopies)));
    if (NumberOfCopies < 1)
        NumberOfCopies = 1;
    if (NumberOfCopies > 1)
        CollateCopies = number("CollateCopies", CollateCopies) != 0 ? 1 : 0;
    else
        CollateCopies = 0;
    Orientation = number("Orientation", Orientation);
    if (Orientation < 0 || Orientation > 2)
        Orientation = 0;
    PaperSize = vb::toInteger(vb::Variant::fromLong(number("PaperSize", PaperSize)));
    if (PaperSize == 0)
        PaperSize = 256;
    if (PaperSize == 256) {
        m_pageWidth = number("PageWidth", m_pageWidth);
        m_pageHeight = number("PageHeight", m_pageHeight);
    } else {
        GetPaperSize(PaperSize, m_pageWidth, m_pageHeight);
    }
    UserMarginLeft = number("UserMarginLeft", UserMarginLeft);
    UserMarginTop = number("UserMarginTop", UserMarginTop);
    UsePrinterMargins = number("UsePrinterMargins", UsePrinterMargins);
    if (UsePrinterMargins < 0 || UsePrinterMargins > 1)
        UsePrinterMargins = 1;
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

    xml::Node params = root.selectSingleNode(QStringLiteral("PARAMS"));
    if (params.isNull())
        params = root.selectSingleNode(QStringLiteral("PARAMETERS"));
    m_parameters->Clear();
    m_parameters->LoadNew(params);

    if (!reload) {
        // A fresh load names only the add-ins of this file.
        m_addins.reset();
        loadAddins(root.selectSingleNode(QStringLiteral("ADDINS")));
        FieldDefaults = std::make_shared<VorField>();
    }
    if (const xml::Node n = root.selectSingleNode(QStringLiteral("FIELDDEFAULTS")); !n.isNull())
        fieldDefaults().LoadNew(n, reload);
    if (!reload)
        ShapeDefaults = std::make_shared<VorShape>();
    if (const xml::Node n = root.selectSingleNode(QStringLiteral("SHAPEDEFAULTS")); !n.isNull())
        shapeDefaults().LoadNew(n, reload);
    if (!reload)
        RTFDefaults = std::make_shared<VorRTF>();
    if (const xml::Node n = root.selectSingleNode(QStringLiteral("RTFDEFAULTS")); !n.isNull())
        rtfDefaults().LoadNew(n, reload);

    if (const xml::Node g = root.selectSingleNode(QStringLiteral("GROUP")); !g.isNull()) {
        if (!reload)
            InsertNewGroup(QStringLiteral("NewGroup"), nullptr);
        if (m_firstGroup)
            m_firstGroup->LoadNew(g, reload);
    }
    return true;
}
