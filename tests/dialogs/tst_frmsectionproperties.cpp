// The section properties dialog and the two section menu dialogs on the offscreen
// platform: the controls per section type, the tick rules, the checks of Update and
// the menu entries' list and definition.
#include "DialogTestSupport.h"
#include "dialogs/frmSectionMenus.h"
#include "dialogs/frmSectionProperties.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"
#include "widgets/ScriptEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Drives the section properties dialog and the two section menu dialogs through their widgets,
// then checks what reached the report. Each test builds a Fixture: a report with one group MAIN
// holding a header, body and footer section, plus a RecordedServices object. The dialogs get that
// object's services, and the tests later compare its helpTopics and messages lists. Every test
// calls Init before reading any widget, because captions, visibility and texts are expected to
// come from it. The band given to frmSectionProperties reads and writes the section's Height and
// logs each write, so a test can tell whether Update touched the band at all.
struct Fixture
{
    Vorbook report;
    // The MAIN group created in the constructor; every section the tests use is read through it.
    VorGroup* group = nullptr;
    // Keeps the help topics, the messages shown and the answer that message boxes return; a test
    // sets answer before opening a dialog when it needs a given reply.
    RecordedServices rec;
    // Empty means no Update wrote a height; the checks and heights tests rely on that.
    QList<qint32> bandHeights; // what the band was set to

    // Builds the three sections and then clears the dirty flag, so IsDirty checks in the tests see
    // only what a dialog did after setup.
    Fixture()
    {
        group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        group->setHeader(std::make_unique<VorSection>());
        group->setBody(std::make_unique<VorSection>());
        group->setFooter(std::make_unique<VorSection>());
        report.setIsDirty(false);
    }
    // Maps a row's type number to a section: 0 gives the header and 1 the body. Any other value
    // gives the footer, so 2 and 5 both return it.
    VorSection* section(int type)
    {
        return type == 0 ? group->Header() : type == 1 ? group->Body() : group->Footer();
    }
    // Gives the dialog a getter and a setter over s->Height. The setter appends to bandHeights
    // before storing, so the entry count shows how often the dialog wrote, including writes of an
    // unchanged value. It captures this, so the band must not outlive the fixture.
    SectionBand band(VorSection* s)
    {
        return {[s] { return s->Height; },
                [this, s](qint32 h) {
                    bandHeights << h;
                    s->Height = h;
                }};
    }
};

// Joins the first five columns of each top-level row with '|' in list order, for example
// "Popup|m1|Menu 1|1|No". Further columns are ignored, and an empty list gives an empty
// QStringList.
QStringList menuRows(const frmSectionMenus& dlg)
{
    QStringList rows;
    for (int i = 0; i < dlg.lvwMenus->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = dlg.lvwMenus->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << r->text(c);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

// For each slot ending in _data, QtTest fills a table and then runs the slot of the same name once
// per row.
class TestFrmSectionProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void controlsPerType_data();
    void controlsPerType();
    void bodyWithoutRepeat();
    void tickRules_data();
    void tickRules();
    void checks_data();
    void checks();
    void heights_data();
    void heights();
    void updateWritesFlagsAndScripts();
    void repeatIsWritten();
    void scriptBoxLeftForTheButtons_data();
    void scriptBoxLeftForTheButtons();
    void menuListWithoutEntries();
    void menuRowChosenByKeys();
    void menuEntryChecks_data();
    void menuEntryChecks();
    void menuEntriesAddedInARow();
    void menuEntryEditMode_data();
    void menuEntryEditMode();
    void menuEntryTypedFieldNeedsAPick();
    void menuKeepsItsField();
    void menuDeleteOnlyOnYes_data();
    void menuDeleteOnlyOnYes();
    void menuMoves();
    void layoutFits();
};

// One row per section type, giving the caption and the align box's text, which is empty when that
// box is hidden. Each row also says whether Keep Together and the repeat controls show, and which
// help topic Help sends. Header and footer each get a topic for their kind, while the body's topic
// names the group.
void TestFrmSectionProperties::controlsPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("align");
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("help");
    QTest::newRow("header") << 0 << "MAIN Header Properties"
                            << "Align To Top" << true << false
                            << "Section properties for headers.htm";
    QTest::newRow("body") << 1 << "MAIN Body Properties"
                          << "" << false << true << "Section properties for MAIN Body.htm";
    QTest::newRow("footer") << 2 << "MAIN Footer Properties"
                            << "Align To Bottom" << false << false
                            << "Section properties for footers.htm";
}

