// The shape properties dialog and the protocol all object dialogs share (marks,
// checks, one undo entry per apply, writes to every selected object of the kind),
// on the offscreen platform.
#include "dialogs/frmShapeProperties.h"
#include "objects/VorField.h"
#include "platform/vb/Convert.h"
#include "tests/dialogs/DialogFixture.h"

#include <QCheckBox>
#include <QComboBox>

using namespace dialogtest;
using vortest::EditorFixture;

// Each private slot is a Qt Test case that builds its own editor fixture and dialog, and a slot
// ending in _data supplies the rows for the slot of the same name.
class TestShapeProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialValues();
    void listItems();
    void cancelChangesNothing();
    void eachControlMarksItself_data();
    void eachControlMarksItself();
    void applyWritesMarkedToSelectedShapes();
    void unmarkedButChangedBackIsWritten();
    void coordinateConversion_data();
    void coordinateConversion();
    void checkOrder_data();
    void checkOrder();
    void refusedValues_data();
    void refusedValues();
    void secondApplyPushesItsOwnEntry();
    void failedApplyDisablesButtons();
    void applyClearsRedo();
    void colourCancelledChangesNothing();
    void keys();
    void layoutFits();
};

void TestShapeProperties::initialValues()
{
    EditorFixture f;
    // Shape type 0 with corners (30, 40) and (10, 5), so the second corner lies above and to the
    // left of the first.
    auto line = f.objs().AddNewShape(0, 30, 40, 10, 5, false);
    line->setName(QStringLiteral("Line1"));
    // ExtendTo 3 should show as index 3 of cbExtend, the "3-Page Height" item.
    line->ExtendTo = 3;
    VorObject& o = line->VorObj();
    o.DrawWidth = 7;
    // The colour labels hold the stored integer as it is, so the comparisons below use the same
    // hex values.
    o.ForeColor = 0x0000FF;
    o.FillColor = 0x00FF00;
    o.DrawStyle = 2;
    o.FillStyle = 6;
    // Visible 0 should leave chkVisible unchecked.
    o.Visible = 0;
    auto other = f.rect(1, 1, 2, 2);
    // The line is listed first, and only its values appear in the boxes, although the rectangle is
    // selected too.
    select({line, other});
    // Records messages, help topics and colour requests in lists and answers colour requests from
    // colorAnswer, so no real window opens.
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Shape Properties"));
    QCOMPARE(dlg.txtName->text(), QStringLiteral("Line1"));
    // The corners as they are, not ordered.
    QCOMPARE(dlg.txtX1->text(), QStringLiteral("30"));
    QCOMPARE(dlg.txtY1->text(), QStringLiteral("40"));
    QCOMPARE(dlg.txtX2->text(), QStringLiteral("10"));
    QCOMPARE(dlg.txtY2->text(), QStringLiteral("5"));
    QCOMPARE(dlg.cbShapeType->currentIndex(), 0);
    QCOMPARE(dlg.cbExtend->currentIndex(), 3);
    QCOMPARE(dlg.txtDrawWidth->text(), QStringLiteral("7"));
    QCOMPARE(dlg.lblForeColor->color(), 0x0000FF);
    QCOMPARE(dlg.lblFillColor->color(), 0x00FF00);
    QCOMPARE(dlg.cbDrawStyle->currentIndex(), 2);
    QCOMPARE(dlg.cbFillStyle->currentIndex(), 6);
    QVERIFY(!dlg.chkVisible->isChecked());
    // Update and Apply stay disabled until a control is changed.
    QVERIFY(!dlg.cmdUpdate->isEnabled());
    QVERIFY(!dlg.cmdApply->isEnabled());
    // Loading sets the boxes without marking any of them; only a user change marks a control.
    for (QWidget* w : dlg.findChildren<QWidget*>())
        QVERIFY2(!dlg.isMarked(w), qPrintable(w->objectName()));
    // As the default button, Update is pressed by Enter.
    QVERIFY(dlg.cmdUpdate->isDefault());
}

void TestShapeProperties::listItems()
{
    // Built without services or load: the lists are filled by construction alone.
    frmShapeProperties dlg;
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    QCOMPARE(items(dlg.cbShapeType), (QStringList{"0-Line", "1-Rectangle", "2-Circle"}));
    QCOMPARE(items(dlg.cbExtend), (QStringList{"0-None", "1-Section Height", "2-Section Width",
                                               "3-Page Height", "4-Page Width"}));
    QCOMPARE(items(dlg.cbDrawStyle),
             (QStringList{"0-Solid", "1-Dash", "2-Dot", "3-Dash Dot", "4-Dash Dot Dot",
                          "5-Invisible", "6-InsideSolid"}));
    // Item 4 is built from six backslashes with QString(6, u'\\') to avoid a literal full of
    // escapes.
    QCOMPARE(items(dlg.cbFillStyle),
             (QStringList{"0-Solid", "1-Transparent", "2- ------", "3- ||||||",
                          QStringLiteral("4- ") + QString(6, u'\\'), "5- //////", "6- ++++++",
                          "7- xxxxxx"}));
}

