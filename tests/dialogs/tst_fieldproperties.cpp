// The field properties dialog on the offscreen platform: its controls, the angle and
// geometry checks and conversions, the builders, the font label, and the add-in
// buttons of the test add-in plugin.
#include "dialogs/frmFieldProperties.h"
#include "objects/VorField.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "tests/dialogs/DialogFixture.h"
#include "widgets/FontChooserDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace dialogtest;
using vortest::EditorFixture;

namespace {

std::shared_ptr<VorField> field(EditorFixture& f, qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    return f.objs().AddNewField(x1, y1, x2, y2, false);
}

QString item(const std::shared_ptr<PropertyCache>& cache, const char* name)
{
    if (!cache || !cache->ItemExists(QString::fromLatin1(name)))
        return QStringLiteral("<none>");
    return vb::toText(cache->Item(QString::fromLatin1(name))->Value());
}

std::shared_ptr<PropertyCache>
props(std::initializer_list<std::pair<const char*, const char*>> items)
{
    auto cache = std::make_shared<PropertyCache>();
    for (const auto& [name, value] : items)
        cache->Add(QString::fromLatin1(name), QString::fromLatin1(value));
    return cache;
}

} // namespace

class TestFieldProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void initialValues();
    void applyWritesMarkedFields();
    void angle_data();
    void angle();
    void storedAngleOutOfRangeIsRewritten();
    void geometry_data();
    void geometry();
    void otherNotationRefused_data();
    void otherNotationRefused();
    void checkOrder_data();
    void checkOrder();
    void refusedValues_data();
    void refusedValues();
    void queryBuilderWithoutConnection();
    void queryBuilder_data();
    void queryBuilder();
    void valueBuilder();
    void fontDialog_data();
    void fontDialog();
    void formatBoxPickMarks();
    void marksShowOnCaptions_data();
    void marksShowOnCaptions();
    void fontOfAnotherMachineKept_data();
    void fontOfAnotherMachineKept();
    void keys();
    void noAddins();
    void addinButtons();
    void addinIndexSkipsMissingInstance();
    void addinChangesApplyAndUndo();
    void addinRefusalsChangeNothing();
    void addinThenCancel();
    void layoutFits();
    void layoutFitsWithMarks();

private:
    void installAddins();
    QTemporaryDir m_dir;
};

void TestFieldProperties::initTestCase()
{
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("machine/addins"))));
    QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_ADDIN),
                        m_dir.filePath(QStringLiteral("machine/addins/libvor_test_addin.so"))));
    QFile ini(m_dir.filePath(QStringLiteral("machine/registry.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[SOFTWARE/Vorlane/Addins]\nVorlane.TestAddin=First\nVorlane.TestAddin2=Second\n");
    ini.close();
    settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                       m_dir.filePath(QStringLiteral("machine")));
}

void TestFieldProperties::cleanupTestCase()
{
    settings::setRoots(QString(), QString());
}