void TestFrmSectionProperties::controlsPerType()
{
    QFETCH(int, type);
    QFETCH(QString, caption);
    QFETCH(QString, align);
    QFETCH(bool, keepTogether);
    QFETCH(bool, repeat);
    QFETCH(QString, help);
    Fixture f;
    frmSectionProperties dlg(f.rec.services());
    // Nothing in the fixture sets Height, so the 25 checked below is what a new section shows.
    dlg.Init(&f.report, f.section(type), f.band(f.section(type)));
    QCOMPARE(dlg.windowTitle(), caption);
    // isVisibleTo is used because the dialog is never shown here; it tells whether the box would
    // show once the dialog is.
    QCOMPARE(dlg.chkAlign->isVisibleTo(&dlg), !align.isEmpty());
    // Repeat Every Page shows exactly when the repeat controls do not: it is visible for header
    // and footer and hidden for the body.
    QCOMPARE(dlg.chkRepeatEveryPage->isVisibleTo(&dlg), !repeat);
    if (!align.isEmpty())
        QCOMPARE(dlg.chkAlign->text(), align);
    QCOMPARE(dlg.chkKeepTogether->isVisibleTo(&dlg), keepTogether);
    QCOMPARE(dlg.chkRepeat->isVisibleTo(&dlg), repeat);
    QCOMPARE(dlg.txtRepeatCount->isVisibleTo(&dlg), repeat);
    QCOMPARE(dlg.txtSectionHeight->text(), QStringLiteral("25"));
    QCOMPARE(dlg.tabFrames->currentIndex(), 0);
    // Help goes through the recorded services, which keep the topic so it can be compared.
    dlg.cmdHelp->click();
    QCOMPARE(f.rec.helpTopics, QStringList{help});
}

// A repeat count of 1 counts as no repeat: the box is unticked, count shows 1 and width 0, and
// both boxes stay disabled until Repeat is ticked. Ticking, unticking and then Update stores count
// 0 and width 0, not the 1 the section started with.
void TestFrmSectionProperties::bodyWithoutRepeat()
{
    Fixture f;
    VorSection* body = f.section(1);
    body->setRepeatCount(1);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, body, f.band(body));
    QVERIFY(!dlg.chkRepeat->isChecked());
    QCOMPARE(dlg.txtRepeatCount->text(), QStringLiteral("1"));
    QCOMPARE(dlg.txtRepeatWidth->text(), QStringLiteral("0"));
    QVERIFY(!dlg.txtRepeatCount->isEnabled() && !dlg.txtRepeatWidth->isEnabled());
    dlg.chkRepeat->click();
    QVERIFY(dlg.txtRepeatCount->isEnabled() && dlg.txtRepeatWidth->isEnabled());
    dlg.chkRepeat->click();
    dlg.cmdUpdate->click();
    QCOMPARE(body->RepeatCount(), 0);
    QCOMPARE(body->RepeatWidth(), 0);
}

// Each row unticks every box, ticks first, clicks click, and lists the boxes ticked afterwards,
// sorted and joined with commas. On a header, Force New Page and Repeat Every Page exclude each
// other. On a footer, Force New Page and Align exclude each other. The body has no such pair.
void TestFrmSectionProperties::tickRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("first");  // ticked before
    QTest::addColumn<QString>("click");  // then clicked
    QTest::addColumn<QString>("ticked"); // ticked afterwards, sorted
    QTest::newRow("header: new page unticks repeat every page") << 0 << "chkRepeatEveryPage"
                                                                << "chkForceNewPage"
                                                                << "chkForceNewPage";
    QTest::newRow("header: repeat every page unticks new page") << 0 << "chkForceNewPage"
                                                                << "chkRepeatEveryPage"
                                                                << "chkRepeatEveryPage";
    QTest::newRow("header: align stays with new page") << 0 << "chkAlign"
                                                       << "chkForceNewPage"
                                                       << "chkAlign,chkForceNewPage";
    QTest::newRow("footer: new page unticks align") << 2 << "chkAlign"
                                                    << "chkForceNewPage"
                                                    << "chkForceNewPage";
    QTest::newRow("footer: align unticks new page") << 2 << "chkForceNewPage"
                                                    << "chkAlign"
                                                    << "chkAlign";
    QTest::newRow("footer: repeat every page stays with new page")
        << 2 << "chkRepeatEveryPage"
        << "chkForceNewPage"
        << "chkForceNewPage,chkRepeatEveryPage";
    QTest::newRow("body: no rule") << 1 << "chkVisible"
                                   << "chkForceNewPage"
                                   << "chkForceNewPage,chkVisible";
}