void TestShapeProperties::cancelChangesNothing()
{
    EditorFixture f;
    auto r = f.rect(1, 2, 3, 4);
    select({r});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    // The typed X1 must be dropped when the dialog closes through Close.
    type(dlg.txtX1, QStringLiteral("50"));
    dlg.cmdClose->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.changed());
    QCOMPARE(f.undoCount(), 0);
    QCOMPARE(r->VorObj().X1, 1);
    QVERIFY(!f.report.IsDirty());
}

void TestShapeProperties::eachControlMarksItself_data()
{
    QTest::addColumn<QString>("control");
    // The caption that shows the mark in bold, as "frame/caption".
    QTest::addColumn<QString>("caption");
    // X1 and Y1 share one caption, and so do X2 and Y2. A leading slash means the caption is not
    // inside a named frame.
    const std::pair<const char*, const char*> rows[] = {{"txtName", "/Name:"},
                                                        {"cbShapeType", "/Type:"},
                                                        {"cbExtend", "/Extend To:"},
                                                        {"txtX1", "/X1, Y1:"},
                                                        {"txtY1", "/X1, Y1:"},
                                                        {"txtX2", "/X2, Y2:"},
                                                        {"txtY2", "/X2, Y2:"},
                                                        {"txtDrawWidth", "Border/Width:"},
                                                        {"lblForeColor", "Border/Color:"},
                                                        {"cbDrawStyle", "Border/Style:"},
                                                        {"chkVisible", "/Visible"},
                                                        {"lblFillColor", "Fill/Color:"},
                                                        {"cbFillStyle", "Fill/Style:"}};
    for (const auto& [name, caption] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption);
}

void TestShapeProperties::eachControlMarksItself()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    EditorFixture f;
    auto r = f.rect(1, 2, 3, 4);
    select({r});
    RecordedServices rec;
    rec.colorAnswer = QColor(Qt::red);
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    auto* w = dlg.findChild<QWidget*>(control);
    QVERIFY(w);
    // Boxes get "9". Lists move to index 1, or to 2 if they already sit at 1, so the index always
    // changes. The check box is clicked. Colour labels are clicked and receive red from
    // colorAnswer.
    if (auto* box = qobject_cast<QLineEdit*>(w))
        type(box, QStringLiteral("9"));
    else if (auto* list = qobject_cast<QComboBox*>(w))
        list->setCurrentIndex(list->currentIndex() == 1 ? 2 : 1);
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        QTest::mouseClick(check, Qt::LeftButton);
    else
        QTest::mouseClick(w, Qt::LeftButton);
    // Exactly one widget, the changed one, is marked, so a change never marks its neighbours.
    for (QWidget* other : dlg.findChildren<QWidget*>())
        QCOMPARE(dlg.isMarked(other), other == w);
    QVERIFY(dlg.cmdUpdate->isEnabled());
    QVERIFY(dlg.cmdApply->isEnabled());
    QCOMPARE(boldCaptions(dlg), QStringList{caption});
    // Loading again clears every mark, and so every bold caption.
    dlg.load(f.report, f.objs());
    QCOMPARE(boldCaptions(dlg), QStringList{});
}