void TestFieldProperties::initialValues()
{
    EditorFixture f;
    auto a = field(f, 40, 30, 10, 5);
    a->setName(QStringLiteral("Total"));
    a->FieldType = 3;
    a->setValue(QStringLiteral("1 + 2\r\nline"));
    a->HorzAlign = 2;
    a->VertAlign = 1;
    a->CaseFormat = 5;
    a->TextFormat = QStringLiteral("#,##0");
    a->TextColor = 0x0000FF;
    a->TextFont().Name = QStringLiteral("DejaVu Sans");
    a->TextFont().Size = 12;
    a->TextFont().Bold = true;
    a->FontAngle = 900;
    a->MultiLine = 1;
    a->WordBreak = 1;
    a->RaisePostEvent = 1;
    a->RaisePostEventParameter = QStringLiteral("P1");
    a->CrossTabRole = 2;
    a->CrossTabValues = QStringLiteral("x;y");
    a->ExcelCol = 7;
    a->VorObj().DrawWidth = 3;
    a->VorObj().DrawStyle = 4;
    a->VorObj().FillStyle = 1;
    a->VorObj().Visible = 0;
    auto b = field(f, 0, 0, 5, 5);
    select({a, b});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Field Properties"));
    QCOMPARE(dlg.txtName->text(), QStringLiteral("Total"));
    QCOMPARE(dlg.txtLeft->text(), QStringLiteral("10"));
    QCOMPARE(dlg.txtTop->text(), QStringLiteral("5"));
    QCOMPARE(dlg.txtWidth->text(), QStringLiteral("30"));
    QCOMPARE(dlg.txtHeight->text(), QStringLiteral("25"));
    QVERIFY(!dlg.chkVisible->isChecked());
    QCOMPARE(dlg.cbFieldType->currentText(), QStringLiteral("3-Expression"));
    QCOMPARE(dlg.txtValue->toPlainText(), QStringLiteral("1 + 2\nline"));
    QCOMPARE(dlg.cbHorzAlign->currentIndex(), 2);
    QCOMPARE(dlg.cbVertAlign->currentIndex(), 1);
    QCOMPARE(dlg.cbCase->currentText(), QStringLiteral("5-Name SURNAME"));
    QCOMPARE(dlg.txtTextFormat->currentText(), QStringLiteral("#,##0"));
    QCOMPARE(dlg.lblTextColor->color(), 0x0000FF);
    QCOMPARE(dlg.lblFontName->text(), QStringLiteral("DejaVu Sans"));
    QVERIFY(dlg.lblFontName->font().bold());
    QCOMPARE(dlg.lblFontName->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(dlg.txtAngle->text(), QStringLiteral("900"));
    QVERIFY(dlg.chkMultiLine->isChecked());
    QVERIFY(!dlg.chkNoClip->isChecked());
    QVERIFY(dlg.chkWordBreak->isChecked());
    QCOMPARE(dlg.txtDrawWidth->text(), QStringLiteral("3"));
    QCOMPARE(dlg.cbDrawStyle->currentText(), QStringLiteral("4-Dash-Dot-Dot"));
    QCOMPARE(dlg.cbFillStyle->currentText(), QStringLiteral("1-Transparent"));
    QVERIFY(dlg.chkRaisePostEvent->isChecked());
    QCOMPARE(dlg.txtRaisePostEventParameter->text(), QStringLiteral("P1"));
    // Filled but never shown.
    QCOMPARE(dlg.cbCrosstabRole->currentIndex(), 2);
    QCOMPARE(dlg.txtCrossValues->text(), QStringLiteral("x;y"));
    QCOMPARE(dlg.txtExcelCol->text(), QStringLiteral("7"));
    QVERIFY(!dlg.fraCrossTab->isVisibleTo(&dlg));
    QVERIFY(!dlg.txtExcelCol->isVisibleTo(&dlg));
    QVERIFY(!dlg.cmdUpdate->isEnabled());
    for (QWidget* w : dlg.findChildren<QWidget*>())
        QVERIFY2(!dlg.isMarked(w), qPrintable(w->objectName()));
    QCOMPARE(dlg.cmdValueBuilder->toolTip(), QStringLiteral("Value Builder"));
    QCOMPARE(dlg.cmdQueryBuilder->toolTip(), QStringLiteral("Query Builder"));
}

void TestFieldProperties::applyWritesMarkedFields()
{
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    auto shape = f.rect(0, 0, 5, 5);
    auto b = field(f, 20, 20, 50, 30);
    auto c = field(f, 60, 0, 70, 8);
    a->setName(QStringLiteral("A"));
    b->setName(QStringLiteral("B"));
    b->TextFormat = QStringLiteral("keep");
    c->CrossTabRole = 3;
    c->ExcelCol = 4;
    select({b, a, shape, c});
    const QStringList valuesBefore{a->Value(), b->Value(), c->Value()};
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtLeft, QStringLiteral("15"));
    type(dlg.txtAngle, QStringLiteral("450"));
    dlg.chkNoClip->click();
    dlg.cbCase->setCurrentIndex(1);
    dlg.txtValue->setPlainText(QStringLiteral("SELECT 1"));
    type(dlg.txtName, QStringLiteral("Renamed"));
    dlg.cmdUpdate->click();
    QVERIFY(rec.messages.isEmpty());
    QVERIFY(dlg.changed());
    for (const auto& fld : {a, b, c}) {
        QCOMPARE(fld->Left(), 15);
        QCOMPARE(fld->FontAngle, 450);
        QCOMPARE(fld->NoClip, 1);
        QCOMPARE(fld->CaseFormat, 1);
        QCOMPARE(fld->Value(), QStringLiteral("SELECT 1"));
    }
    // Left moves each field, keeping its width; what was not marked stays.
    QCOMPARE(b->Width(), 30);
    QCOMPARE(c->Width(), 10);
    QCOMPARE(b->TextFormat, QStringLiteral("keep"));
    QCOMPARE(a->TextFormat, QString());
    QCOMPARE(c->CrossTabRole, 3);
    QCOMPARE(c->ExcelCol, 4);
    QCOMPARE(b->Name(), QStringLiteral("Renamed"));
    QCOMPARE(a->Name(), QStringLiteral("A"));
    QCOMPARE(shape->Left(), 0);
    QCOMPARE(f.undoCount(), 1);
    QCOMPARE(f.topUndo(), QStringLiteral("MODIFY"));
    f.editor.undo();
    for (const auto& fld : {a, b, c}) {
        QCOMPARE(fld->FontAngle, 0);
        QCOMPARE(fld->NoClip, 0);
    }
    QCOMPARE((QStringList{a->Value(), b->Value(), c->Value()}), valuesBefore);
    QCOMPARE(b->Left(), 20);
    QCOMPARE(b->Name(), QStringLiteral("B"));
}

