/*
 * Gives the dialog tests one shared source of what to open and what to expect. A test fills a
 * Report with load(), which must succeed before any maker runs, and then calls each Dialog's make
 * on it. make builds the dialog the way its command does and hands it back to be checked; for a
 * modal-only dialog it returns null, because the dialog was already checked while its call had it
 * on screen. declaredDialogs() reads the class names straight from the headers, so comparing it
 * with the className column shows which declared dialogs the table lacks.
 */
#pragma once

// Every dialog of the programs, made as its command makes it, on a report that gives
// each something to show; and the dialog classes the programs' sources declare, so that
// a test walking the table can check that it misses none. The tests that check a rule
// over every box of every dialog share it.
#include "common/ReportText.h"
#include "designer/DataTypeDefaults.h"
#include "designer/frmObjectsList.h"
#include "designer/frmOptions.h"
#include "designer/frmSplash.h"
#include "dialogs/frmAddins.h"
#include "dialogs/frmConnection.h"
#include "dialogs/frmFieldDefaults.h"
#include "dialogs/frmFieldProperties.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmParameters.h"
#include "dialogs/frmQueryBuilder.h"
#include "dialogs/frmQueryFields.h"
#include "dialogs/frmRTFProperties.h"
#include "dialogs/frmReportParameters.h"
#include "dialogs/frmReportProperties.h"
#include "dialogs/frmSS.h"
#include "dialogs/frmScriptEditor.h"
#include "dialogs/frmSectionMenus.h"
#include "dialogs/frmSectionProperties.h"
#include "dialogs/frmShapeDefaults.h"
#include "dialogs/frmShapeProperties.h"
#include "dialogs/frmValueBuilder.h"
#include "objects/VorObjects.h"
#include "preview/frmPreview.h"
#include "preview/frmPrint.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "widgets/DialogKit.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ScriptEditor.h"
#include "widgets/frmAddVariable.h"
#include "widgets/frmFindText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>

#include <functional>
#include <memory>

namespace everydialog {

// Two folders above the test data folder: the base under which each of DialogFolders is searched.
inline const QString Root = QStringLiteral(VOR_TEST_DATA_DIR "/../..");
// The report load() reads; the named objects that select() looks for come from it.
inline const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/long-values.vor");
// The folders whose sources declare the programs' dialogs.
inline const QStringList DialogFolders = {QStringLiteral("dialogs"), QStringLiteral("designer"),
                                          QStringLiteral("widgets"), QStringLiteral("preview"),
                                          QStringLiteral("viewer")};
// Classes that only other dialogs derive from.
inline const QStringList BaseClasses = {QStringLiteral("PropertyDialogBase"),
                                        QStringLiteral("ObjectPropertyDialog")};

// The report the dialogs are opened on, with a text and a numeric parameter the prompt
// asks in boxes.
struct Report
{
    // The report every maker opens its dialog on, filled by load().
    Vorbook report;
    // The report's first group; null until load() runs, or when the report has no group.
    VorGroup* group = nullptr;
    // The first group's body section; load() returns false while it is null, so makers may
    // dereference it after a successful load.
    VorSection* body = nullptr;
    // Its services() are passed to the dialogs that take services.
    RecordedServices rec;
    // The defaults the Options dialog edits; load() resets them, so each run starts from the same
    // values.
    DataTypeDefaults defaults;

    // Returns false if the fixture cannot be read or parsed, or if it has no first group with a
    // body; the parameters are added only after a successful parse.
    bool load()
    {
        QFile file(Fixture);
        // Either failure ends the load before group and body are set, so both stay null.
        if (!file.open(QIODevice::ReadOnly) || !report.LoadNew(decodeReportFile(file.readAll())))
            return false;
        group = report.FirstGroup();
        body = group ? group->Body() : nullptr;
        // The two prompt parameters are added on top of whatever the fixture itself declares.
        report.Parameters().Add(QStringLiteral("Note"), QStringLiteral("x"), QStringLiteral("T"),
                                QStringLiteral("Note"), QString(), false, true);
        report.Parameters().Add(QStringLiteral("Limit"), QStringLiteral("100"), QStringLiteral("N"),
                                QStringLiteral("Limit"), QString(), false, true);
        defaults.Reset();
        // Success depends only on the body, since every maker that uses the report reaches through
        // it.
        return body != nullptr;
    }