void TestFrmSectionProperties::tickRules()
{
    QFETCH(int, type);
    QFETCH(QString, first);
    QFETCH(QString, click);
    QFETCH(QString, ticked);
    Fixture f;
    VorSection* s = f.section(type);
    s->setIsVisible(0);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, s, f.band(s));
    // The dialog is shown and active for the clicks. Boxes that belong to other section types are
    // still found by name and unticked even where they are hidden.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QStringList boxes{"chkAutoSize",        "chkVisible", "chkForceNewPage",
                            "chkRepeatEveryPage", "chkAlign",   "chkKeepTogether",
                            "chkRepeat"};
    for (const QString& b : boxes)
        dlg.findChild<QCheckBox*>(b)->setChecked(false);
    dlg.findChild<QCheckBox*>(first)->setChecked(true);
    // In the row "header: new page unticks repeat every page", Repeat Every Page starts ticked and
    // Force New Page is clicked on, leaving only chkForceNewPage ticked.
    dlg.findChild<QCheckBox*>(click)->click();
    QStringList now;
    for (const QString& b : boxes) {
        if (dlg.findChild<QCheckBox*>(b)->isChecked())
            now << b;
    }
    // Sorting makes the expected string independent of the order of boxes, for example
    // chkAlign,chkForceNewPage.
    now.sort();
    QCOMPARE(now.join(u','), ticked);
}

// Each row puts one bad text into one box of an otherwise valid body dialog, once under English
// and once under Turkish number formats, and names the message Update should report. Rows with
// notNumber expect that message passed through dialognumbers::refusal; the others expect it as
// written.
void TestFrmSectionProperties::checks_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The message of a text that is no number comes with the form a number takes.
    QTest::addColumn<bool>("notNumber");
    for (const bool turkish : {false, true}) {
        const char* lang = turkish ? "tr" : "en";
        QTest::addRow("gap empty (%s)", lang) << turkish << "txtAutoSizeGap"
                                              << ""
                                              << "AutoSize Gap must be numeric" << true;
        QTest::addRow("gap negative (%s)", lang) << turkish << "txtAutoSizeGap"
                                                 << "-1"
                                                 << "AutoSize Gap must be >= 0" << false;
        QTest::addRow("count letters (%s)", lang) << turkish << "txtRepeatCount"
                                                  << "ab"
                                                  << "Repeat count must be numeric" << true;
        QTest::addRow("count 1 (%s)", lang) << turkish << "txtRepeatCount"
                                            << "1"
                                            << "Repeat count must be > 1" << false;
        QTest::addRow("count 256 (%s)", lang) << turkish << "txtRepeatCount"
                                              << "256"
                                              << "Repeat count must be <= 255" << false;
        // Each locale gets the decimal sign of the other one, 1,5 in English and 1.5 in Turkish,
        // and Update refuses it as not numeric.
        QTest::addRow("width other grouping (%s)", lang)
            << turkish << "txtRepeatWidth" << (turkish ? "1.5" : "1,5")
            << "Repeat width must be numeric" << true;
        QTest::addRow("width 0 (%s)", lang) << turkish << "txtRepeatWidth"
                                            << "0"
                                            << "Repeat width must be >= 1" << false;
        QTest::addRow("height letters (%s)", lang) << turkish << "txtSectionHeight"
                                                   << "abc"
                                                   << "Section height is not valid" << true;
        // 0 parses as a number but is no valid height, so the plain message is expected without
        // the number form.
        QTest::addRow("height 0 (%s)", lang) << turkish << "txtSectionHeight"
                                             << "0"
                                             << "Section height is not valid" << false;
        // A height is read as every typed number: not the digits it starts with.
        QTest::addRow("height digits then letters (%s)", lang)
            << turkish << "txtSectionHeight"
            << "12a"
            << "Section height is not valid" << true;
        QTest::addRow("height in the other notation (%s)", lang)
            << turkish << "txtSectionHeight" << (turkish ? "7.5" : "7,5")
            << "Section height is not valid" << true;
    }
}

void TestFrmSectionProperties::checks()
{
    QFETCH(bool, turkish);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, notNumber);
    // Held for the whole test so the dialog reads and checks numbers under the row's locale.
    const LocaleScope scope(turkish);
    Fixture f;
    VorSection* body = f.section(1);
    // Count 3 and width 40 are what the section must still hold after the refused Update, proving
    // nothing was written.
    body->setRepeatCount(3);
    body->setRepeatWidth(40);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, body, f.band(body));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Auto size is ticked and the gap box enabled by hand so the gap is checked too. Gap 2 and
    // count 4 are valid, and a row's text then overwrites its own box.
    dlg.chkAutoSize->setChecked(true);
    dlg.txtAutoSizeGap->setEnabled(true);
    dlg.txtAutoSizeGap->setText(QStringLiteral("2"));
    dlg.txtRepeatCount->setText(QStringLiteral("4"));
    auto* edit = dlg.findChild<QLineEdit*>(box);
    edit->setText(text);
    dlg.cmdUpdate->click();
    // Exactly one message is expected, and focus then sits in the box that failed.
    QCOMPARE(f.rec.messages, QStringList{QStringLiteral("48||") +
                                         (notNumber ? dialognumbers::refusal(message) : message)});
    QCOMPARE(QApplication::focusWidget(), edit);
    // Nothing reached the section.
    QVERIFY(!f.report.IsDirty());
    QCOMPARE(body->RepeatCount(), 3);
    QCOMPARE(body->RepeatWidth(), 40);
    QVERIFY(f.bandHeights.isEmpty());
}

