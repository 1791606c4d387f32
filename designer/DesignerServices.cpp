#include "designer/DesignerServices.h"

#include "widgets/DialogKit.h"

#include "designer/DataTypeDefaults.h"
#include "designer/SectionCanvas.h"
#include "designer/VorGroupSection.h"
#include "dialogs/DialogServices.h"
#include "dialogs/ObjectProperties.h"
#include "dialogs/frmFieldDefaults.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmParameters.h"
#include "dialogs/frmQueryFields.h"
#include "dialogs/frmReportParameters.h"
#include "dialogs/frmReportProperties.h"
#include "dialogs/frmSectionProperties.h"
#include "dialogs/frmShapeDefaults.h"
#include "objects/ObjectClipboard.h"
#include "platform/print/SystemPrinters.h"
#include "platform/settings/Settings.h"
#include "report/ReportServices.h"
#include "widgets/FileDialogs.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QFileInfo>

namespace {
const QString ReportFilter = QStringLiteral("Report Files (*.vor);;XML Files (*.xml)");

// The folder of the last report opened or saved through the file dialogs, kept in the
// user's settings so that the next run starts there too.
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("AppSettings");
const QString LastFolderKey = QStringLiteral("LastFolder");

QString lastReportFolder()
{
    const QString folder = settings::GetSetting(App, Section, LastFolderKey);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberReportFolder(const QString& chosenFile)
{
    if (!chosenFile.isEmpty())
        settings::SaveSetting(App, Section, LastFolderKey, QFileInfo(chosenFile).absolutePath());
}

QString withExtension(QString path)
{
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vor");
    return path;
}

// The query field picker's sizes from the user's field defaults, the built-in ones
// while there are none.
FieldSizeDefaults fieldSizes(const DataTypeDefaults* defaults)
{
    FieldSizeDefaults sizes = builtInFieldSizeDefaults();
    if (!defaults)
        return sizes;
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        const DataTypeDefault row = defaults->Get(i);
        sizes[std::size_t(i)] = {row.Width, row.Height, row.Format};
    }
    return sizes;
}
} // namespace

DesignerDialogs designerDialogs(FieldDefaultsSource defaults,
                                const std::shared_ptr<MessageBoxServices>& messageBox)
{
    DialogServices dialogs = standardDialogServices();
    if (messageBox)
        dialogs.message = [messageBox](QWidget* parent, const QString& text, int style,
                                       const QString& caption) {
            MessageBoxServices over = *messageBox;
            if (parent)
                over.owner = parent;
            return ShowMessage(over, text, style, caption);
        };
    const ParameterDialogServices parameters = parameterDialogServices(dialogs);
    DesignerDialogs d;
    d.reportProperties = [dialogs](QWidget* owner, Vorbook& report) {
        return showReportProperties(&report, owner, dialogs);
    };
    d.groupProperties = [dialogs](QWidget* owner, Vorbook& report, VorGroup& group) {
        showGroupProperties(&report, &group, owner, dialogs);
    };
    d.sectionProperties = [dialogs](QWidget* owner, Vorbook& report, VorGroupSection& band) {
        VorSection* section = band.VorSect();
        if (!section)
            return;
        // The band, not the section, holds the height the designer shows.
        const SectionBand height{[&band] { return band.SectionHeight(); },
                                 [&band](qint32 mm) { band.setSectionHeight(mm); }};
        showSectionProperties(&report, section, owner, height, dialogs);
    };
    d.objectProperties = [dialogs](QWidget* owner, Vorbook& report, VorGroupSection& band) {
        if (VorObjects* objs = band.Canvas()->VorObjs())
            ShowObjectProperties(report, *objs, owner, dialogs);
    };
    d.fieldDefaults = [dialogs](QWidget* owner, Vorbook& report) {
        showFieldDefaults(&report, owner, dialogs);
    };
    d.shapeDefaults = [dialogs](QWidget* owner, Vorbook& report) {
        ShowShapeDefaults(report, owner, dialogs);
    };
    d.parameters = [parameters](QWidget* owner, Vorbook& report) {
        ShowReportParameters(report, owner, parameters);
    };
    d.insertQueryFields = [dialogs, defaults = std::move(defaults)](
                              QWidget* owner, Vorbook& report, VorGroupSection& band,
                              const std::function<void()>& added) {
        VorObjects* objs = band.Canvas()->VorObjs();
        if (!objs)
            return;
        InsertQueryFields(report, *objs, owner, added, fieldSizes(defaults ? defaults() : nullptr),
                          [dialogs](const QString& topic) { dialogHelp(dialogs, topic); });
    };
    return d;
}

QString saveReportFileName(QWidget* owner, const QString& initial)
{
    // A report with a file starts in its folder, a new one in the last folder used.
    const QFileInfo start(initial);
    const QString folder = start.isAbsolute() ? start.absolutePath() : lastReportFolder();
    dialogkit::FileDialog dlg(owner, dialogkit::FileDialog::Save, QStringLiteral("Save As"),
                              ReportFilter);
    // A name typed without an extension becomes the ".vor" file before the dialog looks
    // for a file to replace: it asks about the file that would be replaced, by name.
    dlg.setDefaultSuffix(QStringLiteral("vor"));
    dlg.startIn(folder, initial.isEmpty() ? QString() : start.fileName());
    const QString picked = dlg.run();
    if (picked.isEmpty())
        return QString();
    QString chosen = withExtension(picked);
    rememberReportFolder(chosen);
    return chosen;
}

QString openReportFileName(QWidget* owner, const QString& initial)
{
    dialogkit::FileDialog dlg(owner, dialogkit::FileDialog::Open, QStringLiteral("Open"),
                              ReportFilter);
    // "*.vor" is what the filter shows already; a name is selected.
    dlg.startIn(lastReportFolder(), initial);
    QString chosen = dlg.run();
    if (chosen.isEmpty())
        return QString();
    rememberReportFolder(chosen);
    return chosen;
}

DesignerServices designerServices(FieldDefaultsSource defaults, vb::TemporaryFiles* temporaries)
{
    DesignerServices s;
    // One message box for the windows, the previews and the reports' messages.
    s.preview.messageBox = s.messageBox;
    auto reports = std::make_shared<ReportServices>();
    reports->fontChooser = FontChooserDialog::chooser();
    reports->messagePresenter = MessageBoxPresenter(s.messageBox);
    reports->newFieldTextFormat = [defaults] {
        const DataTypeDefaults* d = defaults ? defaults() : nullptr;
        return d ? d->Get(0).Format : QString();
    };
    // A preview of a report with parameters asks for them over the active window.
    reports->parameterPrompt = dialogParameterPrompt([] { return QApplication::activeWindow(); });
    reports->temporaries = temporaries;
    s.reports = std::move(reports);
    s.clipboard = std::make_shared<ObjectClipboard>();
    s.printers = std::make_shared<print::SystemPrinterCatalogue>(temporaries);
    s.dialogs = designerDialogs(std::move(defaults), s.messageBox);
    s.openFileName = openReportFileName;
    s.saveFileName = saveReportFileName;
    s.inputBox = [](QWidget* owner, const QString& prompt, const QString& title,
                    const DesignerServices::InputCheck& accepts) {
        return dialogkit::inputText(owner, title, prompt, accepts);
    };
    return s;
}
