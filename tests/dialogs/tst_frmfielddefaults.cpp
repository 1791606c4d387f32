// The field defaults dialog on the offscreen platform: the angle check in both
// conventions, what Update writes and what it leaves.
#include "DialogTestSupport.h"
#include "dialogs/frmFieldDefaults.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/richedit/RichTextBox.h"
#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each private slot runs as one test case, and a slot ending in _data supplies the rows for the
// test of the same name without the suffix.
class TestFrmFieldDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lists();
    void angle_data();
    void angle();
    void borderWidthMustFit();
    void updateWritesEveryValue();
    void cancelWritesNothing();
    void colours();
    void colourLabelClicks_data();
    void colourLabelClicks();
    void borderAndFillTabOrder();
    void fontDialog();
    void layoutFits();
};

// Init fills the title and every combo box from fixed lists, and this spot-checks one entry per
// list; the fill style entry at index 4 reads "4- " followed by six backslashes, and that list
// holds exactly eight entries.
void TestFrmFieldDefaults::lists()
{
    Vorbook report;
    frmFieldDefaults dlg(RecordedServices().services());
    dlg.Init(&report);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Field Defaults"));
    QCOMPARE(dlg.cbFieldType->itemText(0), QStringLiteral("0-Constant"));
    QCOMPARE(dlg.cbFieldType->itemText(4), QStringLiteral("4-OLE"));
    QCOMPARE(dlg.cbCase->itemText(5), QStringLiteral("5-Name SURNAME"));
    QCOMPARE(dlg.cbDrawStyle->itemText(6), QStringLiteral("6-InsideFrame"));
    QCOMPARE(dlg.cbFillStyle->itemText(4), QStringLiteral("4- ") + QString(6, u'\\'));
    QCOMPARE(dlg.cbFillStyle->count(), 8);
}

// Each row appears twice, once per convention, and the decimal sign is chosen to match the
// convention the row names; a stored value of -99999 marks text that Update must refuse.
void TestFrmFieldDefaults::angle_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -99999: refused
    for (const bool turkish : {false, true}) {
        const char* lang = turkish ? "tr" : "en";
        const QString point = turkish ? QStringLiteral(",") : QStringLiteral(".");
        // 12.5 becomes 12 and 13.5 becomes 14, so a half goes to the even neighbour rather than
        // always up.
        QTest::addRow("12.5 halves to even (%s)", lang) << turkish << "12" + point + "5" << 12;
        QTest::addRow("13.5 (%s)", lang) << turkish << "13" + point + "5" << 14;
        // An angle far beyond one turn is still stored as typed, with no clamping or wrap.
        QTest::addRow("4500 not clamped (%s)", lang) << turkish << "4500" << 4500;
        QTest::addRow("-10 (%s)", lang) << turkish << "-10" << -10;
        QTest::addRow("letters (%s)", lang) << turkish << "abc" << -99999;
        QTest::addRow("empty (%s)", lang) << turkish << "" << -99999;
        // The decimal sign of the other convention makes the text non-numeric under the active
        // one, so Update refuses it.
        QTest::addRow("the other convention (%s)", lang)
            << turkish << (turkish ? "1.20" : "1,20") << -99999;
        // 9999999999 lies beyond the largest 32-bit int, 2147483647, so Update refuses it rather
        // than storing a cut-down value.
        QTest::addRow("beyond 32 bits (%s)", lang) << turkish << "9999999999" << -99999;
    }
}