// Heights are read in the active locale and rounded half to even: 2.5 gives 2 and 3.5 gives 4.
// Blanks around the number are ignored.
void TestFrmSectionProperties::heights_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    QTest::newRow("en 2.5 halves to even") << false << "2.5" << 2;
    QTest::newRow("tr 2,5 halves to even") << true << "2,5" << 2;
    QTest::newRow("en 3.5") << false << "3.5" << 4;
    QTest::newRow("tr 3,5") << true << "3,5" << 4;
    QTest::newRow("blanks around") << false << " 12 " << 12;
}

void TestFrmSectionProperties::heights()
{
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    QFETCH(int, height);
    const LocaleScope scope(turkish);
    Fixture f;
    VorSection* s = f.section(0);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, s, f.band(s));
    dlg.txtSectionHeight->setText(text);
    dlg.cmdUpdate->click();
    QCOMPARE(f.rec.messages, QStringList());
    // The box is rewritten with the stored whole number, so " 12 " shows as 12 and "2,5" as 2.
    QCOMPARE(dlg.txtSectionHeight->text(), QString::number(height));
    QCOMPARE(f.bandHeights, QList<qint32>{height});
    QCOMPARE(s->Height, height);
    // The same height again leaves the band alone.
    frmSectionProperties again(f.rec.services());
    again.Init(&f.report, s, f.band(s));
    again.cmdUpdate->click();
    QCOMPARE(f.bandHeights.size(), 1);
}

// Starts from a footer with Keep Together on and auto size with gap 3. Keep Together is hidden on
// a footer, and Update stores 0 for it although the section held 1. Clicking Align sets IsAligned,
// and a typed gap of 4.5 is stored as 4.
void TestFrmSectionProperties::updateWritesFlagsAndScripts()
{
    Fixture f;
    VorSection* footer = f.section(2);
    footer->setKeepTogether(1);
    footer->IsAutoSize = 1;
    footer->AutoSizeGap = 3;
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, footer, f.band(footer));
    QVERIFY(dlg.chkAutoSize->isChecked());
    QCOMPARE(dlg.txtAutoSizeGap->text(), QStringLiteral("3"));
    dlg.chkAlign->click();
    // The scripts come back as the editor holds them, line ends and blanks included.
    dlg.txtPreScript->setScript(QStringLiteral("\n  a = 1  \n"));
    dlg.txtScript->setScript(QStringLiteral("  b = 2  "));
    dlg.txtAutoSizeGap->setText(QStringLiteral("4.5"));
    dlg.cmdUpdate->click();
    QVERIFY(f.report.IsDirty());
    QCOMPARE(footer->IsAligned(), 1);
    QCOMPARE(footer->KeepTogether(), 0);
    QCOMPARE(footer->PreScript, QStringLiteral("\n  a = 1  \n"));
    QCOMPARE(footer->Script, QStringLiteral("  b = 2  "));
    QCOMPARE(footer->AutoSizeGap, qint16(4));
    // Auto size off stores a gap of 0 whatever the box holds.
    frmSectionProperties off(f.rec.services());
    off.Init(&f.report, footer, f.band(footer));
    // The first Update left IsAutoSize at 1, so one click unticks auto size and disables the gap
    // box; the junk text there does not stop Update.
    off.chkAutoSize->click();
    QVERIFY(!off.txtAutoSizeGap->isEnabled());
    off.txtAutoSizeGap->setText(QStringLiteral("junk"));
    off.cmdUpdate->click();
    QCOMPARE(footer->IsAutoSize, 0);
    QCOMPARE(footer->AutoSizeGap, qint16(0));
}

// Ticking Repeat on a body with no repeat and entering count 3 and width 62.5 stores 3 and 62.
void TestFrmSectionProperties::repeatIsWritten()
{
    Fixture f;
    VorSection* body = f.section(1);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, body, f.band(body));
    dlg.chkRepeat->click();
    dlg.txtRepeatCount->setText(QStringLiteral("3"));
    dlg.txtRepeatWidth->setText(QStringLiteral("62.5"));
    dlg.cmdUpdate->click();
    QCOMPARE(body->RepeatCount(), 3);
    QCOMPARE(body->RepeatWidth(), 62);
}

// The row value is the tab index: 0 holds the Pre Script editor and 1 the Show Script editor.
void TestFrmSectionProperties::scriptBoxLeftForTheButtons_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("Pre Script") << 0;
    QTest::newRow("Show Script") << 1;
}

