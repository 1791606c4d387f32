/*
 * Drives the print dialog's static GetSettings through its modal run and checks what it writes
 * back into the caller's page range, copy count, collate and OK variables. run starts GetSettings
 * and hands the shown frmPrint to a callback once it is the active modal widget. Meanwhile a timer
 * logs each message box and clicks it away. play turns a comma-separated step list into clicks,
 * typed text and focus-outs. The data-driven rows pin the range rules, and the other tests check
 * widget states, the desktop's number notation, the layout and the Enter key.
 */
#include "platform/vb/Locale.h"
#include "preview/frmPrint.h"
#include "tests/dialogs/DialogLayout.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"
#include "widgets/VorSpin.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// What GetSettings left in the variables it was given, plus every message box seen while the
// dialog was up.
struct Result
{
    qint32 from, to;
    qint16 copies;
    // run sets both to true before the call, so a false here shows that GetSettings wrote it.
    bool collate, ok;
    QStringList messages; // the message boxes shown, as "title|text"
};

// Sends a FocusOut straight to the box. Its focus-out handling, such as the clamping editingRules
// checks, then runs without moving real focus or needing an active window.
void leave(QLineEdit* box)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
}

// Runs GetSettings and lets `act` work on the shown dialog.
Result run(qint32 pages, qint32 current, qint32 from, qint32 to, qint16 copies,
           const std::function<void(frmPrint*)>& act)
{
    bool collate = true, ok = true;
    QStringList messages;
    // Polls every 5 ms for a visible message box that is the active modal widget. It logs the box
    // as title|text and clicks its first button, so a refusal shown over the dialog does not stop
    // the rest of act.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&messages] {
        auto* box = qobject_cast<frmMesajBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        messages << box->windowTitle() + u'|' + box->messageLabel()->text();
        box->buttons().constFirst()->click();
    });
    closer.start(5);
    // Fires from the event loop that runs while GetSettings shows the dialog, so act finds the
    // dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        act(dlg);
    });
    frmPrint::GetSettings(nullptr, pages, current, from, to, copies, collate, ok);
    // Built from the locals after the call, so it carries GetSettings' outputs and the messages
    // the timer logged.
    return {from, to, copies, collate, ok, messages};
}

// Plays a comma-separated list of steps on the dialog: cur, from, to, collate (clicks),
// from=N / to=N (type and leave), spin=N, ok, cancel, close, esc.
void play(frmPrint* d, const QString& steps)
{
    // SkipEmptyParts drops empty steps, so a doubled or trailing comma does nothing.
    for (const QString& s : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The text after the first '=', for example "2.5" from "from=2.5"; bare steps get an empty
        // arg and ignore it.
        const QString arg = s.section(QLatin1Char('='), 1);
        if (s == QLatin1String("cur"))
            d->chkCurrentPage->click();
        else if (s == QLatin1String("from"))
            d->chkPageFrom->click();
        else if (s == QLatin1String("to"))
            d->chkPageTo->click();
        else if (s == QLatin1String("collate"))
            d->chkCollate->click();
        else if (s.startsWith(QLatin1String("from="))) {
            // Setting the text alone does not run the dialog's checks; the focus-out that follows
            // does, as it would when a user leaves the box.
            d->txtPageFrom->setText(arg);
            leave(d->txtPageFrom);
        } else if (s.startsWith(QLatin1String("to="))) {
            d->txtPageTo->setText(arg);
            leave(d->txtPageTo);
        } else if (s.startsWith(QLatin1String("spin=")))
            d->spnCopies->setValue(arg.toInt());
        else if (s == QLatin1String("ok"))
            d->cmdOK->click();
        else if (s == QLatin1String("cancel"))
            d->cmdCancel->click();
        else if (s == QLatin1String("close"))
            d->close();
        else if (s == QLatin1String("esc"))
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + s));
    }
}

} // namespace

class TestPrintDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        // pages, current, from, to and copies are handed to GetSettings, and steps is played on
        // the dialog. ok and the out columns are what GetSettings must write back. A to of 0 means
        // up to the last page, as the rows below show.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("outFrom");
        QTest::addColumn<int>("outTo");
        QTest::addColumn<int>("outCopies");
        QTest::addColumn<bool>("outCollate");

        // GetSettings proposes current page 5 of 12, and it is kept, giving 5..5; a copy count of
        // 0 comes back as 1.
        QTest::newRow("current page")
            << 12 << 5 << 0 << 0 << 0 << "ok" << true << 5 << 5 << 1 << false;
        // Clearing the current-page box gives the whole document, from 1 to 0.
        QTest::newRow("current cleared")
            << 12 << 5 << 0 << 0 << 0 << "cur,ok" << true << 1 << 0 << 1 << false;
        QTest::newRow("cancel") << 12 << 5 << 0 << 0 << 1 << "cancel" << false << 5 << 5 << 1
                                << false;
        QTest::newRow("escape") << 12 << 5 << 0 << 0 << 1 << "esc" << false << 5 << 5 << 1 << false;
        QTest::newRow("closed") << 12 << 5 << 0 << 0 << 1 << "close" << false << 5 << 5 << 1
                                << false;
        QTest::newRow("no current, proposal kept")
            << 12 << 0 << 3 << 8 << 1 << "ok" << true << 3 << 8 << 1 << false;
        // A proposed end of 12 in a 12-page document is written back as 0, the same as no end.
        QTest::newRow("to equal to count is to the end")
            << 12 << 0 << 1 << 12 << 1 << "ok" << true << 1 << 0 << 1 << false;
        QTest::newRow("to typed 12 of 12")
            << 12 << 0 << 0 << 0 << 1 << "to,to=12,ok" << true << 1 << 0 << 1 << false;
        // Page 30 of 12 is clamped to 12 when the box loses focus.
        QTest::newRow("from beyond count")
            << 12 << 0 << 0 << 0 << 1 << "from,from=30,ok" << true << 12 << 0 << 1 << false;
        // An end of 4 below the start of 7 is raised to 7.
        QTest::newRow("to below from")
            << 12 << 0 << 7 << 0 << 1 << "to,to=4,ok" << true << 7 << 7 << 1 << false;
        // Halves round to even: 2.5 becomes 2 and 6.5 becomes 6.
        QTest::newRow("halves to even") << 12 << 0 << 0 << 0 << 1 << "from,from=2.5,to,to=6.5,ok"
                                        << true << 2 << 6 << 1 << false;
        // OK on non-numbers leaves the dialog open, and run's timer clicks the message box away,
        // so the trailing cancel is what closes it. The row then expects 1 and 1 for from and to.
        QTest::newRow("not a number is refused")
            << 12 << 0 << 0 << 0 << 1 << "from,from=abc,to,to=xyz,ok,cancel" << false << 1 << 1 << 1
            << false;
        // A proposal of 6..2 comes back as 6..6 without any editing.
        QTest::newRow("proposal to below from")
            << 12 << 0 << 6 << 2 << 1 << "ok" << true << 6 << 6 << 1 << false;
        // 15 copies are cut to the spinner's maximum of 10.
        QTest::newRow("copies clamped to 10")
            << 12 << 0 << 0 << 0 << 15 << "ok" << true << 1 << 0 << 10 << false;
        QTest::newRow("spin 3 collate")
            << 12 << 0 << 0 << 0 << 1 << "spin=3,collate,ok" << true << 1 << 0 << 3 << true;
        // Dropping back to one copy disables Collate. editingRules shows the tick stays, yet
        // collate comes back false.
        QTest::newRow("spin back to 1")
            << 12 << 0 << 0 << 0 << 1 << "spin=3,collate,spin=1,ok" << true << 1 << 0 << 1 << false;
        QTest::newRow("copies without collate")
            << 12 << 0 << 0 << 0 << 4 << "ok" << true << 1 << 0 << 4 << false;
        // Unticking and ticking the current-page box again restores 5..5.
        QTest::newRow("current ticked again")
            << 12 << 5 << 0 << 0 << 1 << "cur,cur,ok" << true << 5 << 5 << 1 << false;
        // With no pages the result matches a cleared current page, 1 to 0.
        QTest::newRow("zero pages")
            << 0 << 0 << 0 << 0 << 1 << "ok" << true << 1 << 0 << 1 << false;
    }

    // Runs one row; copies is narrowed to qint16 to match run's parameter.
    void rules()
    {
        QFETCH(int, pages);
        QFETCH(int, current);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(QString, steps);
        const Result r =
            run(pages, current, from, to, qint16(copies), [&](frmPrint* d) { play(d, steps); });
        QTEST(r.ok, "ok");
        QTEST(int(r.from), "outFrom");
        QTEST(int(r.to), "outTo");
        QTEST(int(r.copies), "outCopies");
        QTEST(r.collate, "outCollate");
    }

    // A page is read as every typed number is: a text in another notation than the
    // desktop's is refused by OK with a message, never taken for another page ("1.5"
    // was page 15 under Turkish conventions).
    void pageInTheDesktopsNotation_data()
    {
        // Under Turkish, "2,5" is 2.5 and rounds to even 2, and "1.250,5" is 1250.5 and rounds to
        // even 1250. Under English, "3.5" rounds to 4. A text written in the other notation's
        // separators is refused.
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("from"); // 0: refused
        QTest::newRow("tr 2,5") << true << "2,5" << 2;
        QTest::newRow("tr 1.5") << true << "1.5" << 0;
        QTest::newRow("tr 1.250,5") << true << "1.250,5" << 1250;
        QTest::newRow("en 1,5") << false << "1,5" << 0;
        QTest::newRow("en 3.5") << false << "3.5" << 4;
    }
    void pageInTheDesktopsNotation()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, typed);
        QFETCH(int, from);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        // Restores the English locale however the test ends, including an early return from a
        // failed QCOMPARE.
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        // 5000 pages keep 1250 from being clamped to the page count.
        const Result r = run(5000, 0, 0, 0, 1, [typed](frmPrint* d) {
            d->chkPageFrom->click();
            d->txtPageFrom->setText(typed);
            d->cmdOK->click();
            // Still visible means OK refused the text. Focus must be back on the page box, and
            // Cancel then closes the dialog.
            if (d->isVisible()) {
                QCOMPARE(d->focusWidget(), d->txtPageFrom);
                d->cmdCancel->click();
            }
        });
        if (from == 0) {
            QVERIFY(!r.ok);
            // Exactly one message box, titled Print, carrying the refusal text that dialognumbers
            // builds for the From Page message.
            QCOMPARE(r.messages,
                     QStringList{QStringLiteral("Print|") + dialognumbers::refusal(QStringLiteral(
                                                                "From Page must be numeric!"))});
        } else {
            QVERIFY(r.ok);
            QVERIFY(r.messages.isEmpty());
            QCOMPARE(int(r.from), from);
        }
    }

    void layout()
    {
        run(12, 5, 0, 0, 2, [](frmPrint* d) {
            // layoutFaults checks the shown dialog under the name "print" and returns a list of
            // faults. The test passes only on an empty list and otherwise prints the faults one
            // per line.
            const QStringList faults = dialoglayout::layoutFaults(*d, QStringLiteral("print"));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        });
    }

    // OK is the dialog's default: Enter prints from whichever control has the focus,
    // except from the Cancel button, which it presses.
    void enterPressesOk_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("printed");
        QTest::newRow("page box") << "txtPageFrom" << true;
        QTest::newRow("check box") << "chkCollate" << true;
        QTest::newRow("cancel button") << "cmdCancel" << false;
        QTest::newRow("ok button") << "cmdOK" << true;
    }
    void enterPressesOk()
    {
        QFETCH(QString, focus);
        QFETCH(bool, printed);
        bool closed = false;
        const Result r = run(12, 0, 0, 0, 2, [focus, &closed](frmPrint* d) {
            // Ticking From enables the page box, which editingRules shows is disabled until then,
            // so the box can take the focus.
            d->chkPageFrom->click();
            auto* w = d->findChild<QWidget*>(focus);
            QVERIFY(w);
            // The window is activated and awaited before setFocus, so the focus really lands on w
            // when Return is pressed.
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            // Read before the fallback Cancel, so closed tells whether Return itself closed the
            // dialog. With Cancel focused it does close the dialog, but ok comes back false.
            closed = !d->isVisible();
            if (d->isVisible())
                d->cmdCancel->click();
        });
        QVERIFY(closed);
        QCOMPARE(r.ok, printed);
    }

    void openingOnCurrentPage()
    {
        // With current page 5 of 12 and 0 copies, the dialog opens ticked on the current page with
        // both page boxes showing 5. The range boxes are disabled and the copies label reads
        // Single.
        run(12, 5, 0, 0, 0, [](frmPrint* d) {
            QVERIFY(d->chkCurrentPage->isChecked());
            QVERIFY(d->chkCurrentPage->isEnabled());
            QVERIFY(!d->chkPageFrom->isEnabled());
            QVERIFY(!d->chkPageTo->isEnabled());
            QCOMPARE(d->txtPageFrom->text(), QStringLiteral("5"));
            QCOMPARE(d->txtPageTo->text(), QStringLiteral("5"));
            QVERIFY(!d->txtPageFrom->isEnabled());
            QCOMPARE(d->lblCopies->text(), QStringLiteral("Single"));
            QVERIFY(!d->chkCollate->isEnabled());
            QCOMPARE(d->windowTitle(), QStringLiteral("Print"));
            // Clearing the current-page box: Start and End, both disabled.
            d->chkCurrentPage->click();
            QVERIFY(!d->chkPageFrom->isChecked());
            QVERIFY(!d->chkPageTo->isChecked());
            QCOMPARE(d->txtPageFrom->text(), QStringLiteral("Start"));
            QCOMPARE(d->txtPageTo->text(), QStringLiteral("End"));
            QVERIFY(!d->txtPageFrom->isEnabled());
            QVERIFY(!d->txtPageTo->isEnabled());
            d->cmdCancel->click();
        });
    }

    void editingRules()
    {
        run(12, 0, 0, 0, 1, [](frmPrint* d) {
            // With no current page, the current-page box is disabled and unticked.
            QVERIFY(!d->chkCurrentPage->isEnabled());
            QVERIFY(!d->chkCurrentPage->isChecked());
            d->chkPageFrom->click();
            QVERIFY(d->txtPageFrom->isEnabled());
            d->txtPageFrom->setText(QStringLiteral("30"));
            leave(d->txtPageFrom);
            // 30 is clamped to the 12 pages on leaving the box.
            QCOMPARE(d->txtPageFrom->text(), QStringLiteral("12"));
            d->txtPageFrom->setText(QStringLiteral("7"));
            leave(d->txtPageFrom);
            d->chkPageTo->click();
            d->txtPageTo->setText(QStringLiteral("4"));
            leave(d->txtPageTo);
            // An end of 4 is raised to the start of 7.
            QCOMPARE(d->txtPageTo->text(), QStringLiteral("7"));
            // Text that is not a number stays as typed while editing.
            d->txtPageTo->setText(QStringLiteral("x9"));
            leave(d->txtPageTo);
            QCOMPARE(d->txtPageTo->text(), QStringLiteral("x9"));
            // Clearing a page box remembers the number and shows Start again.
            d->chkPageFrom->click();
            QCOMPARE(d->txtPageFrom->text(), QStringLiteral("Start"));
            d->chkPageFrom->click();
            // Ticking From again brings back the remembered 7.
            QCOMPARE(d->txtPageFrom->text(), QStringLiteral("7"));
            // The spinner: label and Collate follow the value, bounded 1..10.
            d->spnCopies->setValue(3);
            QCOMPARE(d->lblCopies->text(), QStringLiteral("3"));
            QVERIFY(d->chkCollate->isEnabled());
            d->chkCollate->click();
            d->spnCopies->setValue(1);
            QVERIFY(!d->chkCollate->isEnabled());
            QVERIFY(d->chkCollate->isChecked()); // disabling keeps the tick
            QCOMPARE(d->spnCopies->Max(), 10);
            // On the spinner itself, values outside 1..10 throw instead of being clamped, unlike
            // the copy count passed into GetSettings.
            QVERIFY_THROWS_EXCEPTION(std::exception, d->spnCopies->setValue(11));
            QVERIFY_THROWS_EXCEPTION(std::exception, d->spnCopies->setValue(0));
            d->cmdCancel->click();
        });
    }
};

QTEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
