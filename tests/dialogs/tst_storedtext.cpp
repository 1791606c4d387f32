// What the dialogs keep of text nobody typed: a report whose names, captions and numbers
// are longer than the boxes that show them, and whose values of several lines end them
// with CR LF as a report file does, goes through each dialog confirmed with nothing
// typed and is saved as it was read; so is a value of 40,000 characters in each kind of
// box. What the user types is still bounded by the box.
#include "common/ReportText.h"
#include "dialogs/frmFieldProperties.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmRTFProperties.h"
#include "dialogs/frmReportParameters.h"
#include "dialogs/frmReportProperties.h"
#include "dialogs/frmSectionMenus.h"
#include "dialogs/frmSectionProperties.h"
#include "dialogs/frmShapeProperties.h"
#include "objects/VorObjects.h"
#include "platform/vb/Locale.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "widgets/DialogKit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// As the designer saves it: the names of the group (20 characters, the box takes 15), the
// field, the rich text and the shape (19, 19 and 20 of 15), the parameter (33 of 30) and
// its caption (80 of 50), the section menu's type, name and caption (35, 33 and 75 of 30,
// 30 and 50), the body's height (1000 in a box of 3), the field's event parameter (7 of
// 4) and the timeouts (6 of 5); the query, group-by fields, field value and parameter
// values of several lines, each line ended by CR LF.
const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/long-values.vor");

struct LongReport
{
    Vorbook report;
    VorGroup* group = nullptr;
    VorSection* body = nullptr;
    QString saved; // the report as read, written again

    // `edit` changes the fixture's text before it is read.
    bool load(const std::function<void(QString&)>& edit = {})
    {
        QFile file(Fixture);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QString text = decodeReportFile(file.readAll());
        if (edit)
            edit(text);
        if (!report.LoadNew(text))
            return false;
        group = report.FirstGroup();
        body = group ? group->Body() : nullptr;
        report.setIsDirty(false);
        saved = report.buildText();
        return body != nullptr;
    }

    // The only object of the body with this name, made the selection's primary one.
    void select(const QString& name)
    {
        VorObjects& objs = body->VorObjs();
        for (int i = 1; i <= objs.Count(); ++i)
            objs.Item(i)->setSelected(objs.Item(i)->Name() == name ? 2 : 0);
    }
};

// An object dialog's Update is enabled by a change: a list moved on and back again, so
// that its value is written unchanged (the name box is written on every apply).
void enableUpdate(QDialog& dialog)
{
    auto* style = dialog.findChild<QComboBox*>(QStringLiteral("cbDrawStyle"));
    QVERIFY(style);
    const int was = style->currentIndex();
    style->setCurrentIndex((was + 1) % style->count());
    style->setCurrentIndex(was);
}

// Types over the whole text of a box, key by key.
void typeOver(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

class TestStoredText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vb::setLocale(vb::Locale::english()); }
    void untypedTextSavedAsRead_data();
    void untypedTextSavedAsRead();
    void typedTextIsBounded_data();
    void typedTextIsBounded();
    void longValuesSavedWhole_data();
    void longValuesSavedWhole();
};