void TestShapeProperties::applyWritesMarkedToSelectedShapes()
{
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    // A field is selected along with the shapes, but it is not a shape and must keep its values.
    auto field = f.objs().AddNewField(0, 20, 10, 30, false);
    auto b = f.objs().AddNewShape(0, 5, 5, 50, 5, false);
    // Shape type 2, which the undo below must restore.
    auto c = f.objs().AddNewShape(2, 1, 1, 9, 9, false);
    a->setName(QStringLiteral("First"));
    b->setName(QStringLiteral("Second"));
    // b is listed first, so its name fills txtName and only it receives the new name.
    select({b, a, field, c});
    const qint32 fieldColor = field->VorObj().ForeColor;
    RecordedServices rec;
    // The stored value puts red in the low byte: red 0x12, green 0x34 and blue 0x56 become
    // 0x563412.
    rec.colorAnswer = QColor(0x12, 0x34, 0x56);
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    QCOMPARE(dlg.txtName->text(), QStringLiteral("Second"));
    QTest::mouseClick(dlg.lblForeColor, Qt::LeftButton);
    type(dlg.txtX1, QStringLiteral("20"));
    dlg.cbShapeType->setCurrentIndex(1);
    type(dlg.txtName, QStringLiteral("Renamed"));
    // Cleared so that the DrawAll check below sees only the redraw caused by this apply.
    f.canvas.log.clear();
    dlg.cmdUpdate->click();

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.changed());
    QVERIFY(rec.messages.isEmpty());
    const qint32 rgb = 0x563412;
    // Every selected shape gets each marked value, whatever its old corners or type.
    for (const auto& s : {a, b, c}) {
        QCOMPARE(s->VorObj().ForeColor, rgb);
        QCOMPARE(s->VorObj().X1, 20);
        QCOMPARE(s->ShapeType, 1);
    }
    // The other corners stay; the name goes to the primary shape only.
    QCOMPARE(a->VorObj().Y1, 0);
    QCOMPARE(b->VorObj().X2, 50);
    QCOMPARE(c->VorObj().Y2, 9);
    QCOMPARE(b->Name(), QStringLiteral("Renamed"));
    QCOMPARE(a->Name(), QStringLiteral("First"));
    // The field's colour and X1 stay as they were, because only shapes are written.
    QCOMPARE(field->VorObj().ForeColor, fieldColor);
    QCOMPARE(field->VorObj().X1, 0);
    QVERIFY(f.report.IsDirty());
    QVERIFY(f.canvas.log.contains(QStringLiteral("DrawAll")));
    // The whole apply, across three shapes, is one MODIFY entry.
    QCOMPARE(f.undoCount(), 1);
    QCOMPARE(f.topUndo(), QStringLiteral("MODIFY"));
    QCOMPARE(vb::toLong(f.report.stackUndo->LastItem()->Value), 1);

    // A single undo puts back every shape's colour, X1, type and name and leaves no entry.
    f.editor.undo();
    QCOMPARE(a->VorObj().ForeColor, 0);
    QCOMPARE(a->VorObj().X1, 0);
    QCOMPARE(b->VorObj().X1, 5);
    QCOMPARE(b->ShapeType, 0);
    QCOMPARE(c->ShapeType, 2);
    QCOMPARE(b->Name(), QStringLiteral("Second"));
    QCOMPARE(f.undoCount(), 0);
}

void TestShapeProperties::unmarkedButChangedBackIsWritten()
{
    // The mark does not compare values: changed and changed back, the value is written
    // to every selected shape.
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    auto b = f.rect(30, 30, 40, 40);
    select({a, b});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    // Typing 11 and then 10 still leaves txtY2 marked, so 10 is written even where it differs from
    // the shape's own Y2.
    type(dlg.txtY2, QStringLiteral("11"));
    type(dlg.txtY2, QStringLiteral("10"));
    dlg.cmdUpdate->click();
    // b's Y2 was 40 and becomes the primary shape's 10, while its unmarked Y1 stays 30.
    QCOMPARE(b->VorObj().Y2, 10);
    QCOMPARE(b->VorObj().Y1, 30);
    QCOMPARE(f.undoCount(), 1);
}

void TestShapeProperties::coordinateConversion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Blanks around the number are ignored.
    QTest::newRow("blanks") << "en_US"
                            << " 12 " << 12;
    // Halves round to the even neighbour: 12.5 gives 12, 13.5 gives 14, and -2.5 gives -2.
    QTest::newRow("half down en") << "en_US"
                                  << "12.5" << 12;
    QTest::newRow("half up en") << "en_US"
                                << "13.5" << 14;
    QTest::newRow("negative half") << "en_US"
                                   << "-2.5" << -2;
    // Thousands separators are accepted in the locale's own form: a comma in en_US, a dot in
    // tr_TR, where the comma is the decimal sign.
    QTest::newRow("thousands en") << "en_US"
                                  << "1,000" << 1000;
    QTest::newRow("half down tr") << "tr_TR"
                                  << "12,5" << 12;
    QTest::newRow("half up tr") << "tr_TR"
                                << "13,5" << 14;
    QTest::newRow("thousands tr") << "tr_TR"
                                  << "1.000" << 1000;
}