void TestFieldProperties::angle_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("written");
    QTest::newRow("450") << "en_US"
                         << "450"
                         << "450" << 450;
    QTest::newRow("3600") << "en_US"
                          << "3600"
                          << "0" << 0;
    QTest::newRow("3599") << "en_US"
                          << "3599"
                          << "3599" << 3599;
    QTest::newRow("negative") << "en_US"
                              << "-5"
                              << "0" << 0;
    QTest::newRow("half down") << "en_US"
                               << "12.5"
                               << "12" << 12;
    QTest::newRow("half up") << "en_US"
                             << "13.5"
                             << "14" << 14;
    QTest::newRow("huge") << "en_US"
                          << "1e12"
                          << "0" << 0;
    // The angle is read in the desktop's notation, as every typed number.
    QTest::newRow("tr half down") << "tr_TR"
                                  << "12,5"
                                  << "12" << 12;
    QTest::newRow("tr half up") << "tr_TR"
                                << "13,5"
                                << "14" << 14;
    QTest::newRow("blanks") << "tr_TR"
                            << " 90 "
                            << "90" << 90;
}

void TestFieldProperties::angle()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, written);
    LocaleScope scope(locale);
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    auto b = field(f, 0, 20, 10, 30);
    auto c = field(f, 0, 40, 10, 50);
    select({a, b, c});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtAngle, text);
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages, QStringList());
    QCOMPARE(dlg.txtAngle->text(), shown);
    for (const auto& fld : {a, b, c})
        QCOMPARE(fld->FontAngle, written);
}

void TestFieldProperties::storedAngleOutOfRangeIsRewritten()
{
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    a->FontAngle = 4000;
    select({a});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dlg.chkMultiLine->click();
    dlg.cmdUpdate->click();
    QVERIFY(dlg.isMarked(dlg.txtAngle));
    QCOMPARE(a->FontAngle, 0);
    QCOMPARE(a->MultiLine, 1);
}

void TestFieldProperties::geometry_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("lineWidth");
    QTest::addColumn<int>("expectedWidth");
    QTest::addColumn<int>("expectedLine");
    QTest::newRow("12.7") << "en_US"
                          << "12.7"
                          << "2" << 13 << 2;
    QTest::newRow("12.5") << "en_US"
                          << "12.5"
                          << "2.5" << 12 << 2;
    QTest::newRow("tr decimal comma") << "tr_TR"
                                      << "12,7"
                                      << "3,5" << 13 << 4;
}

void TestFieldProperties::geometry()
{
    QFETCH(QString, locale);
    QFETCH(QString, width);
    QFETCH(QString, lineWidth);
    QFETCH(int, expectedWidth);
    QFETCH(int, expectedLine);
    LocaleScope scope(locale);
    EditorFixture f;
    auto a = field(f, 5, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtWidth, width);
    type(dlg.txtDrawWidth, lineWidth);
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages, QStringList());
    QCOMPARE(a->Width(), expectedWidth);
    QCOMPARE(a->Left(), 5);
    QCOMPARE(int(a->VorObj().DrawWidth), expectedLine);
}

// A number written in the other notation is no number here: refused, never read as
// another number ("2,6" was Left 2 under English conventions, "2.6" Left 26 under
// Turkish ones).
void TestFieldProperties::otherNotationRefused_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("en comma") << "en_US"
                              << "2,6";
    QTest::newRow("tr point") << "tr_TR"
                              << "2.6";
}

void TestFieldProperties::otherNotationRefused()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    EditorFixture f;
    auto a = field(f, 5, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtLeft, text);
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Field Properties|") +
                         dialognumbers::refusal(QStringLiteral("Left must be numeric!"))});
    QCOMPARE(dlg.focusWidget(), dlg.txtLeft);
    QCOMPARE(a->Left(), 5);
    QCOMPARE(f.undoCount(), 0);
}

void TestFieldProperties::checkOrder_data()
{
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("angleShown");
    QTest::newRow("angle first") << "x"
                                 << "y"
                                 << "z"
                                 << "Angle must be numeric!"
                                 << "txtAngle"
                                 << "x";
    QTest::newRow("left after angle") << "5000"
                                      << "y"
                                      << "z"
                                      << "Left must be numeric!"
                                      << "txtLeft"
                                      << "0";
    QTest::newRow("height") << "1"
                            << "1"
                            << ""
                            << "Height must be numeric!"
                            << "txtHeight"
                            << "1";
}