// Starting from angle 7 lets a refused entry be told apart from a reset to 0; a refusal must
// record exactly one message, keep 7 and leave the report clean, while an accepted value records
// nothing and marks the report changed.
void TestFrmFieldDefaults::angle()
{
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    QFETCH(int, stored);
    const LocaleScope scope(turkish);
    Vorbook report;
    report.fieldDefaults().FontAngle = 7;
    RecordedServices rec;
    frmFieldDefaults dlg(rec.services());
    dlg.Init(&report);
    QCOMPARE(dlg.txtAngle->text(), QStringLiteral("7"));
    dlg.txtAngle->setText(text);
    dlg.cmdUpdate->click();
    if (stored == -99999) {
        QCOMPARE(rec.messages, QStringList{QStringLiteral("48||") +
                                           shownMessage(QStringLiteral("Angle must be numeric!"))});
        QCOMPARE(report.fieldDefaults().FontAngle, 7);
        QVERIFY(!report.IsDirty());
    } else {
        QCOMPARE(rec.messages, QStringList());
        QCOMPARE(report.fieldDefaults().FontAngle, stored);
        QVERIFY(report.IsDirty());
    }
}

// DrawWidth is a quint8, so 300 is refused with the 0-to-255 message and the old width of 2 stays;
// 255, the top of the range, is then written as it is.
void TestFrmFieldDefaults::borderWidthMustFit()
{
    Vorbook report;
    report.fieldDefaults().VorObj().DrawWidth = 2;
    RecordedServices rec;
    frmFieldDefaults dlg(rec.services());
    dlg.Init(&report);
    dlg.txtDrawWidth->setText(QStringLiteral("300"));
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages, QStringList{QStringLiteral("48||Border width must be from 0 to 255!")});
    QCOMPARE(report.fieldDefaults().VorObj().DrawWidth, quint8(2));
    dlg.txtDrawWidth->setText(QStringLiteral("255"));
    dlg.cmdUpdate->click();
    QCOMPARE(report.fieldDefaults().VorObj().DrawWidth, quint8(255));
}

// Every control is set to a value other than its start, so each field Update writes can be seen to
// change.
void TestFrmFieldDefaults::updateWritesEveryValue()
{
    Vorbook report;
    VorField& f = report.fieldDefaults();
    f.TextFont().Name = QStringLiteral("Arial");
    f.TextFont().Size = 9;
    // A non-default character set is stored so the test can show that Update, with no font chosen,
    // does not overwrite it.
    f.TextFont().CharSet = 162; // Turkish
    // The group needs a body section before a field can be added to it, and that field exists
    // before Update so that it can later show it is unaffected.
    VorGroup* group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
    group->setBody(std::make_unique<VorSection>());
    auto before = group->Body()->VorObjs().AddNewField(0, 0, 20, 5, false);
    // Clearing the dirty flag after the setup means the later IsDirty check reflects only what
    // Update did.
    report.setIsDirty(false);

    frmFieldDefaults dlg(RecordedServices().services());
    dlg.Init(&report);
    QCOMPARE(dlg.lblFontName->text(), QStringLiteral("Arial"));
    dlg.cbFieldType->setCurrentIndex(2);
    dlg.cbHorzAlign->setCurrentIndex(1);
    dlg.cbVertAlign->setCurrentIndex(2);
    dlg.cbCase->setCurrentIndex(5);
    dlg.chkMultiLine->setChecked(true);
    dlg.chkWordBreak->setChecked(true);
    dlg.cbDrawStyle->setCurrentIndex(3);
    dlg.cbFillStyle->setCurrentIndex(4);
    dlg.txtDrawWidth->setText(QStringLiteral("3"));
    dlg.cmdUpdate->click();
    QVERIFY(report.IsDirty());
    QCOMPARE(f.FieldType, 2);
    QCOMPARE(f.HorzAlign, 1);
    QCOMPARE(f.VertAlign, 2);
    QCOMPARE(f.CaseFormat, 5);
    QCOMPARE(f.MultiLine, 1);
    // No control for NoClip is touched, so it is written as 0.
    QCOMPARE(f.NoClip, 0);
    QCOMPARE(f.WordBreak, 1);
    QCOMPARE(f.VorObj().DrawStyle, 3);
    QCOMPARE(f.VorObj().FillStyle, 4);
    QCOMPARE(f.VorObj().DrawWidth, quint8(3));
    // No font was chosen: the character set stays.
    QCOMPARE(f.TextFont().CharSet, qint16(162));
    QCOMPARE(f.TextFont().Name, QStringLiteral("Arial"));
    // New fields start from the defaults; the field made before keeps its own.
    auto after = group->Body()->VorObjs().AddNewField(0, 10, 20, 15, false);
    QCOMPARE(after->CaseFormat, 5);
    QCOMPARE(after->VorObj().FillStyle, 4);
    QCOMPARE(before->CaseFormat, 0);
}