void TestShapeProperties::coordinateConversion()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The row's locale decides which separators the boxes accept, as the tr_TR rows show.
    LocaleScope scope(locale);
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtX1, text);
    // Line width accepts only 0 to 255, so rows whose result falls outside, such as -2 or 1000,
    // type "2" there and the apply still succeeds.
    const bool lineWidth = expected >= 0 && expected <= 255;
    type(dlg.txtDrawWidth, lineWidth ? text : QStringLiteral("2"));
    // Apply writes without closing, and the recorded messages prove that no check failed.
    dlg.cmdApply->click();
    QCOMPARE(rec.messages, QStringList());
    QCOMPARE(a->VorObj().X1, expected);
    if (lineWidth)
        QCOMPARE(int(a->VorObj().DrawWidth), expected);
}

void TestShapeProperties::checkOrder_data()
{
    QTest::addColumn<QString>("x1");
    QTest::addColumn<QString>("y1");
    QTest::addColumn<QString>("x2");
    QTest::addColumn<QString>("y2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Both X1 and Y1 are bad, but only X1 is reported.
    QTest::newRow("x1") << "a"
                        << "b"
                        << "1"
                        << "1"
                        << "X1 must be numeric!"
                        << "txtX1";
    // Y1 and X2 are both bad: the checks run X1, Y1, X2, Y2 and stop at the first failure.
    QTest::newRow("y1 before x2") << "1"
                                  << "b"
                                  << "c"
                                  << "1"
                                  << "Y1 must be numeric!"
                                  << "txtY1";
    // An empty X2 counts as not numeric and is reported before the Y2 "z".
    QTest::newRow("x2") << "1"
                        << "1"
                        << ""
                        << "z"
                        << "X2 must be numeric!"
                        << "txtX2";
    // "1.2.3" has more than one decimal sign and is not numeric.
    QTest::newRow("y2") << "1"
                        << "1"
                        << "1"
                        << "1.2.3"
                        << "Y2 must be numeric!"
                        << "txtY2";
}

void TestShapeProperties::checkOrder()
{
    QFETCH(QString, x1);
    QFETCH(QString, y1);
    QFETCH(QString, x2);
    QFETCH(QString, y2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtX1, x1);
    type(dlg.txtY1, y1);
    type(dlg.txtX2, x2);
    type(dlg.txtY2, y2);
    dlg.cmdUpdate->click();
    // Exactly one message is recorded, carrying the dialog title and the text of the first failing
    // check. Focus then moves to that box.
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Shape Properties|") + shownMessage(message)});
    QCOMPARE(dlg.focusWidget()->objectName(), focus);
    QCOMPARE(f.undoCount(), 0);
    QVERIFY(!f.report.IsDirty());
    QVERIFY(!dlg.changed());
    QCOMPARE(a->VorObj().X1, 0);
    // Update stays enabled after a failed check.
    QVERIFY(dlg.cmdUpdate->isEnabled());
    // The dialog stays open, so its result is still Rejected.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestShapeProperties::refusedValues_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Numbers must fit a signed 32-bit integer; 3000000000 is above 2147483647.
    QTest::newRow("x1 beyond 32 bits")
        << "txtX1"
        << "3000000000"
        << "X1 must be a whole number from -2147483648 to 2147483647!";
    // Exponent form is read as a number, and -1e10 is then refused as out of range rather than as
    // not numeric.
    QTest::newRow("y2 below 32 bits")
        << "txtY2"
        << "-1e10"
        << "Y2 must be a whole number from -2147483648 to 2147483647!";
    // The line width range is 0 to 255 inclusive, so 256 is just beyond it.
    QTest::newRow("line width 256") << "txtDrawWidth"
                                    << "256"
                                    << "Line width must be a whole number from 0 to 255!";
    QTest::newRow("line width negative") << "txtDrawWidth"
                                         << "-1"
                                         << "Line width must be a whole number from 0 to 255!";
    QTest::newRow("line width letters") << "txtDrawWidth"
                                        << "thin"
                                        << "Line width must be numeric!";
}

void TestShapeProperties::refusedValues()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    auto b = f.rect(5, 5, 15, 15);
    select({a, b});
    RecordedServices rec;
    rec.colorAnswer = QColor(Qt::blue);
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    // The fill colour is marked blue before the bad box, so the checks below show that one refused
    // value blocks every write, the colour included, on both shapes.
    QTest::mouseClick(dlg.lblFillColor, Qt::LeftButton);
    type(dlg.findChild<QLineEdit*>(box), text);
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Shape Properties|") + shownMessage(message)});
    QCOMPARE(dlg.focusWidget()->objectName(), box);
    QCOMPARE(f.undoCount(), 0);
    QVERIFY(!f.report.IsDirty());
    // 0xFFFFFF is the fill these fixture rectangles start with.
    QCOMPARE(a->VorObj().FillColor, 0xFFFFFF);
    QCOMPARE(b->VorObj().FillColor, 0xFFFFFF);
}