void TestFieldProperties::checkOrder()
{
    QFETCH(QString, angle);
    QFETCH(QString, left);
    QFETCH(QString, height);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, angleShown);
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtAngle, angle);
    type(dlg.txtLeft, left);
    type(dlg.txtHeight, height);
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Field Properties|") + shownMessage(message)});
    QCOMPARE(dlg.focusWidget()->objectName(), focus);
    // A failing geometry check comes after the angle was normalised.
    QCOMPARE(dlg.txtAngle->text(), angleShown);
    QCOMPARE(f.undoCount(), 0);
    QCOMPARE(a->FontAngle, 0);
    QVERIFY(!f.report.IsDirty());
}

void TestFieldProperties::refusedValues_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative width") << "txtWidth"
                                    << "-5"
                                    << "Width must be a whole number from 0 to 2147483647!";
    QTest::newRow("negative height") << "txtHeight"
                                     << "-1"
                                     << "Height must be a whole number from 0 to 2147483647!";
    QTest::newRow("left beyond 32 bits")
        << "txtLeft"
        << "9e99"
        << "Left must be a whole number from -2147483648 to 2147483647!";
    QTest::newRow("line width") << "txtDrawWidth"
                                << "300"
                                << "Line width must be a whole number from 0 to 255!";
    // Each number fits, but the far edge of the second field would not.
    QTest::newRow("edge beyond 32 bits")
        << "txtTop"
        << "2147483000"
        << "The selected objects cannot take this value: 2147483000!";
}

void TestFieldProperties::refusedValues()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    auto b = field(f, 0, 0, 10, 1000);
    select({a, b});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dialogkit::setTypingLimit(dlg.txtLeft, 0);
    dialogkit::setTypingLimit(dlg.txtTop, 0);
    dlg.chkWordBreak->click();
    type(dlg.findChild<QLineEdit*>(box), text);
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Field Properties|") + shownMessage(message)});
    QCOMPARE(dlg.focusWidget()->objectName(), box);
    QCOMPARE(f.undoCount(), 0);
    QVERIFY(!f.report.IsDirty());
    QCOMPARE(a->WordBreak, 0);
    QCOMPARE(b->WordBreak, 0);
    QCOMPARE(b->Top(), 0);
}

void TestFieldProperties::queryBuilderWithoutConnection()
{
    EditorFixture f;
    // Set as a file would set it: the connection is made only when asked for.
    f.report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=") +
                                 m_dir.filePath(QStringLiteral("no/such/folder/x.db"));
    auto a = field(f, 0, 0, 10, 10);
    a->setValue(QStringLiteral("old"));
    select({a});
    RecordedServices rec;
    bool asked = false;
    auto services = rec.services();
    services.queryBuilder = [&](QWidget*, const Vorbook&, const QString&, int, int) {
        asked = true;
        return QStringLiteral("SELECT 1");
    };
    frmFieldProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    dlg.cmdQueryBuilder->click();
    // Why the connection failed follows the message.
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Field Properties|Report does not have a valid "
                                        "connection!\n\nSQLite: the database file \"") +
                         m_dir.filePath(QStringLiteral("no/such/folder/x.db")) +
                         QStringLiteral("\" does not exist.")});
    QVERIFY(!asked);
    QCOMPARE(dlg.txtValue->toPlainText(), QStringLiteral("old"));
    QVERIFY(!dlg.isMarked(dlg.txtValue));
}

void TestFieldProperties::queryBuilder_data()
{
    QTest::addColumn<QString>("built");
    QTest::newRow("built") << "SELECT name FROM t";
    QTest::newRow("closed without result") << "";
}

void TestFieldProperties::queryBuilder()
{
    QFETCH(QString, built);
    EditorFixture f;
    const QString db = m_dir.filePath(QStringLiteral("query.db"));
    QFile file(db);
    QVERIFY(file.open(QIODevice::WriteOnly)); // an empty file is an empty database
    file.close();
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + db;
    f.report.sConnectionString = cs;
    auto a = field(f, 0, 0, 10, 10);
    a->setValue(QStringLiteral("SELECT 1"));
    select({a});
    RecordedServices rec;
    QStringList asked;
    auto services = rec.services();
    services.queryBuilder = [&](QWidget* owner, const Vorbook& report, const QString& sql,
                                int minFields, int maxFields) {
        asked << (&report == &f.report ? report.ConnectionString() : QString()) << sql
              << QString::number(minFields) << QString::number(maxFields);
        return owner ? built : QString();
    };
    frmFieldProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    dlg.cmdQueryBuilder->click();
    QCOMPARE(rec.messages, QStringList());
    QCOMPARE(asked, (QStringList{cs, QStringLiteral("SELECT 1"), QStringLiteral("1"),
                                 QStringLiteral("1")}));
    const bool done = !built.isEmpty();
    QCOMPARE(dlg.txtValue->toPlainText(), done ? built : QStringLiteral("SELECT 1"));
    QCOMPARE(dlg.cbFieldType->currentIndex(), done ? 1 : 0);
    QCOMPARE(dlg.isMarked(dlg.txtValue), done);
    QCOMPARE(dlg.isMarked(dlg.cbFieldType), done);
    QCOMPARE(dlg.cmdUpdate->isEnabled(), done);
}