// A script box keeps Tab; Ctrl+Tab leaves it for the buttons, where Tab reaches Update
// and Enter confirms; Ctrl+Shift+Tab leaves it for the tabs.
void TestFrmSectionProperties::scriptBoxLeftForTheButtons()
{
    QFETCH(int, tab);
    Fixture f;
    VorSection* header = f.section(0);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, header, f.band(header));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.tabFrames->setCurrentIndex(tab);
    ScriptEditor* script = tab == 0 ? dlg.txtPreScript : dlg.txtScript;
    // Focus arrives with TabFocusReason as keyboard navigation would bring it. The Tab that
    // follows stays in the box: the final script expects four spaces before x = 1.
    script->setFocus(Qt::TabFocusReason);
    QTest::keyClick(script->textBox(), Qt::Key_Tab);
    QTest::keyClicks(script->textBox(), QStringLiteral("x = 1"));
    QCOMPARE(QApplication::focusWidget(), script->textBox());
    // Ctrl+Shift+Tab arrives as Key_Backtab with both modifiers; focus moves to the tab bar and
    // the current tab stays the same.
    QTest::keyClick(script->textBox(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), dlg.tabFrames->tabBar());
    QCOMPARE(dlg.tabFrames->currentIndex(), tab);
    script->setFocus(Qt::TabFocusReason);
    // Ctrl+Tab goes to cmdMenus first, and one plain Tab from there reaches Update.
    QTest::keyClick(script->textBox(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), dlg.cmdMenus);
    QTest::keyClick(dlg.cmdMenus, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.cmdUpdate);
    // Return on the focused Update button runs Update and accepts the dialog, so the typed script
    // is stored.
    QTest::keyClick(dlg.cmdUpdate, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The Tab the box kept indented the line; the script keeps what was typed.
    QCOMPARE(tab == 0 ? header->PreScript : header->Script, QStringLiteral("    x = 1"));
}

// With no entries, Edit and Delete start disabled. Up and Down stay clickable and each reports the
// select-first message, two messages in all.
void TestFrmSectionProperties::menuListWithoutEntries()
{
    Fixture f;
    frmSectionMenus dlg(f.rec.services());
    dlg.Init(f.section(1));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Section Menu List"));
    QVERIFY(!dlg.cmdEdit->isEnabled());
    QVERIFY(!dlg.cmdDelete->isEnabled());
    dlg.cmdUp->click();
    dlg.cmdDown->click();
    QCOMPARE(f.rec.messages, QStringList(2, QStringLiteral("48||First select an item!")));
}

// Rows fill the definition dialog for a new entry on a body that already holds Popup/edit. The key
// check ignores case, so POPUP/EDIT collides. A blank-only caption and a type with an inner blank
// are accepted; a type of only blanks and a name with a blank are refused. An empty message means
// the entry is added.
void TestFrmSectionProperties::menuEntryChecks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fromField");
    QTest::addColumn<QString>("message");
    QTest::newRow("type blank") << "  "
                                << "open"
                                << "Open"
                                << "1" << false << "Menu type cannot be blank";
    QTest::newRow("name with a blank") << "Popup"
                                       << "op en"
                                       << "Open"
                                       << "1" << false << "Name contains illegal character ( )";
    QTest::newRow("caption empty") << "Popup"
                                   << "open"
                                   << ""
                                   << "1" << false << "Menu caption cannot be blank";
    QTest::newRow("value empty") << "Popup"
                                 << "open"
                                 << "Open"
                                 << "" << false << "Value cannot be blank";
    QTest::newRow("field not picked") << "Popup"
                                      << "open"
                                      << "Open"
                                      << "Amount" << true << "Select field from combo";
    QTest::newRow("key taken, other case") << "POPUP"
                                           << "EDIT"
                                           << "Edit"
                                           << "1" << false << "Menu already exists!";
    QTest::newRow("type with a blank is fine") << "My Popup"
                                               << "open"
                                               << "   "
                                               << "1" << false << "";
}

void TestFrmSectionProperties::menuEntryChecks()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(bool, fromField);
    QFETCH(QString, message);
    Fixture f;
    VorSection* body = f.section(1);
    // This is the existing entry the key row collides with. Its last argument becomes
    // ValueFromField, as menuEntryEditMode shows, so 0 makes the value plain text.
    body->Menus().Add(QStringLiteral("Popup"), QStringLiteral("edit"), QStringLiteral("Edit"),
                      QStringLiteral("2"), 0);
    frmSectionMenu dlg(f.rec.services());
    // A null entry opens the dialog to add a new one, as the &Add caption checked in
    // menuEntriesAddedInARow shows.
    dlg.Init(body, nullptr);
    dlg.txtMenuType->setText(type);
    dlg.txtName->setText(name);
    dlg.txtMenuCaption->setText(caption);
    dlg.cbValue->setEditText(value);
    // With Value From Field ticked and no field in the section, the text Amount is typed, not
    // picked, so Update asks for a field.
    dlg.chkValueFromField->setChecked(fromField);
    dlg.cmdUpdate->click();
    if (message.isEmpty()) {
        QCOMPARE(f.rec.messages, QStringList());
        // Entries are indexed from 1 and the new one goes after edit, so it is read back as
        // Item(2).
        QCOMPARE(body->Menus().Count(), 2);
        // Stored as typed, blanks included.
        QCOMPARE(body->Menus().Item(vb::Variant::fromLong(2))->MenuCaption, caption);
        QVERIFY(f.report.IsDirty());
    } else {
        // Refusals here carry the dialog's caption as the title part, while the list dialog's
        // messages leave that part empty.
        QCOMPARE(f.rec.messages,
                 QStringList{QStringLiteral("48|Section Menu Definition|") + message});
        QCOMPARE(body->Menus().Count(), 1);
        QVERIFY(!f.report.IsDirty());
    }
}

