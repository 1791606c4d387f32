// What the section canvases show after an edit: the guide line and the selection handles
// are drawn inverted on a kept picture, so a command that forgets to take one away leaves
// it standing where no object is. Each case edits through the designer window as the
// user does and compares every band, as the widget shows it, with the same band drawn
// afresh from its objects and their selection.
#include "objects/VorObjects.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"

#include <QScrollBar>
#include <QTest>

namespace {

// The first point where two pictures differ, for the failure message.
QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name());
    return QString();
}

// The band's canvas as the user sees it, and as it is when drawn anew: its objects, the
// handles of the selected ones, and no guide line.
QString staleDrawing(VorGroupSection* band)
{
    SectionCanvas* c = band->Canvas();
    const QImage shown = c->grab().toImage();
    c->DrawAll();
    const QImage fresh = c->grab().toImage();
    const QString where = firstDifference(shown, fresh);
    return where.isEmpty() ? where : band->Caption() + QStringLiteral(" at ") + where;
}

} // namespace

class TestCanvasRedraw : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A report with a group around the body: bands header, body and footer, with a
    // rectangle in each and a line in the body.
    struct Report
    {
        std::unique_ptr<DesignerFixture> f;
        frmDesigner* d = nullptr;
        VorGroupSection* header = nullptr;
        VorGroupSection* body = nullptr;
        VorGroupSection* footer = nullptr;
    };

    Report makeReport()
    {
        Report r;
        r.f = std::make_unique<DesignerFixture>();
        r.f->main->NewReport();
        r.d = r.f->active();
        r.f->inputAnswer = QStringLiteral("Outer");
        r.d->InsertGroup();
        r.body = r.d->band(0);
        r.header = r.d->band(1);
        r.footer = r.d->band(2);
        for (VorGroupSection* b : {r.header, r.body, r.footer}) {
            b->resize(900, b->height());
            b->Canvas()->VorObjs()->AddNewShape(1, 20, 4, 60, 14, false);
        }
        r.body->Canvas()->VorObjs()->AddNewShape(0, 90, 5, 140, 15, false);
        for (VorGroupSection* b : {r.header, r.body, r.footer})
            b->Canvas()->DrawAll();
        r.d->Vorlane()->setIsDirty(false);
        return r;
    }

    // A click on (x, y) of a band, the pointer resting there afterwards, as the user
    // selects an object; the guide line then stands at the object's left edge.
    static void click(Report& r, VorGroupSection* band, float x, float y, int shift = 0)
    {
        r.f->focus(band);
        SectionCanvas* c = band->Canvas();
        c->mouseMove(0, shift, x, y);
        c->mousePress(1, shift, x, y);
        c->mouseRelease(1, shift, x, y);
        c->mouseMove(0, shift, x, y);
    }

    static QString stale(const Report& r)
    {
        QStringList found;
        for (VorGroupSection* b : {r.header, r.body, r.footer})
            if (const QString s = staleDrawing(b); !s.isEmpty())
                found << s;
        return found.join(QStringLiteral("; "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
    }

    // Each command runs with the pointer still over the place where the object was, as
    // after a key press or a menu shortcut.
    void commandsLeaveNoGuideOrHandles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Delete") << "delete";
        QTest::newRow("Cut") << "cut";
        QTest::newRow("Undo of a move") << "undo";
        QTest::newRow("Undo of a move, then Redo") << "redo";
        QTest::newRow("Select All in another band") << "selectall";
        QTest::newRow("a click on an empty place of another band") << "otherband";
    }

    void commandsLeaveNoGuideOrHandles()
    {
        QFETCH(QString, command);
        Report r = makeReport();
        if (command == QLatin1String("undo") || command == QLatin1String("redo")) {
            // The body's rectangle dragged 30 mm to the right; the pointer rests on it.
            click(r, r.body, 30, 8);
            SectionCanvas* c = r.body->Canvas();
            c->mousePress(1, 0, 30, 8);
            c->mouseMove(1, 0, 45, 8);
            c->mouseRelease(1, 0, 60, 8);
            c->mouseMove(0, 0, 60, 8);
            QCOMPARE(c->VorObjs()->Item(1)->Left(), 50);
        } else {
            click(r, r.body, 30, 8);
        }
        QCOMPARE(r.d->panelText(1), QStringLiteral("1 Objects Selected"));

        if (command == QLatin1String("delete")) {
            r.d->action(QStringLiteral("mnuDelete"))->trigger();
        } else if (command == QLatin1String("cut")) {
            r.d->action(QStringLiteral("mnuCut"))->trigger();
        } else if (command == QLatin1String("undo")) {
            r.d->action(QStringLiteral("mnuUndo"))->trigger();
            QCOMPARE(r.body->Canvas()->VorObjs()->Item(1)->Left(), 20);
        } else if (command == QLatin1String("redo")) {
            r.d->action(QStringLiteral("mnuUndo"))->trigger();
            r.d->action(QStringLiteral("mnuRedo"))->trigger();
            QCOMPARE(r.body->Canvas()->VorObjs()->Item(1)->Left(), 50);
        } else if (command == QLatin1String("selectall")) {
            r.f->focus(r.footer);
            r.d->action(QStringLiteral("mnuSelectAll0"))->trigger();
        } else if (command == QLatin1String("otherband")) {
            click(r, r.header, 150, 10);
            QCOMPARE(r.d->panelText(1), QStringLiteral("0 Objects Selected"));
        }
        QCOMPARE(stale(r), QString());
    }

    // The handles of a band that the user left stay exactly those of its selection: none
    // once its objects are deselected, also while another band is the active one.
    void inactiveBandsShowTheirSelectionOnly_data()
    {
        QTest::addColumn<QString>("flow");
        for (const char* f : {"click", "drag", "rubber", "keys", "shift", "resize", "grip",
                              "undoelsewhere", "scroll", "fieldtool", "rectool", "paste"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void inactiveBandsShowTheirSelectionOnly()
    {
        QFETCH(QString, flow);
        Report r = makeReport();
        SectionCanvas* h = r.header->Canvas();
        if (flow == u"click") {
            click(r, r.header, 30, 8);
        } else if (flow == u"drag") {
            click(r, r.header, 30, 8);
            h->mousePress(1, 0, 30, 8);
            h->mouseMove(1, 0, 35, 9);
            h->mouseMove(1, 0, 40, 10);
            h->mouseRelease(1, 0, 40, 10);
        } else if (flow == u"rubber") {
            r.f->focus(r.header);
            h->mousePress(1, 0, 10, 1);
            h->mouseMove(1, 0, 50, 10);
            h->mouseMove(1, 0, 70, 16);
            h->mouseRelease(1, 0, 70, 16);
        } else if (flow == u"keys") {
            click(r, r.header, 30, 8);
            QTest::keyClick(r.header, Qt::Key_Right, Qt::ControlModifier);
            QTest::keyClick(r.header, Qt::Key_Down, Qt::ShiftModifier);
        } else if (flow == u"shift") {
            click(r, r.header, 30, 8);
            click(r, r.footer, 30, 8, 1);
        } else if (flow == u"resize") {
            click(r, r.header, 30, 8);
            h->mouseMove(0, 0, 60, 14); // the lower right handle
            h->mousePress(1, 0, 60, 14);
            h->mouseMove(1, 0, 65, 15);
            h->mouseRelease(1, 0, 70, 16);
        } else if (flow == u"grip") {
            click(r, r.header, 30, 8);
            QTest::mousePress(r.header, Qt::LeftButton, {}, QPoint(100, r.header->height() - 1));
            QTest::mouseMove(r.header, QPoint(100, r.header->height() + 10));
            QTest::mouseRelease(r.header, Qt::LeftButton, {}, QPoint(100, r.header->height() + 10));
        } else if (flow == u"undoelsewhere") {
            click(r, r.header, 30, 8);
            h->mousePress(1, 0, 30, 8);
            h->mouseMove(1, 0, 40, 10);
            h->mouseRelease(1, 0, 40, 10);
            click(r, r.body, 30, 8);
            r.d->action(QStringLiteral("mnuUndo"))->trigger();
        } else if (flow == u"scroll") {
            click(r, r.header, 30, 8);
            r.d->horizontalBar()->setValue(5);
        } else if (flow == u"fieldtool") {
            click(r, r.header, 30, 8);
            r.f->focus(r.body);
            r.f->main->clickButton(QStringLiteral("newfld"));
            r.body->Canvas()->mousePress(1, 0, 100, 2);
            r.body->Canvas()->mouseRelease(1, 0, 100, 2);
        } else if (flow == u"rectool") {
            click(r, r.header, 30, 8);
            r.f->focus(r.body);
            r.f->main->clickButton(QStringLiteral("newrect"));
            r.body->Canvas()->mousePress(1, 0, 100, 2);
            r.body->Canvas()->mouseMove(1, 0, 110, 8);
            r.body->Canvas()->mouseRelease(1, 0, 120, 10);
        } else if (flow == u"paste") {
            click(r, r.header, 30, 8);
            r.d->action(QStringLiteral("mnuCopy"))->trigger();
            click(r, r.body, 150, 3);
            r.d->action(QStringLiteral("mnuPaste"))->trigger();
        }
        // Then the user clicks an empty place of the footer and rests the pointer there.
        click(r, r.footer, 150, 10);
        QCOMPARE(r.d->panelText(1), QStringLiteral("0 Objects Selected"));
        QCOMPARE(stale(r), QString());
    }
};

QTEST_MAIN(TestCanvasRedraw)
#include "tst_canvasredraw.moc"