void TestFieldProperties::valueBuilder()
{
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    a->FieldType = 2; // already Variable: the list is marked all the same
    select({a});
    RecordedServices rec;
    VorGroup* seen = nullptr;
    auto services = rec.services();
    services.valueBuilder = [&](QWidget*, Vorbook&, VorGroup* group, const QString&) {
        seen = group;
        return QStringLiteral("@pagenumber@");
    };
    frmFieldProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    dlg.cmdValueBuilder->click();
    QCOMPARE(seen, f.body->ParentGroup);
    QCOMPARE(dlg.txtValue->toPlainText(), QStringLiteral("@pagenumber@"));
    QCOMPARE(dlg.cbFieldType->currentIndex(), 2);
    QVERIFY(dlg.isMarked(dlg.txtValue));
    QVERIFY(dlg.isMarked(dlg.cbFieldType));
    QVERIFY(dlg.cmdApply->isEnabled());
}

void TestFieldProperties::fontDialog_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("newColor");
    QTest::addColumn<int>("targetDevice");
    QTest::addColumn<int>("flags");
    QTest::newRow("cancelled") << false << 0x00FF00 << 0 << 3;
    QTest::newRow("same colour") << true << 0x0000FF << 1 << 2;
    QTest::newRow("new colour") << true << 0x00FF00 << 2 << 1;
}

void TestFieldProperties::fontDialog()
{
    QFETCH(bool, confirm);
    QFETCH(int, newColor);
    QFETCH(int, targetDevice);
    QFETCH(int, flags);
    EditorFixture f;
    f.report.TargetDevice = targetDevice;
    auto a = field(f, 0, 0, 10, 10);
    auto b = field(f, 0, 20, 10, 30);
    a->TextColor = 0x0000FF;
    a->TextFont().Name = QStringLiteral("DejaVu Sans");
    a->TextFont().Size = 10;
    select({a, b});
    RecordedServices rec;
    qint32 seenFlags = -1;
    auto services = rec.services();
    services.fontChooser = [&](KelFont::ChooseRequest& req) {
        seenFlags = req.flags;
        if (!confirm)
            return false;
        req.font->Name = QStringLiteral("DejaVu Serif");
        req.font->Size = 14;
        req.font->Italic = true;
        req.color = newColor;
        return true;
    };
    frmFieldProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    QTest::mouseClick(dlg.lblFontName, Qt::LeftButton);
    QCOMPARE(seenFlags & 3, flags);
    QCOMPARE(dlg.isMarked(dlg.lblFontName), confirm);
    const bool colourChanged = confirm && newColor != 0x0000FF;
    QCOMPARE(dlg.isMarked(dlg.lblTextColor), colourChanged);
    QCOMPARE(dlg.lblTextColor->color(), colourChanged ? newColor : 0x0000FF);
    QCOMPARE(dlg.lblFontName->text(),
             confirm ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    QCOMPARE(dlg.lblFontName->font().italic(), confirm);
    QCOMPARE(dlg.cmdUpdate->isEnabled(), confirm);
    if (!confirm)
        return;
    dlg.cmdUpdate->click();
    for (const auto& fld : {a, b}) {
        QCOMPARE(fld->TextFont().Name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(fld->TextFont().Size, 14.0f);
        QVERIFY(fld->TextFont().Italic);
    }
    QCOMPARE(b->TextColor, colourChanged ? newColor : 0);
}

void TestFieldProperties::marksShowOnCaptions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    const std::pair<const char*, const char*> rows[] = {
        {"txtName", "Definition/Name:"},
        {"txtTop", "Definition/Top:"},
        {"txtWidth", "Definition/Width:"},
        {"chkVisible", "Definition/Visible"},
        {"cbFieldType", "Definition/Type:"},
        {"txtValue", "Definition/Value:"},
        {"cbHorzAlign", "Text/Horz. Align:"},
        {"cbCase", "Text/Change Case"},
        {"txtTextFormat", "Text/Format:"},
        {"lblTextColor", "Text/Color:"},
        {"lblFontName", "Text/Font:"},
        {"txtAngle", "Text/Angle:"},
        {"chkWordBreak", "Text/Word Break"},
        {"txtDrawWidth", "Border/Width:"},
        {"lblForeColor", "Border/Color:"},
        {"cbFillStyle", "Fill/Style:"},
        {"chkRaisePostEvent", "Events/Raise Post Event"},
        {"txtRaisePostEventParameter", "Events/Event Param:"},
    };
    for (const auto& [control, caption] : rows)
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(caption);
}

// A changed control's caption turns bold, and only its own; an apply keeps the mark
// (it writes the property again), a new opening starts without marks. The dialog's
// size does not change with the marks.
void TestFieldProperties::marksShowOnCaptions()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    EditorFixture f;
    auto a = field(f, 0, 0, 40, 10);
    a->setValue(QStringLiteral("Title"));
    select({a});
    RecordedServices rec;
    rec.colorAnswer = QColor(Qt::green);
    auto services = rec.services();
    services.fontChooser = [](KelFont::ChooseRequest& req) {
        req.font->Size = 20;
        return true;
    };
    frmFieldProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QSize size = dlg.size();
    QCOMPARE(boldCaptions(dlg), QStringList{});
    auto* widget = dlg.findChild<QWidget*>(control);
    QVERIFY(widget);
    changeAsUser(widget);
    QVERIFY(dlg.isMarked(widget));
    QCOMPARE(boldCaptions(dlg), QStringList{caption});
    QCoreApplication::processEvents();
    QCOMPARE(dlg.size(), size);
    dlg.cmdApply->click();
    QCOMPARE(rec.messages, QStringList{});
    QCOMPARE(boldCaptions(dlg), QStringList{caption});
    dlg.load(f.report, f.objs());
    QCOMPARE(boldCaptions(dlg), QStringList{});
}