// Cancel discards both the case choice and the typed angle of 900, so the defaults stay at 0 and
// the report stays clean.
void TestFrmFieldDefaults::cancelWritesNothing()
{
    Vorbook report;
    frmFieldDefaults dlg(RecordedServices().services());
    dlg.Init(&report);
    dlg.cbCase->setCurrentIndex(3);
    dlg.txtAngle->setText(QStringLiteral("900"));
    dlg.cmdCancel->click();
    QCOMPARE(report.fieldDefaults().CaseFormat, 0);
    QCOMPARE(report.fieldDefaults().FontAngle, 0);
    QVERIFY(!report.IsDirty());
}

// Colours are stored as longs with red in the low byte: 0x0000FF opens the chooser at QColor(255,
// 0, 0), and the answer QColor(0, 128, 255) is written back as 0xFF8000, with blue 0xFF in the
// high byte and green 0x80 in the middle.
void TestFrmFieldDefaults::colours()
{
    Vorbook report;
    report.fieldDefaults().TextColor = 0x0000FF; // red
    RecordedServices rec;
    DialogServices services = rec.services();
    std::optional<QColor> answer = QColor(0, 128, 255);
    QColor startedFrom;
    services.chooseColor = [&](QWidget*, const QColor& start) {
        startedFrom = start;
        return answer;
    };
    frmFieldDefaults dlg(services);
    dlg.Init(&report);
    dlg.chooseColor(dlg.lblTextColor);
    QCOMPARE(startedFrom, QColor(255, 0, 0));
    dlg.chooseColor(dlg.lblFillColor);
    // An empty answer acts as a cancelled chooser, so the border colour label keeps its value and
    // ForeColor is written as 0.
    answer.reset();
    dlg.chooseColor(dlg.lblForeColor); // cancelled: unchanged
    dlg.cmdUpdate->click();
    QCOMPARE(report.fieldDefaults().TextColor, 0xFF8000);
    QCOMPARE(report.fieldDefaults().VorObj().FillColor, 0xFF8000);
    QCOMPARE(report.fieldDefaults().VorObj().ForeColor, 0);
}

// Each row names a label by object name, which findChild uses to look it up.
void TestFrmFieldDefaults::colourLabelClicks_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("text") << QStringLiteral("lblTextColor");
    QTest::newRow("border") << QStringLiteral("lblForeColor");
    QTest::newRow("fill") << QStringLiteral("lblFillColor");
}

// A click on a colour label opens the colour dialog from the label's colour and shows
// what the user chose; the other labels keep theirs.
void TestFrmFieldDefaults::colourLabelClicks()
{
    QFETCH(QString, label);
    Vorbook report;
    // The three labels start with distinct colours so that a change to the wrong label would show.
    report.fieldDefaults().TextColor = 0x0000FF;
    report.fieldDefaults().VorObj().ForeColor = 0x00FF00;
    report.fieldDefaults().VorObj().FillColor = 0xFF0000;
    RecordedServices rec;
    rec.colorAnswer = QColor(0x12, 0x34, 0x56);
    DialogServices services = rec.services();
    QList<QColor> starts;
    services.chooseColor = [&](QWidget*, const QColor& start) {
        starts << start;
        return rec.colorAnswer;
    };
    frmFieldDefaults dlg(services);
    dlg.Init(&report);
    const QHash<QString, ColorLabel*> labels = {{QStringLiteral("lblTextColor"), dlg.lblTextColor},
                                                {QStringLiteral("lblForeColor"), dlg.lblForeColor},
                                                {QStringLiteral("lblFillColor"), dlg.lblFillColor}};
    QHash<QString, qint32> before;
    for (auto it = labels.begin(); it != labels.end(); ++it)
        before[it.key()] = frmFieldDefaults::labelColor(it.value());
    ColorLabel* clicked = dlg.findChild<ColorLabel*>(label);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(starts.size(), 1);
    // The dialog must open at the clicked label's own colour, converted from the stored long by
    // the same conversion the dialog uses.
    QCOMPARE(starts[0].rgb(), richedit::colorFromLong(before[label]).rgb());
    for (auto it = labels.begin(); it != labels.end(); ++it)
        QCOMPARE(frmFieldDefaults::labelColor(it.value()),
                 it.key() == label ? 0x563412 : before[it.key()]);
}

