// The field defaults by data-type category and the options dialog that edits them.
#include "designer/DataTypeDefaults.h"
#include "designer/frmOptions.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Locale.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/dialogs/DialogLayout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

// Each test starts from an empty settings section, because init deletes it and the settings roots
// live in a temporary directory, so any stored value a test finds was written by that test.
class TestDesignerOptions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The application and section that Set writes to; tests read them back to prove what was
    // stored or that nothing was.
    const QString app = QStringLiteral("VorlaneDesigner");
    const QString sec = QStringLiteral("VorOptions");

private Q_SLOTS:
    void initTestCase()
    {
        // User and machine settings both go under m_dir, so a run never touches real settings and
        // they disappear with the directory.
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        // Sizes are typed with English conventions unless a case says otherwise.
        vb::setLocale(vb::Locale::english());
    }
    // Runs before every test function, so each check that GetAllSettings is empty holds no matter
    // which tests ran earlier.
    void init() { settings::DeleteSetting(app, sec); }

    // A size is read as every typed number is (the desktop's notation), rounded to a
    // whole number and held to 1..1000 as the box is left; a text that is no number
    // stays as typed, for Set to refuse.
    void sizeBoxes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("negative") << "-7"
                                  << "1";
        QTest::newRow("no digits") << "abc"
                                   << "abc";
        QTest::newRow("too large") << "2500"
                                   << "1000";
        // A number far beyond int range is still a number and is held to 1000, not refused.
        QTest::newRow("far too large") << "99999999999999999999"
                                       << "1000";
        // Ties round to the even whole number: 12.5 gives 12, while 13.5 in the next row gives 14.
        QTest::newRow("half to even, down") << "12.5"
                                            << "12";
        QTest::newRow("half to even, up") << "13.5"
                                          << "14";
        QTest::newRow("blanks around") << "  40 "
                                       << "40";
        // A unit after the digits makes the text no number, so it stays as typed for Set to
        // refuse.
        QTest::newRow("a unit after it") << "40mm"
                                         << "40mm";
        // Under English notation a comma is not a decimal separator, so this text is kept
        // unchanged.
        QTest::newRow("the other notation") << "12,5"
                                            << "12,5";
    }
    void sizeBoxes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // The locale is set again for every row, so these rows do not depend on a test that
        // changed it.
        vb::setLocale(vb::Locale::english());
        // An empty result means the text is no number; the comparison then expects the typed text
        // unchanged.
        const std::optional<int> size = frmOptions::normaliseSize(typed);
        QCOMPARE(size ? QString::number(*size) : typed, kept);
        // Leaving the box writes the kept number back into it.
        DataTypeDefaults defaults;
        frmOptions dialog(defaults);
        dialog.show();
        dialog.activateWindow();
        // The focus moves below only count as leaving the box when the window is active, so the
        // test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.txtWidth[3]->setFocus();
        dialog.txtWidth[3]->setText(typed);
        // Moving the focus to the height box leaves the width box, and that is when its text is
        // rewritten.
        dialog.txtHeight[3]->setFocus();
        QCOMPARE(dialog.txtWidth[3]->text(), kept);
    }

    // Set refuses a box that holds no number, naming it, and keeps nothing.
    void setRefusesWhatIsNoNumber()
    {
        // The expected message gives 1.250,5 as the number form here, so 8.5 is refused and 8,5 is
        // accepted.
        vb::setLocale(vb::Locale::turkish());
        // Puts English back even if a check below ends the test early.
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        DesignerFixture f;
        frmOptions dialog(f.main->defaults());
        dialog.show();
        dialog.txtWidth[0]->setText(QStringLiteral("40"));
        dialog.txtHeight[2]->setText(QStringLiteral("8.5"));
        // Only the message raised by SetClicked is compared.
        f.messages.clear();
        dialog.SetClicked();
        QCOMPARE(f.messages,
                 QStringList{QStringLiteral("Options|Tiny Integer Height must be numeric!\nType a "
                                            "number in the form 1.250,5 or 1250,5.")});
        QCOMPARE(dialog.focusWidget(), dialog.txtHeight[2]);
        QCOMPARE(dialog.result(), 0);
        QVERIFY(settings::GetAllSettings(app, sec).isEmpty());
        // Row 0's valid 40 is not kept either, because one refused box stops Set from keeping
        // anything.
        QCOMPARE(f.main->defaults().Get(0).Width, 25);
        dialog.txtHeight[2]->setText(QStringLiteral("8,5"));
        dialog.SetClicked();
        // 8,5 is read as 8.5 and rounds to the even 8.
        QCOMPARE(f.main->defaults().Get(2).Height, 8);
        QCOMPARE(f.main->defaults().Get(0).Width, 40);
    }

    void theDialogShowsTheTable()
    {
        DataTypeDefaults defaults;
        frmOptions dialog(defaults);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        // Twelve rows have size boxes but only eleven have a format list.
        QCOMPARE(dialog.txtHeight.size(), 12);
        QCOMPARE(dialog.txtFormat.size(), 11);
        QCOMPARE(dialog.txtWidth[0]->text(), QStringLiteral("25"));
        QCOMPARE(dialog.txtHeight[0]->text(), QStringLiteral("5"));
        QCOMPARE(dialog.txtWidth[11]->text(), QStringLiteral("75"));
        QCOMPARE(dialog.txtHeight[11]->text(), QStringLiteral("15"));
        QCOMPARE(dialog.txtFormat[4]->count(), 10);
        QCOMPARE(dialog.txtFormat[4]->itemText(9), QStringLiteral("NOCR"));
        QCOMPARE(dialog.cmdDefaults->text(), QStringLiteral("&Defaults"));
        QCOMPARE(dialog.cmdSet->text(), QStringLiteral("&Set"));
        QCOMPARE(dialog.cmdClose->text(), QStringLiteral("&Close"));
        // Filling again does not repeat the suggestions.
        dialog.Fill();
        QCOMPARE(dialog.txtFormat[4]->count(), 10);
    }

    void defaultsAsksFirst()
    {
        DesignerFixture f;
        DataTypeDefaults& defaults = f.main->defaults();
        defaults.Set(2, {40, 8, QStringLiteral("#,##0")});
        frmOptions dialog(defaults);
        // The fixture gives "No" as the answer to the question, so the row's width of 40 survives.
        f.answers = QStringList{QStringLiteral("No")};
        dialog.DefaultsClicked();
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("Options|All values will be set to their defaults, continue ?"));
        QCOMPARE(defaults.Get(2).Width, 40);
        f.answers = QStringList{QStringLiteral("Yes")};
        dialog.DefaultsClicked();
        // "Yes" puts row 2 back to 25 in the defaults and in its box, and clears the format while
        // the ten suggestions stay.
        QCOMPARE(defaults.Get(2).Width, 25);
        QCOMPARE(dialog.txtWidth[2]->text(), QStringLiteral("25"));
        QCOMPARE(dialog.txtFormat[2]->currentText(), QString());
        QCOMPARE(dialog.txtFormat[2]->count(), 10);
        // Nothing was written to the settings.
        QVERIFY(settings::GetAllSettings(app, sec).isEmpty());
    }

    void setStoresAndSizesNewFields()
    {
        {
            DesignerFixture f;
            frmOptions dialog(f.main->defaults());
            dialog.txtWidth[0]->setText(QStringLiteral("40"));
            // 8.4 rounds to 8 before it is stored, as Df0H shows.
            dialog.txtHeight[0]->setText(QStringLiteral("8.4"));
            dialog.txtFormat[0]->setEditText(QStringLiteral("#,##0.0#"));
            dialog.SetClicked();
            QCOMPARE(settings::GetSetting(app, sec, QStringLiteral("Df0W")), QStringLiteral("40"));
            QCOMPARE(settings::GetSetting(app, sec, QStringLiteral("Df0H")), QStringLiteral("8"));
            // Row 11 was never edited, yet Set stores it too, at its default 75.
            QCOMPARE(settings::GetSetting(app, sec, QStringLiteral("Df11W")), QStringLiteral("75"));
        }
        // Read back at the next start; a click with the field tool uses row 0.
        DesignerFixture f;
        // This second fixture reads the values the first one's Set wrote, after the first fixture
        // was destroyed at the end of the inner scope.
        QCOMPARE(f.main->defaults().Get(0).Format, QStringLiteral("#,##0.0#"));
        f.main->NewReport();
        frmDesigner* d = f.active();
        f.focus(d->band(0));
        f.main->clickButton(QStringLiteral("newfld"));
        SectionCanvas* c = d->band(0)->Canvas();
        // Pressing and releasing at one point gives the new field row 0's size of 40 by 8.
        c->mousePress(1, 0, 5, 2);
        c->mouseRelease(1, 0, 5, 2);
        IVorObjectPtr field = c->VorObjs()->Item(1);
        QCOMPARE(field->Width(), 40);
        QCOMPARE(field->Height(), 8);
        QCOMPARE(std::dynamic_pointer_cast<VorField>(field)->TextFormat,
                 QStringLiteral("#,##0.0#"));
    }

    void layout()
    {
        DataTypeDefaults defaults;
        frmOptions dialog(defaults);
        VOR_VERIFY_LAYOUT(dialog, QStringLiteral("options"));
    }

    // A format typed into a list and confirmed with Enter is the row's format; the list
    // keeps its ten suggestions, each once, and the dialog stays open.
    void enterInAFormatListKeepsTheSuggestions()
    {
        DataTypeDefaults defaults;
        frmOptions dialog(defaults);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QComboBox* list = dialog.txtFormat[2];
        list->setFocus();
        list->lineEdit()->selectAll();
        // Selecting everything first makes the typed format replace the current text rather than
        // add to it.
        QTest::keyClicks(list->lineEdit(), QStringLiteral("0.000"));
        // Return would normally let an editable list add the text as an item or let the dialog
        // close, and the checks below require neither to happen.
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        QCOMPARE(list->count(), frmOptions::formatSuggestions().size());
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->itemText(i), frmOptions::formatSuggestions()[i]);
        QCOMPARE(list->currentText(), QStringLiteral("0.000"));
        QVERIFY(dialog.isVisible());
        // Only Set turns the typed format into row 2's default.
        dialog.cmdSet->click();
        QCOMPARE(defaults.Get(2).Format, QStringLiteral("0.000"));
    }

    void closeLeavesEverything()
    {
        DataTypeDefaults defaults;
        frmOptions dialog(defaults);
        dialog.txtWidth[0]->setText(QStringLiteral("99"));
        // Close rejects the dialog, so the 99 typed in row 0 never reaches the defaults or the
        // settings.
        dialog.cmdClose->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(defaults.Get(0).Width, 25);
        QVERIFY(settings::GetAllSettings(app, sec).isEmpty());
    }
};

QTEST_MAIN(TestDesignerOptions)
#include "tst_designeroptions.moc"