void TestStoredText::untypedTextSavedAsRead_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char* d :
         {"group", "field", "rich text", "shape", "parameter", "section menu", "section", "report"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

void TestStoredText::untypedTextSavedAsRead()
{
    QFETCH(QString, dialog);
    LongReport f;
    QVERIFY(f.load());
    RecordedServices rec;
    // Each dialog opened on the fixture and confirmed with nothing typed; `boxes` are
    // what its limited boxes show, `accepted` whether it closed.
    QStringList boxes;
    bool accepted = false;
    if (dialog == u"group") {
        frmGroupProperties d(rec.services());
        d.Init(&f.report, f.group);
        boxes << d.txtName->text();
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else if (dialog == u"field" || dialog == u"rich text" || dialog == u"shape") {
        const QString name = dialog == u"field"       ? QStringLiteral("CustomerTotalAmount")
                             : dialog == u"rich text" ? QStringLiteral("LongRichTextName123")
                                                      : QStringLiteral("LongShapeNameNumber1");
        f.select(name);
        std::unique_ptr<ObjectPropertyDialog> d;
        if (dialog == u"field")
            d = std::make_unique<frmFieldProperties>(nullptr, rec.services());
        else if (dialog == u"rich text")
            d = std::make_unique<frmRTFProperties>(nullptr, rec.services());
        else
            d = std::make_unique<frmShapeProperties>(nullptr, rec.services());
        d->load(f.report, f.body->VorObjs());
        boxes << d->txtName->text();
        if (auto* field = dynamic_cast<frmFieldProperties*>(d.get()))
            boxes << field->txtRaisePostEventParameter->text();
        enableUpdate(*d);
        d->cmdUpdate->click();
        accepted = d->result() == QDialog::Accepted;
    } else if (dialog == u"parameter") {
        frmReportParameter d(nullptr, {});
        d.Init(f.report, f.report.Parameters().FirstParam());
        boxes << d.txtParameterName->text() << d.txtCaption->text();
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else if (dialog == u"section menu") {
        frmSectionMenu d(rec.services());
        d.Init(f.body, f.body->Menus().Item(vb::Variant::fromLong(1)));
        boxes << d.txtMenuType->text() << d.txtName->text() << d.txtMenuCaption->text();
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else if (dialog == u"section") {
        frmSectionProperties d(rec.services());
        d.Init(&f.report, f.body);
        boxes << d.txtSectionHeight->text();
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else {
        frmReportProperties d(rec.services());
        d.Init(&f.report);
        boxes << d.txtConnectionTimeout->text() << d.txtCommandTimeout->text();
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
        // What the report's command does with a confirmed dialog.
        d.SetProperties();
    }
    QCOMPARE(rec.messages, QStringList());
    QVERIFY2(accepted, "the dialog was not confirmed");
    for (const QString& shown : std::as_const(boxes))
        QVERIFY2(f.saved.contains(u'>' + shown + u'<'),
                 qPrintable(QStringLiteral("a box shows \"%1\"").arg(shown)));
    QCOMPARE(f.report.buildText(), f.saved);
}

void TestStoredText::typedTextIsBounded_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("limit");
    QTest::newRow("group name") << "group name" << 15;
    QTest::newRow("field name") << "field name" << 15;
    QTest::newRow("parameter caption") << "parameter caption" << 50;
    QTest::newRow("section menu caption") << "section menu caption" << 50;
}

void TestStoredText::typedTextIsBounded()
{
    QFETCH(QString, box);
    QFETCH(int, limit);
    LongReport f;
    QVERIFY(f.load());
    RecordedServices rec;
    const QString typed = QStringLiteral("Typed_0123456789abcdefghijklmnopqrstuvwxyz_0123456789");
    QVERIFY(typed.size() > limit);
    QString stored;
    if (box == u"group name") {
        frmGroupProperties d(rec.services());
        d.Init(&f.report, f.group);
        typeOver(d.txtName, typed);
        d.cmdUpdate->click();
        stored = f.group->Name();
    } else if (box == u"field name") {
        f.select(QStringLiteral("CustomerTotalAmount"));
        frmFieldProperties d(nullptr, rec.services());
        d.load(f.report, f.body->VorObjs());
        typeOver(d.txtName, typed);
        d.cmdUpdate->click();
        stored = f.body->VorObjs().SelectedObject()->Name();
    } else if (box == u"parameter caption") {
        frmReportParameter d(nullptr, {});
        const auto def = f.report.Parameters().FirstParam();
        d.Init(f.report, def);
        typeOver(d.txtCaption, typed);
        d.cmdUpdate->click();
        stored = def->Caption;
    } else {
        frmSectionMenu d(rec.services());
        const auto entry = f.body->Menus().Item(vb::Variant::fromLong(1));
        d.Init(f.body, entry);
        typeOver(d.txtMenuCaption, typed);
        d.cmdUpdate->click();
        stored = entry->MenuCaption;
    }
    QCOMPARE(rec.messages, QStringList());
    QCOMPARE(stored, typed.left(limit));
}

void TestStoredText::longValuesSavedWhole_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("element"); // of the fixture, given 40,000 characters
    QTest::newRow("report, connection string") << "report"
                                               << "ConnectionString";
    QTest::newRow("section menu, value") << "section menu"
                                         << "Value";
    QTest::newRow("parameter, value") << "parameter"
                                      << "Value";
    QTest::newRow("parameter, caption") << "parameter"
                                        << "Caption";
    QTest::newRow("field, value") << "field"
                                  << "Value";
    QTest::newRow("group, group-by fields") << "group"
                                            << "GroupByFields";
}

// A value of 40,000 characters, more than any box's limit and than Qt's own 32,767, goes
// through the dialog that shows it, confirmed with nothing typed, and is saved whole.
void TestStoredText::longValuesSavedWhole()
{
    QFETCH(QString, dialog);
    QFETCH(QString, element);
    QString value;
    for (int i = 0; value.size() < 40000; ++i)
        value += QStringLiteral("part%1;").arg(i);
    value.truncate(40000);
    LongReport f;
    QVERIFY(f.load([&](QString& text) {
        // The element of the part of the fixture the dialog shows.
        const qsizetype from = dialog == u"parameter"      ? text.indexOf(QStringLiteral("<PARAM>"))
                               : dialog == u"section menu" ? text.indexOf(QStringLiteral("<Menu>"))
                               : dialog == u"field" ? text.indexOf(QStringLiteral("<FieldType>"))
                                                    : 0;
        const QString open = u'<' + element + u'>';
        const qsizetype start = text.indexOf(open, from) + open.size();
        text.replace(start, text.indexOf(u'<', start) - start, value);
        // The menu's value is its own text, not a field's.
        if (dialog == u"section menu")
            text.replace(QStringLiteral("<ValueFromField>1<"),
                         QStringLiteral("<ValueFromField>0<"));
    }));
    QVERIFY(f.saved.contains(value));
    RecordedServices rec;
    bool accepted = false;
    if (dialog == u"report") {
        frmReportProperties d(rec.services());
        d.Init(&f.report);
        QCOMPARE(d.txtConnection->text().size(), value.size());
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
        // What the report's command does with a confirmed dialog.
        QVERIFY(d.Changed());
        d.SetProperties();
    } else if (dialog == u"section menu") {
        frmSectionMenu d(rec.services());
        d.Init(f.body, f.body->Menus().Item(vb::Variant::fromLong(1)));
        QCOMPARE(d.cbValue->currentText().size(), value.size());
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else if (dialog == u"parameter") {
        frmReportParameter d(nullptr, {});
        d.Init(f.report, f.report.Parameters().FirstParam());
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else if (dialog == u"field") {
        f.select(QStringLiteral("CustomerTotalAmount"));
        frmFieldProperties d(nullptr, rec.services());
        d.load(f.report, f.body->VorObjs());
        enableUpdate(d);
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    } else {
        frmGroupProperties d(rec.services());
        d.Init(&f.report, f.group);
        d.cmdUpdate->click();
        accepted = d.result() == QDialog::Accepted;
    }
    QCOMPARE(rec.messages, QStringList());
    QVERIFY2(accepted, "the dialog was not confirmed");
    const QString saved = f.report.buildText();
    QVERIFY2(saved.contains(value), "the value was not saved whole");
    QCOMPARE(saved, f.saved);
}

QTEST_MAIN(TestStoredText)
#include "tst_storedtext.moc"
