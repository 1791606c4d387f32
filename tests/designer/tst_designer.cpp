// The designer program through its windows: start-up's command line, new and opened
// reports as bands and canvases, groups, drawing and editing objects with the mouse and
// the keyboard, undo and redo, saving, reverting, the recent list and the placement.
#include "common/ErrorReport.h"
#include "common/ReportText.h"
#include "designer/StartUp.h"
#include "designer/ToolbarIcons.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/vb/Convert.h"
#include "report/ReportFile.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/support/GroupNameCases.h"
#include "tests/support/UnkeptFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <algorithm>

#include <sys/stat.h>

namespace {
const QString examples = QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/");

VorGroupSection* band0(frmDesigner* d)
{
    return d->band(0);
}

QColor pixelAtMm(SectionCanvas* c, double xmm, double ymm)
{
    const double ppm = 56.6928538993904 / c->canvas().box().twipsPerPixel();
    return c->canvas().image().pixelColor(int(std::lround(xmm * ppm)), int(std::lround(ymm * ppm)));
}

// The point of the canvas's image at a place in millimetres.
QPoint pixelOf(SectionCanvas* c, double xmm, double ymm)
{
    const double ppm = 56.6928538993904 / c->canvas().box().twipsPerPixel();
    return QPoint(int(std::lround(xmm * ppm)), int(std::lround(ymm * ppm)));
}

QRect boxOf(const IVorObject& o)
{
    return QRect(QPoint(o.Left(), o.Top()), QPoint(o.Right(), o.Bottom()));
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString copyExample()
    {
        const QString target = m_dir.filePath(QStringLiteral("invoices.vor"));
        QFile::remove(target);
        QFile::copy(examples + QStringLiteral("invoices.vor"), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        // Its database, looked up beside it.
        QFile::copy(examples + QStringLiteral("example.sqlite"),
                    m_dir.filePath(QStringLiteral("example.sqlite")));
        return target;
    }

private Q_SLOTS:
    void initTestCase()
    {
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    }

    void init()
    {
        settings::DeleteSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("AppSettings"));
        settings::DeleteSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("VorOptions"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("automation");
        QTest::addColumn<QString>("file");
        QTest::newRow("slash embedding, lower case") << QStringList{"/embedding"} << true << "";
        QTest::newRow("hyphen linking, capitals") << QStringList{"-LINKING"} << true << "";
        QTest::newRow("hyphen Embedding and more")
            << QStringList{"-Embedding", "x.vor"} << false << "-Embedding x.vor";
        QTest::newRow("quoted path with a blank")
            << QStringList{"\"/tmp/my", "report.vor\""} << false << "/tmp/my report.vor";
        QTest::newRow("leading quote only") << QStringList{"\"a.vor"} << false << "a.vor";
        QTest::newRow("trailing quote only") << QStringList{"a.vor\""} << false << "a.vor";
        QTest::newRow("empty") << QStringList{} << false << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, automation);
        QFETCH(QString, file);
        const StartCommand c = ParseCommandLine(RawCommandLine(QStringList{"vorlane"} + args));
        QCOMPARE(c.automation, automation);
        QCOMPARE(c.file, file);
    }

    // The toolbar in its order: each button's key and tool tip, and the icon it shows
    // (the program's own picture here, as the desktop has no icon theme) with the items
    // of a drop-down.
    void toolbarButtonsAndIcons()
    {
        QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("no-icon-themes"))});
        DesignerFixture f;
        const QList<QPair<QString, QString>> buttons = {{"new", "New"},
                                                        {"open", "Open"},
                                                        {"save", "Save"},
                                                        {"saveall", "Save All"},
                                                        {"preview", "Preview"},
                                                        {"insgrp", "Insert Group"},
                                                        {"delgrp", "Delete Group"},
                                                        {"newfld", "New Field"},
                                                        {"newrtf", "New RTF"},
                                                        {"newline", "New Line"},
                                                        {"newrect", "New Rectangle"},
                                                        {"newcir", "New Circle"},
                                                        {"lock", "Lock Objects"},
                                                        {"undo", "Undo"},
                                                        {"redo", "Redo"},
                                                        {"allsections", "Apply To All Sections"},
                                                        {"hacombo", "Align Left"},
                                                        {"vacombo", "Align Top"},
                                                        {"sscombo", "Make Widths Same"},
                                                        {"hdcombo", "Horizontal Distribute Equal"},
                                                        {"vdcombo", "Vertical Distribute Equal"},
                                                        {"ssget", "Get Latest Version"},
                                                        {"sscin", "Check In"},
                                                        {"sscout", "Check Out"},
                                                        {"ssundo", "Undo Checkout"}};
        QStringList keys;
        for (QAction* a : f.main->toolbar()->actions())
            if (!a->isSeparator())
                keys << a->objectName();
        QStringList expected;
        for (const auto& [key, tip] : buttons)
            expected << key;
        QCOMPARE(keys, expected);
        auto picture = [](const QIcon& icon) {
            return icon.pixmap(QSize(22, 22))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        auto check = [&](QAction* a, const QString& tag) {
            const QString name = toolbarIconName(tag);
            QVERIFY2(!name.isEmpty(), qPrintable(tag));
            const QImage own(QStringLiteral(":/icons/22x22/%1.png").arg(name));
            QVERIFY2(!own.isNull(), qPrintable(name));
            QVERIFY2(picture(a->icon()) == own.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     qPrintable(tag));
        };
        for (const auto& [key, tip] : buttons) {
            QAction* a = f.main->button(key);
            QCOMPARE(a->toolTip(), tip);
            check(a, a->property("tag").toString());
            if (QMenu* menu = a->menu())
                for (QAction* item : menu->actions())
                    check(item, item->objectName());
        }
        // A drop-down button's face shows the item chosen last.
        f.main->NewReport();
        f.main->clickButtonMenu(QStringLiteral("vacombo"), QStringLiteral("vabottom"));
        check(f.main->button(QStringLiteral("vacombo")), QStringLiteral("vabottom"));
        QCOMPARE(f.main->button(QStringLiteral("vacombo"))->toolTip(),
                 QStringLiteral("Align Bottom"));
    }

    void newReportShowsOneBodyBandWithThePageEdge()
    {
        DesignerFixture f;
        QVERIFY(f.main->children().isEmpty());
        QVERIFY(f.main->button(QStringLiteral("new"))->isEnabled());
        QVERIFY(!f.main->button(QStringLiteral("save"))->isEnabled());
        f.main->clickButton(QStringLiteral("new"));
        QCOMPARE(f.main->children().size(), 1);
        frmDesigner* d = f.active();
        QVERIFY(d);
        QCOMPARE(d->caption(), QStringLiteral("Report1 (New Report)"));
        QCOMPARE(d->bands().size(), 1);
        VorGroupSection* b = band0(d);
        QVERIFY(b->isVisible());
        QCOMPARE(b->Caption(), QStringLiteral("MAIN Body"));
        QCOMPARE(b->SectionHeight(), 25);
        QCOMPARE(d->Vorlane()->FirstGroup()->Name(), QStringLiteral("MAIN"));
        QVERIFY(!d->Vorlane()->IsDirty());
        QVERIFY(d->action(QStringLiteral("mnuRevert")) &&
                !d->action(QStringLiteral("mnuRevert"))->isEnabled());
        QVERIFY(f.main->button(QStringLiteral("save"))->isEnabled());
        // The red line at the page's right edge (216 mm for a new report).
        b->resize(1200, b->height());
        QCOMPARE(pixelAtMm(b->Canvas(), 216, 5), QColor(255, 0, 0));
        QVERIFY(pixelAtMm(b->Canvas(), 200, 5) != QColor(255, 0, 0));
        QCOMPARE(d->panelText(3), QStringLiteral(" v0.1.0 "));
    }

    // The status bar is the window's bottom strip with its three panels left to right
    // (selection count, position, version); the scroll bars stand right above it at any
    // size; moving the mouse over the bar or any of its panels empties the second panel.
    void statusBar_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("large") << QSize(800, 600);
        QTest::newRow("low: the vertical bar shows") << QSize(500, 170);
    }
    void statusBar()
    {
        QFETCH(QSize, size);
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        d->parentWidget()->resize(size);
        QCoreApplication::processEvents();
        auto* bar = d->findChild<QStatusBar*>(QStringLiteral("sbStatus"));
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, d->height() - bar->height(), d->width(), bar->height()));
        QVERIFY(bar->height() >= bar->fontMetrics().height());
        const QScrollBar* horizontal = d->horizontalBar();
        QVERIFY(horizontal->isVisible());
        QCOMPARE(horizontal->geometry().bottom(), bar->y() - 1);
        const QScrollBar* vertical = d->verticalBar();
        QCOMPARE(vertical->isVisible(), size.height() < 300);
        if (vertical->isVisible()) {
            QCOMPARE(vertical->geometry().bottom(), horizontal->y() - 1);
            QCOMPARE(horizontal->width(), d->width() - vertical->width());
        }

        QList<QLabel*> panels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.size(), 3);
        std::sort(panels.begin(), panels.end(),
                  [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
        Q_EMIT d->band(0)->MouseMove(0, 0, 12.5f, -3.25f);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(panels[i]->isVisible());
            QVERIFY(bar->rect().contains(panels[i]->geometry()));
            QCOMPARE(panels[i]->text(), d->panelText(i + 1));
        }
        QCOMPARE(panels[2]->text(), QStringLiteral(" v0.1.0 "));
        QVERIFY(panels[2]->width() >= panels[2]->sizeHint().width());

        for (QWidget* over : {static_cast<QWidget*>(bar), static_cast<QWidget*>(panels[0]),
                              static_cast<QWidget*>(panels[1]), static_cast<QWidget*>(panels[2])}) {
            Q_EMIT d->band(0)->MouseMove(0, 0, 12.5f, -3.25f);
            QVERIFY(!d->panelText(2).isEmpty());
            const QPointF at(2, 2);
            QMouseEvent move(QEvent::MouseMove, at, over->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(over, &move);
            QVERIFY2(d->panelText(2).isEmpty(), over->metaObject()->className());
        }
    }

    void insertAndDeleteGroups()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* body = band0(d);
        f.focus(body);
        QCOMPARE(d->ActiveSection(), body);

        // A name the rule refuses inserts nothing (insertGroupNames says why).
        f.inputAnswer = QStringLiteral("1abc");
        f.main->clickButton(QStringLiteral("insgrp"));
        QCOMPARE(d->bands().size(), 1);
        QCOMPARE(f.messages.size(), 1);
        f.messages.clear();

        f.inputAnswer = QStringLiteral("  Outer  ");
        f.main->clickButton(QStringLiteral("insgrp"));
        QCOMPARE(d->bands().size(), 3);
        QCOMPARE(d->Vorlane()->FirstGroup()->Name(), QStringLiteral("Outer"));
        VorGroupSection* header = d->band(1);
        VorGroupSection* footer = d->band(2);
        QCOMPARE(header->Caption(), QStringLiteral("Outer Header"));
        QCOMPARE(footer->Caption(), QStringLiteral("Outer Footer"));
        QCOMPARE(header->y(), 0);
        QCOMPARE(body->y(), header->y() + header->height());
        QCOMPARE(footer->y(), body->y() + body->height());
        QVERIFY(d->Vorlane()->IsDirty());

        // The body's group cannot go.
        f.main->clickButton(QStringLiteral("delgrp"));
        QCOMPARE(f.messages.takeFirst(),
                 d->caption() + QStringLiteral("|Body group cannot be deleted !"));
        // The outer one can, after a question; No keeps it.
        f.focus(header);
        QTRY_COMPARE(d->ActiveSection(), header);
        f.answers = QStringList{QStringLiteral("No")};
        f.main->clickButton(QStringLiteral("delgrp"));
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("Message|Group 'Outer' will be deleted, continue ?"));
        QCOMPARE(d->bands().size(), 3);
        f.answers = QStringList{QStringLiteral("Yes")};
        f.main->clickButton(QStringLiteral("delgrp"));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(d->band(1), nullptr);
        QCOMPARE(d->band(2), nullptr);
        QCOMPARE(d->Vorlane()->FirstGroup()->Name(), QStringLiteral("MAIN"));
        QCOMPARE(d->ActiveSection(), nullptr);
        QCOMPARE(body->y(), 0);
    }

    // Insert Group names the new group by the rule of group names, in a report whose
    // groups are "Customers" around "MAIN": a name it refuses is refused in the box,
    // saying why, and nothing is inserted; one it takes is given, trimmed.
    void insertGroupNames_data() { groupnames::addRows(); }
    void insertGroupNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, asNew);
        QFETCH(QString, given);
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        f.focus(band0(d));
        f.inputAnswer = QStringLiteral("Customers");
        d->InsertGroup();
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(d->bands().size(), 3);
        d->Vorlane()->setIsDirty(false);
        // Inserted with MAIN's body active: between Customers and MAIN.
        f.focus(band0(d));
        QCOMPARE(d->ActiveSection(), band0(d));

        f.inputAnswer = typed;
        f.main->clickButton(QStringLiteral("insgrp"));
        if (!asNew.isEmpty()) {
            QCOMPARE(f.messages, QStringList{QStringLiteral("Insert Group|") + asNew});
            QCOMPARE(d->bands().size(), 3);
            QVERIFY(!d->Vorlane()->IsDirty());
            return;
        }
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(d->bands().size(), 5);
        const VorGroup* inserted = d->Vorlane()->FirstGroup()->SubGroup();
        QCOMPARE(inserted->Name(), given);
        QCOMPARE(inserted->SubGroup()->Name(), QStringLiteral("MAIN"));
        QVERIFY(d->Vorlane()->IsDirty());
    }

    void dragTheHeightGrip()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        f.inputAnswer = QStringLiteral("Outer");
        f.main->clickButton(QStringLiteral("insgrp"));
        VorGroupSection* header = d->band(1);
        VorGroupSection* body = d->band(0);
        QCOMPARE(header->SectionHeight(), 25);
        d->Vorlane()->setIsDirty(false);
        const double tpp = header->twipsPerPixel();
        // 30.4 mm of canvas asked for: 30 mm it is.
        const int y = int(std::lround((30.4 * VorGroupSection::TwipsPerMm + 285) / tpp));
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(20, header->height() - 1));
        QVERIFY(header->fResizing);
        QTest::mouseMove(header, QPoint(20, y));
        QCOMPARE(header->SectionHeight(), 30);
        QCOMPARE(header->VorSect()->Height, 25); // the section follows at the release
        QCOMPARE(body->y(), header->y() + header->height());
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(20, y));
        QCOMPARE(header->VorSect()->Height, 30);
        QVERIFY(d->Vorlane()->IsDirty());
        // Never lower than the caption and the grip.
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(20, header->height() - 1));
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(20, 2));
        QVERIFY(header->Height() >= 283);
        QCOMPARE(header->SectionHeight(), 0);
    }

    void drawObjectsWithTheTools()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        Vorbook* r = d->Vorlane();

        // A click with the field tool: a field of the default size where it was made.
        f.main->clickButton(QStringLiteral("newfld"));
        QCOMPARE(r->Status, 1);
        c->mousePress(1, 0, 10.5f, 3.5f);
        c->mouseRelease(1, 0, 10.5f, 3.5f);
        QCOMPARE(c->VorObjs()->Count(), 1);
        IVorObjectPtr field = c->VorObjs()->Item(1);
        QCOMPARE(field->kind(), IVorObject::Kind::Field);
        QCOMPARE(
            QRect(QPoint(field->Left(), field->Top()), QPoint(field->Right(), field->Bottom())),
            QRect(QPoint(10, 4), QPoint(35, 9)));
        QCOMPARE(field->Selected(), 2);
        QCOMPARE(r->Status, 0);
        QCOMPARE(c->Status(), 0);
        QCOMPARE(r->stackUndo->Count(), 1);
        QCOMPARE(d->panelText(1), QStringLiteral("1 Objects Selected"));

        // A rectangle dragged with real mouse events on the canvas.
        f.main->clickButton(QStringLiteral("newrect"));
        const double ppm = 56.6928538993904 / c->canvas().box().twipsPerPixel();
        auto at = [ppm](double x, double y) {
            return QPoint(int(std::lround(x * ppm)), int(std::lround(y * ppm)));
        };
        QTest::mousePress(c, Qt::LeftButton, {}, at(40, 10));
        QTest::mouseMove(c, at(60, 15));
        QTest::mouseRelease(c, Qt::LeftButton, {}, at(70, 20));
        QCOMPARE(c->VorObjs()->Count(), 2);
        auto rect = std::dynamic_pointer_cast<VorShape>(c->VorObjs()->Item(2));
        QVERIFY(rect);
        QCOMPARE(rect->ShapeType, 1);
        QCOMPARE(QRect(QPoint(rect->VorObj().X1, rect->VorObj().Y1),
                       QPoint(rect->VorObj().X2, rect->VorObj().Y2)),
                 QRect(QPoint(40, 10), QPoint(70, 20)));
        QCOMPARE(r->stackUndo->Count(), 2);
        // Drawn in its pen colour (black), the rubber band gone.
        QCOMPARE(pixelAtMm(c, 55, 10), QColor(Qt::black));

        // A line keeps the direction it was drawn in.
        f.main->clickButton(QStringLiteral("newline"));
        QCOMPARE(r->Status, 5);
        c->mousePress(1, 0, 100, 20);
        c->mouseMove(1, 0, 90, 15);
        c->mouseRelease(1, 0, 80, 10);
        auto line = std::dynamic_pointer_cast<VorShape>(c->VorObjs()->Item(3));
        QVERIFY(line);
        QCOMPARE(line->ShapeType, 0);
        QCOMPARE(line->VorObj().X1, 100);
        QCOMPARE(line->VorObj().X2, 80);
        QVERIFY(r->IsDirty());
        QVERIFY(d->caption().endsWith(QStringLiteral("*)")));

        // Escape disarms a tool.
        f.main->clickButton(QStringLiteral("newcir"));
        QCOMPARE(r->Status, 4);
        QTest::keyClick(b, Qt::Key_Escape);
        QCOMPARE(r->Status, 0);
    }

    void keyboardMovesAndLock()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        Vorbook* r = d->Vorlane();
        f.main->clickButton(QStringLiteral("newrect"));
        c->mousePress(1, 0, 10, 5);
        c->mouseRelease(1, 0, 30, 15);
        IVorObjectPtr o = c->VorObjs()->Item(1);
        const int entries = r->stackUndo->Count();

        QTest::keyClick(b, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(o->Left(), 11);
        QTest::keyClick(b, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(o->Height(), 11);
        QCOMPARE(r->stackUndo->Count(), entries + 2);
        QCOMPARE(r->stackUndo->LastItem()->Name(), QStringLiteral("MODIFY"));

        // Locked objects are selected by a press but not moved by a drag; the arrow
        // keys still move them.
        QVERIFY(!r->fObjectsLocked);
        r->setIsDirty(false);
        f.main->clickButton(QStringLiteral("lock"));
        QVERIFY(r->fObjectsLocked);
        QVERIFY(r->IsDirty());
        c->mousePress(1, 0, 1, 1); // empty place: nothing selected
        c->mouseRelease(1, 0, 1, 1);
        c->mousePress(1, 0, 15, 5);
        QCOMPARE(o->Selected(), 2);
        QCOMPARE(c->Status(), 0);
        c->mouseMove(1, 0, 25, 9);
        c->mouseRelease(1, 0, 25, 9);
        QCOMPARE(o->Left(), 11);
        QTest::keyClick(b, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(o->Left(), 10);
    }

    void undoAndRedoThroughTheWindow()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        QVERIFY(!f.main->button(QStringLiteral("undo"))->isEnabled());
        f.main->clickButton(QStringLiteral("newrect"));
        c->mousePress(1, 0, 10, 5);
        c->mouseRelease(1, 0, 30, 15);
        QVERIFY(f.main->button(QStringLiteral("undo"))->isEnabled());
        QVERIFY(d->action(QStringLiteral("mnuUndo"))->isEnabled());
        f.main->clickButton(QStringLiteral("undo"));
        QCOMPARE(c->VorObjs()->Count(), 0);
        QVERIFY(f.main->button(QStringLiteral("redo"))->isEnabled());
        d->action(QStringLiteral("mnuRedo"))->trigger();
        QCOMPARE(c->VorObjs()->Count(), 1);
        QCOMPARE(c->VorObjs()->Item(1)->Left(), 10);
    }

    // A drag of many steps through the window is one undo entry; Undo puts the objects
    // back exactly (the saved report is the same to the byte), Redo makes the drag
    // again, and the report's changed mark follows.
    void dragUndoneExactly()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        Vorbook* r = d->Vorlane();
        for (const QPoint& at : {QPoint(10, 5), QPoint(40, 5)}) {
            f.main->clickButton(QStringLiteral("newrect"));
            c->mousePress(1, 0, at.x(), at.y());
            c->mouseRelease(1, 0, at.x() + 20, at.y() + 10);
        }
        c->mousePress(1, 1, 20, 5); // Shift adds the first rectangle to the selection
        c->mouseRelease(1, 1, 20, 5);
        QCOMPARE(c->VorObjs()->SelCount(), 2);
        const QString before = r->SaveNew();
        const int entries = r->stackUndo->Count();
        c->mouseMove(0, 0, 20, 5);
        c->mousePress(1, 0, 20, 5);
        for (int step = 1; step <= 8; ++step)
            c->mouseMove(1, 0, 20 + step, 5 + step / 2);
        c->mouseRelease(1, 0, 29, 9);
        QCOMPARE(c->VorObjs()->Item(1)->Left(), 19);
        QCOMPARE(c->VorObjs()->Item(2)->Left(), 49);
        QCOMPARE(r->stackUndo->Count(), entries + 1);
        const QString after = r->SaveNew();
        QVERIFY(after != before);

        r->setIsDirty(false);
        d->Undo();
        QCOMPARE(r->SaveNew(), before);
        QCOMPARE(r->stackUndo->Count(), entries);
        QCOMPARE(r->stackRedo->Count(), 1);
        QVERIFY(r->IsDirty());
        r->setIsDirty(false);
        d->Redo();
        QCOMPARE(r->SaveNew(), after);
        QCOMPARE(r->stackUndo->Count(), entries + 1);
        QVERIFY(r->IsDirty());
    }

    // Undo finds the section an edit was made in, whatever bands came and went since:
    // an edit in a group's header, then in the body, the group deleted; the header's
    // entry has nothing left and is dropped without marking the report, and the body's
    // edit is undone in the body.
    void undoFindsTheSectionOfItsEdit()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* body = band0(d);
        Vorbook* r = d->Vorlane();
        f.inputAnswer = QStringLiteral("Outer");
        f.focus(body);
        f.main->clickButton(QStringLiteral("insgrp"));
        VorGroupSection* header = d->band(1);
        auto draw = [&](VorGroupSection* b, int x) {
            f.focus(b);
            f.main->clickButton(QStringLiteral("newrect"));
            b->Canvas()->mousePress(1, 0, x, 2);
            b->Canvas()->mouseRelease(1, 0, x + 10, 6);
        };
        draw(body, 10);
        draw(header, 30);
        IVorObjectPtr inBody = body->Canvas()->VorObjs()->Item(1);
        f.focus(body);
        body->Canvas()->setSelectedObject(inBody);
        QTest::keyClick(body, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(inBody->Left(), 11);
        f.focus(header);
        QTRY_COMPARE(d->ActiveSection(), header);
        QTest::keyClick(header, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(r->stackUndo->Count(), 4);
        QCOMPARE(vb::toLong(r->stackUndo->LastItem()->Value), 1); // the header's band
        f.answers = QStringList{QStringLiteral("Yes")};
        f.main->clickButton(QStringLiteral("delgrp"));
        QCOMPARE(d->Vorlane()->FirstGroup()->Body(), body->VorSect());

        r->setIsDirty(false);
        d->Undo(); // the header's move: its section has gone
        QCOMPARE(r->stackUndo->Count(), 3);
        QCOMPARE(r->stackRedo->Count(), 0);
        QVERIFY(!r->IsDirty());
        QCOMPARE(inBody->Left(), 11);
        d->Undo(); // the header's new rectangle, gone too
        QCOMPARE(r->stackUndo->Count(), 2);
        d->Undo(); // the body's move
        QCOMPARE(inBody->Left(), 10);
        QCOMPARE(body->Canvas()->VorObjs()->Count(), 1);
        QVERIFY(r->IsDirty());
        d->Redo();
        QCOMPARE(inBody->Left(), 11);
    }

    void moveByMouse()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        Vorbook* r = d->Vorlane();
        f.main->clickButton(QStringLiteral("newrect"));
        c->mousePress(1, 0, 10, 5);
        c->mouseRelease(1, 0, 30, 15);
        const int entries = r->stackUndo->Count();
        c->mouseMove(0, 0, 20, 5);
        c->mousePress(1, 0, 20, 5);
        QCOMPARE(c->Status(), 7);
        c->mouseMove(1, 0, 22, 6);
        c->mouseRelease(1, 0, 23, 6);
        QCOMPARE(c->VorObjs()->Item(1)->Left(), 13);
        QCOMPARE(c->VorObjs()->Item(1)->Top(), 6);
        QCOMPARE(r->stackUndo->Count(), entries + 1);
        // Over the object the status bar names it.
        c->mouseMove(0, 0, 20, 6);
        QVERIFY(d->panelText(2).startsWith(QStringLiteral("Line (")));
        QVERIFY(d->panelText(2).endsWith(QStringLiteral(") = x1,y1:(13; 6) - x2,y2:(33; 16)")));
        // ... and a guide line runs down the canvas at its left edge, until the mouse
        // is over an empty place.
        const QColor background(0xF0, 0xF0, 0xF0);
        QVERIFY(pixelAtMm(c, 13, 22) != background);
        c->mouseMove(0, 0, 100, 20);
        QCOMPARE(d->panelText(2), QStringLiteral("100; 20"));
        QCOMPARE(pixelAtMm(c, 13, 22), background);
    }

    // A double click ends as a click does: the dialog it opens finds the report and the
    // canvas idle, and once it is closed a move without a button moves nothing. The
    // release of the second click is not sent: it reaches the canvas only after the
    // dialog has closed, or never.
    void doubleClickEndsAsAClickDoes_data()
    {
        QTest::addColumn<bool>("onField");
        QTest::newRow("on a field: its properties") << true;
        QTest::newRow("on an empty place: the section's") << false;
    }
    void doubleClickEndsAsAClickDoes()
    {
        QFETCH(bool, onField);
        QStringList opened;
        DesignerFixture f([&opened](DesignerServices& s) {
            auto seen = [&opened](const QString& dialog, Vorbook& r, VorGroupSection& b) {
                opened << dialog + QStringLiteral(" report %1 canvas %2")
                                       .arg(r.Status)
                                       .arg(b.Canvas()->Status());
            };
            s.dialogs.objectProperties = [seen](QWidget*, Vorbook& r, VorGroupSection& b) {
                seen(QStringLiteral("object"), r, b);
            };
            s.dialogs.sectionProperties = [seen](QWidget*, Vorbook& r, VorGroupSection& b) {
                seen(QStringLiteral("section"), r, b);
            };
        });
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        SectionCanvas* c = b->Canvas();
        Vorbook* r = d->Vorlane();
        IVorObjectPtr field = c->VorObjs()->AddNewField(10, 4, 35, 9, false);
        const QPoint at = onField ? pixelOf(c, 20, 6) : pixelOf(c, 100, 15);
        QTest::mousePress(c, Qt::LeftButton, {}, at);
        QTest::mouseRelease(c, Qt::LeftButton, {}, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, c->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &second);
        QCOMPARE(opened,
                 QStringList{(onField ? QStringLiteral("object") : QStringLiteral("section")) +
                             QStringLiteral(" report 0 canvas 0")});
        QTest::mouseMove(c, pixelOf(c, 60, 15));
        QCOMPARE(boxOf(*field), QRect(QPoint(10, 4), QPoint(35, 9)));
        QCOMPARE(r->Status, 0);
        QCOMPARE(c->Status(), 0);
        QCOMPARE(field->Selected(), onField ? 2 : 0);
        QCOMPARE(r->stackUndo->Count(), 0);
    }

    // Aligning is an edit like any other: the report is changed, the caption says so
    // and closing asks. A new edit after an undo leaves nothing to redo.
    void arrangingChangesTheReport()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        VorGroupSection* b = band0(d);
        f.focus(b);
        Vorbook* r = d->Vorlane();
        VorObjects* objs = b->Canvas()->VorObjs();
        IVorObjectPtr x = objs->AddNewShape(1, 10, 2, 30, 8, false);
        IVorObjectPtr y = objs->AddNewShape(1, 40, 10, 60, 16, false);
        x->setSelected(2);
        y->setSelected(1);
        d->UpdateSelectionUI();
        r->setIsDirty(false);
        f.main->clickButtonMenu(QStringLiteral("hacombo"), QStringLiteral("haleft"));
        QCOMPARE(y->Left(), 10);
        QVERIFY(r->IsDirty());
        QCOMPARE(d->caption(), QStringLiteral("Report1 (New Report*)"));

        d->Undo();
        QCOMPARE(y->Left(), 40);
        QVERIFY(f.main->button(QStringLiteral("redo"))->isEnabled());
        QTest::keyClick(b, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(y->Left(), 41);
        QVERIFY(!d->action(QStringLiteral("mnuRedo"))->isEnabled());
        QVERIFY(!f.main->button(QStringLiteral("redo"))->isEnabled());
        QVERIFY(f.main->button(QStringLiteral("undo"))->isEnabled());

        f.answers = QStringList{QStringLiteral("Cancel")};
        QVERIFY(!f.main->workspace()->activeSubWindow()->close());
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(
            f.messages[0].endsWith(QStringLiteral("|Report 'Report1' was changed, want to save?")));
        QCOMPARE(f.main->children().size(), 1);
    }

    // The Save As dialog: "sales" typed where sales.vor exists is that file, and the
    // dialog asks before replacing it, by its name. No keeps the dialog open.
    void saveAsAsksBeforeReplacingTheReport_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void saveAsAsksBeforeReplacingTheReport()
    {
        QFETCH(bool, replace);
        const QString folder = m_dir.filePath(QStringLiteral("saveas"));
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/sales.vor"), "<VORLANE/>");
        QStringList questions;
        bool typed = false;
        QTimer answer;
        // The dialog's buttons are pressed from the event loop: the question they raise
        // is answered by a later round of this timer.
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                questions << box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
                if (!typed) {
                    typed = true;
                    dlg->setDirectory(folder);
                    dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                        ->setText(QStringLiteral("sales"));
                    QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
                } else if (!questions.isEmpty()) {
                    QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection); // open after No
                }
            }
        });
        answer.start(5);
        const QString chosen = saveReportFileName(nullptr, QStringLiteral("Report1.vor"));
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains(QStringLiteral("sales.vor")), qPrintable(questions[0]));
        QCOMPARE(chosen, replace ? QDir(folder).filePath(QStringLiteral("sales.vor")) : QString());
    }

    // Over a band's caption the position has fractions; it shows in whole millimetres,
    // the unit objects are placed in (halves to even), the two joined by a separator no
    // desktop reads as part of a number: under a decimal comma "12,5,-3,25" was one
    // number or four.
    void positionTextCannotBeMisread_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << "."
                               << "12; -3";
        QTest::newRow("tr_TR") << ","
                               << "12; -3";
    }
    void positionTextCannotBeMisread()
    {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        const QString before = DecimalSep();
        setDecimalSep(separator);
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        Q_EMIT d->band(0)->MouseMove(0, 0, 12.5f, -3.25f);
        setDecimalSep(before);
        QCOMPARE(d->panelText(2), text);
    }

    // The main window made narrower and lower than a report window that is not
    // maximised: the workspace shows scroll bars, and scrolled to their ends it shows
    // the window's right and bottom edges, its title bar's buttons included. Made large
    // again, the scroll bars go.
    void narrowedWorkspaceScrollsToItsWindows()
    {
        DesignerFixture f;
        QVERIFY(f.main->OpenReport(copyExample()));
        QMdiArea* area = f.main->workspace();
        QMdiSubWindow* sub = area->activeSubWindow();
        QVERIFY(sub && !sub->isMaximized());
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        const QSize whole = sub->size();

        f.main->resize(f.main->width() / 2, f.main->height() / 2);
        QScrollBar* across = area->horizontalScrollBar();
        QScrollBar* down = area->verticalScrollBar();
        QTRY_VERIFY(across->isVisible() && down->isVisible());
        QCOMPARE(sub->size(), whole);
        const QRect view = area->viewport()->rect();
        const auto describe = [&] {
            const QRect g = sub->geometry();
            return QStringLiteral("the window at %1,%2 %3x%4 in a view of %5x%6")
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height())
                .arg(view.width())
                .arg(view.height());
        };
        // The top right corner, with the title bar's buttons.
        across->setValue(across->maximum());
        down->setValue(down->minimum());
        QTRY_VERIFY2(view.contains(sub->geometry().topRight() + QPoint(-4, 4)),
                     qPrintable(describe()));
        // The bottom right corner.
        down->setValue(down->maximum());
        QTRY_VERIFY2(view.contains(sub->geometry().bottomRight() - QPoint(4, 4)),
                     qPrintable(describe()));

        f.main->resize(f.main->width() * 2 + 200, f.main->height() * 2 + 200);
        QTRY_VERIFY(!across->isVisible() && !down->isVisible());
    }

    void openSaveAndRevert()
    {
        DesignerFixture f;
        const QString path = copyExample();
        QVERIFY(f.main->OpenReport(path));
        frmDesigner* d = f.active();
        Vorbook* r = d->Vorlane();
        QCOMPARE(d->caption(), r->Name + QStringLiteral(" (invoices.vor)"));
        // Header and footer of every outer group, the innermost body; band 0 the body.
        int groups = 0;
        for (VorGroup* g = r->FirstGroup(); g; g = g->SubGroup())
            ++groups;
        QCOMPARE(d->bands().size(), 2 * groups - 1);
        QVERIFY(band0(d)->VorSect()->ParentGroup->Body());
        QCOMPARE(f.main->recentList().paths(), QStringList{path});
        // The same file again activates the window that has it.
        QVERIFY(f.main->OpenReport(m_dir.path() + QStringLiteral("/./invoices.vor")));
        QCOMPARE(f.main->children().size(), 1);

        // A change shows in the caption and enables Revert.
        f.focus(band0(d));
        f.main->clickButton(QStringLiteral("lock"));
        QCOMPARE(d->caption(), r->Name + QStringLiteral(" (invoices.vor*)"));
        QVERIFY(d->action(QStringLiteral("mnuRevert"))->isEnabled());

        // Revert: the question, then the save question answered No; the file's version
        // comes back.
        f.answers = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        const QString changedCaption = d->caption();
        d->action(QStringLiteral("mnuRevert"))->trigger();
        QCOMPARE(f.messages.size(), 2);
        QCOMPARE(f.messages[0],
                 changedCaption +
                     QStringLiteral("|Last saved version of the report will be loaded\r\nand all "
                                    "latest changes will be lost, continue ?"));
        QCOMPARE(f.messages[1], QStringLiteral("Message|Report '") + d->Vorlane()->Name +
                                    QStringLiteral("' was changed, want to save?"));
        QVERIFY(!d->Vorlane()->fObjectsLocked);
        QVERIFY(!d->Vorlane()->IsDirty());
        f.messages.clear();

        // Save writes the file and clears the mark.
        f.focus(band0(d));
        f.main->clickButton(QStringLiteral("lock"));
        f.main->clickButton(QStringLiteral("save"));
        QVERIFY(!d->Vorlane()->IsDirty());
        QCOMPARE(d->caption(), d->Vorlane()->Name + QStringLiteral(" (invoices.vor)"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("<ObjectsLocked>1</ObjectsLocked>"));
        QVERIFY(f.messages.isEmpty());
    }

    void establishConnection()
    {
        DesignerFixture f;
        QVERIFY(f.main->OpenReport(copyExample()));
        frmDesigner* d = f.active();
        QAction* item = d->action(QStringLiteral("mnuEstablishConnection"));
        QCOMPARE(item->text(), QStringLiteral("Establish &Connection"));
        item->trigger();
        QCOMPARE(f.messages, QStringList{"Vorlane|Connection established succesfully"});
        QCOMPARE(item->text(), QStringLiteral("Refresh &Connection"));
        // A connection that does not open says why, and the item offers to establish one.
        f.messages.clear();
        d->Vorlane()->sConnectionString =
            QStringLiteral("Data Source=") + m_dir.filePath(QStringLiteral("none/x.sqlite"));
        item->trigger();
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(
            f.messages[0].startsWith(QStringLiteral(
                "Vorlane|First you need to set a valid connection string for the report!\n\n")),
            qPrintable(f.messages[0]));
        QCOMPARE(item->text(), QStringLiteral("Establish &Connection"));
    }

    void openFailuresKeepTheWindow()
    {
        DesignerFixture f;
        const QString path = copyExample();
        QVERIFY(f.main->OpenReport(path));
        frmDesigner* d = f.active();
        const QString caption = d->caption();
        const QString bad = writeFile(m_dir.filePath(QStringLiteral("notes.vor")), "<NOTES/>");
        QString file = bad, xml;
        QVERIFY(!d->OpenReport(file, xml, false));
        // Why the file holds no report follows the message.
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("Vorbook.LoadNew|This file is not a valid report definition !"
                                "\n\nthe root element is not REPORT: NOTES (line 1, column 1)"));
        QCOMPARE(d->caption(), caption);
        QVERIFY(d->band(0)->VorSect());
        QVERIFY(!QApplication::overrideCursor());

        // A missing file: the error report; the main window unloads the new window.
        QVERIFY(!f.main->OpenReport(m_dir.filePath(QStringLiteral("missing.vor"))));
        QVERIFY(f.messages.takeFirst().startsWith(
            QStringLiteral("OpenReport|OpenReport()\r\nError # 53")));
        QCOMPARE(f.main->children().size(), 1);
        // The Open dialog cancelled: nothing.
        f.openAnswer.clear();
        QVERIFY(!f.main->OpenReport(QString()));
        QVERIFY(f.messages.isEmpty());

        // A file larger than a report may be is not read: the error report says why.
        const QString large = m_dir.filePath(QStringLiteral("large.vor"));
        {
            QFile file(large);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(64) * 1024 * 1024 + 1)); // sparse
        }
        QString largeFile = large;
        QVERIFY(!d->OpenReport(largeFile, xml, false));
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("OpenReport|OpenReport()\r\nError # 75 was generated by "
                                "Report.Open\nCannot read \"") +
                     large + QStringLiteral("\": File too large (more than 64 MiB)"));
        QCOMPARE(d->caption(), caption);
        // A file declared UTF-8 that is not: no report in it, as it cannot be read right.
        file = writeFile(m_dir.filePath(QStringLiteral("latin.vor")),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<REPORT>\r\n"
                         "<Name>Caf\xE7</Name>\r\n</REPORT>\r\n");
        QVERIFY(!d->OpenReport(file, xml, false));
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("Vorbook.LoadNew|This file is not a valid report definition !"
                                "\n\nText that is not UTF-8 in a file declared UTF-8 (line 3, "
                                "column 10)"));
        QCOMPARE(d->caption(), caption);
        // Broken XML: the line and column where reading stopped.
        file = writeFile(m_dir.filePath(QStringLiteral("broken.vor")),
                         "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
                         "<Name>Sales</Nme>\r\n</REPORT>\r\n");
        QVERIFY(!d->OpenReport(file, xml, false));
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("Vorbook.LoadNew|This file is not a valid report definition !"
                                "\n\nStart-end tags mismatch (line 3, column 14)"));
        // Report text from an automation client: the same.
        QString none, text = QStringLiteral("<REPORT><Name>Sales</REPORT>");
        QVERIFY(!d->OpenReport(none, text, false));
        QCOMPARE(f.messages.takeFirst(),
                 QStringLiteral("Vorbook.LoadNew|This file is not a valid report definition !"
                                "\n\nStart-end tags mismatch (line 1, column 22)"));
        QCOMPARE(d->caption(), caption);
    }

    // A file holding what the program cannot keep (a group chain it has no place for, a
    // second list where it reads one, an element given twice or where the reader does not
    // look for it: the hand-made files drawn from the reader's list) is not opened: shown
    // smaller and unchanged, its next save would drop what the program left out. The message names
    // the element that has no place and its line; the window keeps the report it had, unchanged,
    // and the main window opens no new one. Handed over as text, the same.
    void filesTheProgramCannotKeepAreNotOpened_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        unkeptfiles::addRows();
        unkeptfiles::addHandMadeRows(m_dir.path());
    }
    void filesTheProgramCannotKeepAreNotOpened()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        const QString path =
            QDir::isAbsolutePath(file) ? file : QStringLiteral(VOR_TEST_DATA_DIR "/report/") + file;
        const QString message =
            QStringLiteral("Vorbook.LoadNew|This file is not a valid report definition !\n\n") +
            why;
        DesignerFixture f;
        QVERIFY(!f.main->OpenReport(path));
        QCOMPARE(f.messages, QStringList{message});
        QVERIFY(f.main->children().isEmpty());
        f.messages.clear();

        QVERIFY(f.main->OpenReport(copyExample()));
        frmDesigner* d = f.active();
        const QString caption = d->caption();
        const QString before = d->Vorlane()->SaveNew();
        QString name = path, xml;
        QVERIFY(!d->OpenReport(name, xml, false));
        QCOMPARE(f.messages.takeFirst(), message);
        QString none;
        QFile bytes(path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        xml = decodeReportFile(bytes.readAll());
        QVERIFY(!d->OpenReport(none, xml, false));
        QCOMPARE(f.messages.takeFirst(), message);
        QCOMPARE(d->caption(), caption);
        QVERIFY(!d->Vorlane()->IsDirty());
        QCOMPARE(d->Vorlane()->SaveNew(), before);
        QCOMPARE(f.main->children().size(), 1);
    }

    // A rich text of 40,000 lines opens, draws and stays drawn while the window lives.
    void longRichTextOpens()
    {
        Vorbook report;
        report.InitNewReport();
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto rtf = g->Body()->VorObjs().AddNewRTF(10, 5, 100, 25, false);
        rtf->setName(QStringLiteral("Long"));
        rtf->Value = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu "
                                    "Sans;}}\\f0\\fs24 ") +
                     QStringLiteral("x\\par ").repeated(39999) + QStringLiteral("x}");
        const QString path = m_dir.filePath(QStringLiteral("long-rtf.vor"));
        SaveReportFile(report, path);
        report.ClearReport();

        DesignerFixture f;
        QVERIFY(f.main->OpenReport(path));
        frmDesigner* d = f.active();
        QCOMPARE(d->Vorlane()->FirstGroup()->Body()->VorObjs().Objects(1)->Name(),
                 QStringLiteral("Long"));
        // Events run meanwhile: nothing lays the text out in the background.
        QTest::qWait(300);
        // The first lines are drawn in the object's box, one below the other, as many
        // as its 20 mm hold.
        SectionCanvas* c = band0(d)->Canvas();
        const QRect box =
            QRect(pixelOf(c, 10, 5), pixelOf(c, 100, 25)) & c->canvas().image().rect();
        int lines = 0;
        bool inLine = false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            bool ink = false;
            for (int x = box.left(); x <= box.right() && !ink; ++x)
                ink = qGray(c->canvas().image().pixel(x, y)) < 160;
            lines += ink && !inLine;
            inLine = ink;
        }
        QCOMPARE(lines, 4);
        QVERIFY(f.messages.isEmpty());
    }

    void saveQuestionReportsSuccessOnlyWhenSaved()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        d->Vorlane()->setIsDirty(true);
        QMdiSubWindow* sub = f.main->workspace()->activeSubWindow();
        // Yes to the save question, then a cancelled Save As: the window stays, changed.
        f.answers = QStringList{QStringLiteral("Yes")};
        f.saveAnswer.clear();
        QVERIFY(!sub->close());
        QCOMPARE(f.saveDialogs, 1);
        QCOMPARE(f.main->children().size(), 1);
        QVERIFY(d->Vorlane()->IsDirty());
        // Yes, then a Save As to a folder that does not exist: the write fails, the
        // name stays empty and the window stays.
        f.messages.clear();
        f.answers = QStringList{QStringLiteral("Yes")};
        f.saveAnswer = m_dir.filePath(QStringLiteral("no/such/folder/r.vor"));
        QVERIFY(!sub->close());
        QCOMPARE(f.messages.size(), 2);
        QVERIFY(f.messages[1].startsWith(QStringLiteral("SaveReport|Error\r\n")));
        QVERIFY(d->Vorlane()->FileName().isEmpty());
        QVERIFY(d->Vorlane()->IsDirty());
        // Yes and a good name: saved, closed.
        f.answers = QStringList{QStringLiteral("Yes")};
        f.saveAnswer = m_dir.filePath(QStringLiteral("new.vor"));
        QVERIFY(sub->close());
        QVERIFY(QFile::exists(f.saveAnswer));
        QCOMPARE(f.main->children().size(), 0);
        QCOMPARE(f.main->recentList().paths().first(), f.saveAnswer);
    }

    // Save As starts at the report's file, its folder and name; a new report has only its
    // title.
    void saveAsStartsAtTheReportsFile()
    {
        DesignerFixture f;
        const QString path = copyExample();
        QVERIFY(f.main->OpenReport(path));
        f.active()->SaveReportAs();
        QCOMPARE(f.saveStart, path);
        f.main->NewReport();
        f.active()->SaveReportAs();
        QCOMPARE(f.saveStart, f.active()->Vorlane()->FileTitle());
        QVERIFY(!f.saveStart.contains(u'/'));
    }

    // The program's report file dialogs: Save As starts in the folder of the report's file;
    // for a new report, and for Open, in the last folder a report was saved to or opened
    // from, whatever other file dialogs of the program looked at meanwhile.
    void reportFileDialogsStartInTheirFolder()
    {
        const QDir root(m_dir.filePath(QStringLiteral("folders")));
        for (const char* sub : {"a", "b", "elsewhere"})
            QVERIFY(root.mkpath(QString::fromLatin1(sub)));
        const QString a = root.filePath(QStringLiteral("a"));
        const QString b = root.filePath(QStringLiteral("b"));
        const QString report = writeFile(a + QStringLiteral("/r.vor"), "<REPORT/>");
        QString startedIn, offered;
        // Answers the next file dialog with `file` (empty: cancels), noting where it started.
        const auto answer = [&startedIn, &offered](const QString& file) {
            QTimer::singleShot(0, [&startedIn, &offered, file] {
                auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                startedIn = dlg->directory().absolutePath();
                offered = QFileInfo(dlg->selectedFiles().value(0)).fileName();
                if (file.isEmpty()) {
                    dlg->reject();
                    return;
                }
                dlg->selectFile(file);
                static_cast<QDialog*>(dlg)->accept(); // as the dialog's button does
            });
        };
        answer({});
        QCOMPARE(saveReportFileName(nullptr, report), QString());
        QCOMPARE(startedIn, a);
        QCOMPARE(offered, QStringLiteral("r.vor"));
        answer(b + QStringLiteral("/new.vor"));
        QCOMPARE(saveReportFileName(nullptr, report), b + QStringLiteral("/new.vor"));
        // Another file dialog (the PDF file's, say) looks elsewhere.
        {
            QFileDialog other;
            other.setDirectory(root.filePath(QStringLiteral("elsewhere")));
        }
        answer({});
        saveReportFileName(nullptr, QStringLiteral("Report1.vor"));
        QCOMPARE(startedIn, b);
        QCOMPARE(offered, QStringLiteral("Report1.vor"));
        answer(report);
        QCOMPARE(openReportFileName(nullptr, QStringLiteral("*.vor")), report);
        QCOMPARE(startedIn, b);
        answer({});
        saveReportFileName(nullptr, QStringLiteral("Report2.vor"));
        QCOMPARE(startedIn, a);
    }

    // A save the file could not be opened from again, or one onto what is no regular
    // file, is refused with why: the file there keeps every byte (a FIFO stays a FIFO),
    // and the report keeps its name and its change mark.
    void refusedSaveKeepsTheFileAndTheChange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("larger than a report file is read") << "large"
                                                           << "File too large (more than 64 MiB)";
        QTest::newRow("a FIFO at the file's place") << "fifo"
                                                    << "Not a regular file";
    }
    void refusedSaveKeepsTheFileAndTheChange()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        Vorbook* r = d->Vorlane();
        const QString path = m_dir.filePath(QStringLiteral("refused.vor"));
        QFile::remove(path);
        f.saveAnswer = path;
        d->SaveReportAs();
        QVERIFY(!r->IsDirty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();
        if (kind == u"fifo") {
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else {
            // Every character becomes an 8-byte reference: more than 64 MiB in all.
            r->Script = QString(MaxReportFileBytes / 8, QChar(0x4E2D));
        }
        r->setIsDirty(true);
        f.messages.clear();
        d->SaveReport(QString());
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages[0].startsWith(QStringLiteral("SaveReport|Error\r\n")) &&
                     f.messages[0].contains(reason) && f.messages[0].contains(path),
                 qPrintable(f.messages[0]));
        QVERIFY(r->IsDirty());
        QCOMPARE(r->FileName(), path);
        QVERIFY(d->caption().endsWith(QStringLiteral("*)")));
        struct stat st = {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        if (kind == u"fifo") {
            QVERIFY(S_ISFIFO(st.st_mode));
            QVERIFY(QFile::remove(path));
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
        }
    }

    void saveAsClearsSourceControlOnlyAfterTheWrite()
    {
        DesignerFixture f;
        f.main->NewReport();
        frmDesigner* d = f.active();
        Vorbook* r = d->Vorlane();
        r->sSSProject = QStringLiteral("$/reports");
        f.saveAnswer = m_dir.filePath(QStringLiteral("no/such/folder/r.vor"));
        d->SaveReportAs();
        QCOMPARE(r->sSSProject, QStringLiteral("$/reports"));
        QVERIFY(r->FileName().isEmpty());
        f.saveAnswer = m_dir.filePath(QStringLiteral("copy.vor"));
        d->SaveReportAs();
        QVERIFY(r->sSSProject.isEmpty());
        QCOMPARE(r->FileName(), f.saveAnswer);
        QVERIFY(!r->IsDirty());
    }

    void closingTheMainWindowStopsAtACancel()
    {
        DesignerFixture f;
        f.main->NewReport();
        f.main->NewReport();
        f.main->NewReport();
        QList<frmDesigner*> windows = f.main->children();
        windows[1]->Vorlane()->setIsDirty(true);
        f.answers = QStringList{QStringLiteral("Cancel")};
        QVERIFY(!f.main->close());
        QCOMPARE(f.main->children().size(), 2);
        QCOMPARE(f.main->children()[0], windows[1]);
        QCOMPARE(f.main->children()[1], windows[2]);
    }

    void recentList()
    {
        RecentList list;
        QVERIFY(!list.enabled());
        for (int i = 1; i <= 10; ++i)
            list.Add(QStringLiteral("/r/%1.vor").arg(i), false);
        QCOMPARE(list.count(), 9);
        QCOMPARE(list.paths().first(), QStringLiteral("/r/10.vor"));
        QCOMPARE(list.paths().last(), QStringLiteral("/r/2.vor"));
        QCOMPARE(list.captions().first(), QStringLiteral("&1 /r/10.vor"));
        // A path at position 4 moves to the top; 0-3 move down by one.
        list.Add(QStringLiteral("/r/6.vor"), false);
        QCOMPARE(list.paths().mid(0, 6), (QStringList{"/r/6.vor", "/r/10.vor", "/r/9.vor",
                                                      "/r/8.vor", "/r/7.vor", "/r/5.vor"}));
        QCOMPARE(list.count(), 9);
        list.Save();
        RecentList loaded;
        loaded.Load();
        QCOMPARE(loaded.paths(), list.paths());
        // Loading stops at the first empty key.
        settings::SaveSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("AppSettings"),
                              QStringLiteral("Recent3"), QString());
        loaded.Load();
        QCOMPARE(loaded.count(), 3);
        // Removing the only entry leaves one free item, and the menu disabled.
        RecentList one;
        one.Add(QStringLiteral("/a.vor"), false);
        one.Remove(0);
        QCOMPARE(one.count(), 1);
        QVERIFY(!one.enabled());
    }

    void aRecentEntryThatNoLongerOpensIsRemoved()
    {
        DesignerFixture f;
        f.main->AddToRecentList(m_dir.filePath(QStringLiteral("gone.vor")), false);
        f.main->AddToRecentList(copyExample(), false);
        QCOMPARE(f.main->recentList().count(), 2);
        auto* menu = f.main->findChild<QMenu*>(QStringLiteral("mnuRecentFiles"));
        QAction* second = menu->findChild<QAction*>(QStringLiteral("mnuRecentFile1"));
        QVERIFY(second);
        second->trigger();
        QTRY_COMPARE(f.messages.size(), 1);
        QCOMPARE(f.main->recentList().paths().size(), 1);
    }

    // Each new report's window lies wholly inside the workspace, most of its size, and
    // is the active one: the one the toolbar's commands act on.
    void newWindowsInsideTheWorkspace()
    {
        DesignerFixture f;
        const QRect area = f.main->workspace()->viewport()->rect();
        for (int i = 0; i < 4; ++i) {
            if (i == 3) {
                f.main->OpenReport(copyExample());
            } else {
                QVERIFY(f.main->NewReport());
            }
            QMdiSubWindow* sub = f.main->workspace()->activeSubWindow();
            QVERIFY(sub);
            QCOMPARE(sub->widget(), f.main->children().last());
            QCOMPARE(f.active(), f.main->children().last());
            QVERIFY2(area.contains(sub->geometry()),
                     qPrintable(QStringLiteral("window %1 at %2,%3 %4x%5")
                                    .arg(i)
                                    .arg(sub->x())
                                    .arg(sub->y())
                                    .arg(sub->width())
                                    .arg(sub->height())));
            QVERIFY(sub->width() >= area.width() * 2 / 3 && sub->height() >= area.height() * 2 / 3);
        }
        // A later window does not hide behind an earlier one at the same place.
        const QList<QMdiSubWindow*> subs = f.main->workspace()->subWindowList();
        QVERIFY(subs[0]->pos() != subs[1]->pos());
    }

    // Cascading keeps every window inside the workspace at most of its size, a title
    // bar apart, with the active one on top and still active.
    void cascadeKeepsAUsefulSize()
    {
        DesignerFixture f;
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.main->NewReport());
        QMdiArea* area = f.main->workspace();
        QMdiSubWindow* active = area->subWindowList()[1];
        area->setActiveSubWindow(active);
        f.active()->action(QStringLiteral("mnuWinCascade"))->trigger();
        const QRect room = area->viewport()->rect();
        QList<QPoint> places;
        for (QMdiSubWindow* sub : area->subWindowList()) {
            QVERIFY(room.contains(sub->geometry()));
            QVERIFY2(sub->width() >= room.width() * 2 / 3 && sub->height() >= room.height() * 2 / 3,
                     qPrintable(QStringLiteral("%1 x %2").arg(sub->width()).arg(sub->height())));
            QVERIFY(!places.contains(sub->pos()));
            places << sub->pos();
        }
        QCOMPARE(area->activeSubWindow(), active);
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), active);
    }

    void placementInTheSettings()
    {
        const QString app = QStringLiteral("VorlaneDesigner");
        const QString sec = QStringLiteral("AppSettings");
        double tpp = 15;
        {
            DesignerFixture f;
            // First start: nine tenths of the screen's free area, in its middle.
            tpp = 1440.0 / f.main->logicalDpiX();
            const QRect free = f.main->screen()->availableGeometry();
            const QRect twips = f.main->storedPlacementTwips();
            const QRect first(qRound(twips.x() / tpp), qRound(twips.y() / tpp),
                              qRound(twips.width() / tpp), qRound(twips.height() / tpp));
            QVERIFY2(qAbs(first.width() - free.width() * 0.9) <= 1 &&
                         qAbs(first.height() - free.height() * 0.9) <= 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(first.width()).arg(first.height())));
            QVERIFY(qAbs(first.center().x() - free.center().x()) <= 1);
            QVERIFY(qAbs(first.center().y() - free.center().y()) <= 1);
            f.main->setGeometry(40, 50, 600, 400);
        }
        const QString width = QString::number(qRound64(600 * tpp));
        QCOMPARE(settings::GetSetting(app, sec, QStringLiteral("WinWidth")), width);
        QCOMPARE(settings::GetSetting(app, sec, QStringLiteral("WinHeight")),
                 QString::number(qRound64(400 * tpp)));
        {
            DesignerFixture f;
            QCOMPARE(f.main->storedPlacementTwips().width(), width.toInt());
            f.main->showMaximized();
        }
        // Closed while maximised: the earlier placement stays.
        QCOMPARE(settings::GetSetting(app, sec, QStringLiteral("WinWidth")), width);
        // All nine recent keys are written, the unused ones empty.
        QStringList keys;
        for (const auto& kv : settings::GetAllSettings(app, sec))
            keys << kv.first;
        for (int i = 0; i <= 8; ++i)
            QVERIFY(keys.contains(QStringLiteral("Recent%1").arg(i)));
    }
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
