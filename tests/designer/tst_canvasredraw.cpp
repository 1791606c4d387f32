// What the section canvases show after an edit: the guide line and the selection handles
// are drawn inverted on a kept picture, so a command that forgets to take one away leaves
// it standing where no object is. Each case edits through the designer window as the
// user does and compares every band, as the widget shows it, with the same band drawn
// afresh from its objects and their selection.
#include "objects/ObjectClipboard.h"
#include "objects/UndoJournal.h"
#include "objects/VorObjects.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/designer/DesignerFixture.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// An object's corners, whole millimetres.
QRect boxOf(const IVorObject& o)
{
    return QRect(QPoint(o.Left(), o.Top()), QPoint(o.Right(), o.Bottom()));
}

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

    Report makeReport(const std::function<void(DesignerServices&)>& adjust = {})
    {
        Report r;
        r.f = std::make_unique<DesignerFixture>(adjust);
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

    // A mouse event on a canvas at (x, y) millimetres as the window system sends it:
    // `held` are the buttons down during it.
    static void send(SectionCanvas* c, QEvent::Type type, Qt::MouseButton button,
                     Qt::MouseButtons held, float x, float y)
    {
        const double mmPerPixel = c->toMillimetresX(1);
        const QPointF at(x / mmPerPixel, y / mmPerPixel);
        QMouseEvent e(type, at, c->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    }

    // The report as Save writes it.
    QByteArray saved(Report& r)
    {
        const QString file = m_dir.filePath(QStringLiteral("saved.vor"));
        r.d->SaveReport(file);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Presses the left button for a gesture in the body and drags 11 mm across and 1 mm
    // down with it held: a move of the selected rectangle (20,4)-(60,14), its lower
    // right handle (just outside its corner), or a rubber band from an empty place. The
    // point where the pointer then is; `start` gets the press point.
    static QPointF startGesture(Report& r, const QString& gesture, QPointF* start = nullptr)
    {
        SectionCanvas* c = r.body->Canvas();
        QPointF from(30, 8);
        if (gesture == u"resize") {
            from = QPointF(61, 15);
            send(c, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 61, 15); // the handle
        } else if (gesture == u"rubber") {
            from = QPointF(70, 1);
        }
        const QPointF to = from + QPointF(11, 1);
        send(c, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from.x(), from.y());
        send(c, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from.x() + 5, from.y());
        send(c, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to.x(), to.y());
        if (start)
            *start = from;
        return to;
    }

    static QString stale(const Report& r)
    {
        QStringList found;
        for (VorGroupSection* b : {r.header, r.body, r.footer})
            if (const QString s = staleDrawing(b); !s.isEmpty())
                found << s;
        return found.join(QStringLiteral("; "));
    }

    // A mouse event on a band's own surface (its height grip along the lower edge) at
    // `y` pixels from its top, as the window system sends it.
    static void sendBand(VorGroupSection* band, QEvent::Type type, Qt::MouseButton button,
                         Qt::MouseButtons held, int y)
    {
        const QPointF at(100, y);
        QMouseEvent e(type, at, band->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(band, &e);
    }

    // The rows of modalWindowEndsTheGesture for the body's height grip, pressed and
    // dragged 40 pixels down: F3 (Section Properties), the right button and another
    // window end the drag first, as its release at the last point would. The band keeps
    // the height it shows, the section takes it and the report is changed; the drag
    // is over, so the pointer moving on changes no height and names the objects it
    // passes. The grip's press takes the selection away, so F4 and Enter open nothing
    // and the drag goes on until its release.
    void gripDragEndsFirst(Report& r, const QString& opener, std::function<void()>& look,
                           QStringList& seen)
    {
        VorGroupSection* b = r.body;
        SectionCanvas* c = b->Canvas();
        Vorbook* report = r.d->Vorlane();
        look = [&] {
            seen << QStringLiteral("grip held %1, band %2 mm, section %3 mm, changed %4, "
                                   "modes %5 %6, stale: %7")
                        .arg(b->fResizing ? u"yes" : u"no")
                        .arg(b->SectionHeight())
                        .arg(b->VorSect()->Height)
                        .arg(report->IsDirty() ? u"yes" : u"no")
                        .arg(report->Status)
                        .arg(c->Status())
                        .arg(stale(r));
        };
        (void)saved(r);
        QVERIFY(!report->IsDirty());
        const qint32 before = b->VorSect()->Height;
        const int grip = b->height() - 1;
        sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip);
        sendBand(b, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip);
        QVERIFY(b->fResizing);
        sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + 20);
        sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + 40);
        // 40 pixels are 600 twips, some 10.6 mm, from a press a pixel above the band's
        // lower edge.
        const qint32 dragged = b->SectionHeight();
        QCOMPARE(dragged, before + 10);
        QCOMPARE(b->VorSect()->Height, before); // the section follows when the drag ends

        if (opener == u"F3") {
            QTest::keyClick(b, Qt::Key_F3);
        } else if (opener == u"F4") {
            QTest::keyClick(b, Qt::Key_F4);
        } else if (opener == u"Enter") {
            QTest::keyClick(b, Qt::Key_Return);
        } else if (opener == u"right button") {
            // The band holds the pointer while its button is down: the press is its own.
            sendBand(b, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
                     grip + 40);
            QVERIFY(!QApplication::activePopupWidget());
            look();
        } else if (opener == u"another window") {
            QWidget other;
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            look();
            other.close();
            r.f->focus(b);
        }
        const bool opens = opener != u"F4" && opener != u"Enter";
        const QString ended = QStringLiteral("grip held no, band %1 mm, section %1 mm, changed "
                                             "yes, modes 0 0, stale: ")
                                  .arg(dragged);
        QCOMPARE(seen, opens ? QStringList{ended} : QStringList{});
        if (!opens) {
            // Nothing took the release: it ends the drag where it stands.
            QVERIFY(b->fResizing);
            sendBand(b, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grip + 40);
        }

        // The release went elsewhere; the pointer moves on over the band's lower edge
        // with no button held, and then over the rectangle and to an empty place.
        sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip + 80);
        sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip + 60);
        QVERIFY(!b->fResizing);
        QCOMPARE(b->SectionHeight(), dragged);
        QCOMPARE(b->VorSect()->Height, dragged);
        QVERIFY(report->IsDirty());
        c->mouseMove(0, 0, 30, 8);
        QVERIFY2(r.d->panelText(2).endsWith(QStringLiteral("x1,y1:(20; 4) - x2,y2:(60; 14)")),
                 qPrintable(r.d->panelText(2)));
        c->mouseMove(0, 0, 150, 10);
        QCOMPARE(stale(r), QString());
        QVERIFY(saved(r).contains(QStringLiteral("<Height>%1</Height>").arg(dragged).toLatin1()));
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

    // A dialog, the context menu or another window that opens while the left button
    // is held on a canvas ends the gesture first, as its release at the last point
    // would: the dialog finds the report idle and a move already one undo step, the
    // canvas behind it shows no rubber band, outline or guide line, and once it has
    // closed, a move with no button held moves nothing. Undo then puts the object back
    // where the press found it.
    void modalWindowEndsTheGesture_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("opener");
        for (const char* gesture : {"move", "resize", "rubber", "grip"})
            for (const char* opener :
                 {"F3", "F4", "Enter", "right button", "another window", "double click"}) {
                // Object Properties needs a selection, which a rubber band's press clears.
                // (The grip's press clears it too: its rows show that nothing opens.)
                const bool needsSelection =
                    qstrcmp(opener, "F4") == 0 || qstrcmp(opener, "Enter") == 0;
                if (qstrcmp(gesture, "rubber") == 0 && needsSelection)
                    continue;
                // A double click follows a drag back to the press point, which for the
                // handle (outside the corner) is a resize of its own; the grip has none.
                if ((qstrcmp(gesture, "resize") == 0 || qstrcmp(gesture, "grip") == 0) &&
                    qstrcmp(opener, "double click") == 0)
                    continue;
                QTest::addRow("%s, %s", gesture, opener)
                    << QString::fromLatin1(gesture) << QString::fromLatin1(opener);
            }
    }

    void modalWindowEndsTheGesture()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, opener);
        // What the window opened sees: the modes, the undo steps, stale drawing behind it.
        std::function<void()> look;
        QStringList seen;
        Report r = makeReport([&look](DesignerServices& s) {
            s.dialogs.objectProperties = [&look](QWidget*, Vorbook&, VorGroupSection&) { look(); };
            s.dialogs.sectionProperties = [&look](QWidget*, Vorbook&, VorGroupSection&) { look(); };
        });
        SectionCanvas* c = r.body->Canvas();
        Vorbook* report = r.d->Vorlane();
        const IVorObjectPtr rect = c->VorObjs()->Item(1);
        look = [&] {
            seen << QStringLiteral("modes %1 %2, undo steps %3, stale: %4")
                        .arg(report->Status)
                        .arg(c->Status())
                        .arg(report->stackUndo->Count())
                        .arg(stale(r));
        };
        click(r, r.body, 30, 8);
        if (gesture == u"grip")
            return gripDragEndsFirst(r, opener, look, seen);
        const QByteArray before = saved(r);
        const QRect unmoved = boxOf(*rect);
        QPointF start;
        const QPointF last = startGesture(r, gesture, &start);

        if (opener == u"F3") {
            QTest::keyClick(r.body, Qt::Key_F3);
        } else if (opener == u"F4") {
            QTest::keyClick(r.body, Qt::Key_F4);
        } else if (opener == u"Enter") {
            QTest::keyClick(r.body, Qt::Key_Return);
        } else if (opener == u"right button") {
            QTimer closer;
            connect(&closer, &QTimer::timeout, this, [&] {
                if (QWidget* menu = QApplication::activePopupWidget()) {
                    look();
                    menu->close();
                }
            });
            closer.start(5);
            send(c, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
                 last.x(), last.y());
        } else if (opener == u"another window") {
            QWidget other;
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            look();
            other.close();
            r.f->focus(r.body);
        } else if (opener == u"double click") {
            // The drag comes back to where it began and the button comes up (nothing
            // changed, no undo step), then the second press of a double click.
            send(c, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start.x(), start.y());
            send(c, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, start.x(), start.y());
            send(c, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, start.x(),
                 start.y());
        }
        const int steps = gesture == u"rubber" || opener == u"double click" ? 0 : 1;
        QCOMPARE(seen, QStringList{QStringLiteral("modes 0 0, undo steps %1, stale: ").arg(steps)});

        // The release went to the window that opened; the pointer moves on with no
        // button held, to an empty place.
        const QRect placed = boxOf(*rect);
        send(c, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 150, 10);
        send(c, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 155, 11);
        QCOMPARE(boxOf(*rect), placed);
        QCOMPARE(report->Status, 0);
        QCOMPARE(c->Status(), 0);
        QCOMPARE(report->stackUndo->Count(), steps);
        QCOMPARE(stale(r), QString());
        if (steps == 0)
            QCOMPARE(placed, unmoved);
        else if (gesture == u"move")
            QCOMPARE(placed, QRect(QPoint(31, 5), QPoint(71, 15)));
        else
            QCOMPARE(placed, QRect(QPoint(20, 4), QPoint(72, 16)));
        if (steps) {
            r.d->action(QStringLiteral("mnuUndo"))->trigger();
            QCOMPARE(saved(r), before);
        }
    }

    // Delete or Cut pressed while a drag holds the button takes the objects from where
    // the press found them: the release then does nothing, and Undo gives them back
    // there, leaving the saved report byte for byte as it was.
    void deleteDuringADragGivesThePlaceBack_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("cut");
        for (const char* gesture : {"move", "resize"}) {
            QTest::addRow("Delete during a %s", gesture) << QString::fromLatin1(gesture) << false;
            QTest::addRow("Cut during a %s", gesture) << QString::fromLatin1(gesture) << true;
        }
    }

    void deleteDuringADragGivesThePlaceBack()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, cut);
        Report r = makeReport();
        SectionCanvas* c = r.body->Canvas();
        VorObjects* objs = c->VorObjs();
        const IVorObjectPtr rect = objs->Item(1);
        click(r, r.body, 30, 8);
        const QByteArray before = saved(r);
        const QPointF last = startGesture(r, gesture);
        if (cut)
            QTest::keyClick(r.body, Qt::Key_X, Qt::ControlModifier);
        else
            QTest::keyClick(r.body, Qt::Key_Delete);
        QCOMPARE(objs->Count(), 1);
        send(c, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, last.x(), last.y());
        send(c, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 150, 10);
        QCOMPARE(objs->Count(), 1);
        QCOMPARE(r.d->Vorlane()->stackUndo->Count(), 1);
        QCOMPARE(stale(r), QString());
        if (cut) {
            // The copy is the rectangle as it stood before the drag.
            const ObjectClipboard& clipboard = r.d->Vorlane()->objectClipboard();
            QCOMPARE(clipboard.Count(), 1);
            QCOMPARE(boxOf(*clipboard.copies().front()).size(), QSize(41, 11));
        }

        QTest::keyClick(r.body, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(objs->Count(), 2);
        QCOMPARE(boxOf(*rect), QRect(QPoint(20, 4), QPoint(60, 14)));
        QCOMPARE(saved(r), before);
        QCOMPARE(stale(r), QString());
        // Redo takes it out again, and a second Undo gives it back once more.
        QTest::keyClick(r.body, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(objs->Count(), 1);
        QTest::keyClick(r.body, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(saved(r), before);
    }

    // After a dialog has changed the selected object, the status bar shows where it
    // stands now, not where it was when the pointer last passed over it.
    void dialogEditShowsInTheStatusBar()
    {
        Report r = makeReport([](DesignerServices& s) {
            s.dialogs.objectProperties = [](QWidget*, Vorbook&, VorGroupSection& band) {
                VorObjects* objs = band.Canvas()->VorObjs();
                const IVorObjectPtr obj = objs->SelectedObject();
                const std::vector<IVorObjectPtr> before{undo::Snapshot(obj)};
                obj->VorObj().Move(25, 6, obj->Width(), obj->Height());
                objs->RecordChanged({obj}, before);
                band.Canvas()->DrawAll();
            };
        });
        click(r, r.body, 30, 8);
        QVERIFY2(r.d->panelText(2).endsWith(QStringLiteral("x1,y1:(20; 4) - x2,y2:(60; 14)")),
                 qPrintable(r.d->panelText(2)));
        QTest::keyClick(r.body, Qt::Key_F4);
        QCOMPARE(boxOf(*r.body->Canvas()->VorObjs()->Item(1)),
                 QRect(QPoint(25, 6), QPoint(65, 16)));
        QVERIFY2(r.d->panelText(2).endsWith(QStringLiteral("x1,y1:(25; 6) - x2,y2:(65; 16)")),
                 qPrintable(r.d->panelText(2)));
    }

    // After every change of the undo stack the status bar names the selected object
    // where it stands now: a move by keys, a property dialog, Delete, and the Undo and
    // Redo of each. Panel 1 counts the selection.
    void undoStackChangesShowTheSelection_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("place"); // the rectangle's corners; empty: none shown
        QTest::addColumn<int>("selected");
        const QString at20 = QStringLiteral("x1,y1:(20; 4) - x2,y2:(60; 14)");
        const QString at21 = QStringLiteral("x1,y1:(21; 4) - x2,y2:(61; 14)");
        const QString at25 = QStringLiteral("x1,y1:(25; 6) - x2,y2:(65; 16)");
        QTest::newRow("Ctrl+Right") << QStringList{"ctrl+right"} << at21 << 1;
        QTest::newRow("Ctrl+Right, Undo") << QStringList{"ctrl+right", "undo"} << at20 << 1;
        QTest::newRow("Ctrl+Right, Undo, Redo")
            << QStringList{"ctrl+right", "undo", "redo"} << at21 << 1;
        QTest::newRow("Ctrl+Right, Ctrl+Z, Ctrl+Y (keys)")
            << QStringList{"ctrl+right", "ctrl+z", "ctrl+y"} << at21 << 1;
        QTest::newRow("property dialog") << QStringList{"F4"} << at25 << 1;
        QTest::newRow("property dialog, Undo") << QStringList{"F4", "undo"} << at20 << 1;
        QTest::newRow("property dialog, Undo, Redo")
            << QStringList{"F4", "undo", "redo"} << at25 << 1;
        QTest::newRow("Delete, Undo") << QStringList{"delete", "undo"} << at20 << 1;
        QTest::newRow("Delete, Undo, Redo")
            << QStringList{"delete", "undo", "redo"} << QString() << 0;
    }

    void undoStackChangesShowTheSelection()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, place);
        QFETCH(int, selected);
        Report r = makeReport([](DesignerServices& s) {
            // The dialog moves the selected object to (25, 6).
            s.dialogs.objectProperties = [](QWidget*, Vorbook&, VorGroupSection& band) {
                VorObjects* objs = band.Canvas()->VorObjs();
                const IVorObjectPtr obj = objs->SelectedObject();
                const std::vector<IVorObjectPtr> before{undo::Snapshot(obj)};
                obj->VorObj().Move(25, 6, obj->Width(), obj->Height());
                objs->RecordChanged({obj}, before);
                band.Canvas()->DrawAll();
            };
        });
        click(r, r.body, 30, 8);
        for (const QString& step : steps) {
            if (step == u"ctrl+right")
                QTest::keyClick(r.body, Qt::Key_Right, Qt::ControlModifier);
            else if (step == u"ctrl+z")
                QTest::keyClick(r.body, Qt::Key_Z, Qt::ControlModifier);
            else if (step == u"ctrl+y")
                QTest::keyClick(r.body, Qt::Key_Y, Qt::ControlModifier);
            else if (step == u"F4")
                QTest::keyClick(r.body, Qt::Key_F4);
            else if (step == u"delete")
                QTest::keyClick(r.body, Qt::Key_Delete);
            else if (step == u"undo")
                r.d->action(QStringLiteral("mnuUndo"))->trigger();
            else if (step == u"redo")
                r.d->action(QStringLiteral("mnuRedo"))->trigger();
        }
        QCOMPARE(r.d->panelText(1), QStringLiteral("%1 Objects Selected").arg(selected));
        if (place.isEmpty())
            QCOMPARE(r.d->panelText(2), QString());
        else
            QVERIFY2(r.d->panelText(2).endsWith(place),
                     qPrintable(QStringLiteral("panel 2: \"%1\"").arg(r.d->panelText(2))));
        QCOMPARE(stale(r), QString());
    }

    // Every way of closing a report while a button is held (the body's height grip
    // dragged 40 pixels down, or its rectangle dragged 11 mm across) ends the gesture
    // first, as its release at the last point would: the report is changed, so closing
    // asks whether to save it; Cancel keeps the window with the height or the place it
    // shows, the drag over.
    void closingEndsTheGestureFirst_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("way");
        for (const char* gesture : {"grip", "move"})
            for (const char* way : {"Ctrl+W", "File › Close", "Close All", "Exit",
                                    "the window's close box", "the main window's close box"})
                QTest::addRow("%s, %s", gesture, way)
                    << QString::fromLatin1(gesture) << QString::fromUtf8(way);
    }
    void closingEndsTheGestureFirst()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, way);
        Report r = makeReport();
        VorGroupSection* b = r.body;
        SectionCanvas* c = b->Canvas();
        Vorbook* report = r.d->Vorlane();
        const IVorObjectPtr rect = c->VorObjs()->Item(1);
        (void)saved(r);
        const qint32 before = b->VorSect()->Height;
        const QRect unmoved = boxOf(*rect);
        if (gesture == u"grip") {
            r.f->focus(b);
            const int grip = b->height() - 1;
            sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grip);
            sendBand(b, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip);
            sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + 20);
            sendBand(b, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + 40);
            QVERIFY(b->fResizing);
            QCOMPARE(b->SectionHeight(), before + 10);
            // The height is the band's alone until the drag ends.
            QVERIFY(!report->IsDirty());
        } else {
            click(r, b, 30, 8);
            startGesture(r, gesture);
            QCOMPARE(c->Status(), 7);
        }

        r.f->answers = {QStringLiteral("Cancel")};
        auto* sub = qobject_cast<QMdiSubWindow*>(r.d->parentWidget());
        QVERIFY(sub);
        if (way == u"Ctrl+W")
            QTest::keyClick(b, Qt::Key_W, Qt::ControlModifier);
        else if (way == u"File › Close")
            r.d->action(QStringLiteral("mnuClose"))->trigger();
        else if (way == u"Close All")
            r.d->action(QStringLiteral("mnuCloseAll"))->trigger();
        else if (way == u"Exit")
            r.d->action(QStringLiteral("mnuExit"))->trigger();
        else if (way == u"the window's close box")
            sub->close();
        else
            r.f->main->close();
        QCOMPARE(r.f->messages.size(), 1);
        QVERIFY2(r.f->messages.constFirst().endsWith(QStringLiteral("was changed, want to save?")),
                 qPrintable(r.f->messages.constFirst()));
        QVERIFY(r.f->main->isVisible());
        QCOMPARE(r.f->main->activeDesigner(), r.d);
        QVERIFY(report->IsDirty());
        QVERIFY(!b->fResizing);
        QCOMPARE(report->Status, 0);
        QCOMPARE(c->Status(), 0);
        if (gesture == u"grip") {
            QCOMPARE(b->VorSect()->Height, before + 10);
            QVERIFY(saved(r).contains(
                QStringLiteral("<Height>%1</Height>").arg(before + 10).toLatin1()));
        } else {
            QCOMPARE(boxOf(*rect), unmoved.translated(11, 1));
            QCOMPARE(report->stackUndo->Count(), 1);
            QVERIFY(saved(r).contains(
                QStringLiteral("<X1>%1</X1>").arg(unmoved.left() + 11).toLatin1()));
        }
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