    // The only object of the body with this name, made the selection's primary one.
    void select(const QString& name)
    {
        // Requires a successful load(): body is dereferenced without a check.
        VorObjects& objs = body->VorObjs();
        // VorObjects is indexed from 1 to Count inclusive. Every object is written, so an earlier
        // selection is cleared; a name that matches nothing leaves nothing selected.
        for (int i = 1; i <= objs.Count(); ++i)
            objs.Item(i)->setSelected(objs.Item(i)->Name() == name ? 2 : 0);
    }
};

// One row of the table: how the user knows the dialog, the class that is checked against the
// headers, and how to build it.
struct Dialog
{
    QString caption;   // as the user knows it
    QString className; // the class that is the dialog
    // Makes the dialog; or, for a dialog only its own call shows (modally), null after
    // that call, the dialog having been checked while it was shown.
    std::function<std::unique_ptr<QWidget>(Report&)> make;
};

// The dialog kit's input box: Qt's own dialog, not one of the programs' classes.
inline const QString InputBox = QStringLiteral("QInputDialog");

// Takes ownership of d. It gives every maker the same return type, which the table's std::function
// needs whatever the dialog class is.
template <typename D> std::unique_ptr<QWidget> made(D* d)
{
    return std::unique_ptr<QWidget>(d);
}

// Every dialog of the programs, made as its command makes it.
inline const QList<Dialog>& dialogs()
{
    // Built once, on the first call; later calls return the same list, so the reference stays
    // valid for the whole run.
    static const QList<Dialog> all = {
        {QStringLiteral("Report Properties"), QStringLiteral("frmReportProperties"),
         [](Report& r) {
             auto* d = new frmReportProperties(r.rec.services());
             d->Init(&r.report);
             return made(d);
         }},
        {QStringLiteral("Group Properties"), QStringLiteral("frmGroupProperties"),
         [](Report& r) {
             auto* d = new frmGroupProperties(r.rec.services());
             d->Init(&r.report, r.group);
             return made(d);
         }},
        {QStringLiteral("Section Properties"), QStringLiteral("frmSectionProperties"),
         [](Report& r) {
             auto* d = new frmSectionProperties(r.rec.services());
             d->Init(&r.report, r.body);
             return made(d);
         }},
        {QStringLiteral("Section Menu List"), QStringLiteral("frmSectionMenus"),
         [](Report& r) {
             auto* d = new frmSectionMenus(r.rec.services());
             d->Init(r.body);
             return made(d);
         }},
        {QStringLiteral("Section Menu Definition"), QStringLiteral("frmSectionMenu"),
         [](Report& r) {
             auto* d = new frmSectionMenu(r.rec.services());
             // Item 1 of the body's menus, chosen by a Variant index.
             d->Init(r.body, r.body->Menus().Item(vb::Variant::fromLong(1)));
             return made(d);
         }},
        {QStringLiteral("Report Parameters List"), QStringLiteral("frmReportParameters"),
         [](Report& r) {
             // No parent widget and default options.
             auto* d = new frmReportParameters(nullptr, {});
             d->Init(r.report);
             return made(d);
         }},
        {QStringLiteral("Report Parameter Definition"), QStringLiteral("frmReportParameter"),
         [](Report& r) {
             auto* d = new frmReportParameter(nullptr, {});
             d->Init(r.report, r.report.Parameters().FirstParam());
             return made(d);
         }},
        {QStringLiteral("Report Parameters (the run's prompt)"), QStringLiteral("frmParameters"),
         [](Report& r) {
             auto* d = new frmParameters;
             d->Init(r.report);
             return made(d);
         }},
        {QStringLiteral("Field Properties"), QStringLiteral("frmFieldProperties"),
         [](Report& r) {
             // The object is selected before load is handed all the body's objects. The two
             // property dialogs that follow do the same with their own object.
             r.select(QStringLiteral("CustomerTotalAmount"));
             auto* d = new frmFieldProperties(nullptr, r.rec.services());
             d->load(r.report, r.body->VorObjs());
             return made(d);
         }},
        {QStringLiteral("Rich Text Properties"), QStringLiteral("frmRTFProperties"),
         [](Report& r) {
             r.select(QStringLiteral("LongRichTextName123"));
             auto* d = new frmRTFProperties(nullptr, r.rec.services());
             d->load(r.report, r.body->VorObjs());
             return made(d);
         }},
        {QStringLiteral("Shape Properties"), QStringLiteral("frmShapeProperties"),
         [](Report& r) {
             r.select(QStringLiteral("LongShapeNameNumber1"));
             auto* d = new frmShapeProperties(nullptr, r.rec.services());
             d->load(r.report, r.body->VorObjs());
             return made(d);
         }},
        {QStringLiteral("Shape Defaults"), QStringLiteral("frmShapeDefaults"),
         [](Report& r) {
             auto* d = new frmShapeDefaults(nullptr, r.rec.services());
             d->Init(&r.report);
             return made(d);
         }},
        {QStringLiteral("Field Defaults"), QStringLiteral("frmFieldDefaults"),
         [](Report& r) {
             auto* d = new frmFieldDefaults(r.rec.services());
             d->Init(&r.report);
             return made(d);
         }},
        {QStringLiteral("Connection"), QStringLiteral("frmConnection"),
         [](Report& r) {
             auto* d = new frmConnection(r.rec.services());
             // Only the report's connection string is given; the dialog gets no report.
             d->SetConnectionString(r.report.ConnectionString());
             return made(d);
         }},
        {QStringLiteral("Query Builder"), QStringLiteral("frmQueryBuilder"),
         [](Report&) { return made(new frmQueryBuilder); }},
        {QStringLiteral("Insert Query Fields"), QStringLiteral("frmQueryFields"),
         [](Report&) { return made(new frmQueryFields); }},
        {QStringLiteral("Value Builder"), QStringLiteral("frmValueBuilder"),
         [](Report&) { return made(new frmValueBuilder); }},
        {QStringLiteral("Add-Ins"), QStringLiteral("frmAddins"),
         [](Report&) { return made(new frmAddins); }},
        {QStringLiteral("Source Safe Settings"), QStringLiteral("frmSS"),
         [](Report&) { return made(new frmSS({}, {})); }},
        {QStringLiteral("Select/Add VSS Project"), QStringLiteral("frmSSProjects"),
         [](Report&) {
             return made(
                 new frmSSProjects({}, {}, QStringLiteral("srcsafe.ini"), QString(), QString()));
         }},
        {QStringLiteral("Script window"), QStringLiteral("frmScriptEditor"),
         [](Report&) {
             auto* d = new frmScriptEditor;
             d->Init(QStringLiteral("Report ShowScript"), QString(), true);
             return made(d);
         }},
        {QStringLiteral("Find / Replace"), QStringLiteral("frmFindText"),
         [](Report&) { return made(new frmFindText); }},
        {QStringLiteral("Add Variable"), QStringLiteral("frmAddVariable"),
         [](Report&) { return made(new frmAddVariable); }},
        {QStringLiteral("Font"), QStringLiteral("FontChooserDialog"),
         [](Report&) { return made(new FontChooserDialog); }},
        {QStringLiteral("Message box"), QStringLiteral("frmMesajBox"),
         [](Report&) { return made(new frmMesajBox); }},
        {QStringLiteral("Options"), QStringLiteral("frmOptions"),
         [](Report& r) { return made(new frmOptions(r.defaults)); }},
        {QStringLiteral("Objects List"), QStringLiteral("frmObjectsList"),
         [](Report&) { return made(new frmObjectsList); }},
        {QStringLiteral("Splash"), QStringLiteral("frmSplash"),
         [](Report&) { return made(new frmSplash); }},
        {QStringLiteral("Print"), QStringLiteral("frmPrint"),
         [](Report&) {
             // The in/out values GetSettings reads and overwrites. Nothing reads them afterwards.
             qint32 from = 1, to = 0;
             qint16 copies = 1;
             bool collate = false, ok = false;
             // GetSettings shows the dialog itself and returns only once the dialog has closed.
             frmPrint::GetSettings(nullptr, 3, 1, from, to, copies, collate, ok);
             // Empty because the dialog was checked while GetSettings showed it, as Dialog::make
             // describes.
             return std::unique_ptr<QWidget>();
         }},
        {QStringLiteral("Input box"), InputBox,
         [](Report&) {
             // Shows the kit's input box modally. Its class is InputBox, which declaredDialogs()
             // never reports because no program header declares it.
             dialogkit::inputText(nullptr, QStringLiteral("Insert Group"),
                                  QStringLiteral("Enter new group name"));
             // Empty for the same reason as the Print row: the box was checked while it was shown.
             return std::unique_ptr<QWidget>();
         }},
        {QStringLiteral("Preview"), QStringLiteral("frmPreview"),
         [](Report&) { return made(new frmPreview); }},
    };
    return all;
}

// The dialog classes the programs' sources declare.
inline QStringList declaredDialogs()
{
    // MultilineOption lets ^ match at the start of every line. The \b means "class frmSS : public
    // QDialog" matches and captures frmSS, while a class deriving from, say, QDialogButtonBox does
    // not. Only a declaration that begins its line in exactly this form is counted.
    static const QRegularExpression declared(
        QStringLiteral(
            "^class (\\w+) : public (QDialog|PropertyDialogBase|ObjectPropertyDialog)\\b"),
        QRegularExpression::MultilineOption);
    QStringList names;
    // Each folder is searched with its subfolders, and only .h files are read.
    for (const QString& folder : DialogFolders) {
        QDirIterator it(QDir(Root).filePath(folder), {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile header(it.next());
            // A header that cannot be opened is skipped and adds no names.
            if (!header.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(header.readAll());
            for (auto m = declared.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                // The two bases match the pattern themselves, but no command opens them directly.
                if (!BaseClasses.contains(name))
                    names << name;
            }
        }
    }
    // Sorted, so the result does not depend on the order in which the directories are iterated. A
    // name declared in two headers appears twice.
    names.sort();
    return names;
}

} // namespace everydialog