void TestShapeProperties::secondApplyPushesItsOwnEntry()
{
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtX2, QStringLiteral("20"));
    dlg.cmdApply->click();
    // Apply disables itself after writing.
    QVERIFY(!dlg.cmdApply->isEnabled());
    QCOMPARE(a->VorObj().X2, 20);
    // Moved meanwhile by other means: the second apply writes X2 again.
    a->VorObj().X2 = 33;
    type(dlg.txtY2, QStringLiteral("30"));
    QVERIFY(dlg.cmdApply->isEnabled());
    dlg.cmdUpdate->click();
    // Each apply pushes its own entry. Undoing the second restores the values just before it: X2
    // 33 and Y2 10.
    QCOMPARE(f.undoCount(), 2);
    QCOMPARE(a->VorObj().X2, 20);
    QCOMPARE(a->VorObj().Y2, 30);
    f.editor.undo();
    QCOMPARE(a->VorObj().X2, 33);
    QCOMPARE(a->VorObj().Y2, 10);
}

void TestShapeProperties::failedApplyDisablesButtons()
{
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    type(dlg.txtX1, QStringLiteral("x"));
    // A failed Apply disables both buttons, unlike a failed Update, which leaves Update enabled.
    // Any new change enables them again.
    dlg.cmdApply->click();
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(!dlg.cmdApply->isEnabled());
    QVERIFY(!dlg.cmdUpdate->isEnabled());
    dlg.chkVisible->click();
    QVERIFY(dlg.cmdApply->isEnabled());
}

void TestShapeProperties::applyClearsRedo()
{
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    // A move followed by its undo leaves exactly one redo entry.
    f.editor.moveSelection(f.objs(), 1, 0, 0, 0);
    f.editor.endMoveSelection(f.objs());
    f.editor.undo();
    QCOMPARE(f.redoCount(), 1);
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    // Enabled by hand with nothing marked, yet the Update still pushes an entry and empties the
    // redo list.
    dlg.cmdUpdate->setEnabled(true);
    dlg.cmdUpdate->click();
    QCOMPARE(f.undoCount(), 1);
    QCOMPARE(f.redoCount(), 0);
}

void TestShapeProperties::colourCancelledChangesNothing()
{
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    // colorAnswer is left unset, so the colour request is answered as cancelled: the label keeps 0
    // and nothing is marked.
    QTest::mouseClick(dlg.lblForeColor, Qt::LeftButton);
    QCOMPARE(dlg.lblForeColor->color(), 0);
    QVERIFY(!dlg.isMarked(dlg.lblForeColor));
    QVERIFY(!dlg.cmdUpdate->isEnabled());
}

void TestShapeProperties::keys()
{
    EditorFixture f;
    auto a = f.rect(0, 0, 10, 10);
    select({a});
    RecordedServices rec;
    frmShapeProperties dlg(nullptr, rec.services());
    dlg.load(f.report, f.objs());
    // F1 on a box, a list and a button, plus the Help button, requests the same topic four times.
    for (QWidget* w : {static_cast<QWidget*>(dlg.txtX1), static_cast<QWidget*>(dlg.cbFillStyle),
                       static_cast<QWidget*>(dlg.cmdClose)})
        QTest::keyClick(w, Qt::Key_F1);
    dlg.cmdHelp->click();
    QCOMPARE(rec.helpTopics, QStringList(4, QStringLiteral("Shape objects.htm")));
    // Esc presses Cancel.
    type(dlg.txtX1, QStringLiteral("4"));
    // Shown first, so the isVisible check can see Esc close it.
    dlg.show();
    QTest::keyClick(dlg.txtX1, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The typed X1 is dropped, as with Close.
    QCOMPARE(f.undoCount(), 0);
}

void TestShapeProperties::layoutFits()
{
    EditorFixture f;
    auto a = f.rect(10, 20, 110, 60);
    a->setName(QStringLiteral("Rectangle1"));
    select({a});
    // No services are passed; this case only lays out and measures the dialog.
    frmShapeProperties dlg;
    dlg.load(f.report, f.objs());
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("shape-properties"));
    // Nothing is cut off: every control fits inside the dialog.
    dlg.adjustSize();
    for (QWidget* w : dlg.findChildren<QWidget*>())
        if (w->isVisibleTo(&dlg))
            QVERIFY2(dlg.rect().contains(QRect(w->mapTo(&dlg, QPoint()), w->size())),
                     qPrintable(w->objectName()));
}

// Creates the application object and runs every slot in declaration order.
QTEST_MAIN(TestShapeProperties)
#include "tst_shapeproperties.moc"