// One definition dialog adds three entries in a row, and the list dialog's rows are compared at
// the end. The section's only field, Amount, is the combo's only item.
void TestFrmSectionProperties::menuEntriesAddedInARow()
{
    Fixture f;
    VorSection* body = f.section(1);
    auto field = body->VorObjs().AddNewField(0, 0, 20, 5, false);
    field->setName(QStringLiteral("Amount"));
    frmSectionMenus list(f.rec.services());
    list.Init(body);
    frmSectionMenu dlg(f.rec.services());
    // entryAdded is called with each added entry; here it appends a row to the list dialog so the
    // rows can be checked.
    dlg.entryAdded = [&list](const VorSectionMenu& e) { list.AddItem(e); };
    dlg.Init(body, nullptr);
    QCOMPARE(dlg.cmdUpdate->text(), QStringLiteral("&Add"));
    QCOMPARE(dlg.cbValue->count(), 1);
    for (int i = 1; i <= 3; ++i) {
        dlg.txtMenuType->setText(QStringLiteral("Popup"));
        dlg.txtName->setText(QStringLiteral("m%1").arg(i));
        dlg.txtMenuCaption->setText(QStringLiteral("Menu %1").arg(i));
        if (i == 2) {
            // Picking a field ticks "Value From Field".
            dlg.cbValue->setCurrentIndex(0);
            // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
            // choice, so the test emits it to act as a pick.
            Q_EMIT dlg.cbValue->activated(0);
            QVERIFY(dlg.chkValueFromField->isChecked());
        } else {
            dlg.cbValue->setEditText(QString::number(i));
        }
        dlg.cmdUpdate->click();
        // After each Add the form is cleared for the next entry, starting with the type.
        QCOMPARE(dlg.txtMenuType->text(), QString());
    }
    QCOMPARE(f.rec.messages, QStringList());
    // The fifth column shows Yes only for the entry whose value comes from a field.
    QCOMPARE(menuRows(list), (QStringList{QStringLiteral("Popup|m1|Menu 1|1|No"),
                                          QStringLiteral("Popup|m2|Menu 2|Amount|Yes"),
                                          QStringLiteral("Popup|m3|Menu 3|3|No")}));
}

// The section has fields Amount and Am; stored is the entry's value and selected the combo index
// expected. Only an exact, case-sensitive name selects: Am gives index 1, while Amo, am and Gone
// leave -1.
void TestFrmSectionProperties::menuEntryEditMode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("selected");
    // The field of the stored name, though another one's name starts with it.
    QTest::newRow("a field's name") << "Am" << 1;
    QTest::newRow("the start of a field's name") << "Amo" << -1;
    QTest::newRow("a field's name in another case") << "am" << -1;
    QTest::newRow("no field's name") << "Gone" << -1;
}

// An edited entry's stored field is shown as stored, selected when the section has a
// field of that very name; an Update with nothing typed keeps it, whichever it is.
void TestFrmSectionProperties::menuEntryEditMode()
{
    QFETCH(QString, stored);
    QFETCH(int, selected);
    Fixture f;
    VorSection* body = f.section(1);
    // Added in this order, Amount is combo index 0 and Am index 1, as the first row expects.
    for (const char* n : {"Amount", "Am"}) {
        auto field = body->VorObjs().AddNewField(0, 0, 20, 5, false);
        field->setName(QString::fromLatin1(n));
    }
    auto entry = body->Menus().Add(QStringLiteral("Popup"), QStringLiteral("open"),
                                   QStringLiteral("Open"), stored, 1);
    frmSectionMenu dlg(f.rec.services());
    dlg.Init(body, entry);
    QCOMPARE(dlg.cmdUpdate->text(), QStringLiteral("&Update"));
    // Type and name form the entry's key, so both are locked while editing.
    QVERIFY(!dlg.txtMenuType->isEnabled() && !dlg.txtName->isEnabled());
    QCOMPARE(dlg.cbValue->currentText(), stored);
    QCOMPARE(dlg.cbValue->currentIndex(), selected);
    QVERIFY(dlg.chkValueFromField->isChecked());
    dlg.txtMenuCaption->setText(QStringLiteral("Open it"));
    // Only the caption changed; the combo is left as the dialog showed it.
    dlg.cmdUpdate->click();
    QCOMPARE(f.rec.messages, QStringList());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(entry->MenuCaption, QStringLiteral("Open it"));
    QCOMPARE(entry->Value, stored);
    QCOMPARE(entry->ValueFromField, 1);
}