// The border frame lists its style first, the fill frame too: Tab goes from the border
// style to its width, then to the fill style.
void TestFrmFieldDefaults::borderAndFillTabOrder()
{
    // The focus chain is circular, so the walk stops when it comes back to the dialog, recording
    // only the three boxes in the order Tab reaches them; Init is not needed for this.
    frmFieldDefaults dlg(RecordedServices().services());
    const QList<QWidget*> boxes = {dlg.txtDrawWidth, dlg.cbFillStyle, dlg.cbDrawStyle};
    QList<QWidget*> order;
    QWidget* w = &dlg;
    do {
        w = w->nextInFocusChain();
        if (boxes.contains(w))
            order << w;
    } while (w != &dlg);
    QCOMPARE(order, (QList<QWidget*>{dlg.cbDrawStyle, dlg.txtDrawWidth, dlg.cbFillStyle}));
}

// The font chooser is taken from the report's services, not the dialog's, so the replacement is
// installed on the report; it records the flags it was asked with and fills in the requested font
// and colour.
void TestFrmFieldDefaults::fontDialog()
{
    Vorbook report;
    auto services = std::make_shared<ReportServices>();
    int flagsAsked = -1;
    services->fontChooser = [&](KelFont::ChooseRequest& r) {
        flagsAsked = r.flags;
        r.font->Name = QStringLiteral("Courier");
        r.font->Bold = true;
        r.font->CharSet = 0;
        r.color = 0x00FF00;
        return true;
    };
    report.setServices(services);
    report.fieldDefaults().TextFont().CharSet = 162;
    frmFieldDefaults dlg(RecordedServices().services());
    dlg.Init(&report);
    dlg.chooseFont();
    // Both of the two lowest flag bits must be set in the request.
    QCOMPARE(flagsAsked & 3, 3);
    QCOMPARE(dlg.lblFontName->text(), QStringLiteral("Courier"));
    QCOMPARE(frmFieldDefaults::labelColor(dlg.lblTextColor), 0x00FF00);
    dlg.cmdUpdate->click();
    QCOMPARE(report.fieldDefaults().TextFont().Name, QStringLiteral("Courier"));
    QVERIFY(report.fieldDefaults().TextFont().Bold);
    // A character set the chooser returns replaces the stored 162, unlike updateWritesEveryValue,
    // where no font was chosen.
    QCOMPARE(report.fieldDefaults().TextFont().CharSet, qint16(0));
    QCOMPARE(report.fieldDefaults().TextColor, 0x00FF00);
}

// A font name is set so the font label has text while the macro checks the dialog's layout under
// the name "field-defaults".
void TestFrmFieldDefaults::layoutFits()
{
    Vorbook report;
    report.fieldDefaults().TextFont().Name = QStringLiteral("Arial");
    frmFieldDefaults dlg(RecordedServices().services());
    dlg.Init(&report);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("field-defaults"));
}

// QTEST_MAIN builds the application and runs every slot, and the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFrmFieldDefaults)
#include "tst_frmfielddefaults.moc"