void TestFieldProperties::fontOfAnotherMachineKept_data()
{
    QTest::addColumn<bool>("otherFamily");
    QTest::addColumn<QString>("kept");
    QTest::newRow("OK without a change") << false << "Courier New";
    QTest::newRow("another family chosen") << true << "DejaVu Serif";
}

// A field's font this machine lacks ("Courier New": the tests' fonts draw DejaVu Sans
// Mono for it) shows in the font dialog by its own name and stays in the report when the
// user confirms the dialog without choosing another family, here after a change of size.
void TestFieldProperties::fontOfAnotherMachineKept()
{
    QFETCH(bool, otherFamily);
    QFETCH(QString, kept);
    EditorFixture f;
    auto a = field(f, 0, 0, 40, 10);
    a->TextFont().Name = QStringLiteral("Courier New");
    a->TextFont().Size = 10;
    select({a});
    RecordedServices rec;
    auto services = rec.services();
    services.fontChooser = FontChooserDialog::chooser();
    frmFieldProperties dlg(nullptr, services);
    dlg.load(f.report, f.objs());
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<FontChooserDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        shown = chooser->familyBox()->currentText();
        chooser->sizeBox()->setText(QStringLiteral("12"));
        if (otherFamily)
            chooser->familyBox()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
        chooser->accept();
    });
    QTest::mouseClick(dlg.lblFontName, Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("Courier New"));
    QCOMPARE(dlg.lblFontName->text(), kept);
    dlg.cmdUpdate->click();
    QCOMPARE(a->TextFont().Name, kept);
    QCOMPARE(a->TextFont().Size, 12.0f);
    const QString saved = f.report.SaveNew();
    QVERIFY(saved.contains(kept));
    QVERIFY(!saved.contains(QStringLiteral("DejaVu Sans Mono")));
}

void TestFieldProperties::formatBoxPickMarks()
{
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dlg.txtTextFormat->setCurrentIndex(7);
    Q_EMIT dlg.txtTextFormat->activated(7);
    QVERIFY(dlg.isMarked(dlg.txtTextFormat));
    dlg.cmdUpdate->click();
    QCOMPARE(a->TextFormat, QStringLiteral("DATETEXT"));
}

