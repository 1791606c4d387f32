// The designer program with its real dialogs (designerDialogs()) and parameter prompt:
// that the window's commands reach them and that what they write lands in the report.
// The dialogs themselves are tested on their own; here only the wiring.
#include "designer/DataTypeDefaults.h"
#include "dialogs/frmFieldProperties.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmParameters.h"
#include "dialogs/frmQueryFields.h"
#include "dialogs/frmReportProperties.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vbscript/ScriptControl.h"
#include "preview/frmPreview.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/VorList.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/support/PrintFixtures.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

namespace {
// Drives the designer's main window with its real dialogs and parameter prompt, one test per
// command, and checks what the dialogs wrote into the report. Each test first schedules a step
// with whenShown and only then triggers the command, because the command blocks in the dialog's,
// menu's or preview's own event loop until that step closes it. ProgramFixture installs the
// dialogs through programDialogs and adds newReport, which fills in the report properties dialog.
// Tests that open example reports copy them, with the example database, into the temporary
// directory that initTestCase also uses for the settings roots.
const QString examples = QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/");

// Runs `step` once on the first visible top-level widget of type T, from inside the
// event loop of whatever showed it (a modal dialog, a popup menu).
template <class T> void whenShown(QObject* context, std::function<void(T*)> step)
{
    // Parented to the context so that a timer whose widget never appears is deleted with the
    // context rather than left polling.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            // A top-level of type T that exists but is hidden is skipped, so only the dialog
            // actually on screen gets the step.
            if (t && t->isVisible()) {
                // Stopped before the step runs: the step's clicks can open nested event loops (OK
                // starting a preview, for instance), and a running timer would fire again inside
                // them and repeat the step.
                timer->stop();
                timer->deleteLater();
                step(t);
                return;
            }
        }
    });
    // Polls every 5 ms until a matching widget shows.
    timer->start(5);
}

// The designer program's services with its own dialogs and parameter prompt.
void programDialogs(DesignerServices& s, DesignerFixture* f)
{
    // The lambda reads f->main each time it is called rather than once, and yields nullptr while
    // the fixture has no main window yet.
    s.dialogs = designerDialogs(
        [f]() -> const DataTypeDefaults* { return f->main ? &f->main->defaults() : nullptr; });
    // Copies the current report services and replaces the shared pointer, so only parameterPrompt
    // differs from what the base fixture set up.
    auto reports = std::make_shared<ReportServices>(*s.reports);
    reports->parameterPrompt = dialogParameterPrompt();
    s.reports = std::move(reports);
}

struct ProgramFixture : DesignerFixture
{
    // The base constructor receives a lambda that installs the program's dialogs through
    // programDialogs with this fixture.
    ProgramFixture() : DesignerFixture([this](DesignerServices& s) { programDialogs(s, this); }) {}

    // A new report named through the report properties dialog.
    frmDesigner* newReport(const QString& name)
    {
        // Counts how often the dialog step ran; only exactly one run yields the new window,
        // otherwise nullptr, so a dialog that never appeared fails the caller's QVERIFY.
        int shown = 0;
        whenShown<frmReportProperties>(main.get(), [&](frmReportProperties* d) {
            ++shown;
            d->txtName->setText(name);
            d->txtConnection->setText(QStringLiteral("Provider=SQLite;Data Source=sales.db"));
            d->cmdUpdate->click();
        });
        // Blocks inside the modal report properties dialog; the timer scheduled above fills it in
        // and clicks Update from there.
        main->NewReport();
        return shown == 1 ? active() : nullptr;
    }
};
} // namespace

class TestDesignerDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Points user and machine settings at the temporary directory for the whole test run.
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
    }

    void newReportGoesThroughTheReportProperties()
    {
        ProgramFixture f;
        frmDesigner* d = f.newReport(QStringLiteral("Sales"));
        QVERIFY(d);
        QCOMPARE(d->Vorlane()->Name, QStringLiteral("Sales"));
        // The caption marks a report that has not yet been saved.
        QCOMPARE(d->caption(), QStringLiteral("Sales (New Report)"));
        QCOMPARE(d->Vorlane()->ConnectionString(),
                 QStringLiteral("Provider=SQLite;Data Source=sales.db"));

        // Cancelled, the dialog leaves no report.
        whenShown<frmReportProperties>(f.main.get(),
                                       [](frmReportProperties* dlg) { dlg->cmdCancel->click(); });
        // With Cancel, NewReport returns false and no second report window is added to the main
        // window.
        QVERIFY(!f.main->NewReport());
        QCOMPARE(f.main->children().size(), 1);
    }

    void doubleClickOnAFieldAppliesItsDialog()
    {
        ProgramFixture f;
        frmDesigner* d = f.newReport(QStringLiteral("Sales"));
        QVERIFY(d);
        VorGroupSection* b = d->band(0);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        Vorbook* r = d->Vorlane();
        // Arms the new-field tool; the press and release at (10, 4) then place the field on the
        // band canvas.
        f.main->clickButton(QStringLiteral("newfld"));
        c->mousePress(1, 0, 10, 4);
        c->mouseRelease(1, 0, 10, 4);
        auto field = std::dynamic_pointer_cast<VorField>(c->VorObjs()->Item(1));
        QVERIFY(field);
        // Taken before the dialog so the check below proves that Apply followed by Close adds
        // exactly one undo entry.
        const int entries = r->stackUndo->Count();

        QString shownFor;
        whenShown<frmFieldProperties>(f.main.get(), [&](frmFieldProperties* dlg) {
            shownFor = dlg->txtName->text();
            dlg->txtValue->setPlainText(QStringLiteral("=Amount"));
            dlg->cmdApply->click();
            dlg->cmdClose->click();
        });
        // Pixels per canvas unit: the constant divided by the canvas's twips per pixel. With 15
        // twips per pixel, ppm is about 3.78, so (15, 6) lands at pixel (57, 23), inside the
        // placed field.
        const double ppm = 56.6928538993904 / c->canvas().box().twipsPerPixel();
        QTest::mouseDClick(c, Qt::LeftButton, {},
                           QPoint(int(std::lround(15 * ppm)), int(std::lround(6 * ppm))));
        // The dialog was opened for the double-clicked field and no other.
        QCOMPARE(shownFor, field->Name());
        QCOMPARE(field->Value(), QStringLiteral("=Amount"));
        QCOMPARE(r->stackUndo->Count(), entries + 1);
        // The applied change is recorded as a single MODIFY entry, which in turn enables the Undo
        // button.
        QCOMPARE(r->stackUndo->LastItem()->Name(), QStringLiteral("MODIFY"));
        QVERIFY(f.main->button(QStringLiteral("undo"))->isEnabled());
    }

    // The first-report walk-through: Insert Query Fields leaves its two fields selected,
    // and the field dialog writes what changed to every selected field. A click on an
    // empty place first, or Ctrl+click on the other field, leaves the double-clicked field
    // alone in the selection; a double click straight on the selected field keeps both.
    void formatOfOneOfTwoInsertedFields_data()
    {
        QTest::addColumn<QString>("first"); // what is clicked before the double click
        QTest::addColumn<QString>("nameFormat");
        QTest::addColumn<int>("nameAlign");
        // When the name field has left the selection before the double click, it keeps its empty
        // format and alignment 0.
        QTest::newRow("empty place clicked first") << "empty place" << QString() << 0;
        QTest::newRow("other field Ctrl+clicked") << "Ctrl+name" << QString() << 0;
        // With both fields still selected, Update writes the new format and alignment to the name
        // field as well.
        QTest::newRow("double click on the selection") << QString() << "#,##0.00" << 2;
    }

    void formatOfOneOfTwoInsertedFields()
    {
        QFETCH(QString, first);
        QFETCH(QString, nameFormat);
        QFETCH(int, nameAlign);
        ProgramFixture f;
        frmDesigner* d = f.newReport(QStringLiteral("Products"));
        QVERIFY(d);
        VorGroupSection* b = d->band(0);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        VorObjects* objs = c->VorObjs();
        // As the picker places them: side by side from the left, the first one primary.
        const std::shared_ptr<VorField> name = objs->AddNewField(0, 0, 25, 5, false);
        const std::shared_ptr<VorField> price = objs->AddNewField(26, 0, 51, 5, false);
        // Selection value 2 marks the primary field and 1 a further selected one.
        name->setSelected(2);
        price->setSelected(1);
        QCOMPARE(objs->SelCount(), qint16(2));

        const double ppm = 56.6928538993904 / c->canvas().box().twipsPerPixel();
        const auto at = [ppm](double x, double y) {
            return QPoint(int(std::lround(x * ppm)), int(std::lround(y * ppm)));
        };
        // At x = 80 the click falls right of both fields, on empty canvas.
        if (first == u"empty place")
            QTest::mouseClick(c, Qt::LeftButton, {}, at(80, 3));
        else if (first == u"Ctrl+name")
            QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, at(12, 2.5));
        // Expected selection: 2 with no prior click, 1 after the Ctrl+click takes the name field
        // out, 0 after the empty click clears everything.
        QCOMPARE(objs->SelCount(), qint16(first.isEmpty() ? 2 : first == u"Ctrl+name" ? 1 : 0));
        QString shownFor;
        whenShown<frmFieldProperties>(f.main.get(), [&](frmFieldProperties* dlg) {
            shownFor = dlg->txtName->text();
            dlg->txtTextFormat->setEditText(QStringLiteral("#,##0.00"));
            dlg->cbHorzAlign->setCurrentIndex(2);
            // Update applies the changes and closes the dialog in one step, unlike the Apply and
            // Close pair in the test above.
            dlg->cmdUpdate->click();
        });
        // x = 38 lies inside the price field, so the price field is the one the dialog opens for.
        QTest::mouseDClick(c, Qt::LeftButton, {}, at(38, 2.5));
        QCOMPARE(shownFor, price->Name());
        QCOMPARE(price->TextFormat, QStringLiteral("#,##0.00"));
        QCOMPARE(price->HorzAlign, 2);
        QCOMPARE(name->TextFormat, nameFormat);
        QCOMPARE(name->HorzAlign, nameAlign);
    }

    // Insert Query Fields stays open for more after each Add: the fields it inserted
    // are selected, and the status bar counts them at once, not when the dialog closes.
    void insertedQueryFieldsCountedAtOnce()
    {
        for (const char* file : {"products.vor", "example.sqlite"}) {
            const QString target = m_dir.filePath(QString::fromLatin1(file));
            // QFile::copy does not overwrite an existing file, so any copy left by an earlier test
            // is removed first.
            QFile::remove(target);
            QVERIFY(QFile::copy(examples + QString::fromLatin1(file), target));
            // Makes the copy readable and writable by its owner whatever permissions the source
            // had.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        ProgramFixture f;
        QVERIFY(f.main->OpenReport(m_dir.filePath(QStringLiteral("products.vor"))));
        frmDesigner* d = f.active();
        VorGroupSection* body = d->band(0);
        f.focus(body);
        QCOMPARE(d->panelText(1), QStringLiteral("0 Objects Selected"));
        // Anything already selected is added to the count expected after Add.
        const qint16 before = body->Canvas()->VorObjs()->SelCount();
        QString counted;
        qint16 selected = -1;
        // Counts the fields ticked, at most four; the assertion below needs at least two.
        int ticked = 0;
        whenShown<frmQueryFields>(f.main.get(), [&](frmQueryFields* dlg) {
            // The first group of the chain that has a query.
            for (int g = 0; g < dlg->lvwGroups->topLevelItemCount() &&
                            dlg->lvwFields->topLevelItemCount() == 0;
                 ++g)
                dlg->lvwGroups->setCurrentItem(dlg->lvwGroups->topLevelItem(g));
            for (int i = 0; i < dlg->lvwFields->topLevelItemCount() && ticked < 4; ++i, ++ticked)
                dlg->lvwFields->topLevelItem(i)->setCheckState(0, Qt::Checked);
            dlg->cmdAdd->click();
            // Read while the dialog is still open, which is the point of this test: the status bar
            // must already show the new count.
            counted = d->panelText(1);
            selected = body->Canvas()->VorObjs()->SelCount();
            dlg->cmdClose->click();
        });
        d->action(QStringLiteral("mnuInsertQueryFields"))->trigger();
        QVERIFY(ticked >= 2);
        // Each ticked field was inserted and selected on top of the earlier selection.
        QCOMPARE(selected, qint16(before + ticked));
        QCOMPARE(counted, QStringLiteral("%1 Objects Selected").arg(selected));
    }

    void groupPropertiesFromTheBandMenu()
    {
        ProgramFixture f;
        frmDesigner* d = f.newReport(QStringLiteral("Sales"));
        QVERIFY(d);
        VorGroupSection* b = d->band(0);
        f.focus(b);
        // The menu step triggers Group Properties from inside the menu's own loop; the second step
        // below then handles the dialog that action opens.
        whenShown<QMenu>(f.main.get(), [](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->objectName() == QStringLiteral("mnuGroupProperties"))
                    a->trigger();
            menu->close();
        });
        QString group;
        whenShown<frmGroupProperties>(f.main.get(), [&](frmGroupProperties* dlg) {
            group = dlg->txtName->text();
            dlg->cmdCancel->click();
        });
        // Button 2 on the canvas opens the band's popup menu.
        b->Canvas()->mousePress(2, 0, 5, 5);
        // Polls until the dialog step has reported the group's name, which for the first band is
        // MAIN.
        QTRY_COMPARE(group, QStringLiteral("MAIN"));
    }

    void previewAsksForARequiredParameter()
    {
        const QString path = m_dir.filePath(QStringLiteral("invoices.vor"));
        QFile::remove(path);
        QVERIFY(QFile::copy(examples + QStringLiteral("invoices.vor"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(m_dir.filePath(QStringLiteral("example.sqlite")));
        QVERIFY(QFile::copy(examples + QStringLiteral("example.sqlite"),
                            m_dir.filePath(QStringLiteral("example.sqlite"))));
        ProgramFixture f;
        QVERIFY(f.main->OpenReport(path));
        frmDesigner* d = f.active();
        Vorbook* r = d->Vorlane();
        // The new Customer parameter is of type T with no value, so the preview cannot run without
        // asking for it.
        r->Parameters().Add(QStringLiteral("Customer"), {}, QStringLiteral("T"),
                            QStringLiteral("Customer"), {}, true, true);

        int prompts = 0;
        bool previewed = false;
        whenShown<frmParameters>(f.main.get(), [&](frmParameters* dlg) {
            ++prompts;
            // Types the value into the prompt's entry at index 1.
            dlg->Text1[1]->setText(QStringLiteral("Ada"));
            dlg->cmdOK->click();
            // Scheduled from inside the prompt, so polling for the preview starts only after OK
            // was clicked.
            whenShown<frmPreview>(f.main.get(), [&](frmPreview* preview) {
                previewed = true;
                preview->close();
            });
        });
        d->action(QStringLiteral("mnuPreview"))->trigger();
        // One prompt per preview, even though the parameter is required.
        QCOMPARE(prompts, 1);
        QVERIFY(previewed);
        r->setIsDirty(false);
    }

    // What OK takes from the prompt is written back into the parameter's Value, where
    // the run reads it and the report keeps it: the next Preview's prompt starts with
    // it, the report is changed, and Save writes it. Cancel takes nothing.
    void promptedValueIsKept()
    {
        const QString path = m_dir.filePath(QStringLiteral("kept.vor"));
        QFile::remove(path);
        QVERIFY(QFile::copy(examples + QStringLiteral("invoices.vor"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(m_dir.filePath(QStringLiteral("example.sqlite")));
        QVERIFY(QFile::copy(examples + QStringLiteral("example.sqlite"),
                            m_dir.filePath(QStringLiteral("example.sqlite"))));
        ProgramFixture f;
        QVERIFY(f.main->OpenReport(path));
        frmDesigner* d = f.active();
        Vorbook* r = d->Vorlane();
        // Limit starts with value 10; this is the value the first prompt must show.
        r->Parameters().Add(QStringLiteral("Limit"), QStringLiteral("10"), QStringLiteral("N"),
                            QStringLiteral("Limit"), {}, false, true);
        // Saved right away, so the dirty state checked later comes from the prompt alone.
        d->SaveReport(QString());
        QVERIFY(!r->IsDirty());

        QStringList prompts;
        // Runs one preview; an empty answer cancels the prompt, and any other answer is typed in
        // and confirmed with OK.
        auto preview = [&](const QString& answer) {
            whenShown<frmParameters>(f.main.get(), [&, answer](frmParameters* dlg) {
                prompts << dlg->Text1[1]->text();
                if (answer.isEmpty()) {
                    dlg->cmdCancel->click();
                    return;
                }
                dlg->Text1[1]->setText(answer);
                dlg->cmdOK->click();
                whenShown<frmPreview>(f.main.get(), [](frmPreview* shown) { shown->close(); });
            });
            d->action(QStringLiteral("mnuPreview"))->trigger();
        };
        preview(QStringLiteral("20"));
        // The first prompt was prefilled with the stored value 10.
        QCOMPARE(prompts, QStringList{"10"});
        QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("Limit")))->Value(),
                 QStringLiteral("20"));
        QVERIFY(r->IsDirty());
        // The window title ends with the changed-report mark.
        QVERIFY(d->windowTitle().endsWith(QStringLiteral("*)")));

        preview(QString());
        // The second prompt started from 20, and the cancelled prompt left that value in place.
        QCOMPARE(prompts, (QStringList{"10", "20"}));
        QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("Limit")))->Value(),
                 QStringLiteral("20"));

        d->action(QStringLiteral("mnuSave"))->trigger();
        QVERIFY(!r->IsDirty());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved report carries the new value in the parameter's entry, with lines separated by
        // CRLF.
        QVERIFY(saved.readAll().contains(
            "<Name>Limit</Name>\r\n<Caption>Limit</Caption>\r\n<Value>20</Value>"));

        // The same value typed again changes nothing.
        preview(QStringLiteral("20"));
        QCOMPARE(prompts, (QStringList{"10", "20", "20"}));
        // Confirming the value already held does not mark the report changed.
        QVERIFY(!r->IsDirty());
    }

    // Two open reports run their scripts on controls of their own: previewing one runs
    // its script, which sets the same global the other report's control holds, and
    // leaves the other's as it was.
    void previewKeepsTheOtherReportsScriptState()
    {
        // Plain fixture: only the preview window is handled here, so the program's dialogs are not
        // needed.
        DesignerFixture f;
        QVERIFY(f.main->NewReport());
        frmDesigner* otherWindow = f.active();
        QVERIFY(f.main->NewReport());
        frmDesigner* previewedWindow = f.active();
        QVERIFY(previewedWindow != otherWindow);
        Vorbook* previewed = previewedWindow->Vorlane();
        Vorbook* other = otherWindow->Vorlane();

        const QString db = m_dir.filePath(QStringLiteral("runtime.sqlite"));
        QFile::remove(db);
        QVERIFY(QFile::copy(examples + QStringLiteral("example.sqlite"), db));
        previewed->setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + db);
        // Setting the connection string opens the copied database and reports success through the
        // fixture's messages, which are then cleared for the check after the preview.
        QTRY_COMPARE(f.messages, QStringList{"Vorlane|Connection established succesfully"});
        f.messages.clear();
        // A single field with a constant value gives the preview something to render.
        previewed->Groups(QStringLiteral("MAIN"))
            ->Body()
            ->VorObjs()
            .AddNewField(10, 10, 60, 20, false)
            ->setValue(QStringLiteral("Hello"));
        auto rec = std::make_shared<printfixtures::Recorder>();
        // Rec is exposed to the previewed report's script, so the log shows which value of who its
        // pre-script sees.
        previewed->ScriptObjects = std::make_shared<PropertyCache>();
        previewed->ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
        // ExecuteGlobal defines who in the previewed report's own script control before Rec.Log
        // reads it.
        previewed->PreScript =
            QStringLiteral("ExecuteGlobal \"Dim who : who = \"\"previewed\"\"\"\r\nRec.Log who");
        vbs::ScriptControl& kept = other->runtime().scriptControl();
        // The other report's control defines the same global with a different value.
        kept.ExecuteStatement(QStringLiteral("Dim who : who = \"other\""));

        bool shown = false;
        whenShown<frmPreview>(f.main.get(), [&](frmPreview* preview) {
            shown = true;
            preview->close();
        });
        previewedWindow->action(QStringLiteral("mnuPreview"))->trigger();
        // Any message raised during the preview is printed as the failure text.
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'\n')));
        QVERIFY(shown);
        QCOMPARE(rec->log, QStringList{"previewed"});
        // The previewed script's assignment did not reach the other report's control, which still
        // holds "other".
        QCOMPARE(vb::toText(kept.Eval(QStringLiteral("who"))), QStringLiteral("other"));
        // Each report has a script control of its own.
        QVERIFY(&kept != &previewed->runtime().scriptControl());
        previewed->setIsDirty(false);
        other->setIsDirty(false);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(TestDesignerDialogs)
#include "tst_designerdialogs.moc"