// A typed text that is not the stored field still needs a field picked.
void TestFrmSectionProperties::menuEntryTypedFieldNeedsAPick()
{
    Fixture f;
    VorSection* body = f.section(1);
    auto field = body->VorObjs().AddNewField(0, 0, 20, 5, false);
    field->setName(QStringLiteral("Amount"));
    auto entry = body->Menus().Add(QStringLiteral("Popup"), QStringLiteral("open"),
                                   QStringLiteral("Open"), QStringLiteral("Gone"), 1);
    frmSectionMenu dlg(f.rec.services());
    dlg.Init(body, entry);
    // Typing an existing field's name does not select it; the refusal leaves the entry's value at
    // Gone.
    dlg.cbValue->setEditText(QStringLiteral("Amount"));
    dlg.cmdUpdate->click();
    QCOMPARE(f.rec.messages,
             QStringList{QStringLiteral("48|Section Menu Definition|Select field from combo")});
    QCOMPARE(entry->Value, QStringLiteral("Gone"));
    // Index 0 is Amount, the only field. With it picked, Update writes Amount and accepts.
    dlg.cbValue->setCurrentIndex(0);
    dlg.cmdUpdate->click();
    QCOMPARE(entry->Value, QStringLiteral("Amount"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// A footer's fields CustomerLabel, CustomerTotal and Cust, and a menu whose value is the
// field Cust: the definition shows Cust, and its Update keeps it.
void TestFrmSectionProperties::menuKeepsItsField()
{
    Fixture f;
    VorSection* footer = f.section(2);
    // Two other names begin with Cust, so the test checks the dialog shows Cust itself, not the
    // first name starting with it.
    for (const char* n : {"CustomerLabel", "CustomerTotal", "Cust"}) {
        auto field = footer->VorObjs().AddNewField(0, 0, 20, 5, false);
        field->setName(QString::fromLatin1(n));
    }
    auto entry = footer->Menus().Add(QStringLiteral("Popup"), QStringLiteral("card"),
                                     QStringLiteral("Card"), QStringLiteral("Cust"), 1);
    frmSectionMenu dlg(f.rec.services());
    dlg.Init(footer, entry);
    QCOMPARE(dlg.cbValue->currentText(), QStringLiteral("Cust"));
    dlg.cmdUpdate->click();
    QCOMPARE(f.rec.messages, QStringList());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(entry->Value, QStringLiteral("Cust"));
    QCOMPARE(entry->ValueFromField, 1);
}

// answer is what the recorded message box returns, for the cases named Yes, No and box closed;
// left is the number of entries expected afterwards.
void TestFrmSectionProperties::menuDeleteOnlyOnYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("Yes") << 6 << 1;
    QTest::newRow("No") << 7 << 2;
    QTest::newRow("box closed") << 2 << 2;
}

void TestFrmSectionProperties::menuDeleteOnlyOnYes()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    Fixture f;
    VorSection* body = f.section(1);
    body->Menus().Add(QStringLiteral("Popup"), QStringLiteral("a"), QStringLiteral("A"),
                      QStringLiteral("1"), 0);
    body->Menus().Add(QStringLiteral("Popup"), QStringLiteral("b"), QStringLiteral("B"),
                      QStringLiteral("2"), 0);
    // Set before the dialog opens so the delete prompt gets this answer.
    f.rec.answer = answer;
    frmSectionMenus dlg(f.rec.services());
    dlg.Init(body);
    QVERIFY(dlg.cmdDelete->isEnabled());
    // Delete is enabled at once with two entries. On Yes only b remains, so the first row is the
    // one deleted.
    dlg.cmdDelete->click();
    QCOMPARE(f.rec.messages,
             QStringList{QStringLiteral("36||Selected item will be deleted, continue?")});
    QCOMPARE(body->Menus().Count(), left);
    QCOMPARE(dlg.lvwMenus->topLevelItemCount(), left);
    // Only a real deletion marks the report dirty; No and a closed box leave it clean.
    QCOMPARE(f.report.IsDirty(), left == 1);
    if (left == 1)
        QCOMPARE(body->Menus().Item(vb::Variant::fromLong(1))->Name, QStringLiteral("b"));
}

// A row the keys select counts as clicked: after a deletion has disabled Edit and
// Delete, Down enables them, and Enter edits that row.
void TestFrmSectionProperties::menuRowChosenByKeys()
{
    Fixture f;
    VorSection* body = f.section(1);
    for (const char* n : {"a", "b", "c"})
        body->Menus().Add(QStringLiteral("Popup"), QString::fromLatin1(n), QStringLiteral("X"),
                          QStringLiteral("1"), 0);
    frmSectionMenus dlg(f.rec.services());
    QStringList edited;
    // openEntry is called with the entry to edit; here it only records its name, or (new) for a
    // null entry.
    dlg.openEntry = [&edited](VorSection*, std::shared_ptr<VorSectionMenu> entry) {
        edited << (entry ? entry->Name : QStringLiteral("(new)"));
    };
    dlg.Init(body);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // This click leaves Edit and Delete disabled, which the keys below must undo.
    dlg.cmdDelete->click();
    QVERIFY(!dlg.cmdEdit->isEnabled());
    QVERIFY(!dlg.cmdDelete->isEnabled());
    dlg.lvwMenus->setFocus();
    // Down changes the current row, which the dialog treats like a click, so both buttons come
    // back.
    QTest::keyClick(dlg.lvwMenus, Qt::Key_Down);
    QVERIFY(dlg.cmdEdit->isEnabled());
    QVERIFY(dlg.cmdDelete->isEnabled());
    QTest::keyClick(dlg.lvwMenus, Qt::Key_End);
    // End moves to the last row and Return edits it. c is last whether or not the delete removed
    // a, so only c is recorded.
    QTest::keyClick(dlg.lvwMenus, Qt::Key_Return);
    QCOMPARE(edited, QStringList{QStringLiteral("c")});
}

// Up and Down move the selected entry in the section's list and in the tree, keep it current and
// mark the report dirty; at either end they change nothing.
void TestFrmSectionProperties::menuMoves()
{
    Fixture f;
    VorSection* body = f.section(1);
    for (const char* n : {"a", "b", "c"})
        body->Menus().Add(QStringLiteral("Popup"), QString::fromLatin1(n), QStringLiteral("X"),
                          QStringLiteral("1"), 0);
    frmSectionMenus dlg(f.rec.services());
    dlg.Init(body);
    // Reads the names in section order from 1 to Count as one string, such as abc.
    const auto order = [body] {
        QString s;
        for (int i = 1; i <= body->Menus().Count(); ++i)
            s += body->Menus().Item(vb::Variant::fromLong(i))->Name;
        return s;
    };
    // After Init the first row is current, so Up finds nothing to do and the report stays clean.
    dlg.cmdUp->click(); // first row: nothing
    QCOMPARE(order(), QStringLiteral("abc"));
    QVERIFY(!f.report.IsDirty());
    // Down swaps a with b, so abc becomes bac. Row 1 of the tree now shows a in column 1, and the
    // current item follows a to index 1.
    dlg.cmdDown->click();
    QCOMPARE(order(), QStringLiteral("bac"));
    QCOMPARE(dlg.lvwMenus->topLevelItem(1)->text(1), QStringLiteral("a"));
    QCOMPARE(dlg.lvwMenus->indexOfTopLevelItem(dlg.lvwMenus->currentItem()), 1);
    QVERIFY(f.report.IsDirty());
    // The first Down moves a to the end, giving bca; the second finds it on the last row and
    // leaves the order alone.
    dlg.cmdDown->click();
    dlg.cmdDown->click(); // last row: nothing
    QCOMPARE(order(), QStringLiteral("bca"));
    // Up moves a back above c, giving bac.
    dlg.cmdUp->click();
    QCOMPARE(order(), QStringLiteral("bac"));
}

// Each dialog is checked under its own name after Init. The body gets a menu entry first, so its
// dialogs have a row to show. The entry dialog edits that same entry, Item(1).
void TestFrmSectionProperties::layoutFits()
{
    Fixture f;
    VorSection* body = f.section(1);
    body->Menus().Add(QStringLiteral("Popup"), QStringLiteral("open"), QStringLiteral("Open order"),
                      QStringLiteral("OrderNo"), 1);
    frmSectionProperties dlg(f.rec.services());
    dlg.Init(&f.report, body, f.band(body));
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("section-body"));
    frmSectionProperties header(f.rec.services());
    header.Init(&f.report, f.section(0), f.band(f.section(0)));
    VOR_VERIFY_LAYOUT(header, QStringLiteral("section-header"));
    frmSectionMenus list(f.rec.services());
    list.Init(body);
    VOR_VERIFY_LAYOUT(list, QStringLiteral("section-menus"));
    frmSectionMenu entry(f.rec.services());
    entry.Init(body, body->Menus().Item(vb::Variant::fromLong(1)));
    VOR_VERIFY_LAYOUT(entry, QStringLiteral("section-menu-entry"));
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot, once per
// data row where a _data slot exists.
QTEST_MAIN(TestFrmSectionProperties)
#include "tst_frmsectionproperties.moc"
