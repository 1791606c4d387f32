// The default shape dialog on the offscreen platform: all five settings written by
// Update, nothing by Cancel, a line width it cannot hold refused.
#include "dialogs/frmShapeDefaults.h"
#include "objects/VorShape.h"
#include "tests/dialogs/DialogFixture.h"

#include <QComboBox>

using namespace dialogtest;
using vortest::EditingFixture;

// Each *_data slot supplies rows to its namesake test through QFETCH.
class TestShapeDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialValues();
    void updateWritesEverything_data();
    void updateWritesEverything();
    void cancelWritesNothing();
    void refusedLineWidth_data();
    void refusedLineWidth();
    void newShapesTakeTheDefaults();
    void help();
    void layoutFits();
};

// Values set on the report's ShapeDefaults object come back in the width box, the two color labels
// and the style combo texts.
void TestShapeDefaults::initialValues()
{
    EditingFixture f;
    VorObject& d = f.report.ShapeDefaults->VorObj();
    d.DrawWidth = 4;
    d.ForeColor = 0x112233;
    d.FillColor = 0x445566;
    d.DrawStyle = 3;
    d.FillStyle = 7;
    frmShapeDefaults dlg;
    dlg.Init(&f.report);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Shape Defaults"));
    QCOMPARE(dlg.txtDrawWidth->text(), QStringLiteral("4"));
    QCOMPARE(dlg.lblForeColor->color(), 0x112233);
    QCOMPARE(dlg.lblFillColor->color(), 0x445566);
    QCOMPARE(dlg.cbDrawStyle->currentText(), QStringLiteral("3-Dash-Dot"));
    QCOMPARE(dlg.cbFillStyle->currentText(), QStringLiteral("7- xxxxxx"));
}

// The "unchanged" row edits nothing, so the width stays at the fixture's 1. Halves round to even:
// 2.5 gives 2 and "3,5" gives 4. The row with 255 gives the largest width accepted.
void TestShapeDefaults::updateWritesEverything_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("unchanged") << "en_US"
                               << "" << 1;
    QTest::newRow("half down") << "en_US"
                               << "2.5" << 2;
    QTest::newRow("half up tr") << "tr_TR"
                                << "3,5" << 4;
    QTest::newRow("most") << "tr_TR"
                          << "255" << 255;
}

void TestShapeDefaults::updateWritesEverything()
{
    QFETCH(QString, locale);
    QFETCH(QString, width);
    QFETCH(int, expected);
    LocaleScope scope(locale);
    EditingFixture f;
    const qint32 styleBefore = f.report.ShapeDefaults->VorObj().DrawStyle;
    RecordedServices rec;
    // The color answer red 0x10, green 0x20, blue 0x30 is stored as 0x302010, with red in the
    // lowest byte.
    rec.colorAnswer = QColor(0x10, 0x20, 0x30);
    frmShapeDefaults dlg(nullptr, rec.services());
    dlg.Init(&f.report);
    if (!width.isEmpty()) {
        dlg.txtDrawWidth->setText(width);
        QTest::mouseClick(dlg.lblFillColor, Qt::LeftButton);
        dlg.cbDrawStyle->setCurrentIndex(1);
    }
    dlg.cmdUpdate->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The report becomes dirty, but a defaults change adds no undo step.
    QVERIFY(f.report.IsDirty());
    QCOMPARE(f.undoCount(), 0);
    const VorObject& d = f.report.ShapeDefaults->VorObj();
    QCOMPARE(int(d.DrawWidth), expected);
    QCOMPARE(d.FillColor, width.isEmpty() ? 0xFFFFFF : 0x302010);
    QCOMPARE(d.DrawStyle, width.isEmpty() ? styleBefore : 1);
}

// Escape closes the dialog without writing the typed width or the picked fore color.
void TestShapeDefaults::cancelWritesNothing()
{
    EditingFixture f;
    RecordedServices rec;
    rec.colorAnswer = QColor(Qt::red);
    frmShapeDefaults dlg(nullptr, rec.services());
    dlg.Init(&f.report);
    dlg.txtDrawWidth->setText(QStringLiteral("9"));
    QTest::mouseClick(dlg.lblForeColor, Qt::LeftButton);
    dlg.show();
    QTest::keyClick(dlg.txtDrawWidth, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!f.report.IsDirty());
    QCOMPARE(int(f.report.ShapeDefaults->VorObj().DrawWidth), 1);
    QCOMPARE(f.report.ShapeDefaults->VorObj().ForeColor, 0);
}

void TestShapeDefaults::refusedLineWidth_data()
{
    QTest::addColumn<QString>("width");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "wide";
    QTest::newRow("negative") << "-1";
    QTest::newRow("above 255") << "256";
}

// The fill style is changed as well, so the test also shows that a refused Update writes no other
// setting.
void TestShapeDefaults::refusedLineWidth()
{
    QFETCH(QString, width);
    EditingFixture f;
    RecordedServices rec;
    frmShapeDefaults dlg(nullptr, rec.services());
    dlg.Init(&f.report);
    dlg.txtDrawWidth->setText(width);
    dlg.cbFillStyle->setCurrentIndex(2);
    dlg.cmdUpdate->click();
    // A text that is no number is told so, with the form a number takes.
    const QString message = width == u"-1" || width == u"256"
                                ? QStringLiteral("Line width must be a whole number from 0 to 255!")
                                : shownMessage(QStringLiteral("Line width must be numeric!"));
    QCOMPARE(rec.messages, QStringList{QStringLiteral("48|Shape Defaults|") + message});
    // Focus returns to the width box, and the dialog's result stays Rejected.
    QCOMPARE(dlg.focusWidget(), dlg.txtDrawWidth);
    QVERIFY(!f.report.IsDirty());
    QCOMPARE(f.report.ShapeDefaults->VorObj().FillStyle, 0);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// A shape made before Update keeps width 1. One made after takes width 6 and fill style 3.
void TestShapeDefaults::newShapesTakeTheDefaults()
{
    EditingFixture f;
    auto before = f.rect(0, 0, 5, 5);
    frmShapeDefaults dlg;
    dlg.Init(&f.report);
    dlg.txtDrawWidth->setText(QStringLiteral("6"));
    dlg.cbFillStyle->setCurrentIndex(3);
    dlg.cmdUpdate->click();
    auto after = f.rect(10, 10, 20, 20);
    QCOMPARE(int(after->VorObj().DrawWidth), 6);
    QCOMPARE(after->VorObj().FillStyle, 3);
    QCOMPARE(int(before->VorObj().DrawWidth), 1);
}

// Both F1 in a combo and the Help button record the same topic.
void TestShapeDefaults::help()
{
    EditingFixture f;
    RecordedServices rec;
    frmShapeDefaults dlg(nullptr, rec.services());
    dlg.Init(&f.report);
    QTest::keyClick(dlg.cbDrawStyle, Qt::Key_F1);
    dlg.cmdHelp->click();
    QCOMPARE(rec.helpTopics, QStringList(2, QStringLiteral("Object defaults.htm")));
}

void TestShapeDefaults::layoutFits()
{
    EditingFixture f;
    frmShapeDefaults dlg;
    dlg.Init(&f.report);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("shape-defaults"));
}

QTEST_MAIN(TestShapeDefaults)
#include "tst_shapedefaults.moc"