void TestFieldProperties::keys()
{
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dlg.show();
    QTest::keyClick(dlg.txtName, Qt::Key_F1);
    QTest::keyClick(dlg.txtValue, Qt::Key_F1);
    QCOMPARE(rec.helpTopics, QStringList(2, QStringLiteral("Field objects.htm")));
    // Ctrl+Enter starts a new line in the value box; Enter presses Update.
    dlg.txtValue->setFocus();
    dlg.txtValue->setPlainText(QStringLiteral("a"));
    dlg.txtValue->moveCursor(QTextCursor::End);
    QTest::keyClick(dlg.txtValue, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(dlg.txtValue, QStringLiteral("b"));
    QCOMPARE(dlg.txtValue->toPlainText(), QStringLiteral("a\nb"));
    QTest::keyClick(dlg.txtValue, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(a->Value(), QStringLiteral("a\r\nb"));

    // Esc presses Cancel: what was typed is not written.
    frmFieldProperties again(nullptr, rec.services());
    again.load(f.report, f.objs());
    type(again.txtLeft, QStringLiteral("4"));
    again.show();
    QTest::keyClick(again.txtLeft, Qt::Key_Escape);
    QVERIFY(!again.isVisible());
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(a->Left(), 0);
}

void TestFieldProperties::noAddins()
{
    EditorFixture f;
    auto a = field(f, 0, 0, 10, 10);
    select({a});
    frmFieldProperties dlg;
    dlg.load(f.report, f.objs());
    QVERIFY(!dlg.picAddins->isVisibleTo(&dlg));
    dlg.adjustSize();
    const int without = dlg.sizeHint().height();

    EditorFixture g;
    g.report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    auto b = g.objs().AddNewField(0, 0, 10, 10, false);
    select({b});
    frmFieldProperties withAddins;
    withAddins.load(g.report, g.objs());
    QVERIFY(withAddins.picAddins->isVisibleTo(&withAddins));
    QVERIFY(withAddins.sizeHint().height() > without);
}

void TestFieldProperties::addinButtons()
{
    EditorFixture f;
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin2"));
    QCOMPARE(f.report.Addins()->count(), 2);
    auto a = field(f, 0, 0, 10, 10);
    select({a});
    for (int opening = 1; opening <= 2; ++opening) {
        frmFieldProperties dlg;
        dlg.load(f.report, f.objs());
        QStringList captions;
        for (QPushButton* b : dlg.cmdAddin)
            captions << b->text();
        // No button for an entry without a caption or a key, nor for a key taken before.
        QCOMPARE(captions, (QStringList{"Colour", "Width", "Refuse", "Fail"}));
        dlg.show();
        for (size_t i = 1; i < dlg.cmdAddin.size(); ++i) {
            QCOMPARE(dlg.cmdAddin[i]->y(), dlg.cmdAddin[0]->y());
            QVERIFY(dlg.cmdAddin[i]->x() > dlg.cmdAddin[i - 1]->geometry().right());
        }
    }
    // Each opening asks the add-ins again.
    const vb::Variant object = f.report.Addins()->item(1)->Item(QStringLiteral("OBJECT"))->Value();
    const QString log =
        vb::toText(object.object().get()->invoke(QStringLiteral("Log"), vb::CallType::Method, {}));
    QCOMPARE(log.count(QStringLiteral("InitFieldProperties;")), 2);
}

void TestFieldProperties::addinIndexSkipsMissingInstance()
{
    EditorFixture f;
    auto list = std::make_unique<Vorbook::AddinList>();
    auto missing = std::make_shared<PropertyCache>();
    missing->Add(QStringLiteral("CLASSNAME"), QStringLiteral("Vorlane.Gone"));
    missing->Add(QStringLiteral("OBJECT"), vb::Variant());
    auto second = std::make_shared<PropertyCache>();
    auto instance = CreateAddin(QStringLiteral("Vorlane.TestAddin2"));
    QVERIFY(instance);
    second->Add(QStringLiteral("OBJECT"), vb::Variant::fromObject(instance));
    list->add(missing);
    list->add(second);
    f.report.setAddins(std::move(list));
    auto a = field(f, 0, 0, 10, 10);
    a->VorObj().ExtentedProperties = props({{"ID", "7"}});
    select({a});
    frmFieldProperties dlg;
    dlg.load(f.report, f.objs());
    QCOMPARE(dlg.cmdAddin.size(), size_t(3));
    QCOMPARE(dlg.cmdAddin[0]->text(), QStringLiteral("Refuse"));
    // "Again" keeps its key: nothing before took it in this report.
    QCOMPARE(dlg.cmdAddin[2]->text(), QStringLiteral("Again"));
    dlg.cmdAddin[0]->click();
    const QString log =
        vb::toText(instance->invoke(QStringLiteral("Log"), vb::CallType::Method, {}));
    QVERIFY2(log.contains(QStringLiteral("FieldProperties(NO);")), qPrintable(log));
    QCOMPARE(item(dlg.workingProperties(), "ID"), QStringLiteral("7"));
}

void TestFieldProperties::addinChangesApplyAndUndo()
{
    EditorFixture f;
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    auto a = field(f, 0, 0, 10, 10);
    auto b = field(f, 0, 20, 10, 30);
    auto c = field(f, 0, 40, 10, 50);
    a->VorObj().ExtentedProperties = props({{"OLD", "1"}, {"COLOR", "blue"}});
    b->VorObj().ExtentedProperties = props({{"OTHER", "x"}});
    select({a, b, c});
    frmFieldProperties dlg;
    dlg.load(f.report, f.objs());
    dlg.cmdAddin[0]->click(); // "Colour": another cache with COLOR=red in its place
    QVERIFY(dlg.isMarked(dlg.cmdAddin[0]));
    QVERIFY(dlg.cmdUpdate->isEnabled());
    dlg.cmdAddin[1]->click(); // "Width": removes OLD, adds WIDTH
    QCOMPARE(item(dlg.workingProperties(), "COLOR"), QStringLiteral("red"));
    QCOMPARE(item(dlg.workingProperties(), "OLD"), QStringLiteral("1"));
    QCOMPARE(item(dlg.workingProperties(), "WIDTH"), QStringLiteral("5"));
    // The field itself is not touched before an apply.
    QCOMPARE(item(a->VorObj().ExtentedProperties, "COLOR"), QStringLiteral("blue"));
    dlg.cmdUpdate->click();
    for (const auto& fld : {a, b, c}) {
        const auto& ext = fld->VorObj().ExtentedProperties;
        QCOMPARE(item(ext, "COLOR"), QStringLiteral("red"));
        QCOMPARE(item(ext, "OLD"), QStringLiteral("1"));
        QCOMPARE(item(ext, "WIDTH"), QStringLiteral("5"));
        QCOMPARE(item(ext, "OTHER"), QStringLiteral("<none>"));
    }
    f.editor.undo();
    QCOMPARE(item(a->VorObj().ExtentedProperties, "COLOR"), QStringLiteral("blue"));
    QCOMPARE(item(b->VorObj().ExtentedProperties, "OTHER"), QStringLiteral("x"));
    QVERIFY(!c->VorObj().ExtentedProperties);
    f.editor.redo();
    QCOMPARE(item(c->VorObj().ExtentedProperties, "WIDTH"), QStringLiteral("5"));
}

void TestFieldProperties::addinRefusalsChangeNothing()
{
    EditorFixture f;
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin2"));
    auto a = field(f, 0, 0, 10, 10);
    a->VorObj().ExtentedProperties = props({{"ID", "1"}});
    select({a});
    frmFieldProperties dlg;
    dlg.load(f.report, f.objs());
    dlg.cmdAddin[2]->click(); // returns False after adding an item
    dlg.cmdAddin[3]->click(); // raises an error
    QCOMPARE(item(dlg.workingProperties(), "REFUSED"), QStringLiteral("<none>"));
    QCOMPARE(dlg.workingProperties()->Count(), 1);
    QVERIFY(!dlg.isMarked(dlg.cmdAddin[0]));
    QVERIFY(!dlg.cmdUpdate->isEnabled());
}

void TestFieldProperties::addinThenCancel()
{
    EditorFixture f;
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    auto a = field(f, 0, 0, 10, 10);
    select({a});
    frmFieldProperties dlg;
    dlg.load(f.report, f.objs());
    dlg.cmdAddin[1]->click();
    dlg.cmdClose->click();
    QVERIFY(!a->VorObj().ExtentedProperties);
    QCOMPARE(f.undoCount(), 0);
    QVERIFY(!dlg.changed());
}

void TestFieldProperties::layoutFits()
{
    EditorFixture f;
    f.report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    auto a = field(f, 10, 5, 70, 12);
    a->setName(QStringLiteral("Field1"));
    a->setValue(QStringLiteral("SELECT name FROM customers"));
    a->TextFont().Name = QStringLiteral("DejaVu Sans");
    a->TextFont().Size = 10;
    select({a});
    frmFieldProperties dlg;
    dlg.load(f.report, f.objs());
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("field-properties"));
    dlg.adjustSize();
    for (QWidget* w : dlg.findChildren<QWidget*>())
        if (w->isVisibleTo(&dlg))
            QVERIFY2(dlg.rect().contains(QRect(w->mapTo(&dlg, QPoint()), w->size())),
                     qPrintable(w->objectName()));
}

// Marked controls' bold captions fit where the plain ones were: the dialog keeps its
// size and its layout.
void TestFieldProperties::layoutFitsWithMarks()
{
    EditorFixture f;
    auto a = field(f, 10, 5, 70, 12);
    a->setName(QStringLiteral("Title"));
    a->setValue(QStringLiteral("Product List"));
    select({a});
    RecordedServices rec;
    rec.colorAnswer = QColor(0x33, 0x66, 0x99);
    frmFieldProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QSize size = dlg.size();
    for (QWidget* control : std::initializer_list<QWidget*>{
             dlg.txtName, dlg.txtWidth, dlg.chkVisible, dlg.cbHorzAlign, dlg.txtTextFormat,
             dlg.lblTextColor, dlg.chkWordBreak, dlg.cbFillStyle, dlg.chkRaisePostEvent})
        changeAsUser(control);
    QCOMPARE(boldCaptions(dlg).size(), 9);
    QCoreApplication::processEvents();
    QCOMPARE(dlg.size(), size);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("field-properties-marked"));
}

QTEST_MAIN(TestFieldProperties)
#include "tst_fieldproperties.moc"
