/*
 * Drives frmPreview, the report preview window, through keys, toolbar buttons, mouse clicks and
 * the print dialog, with the print run replaced by FakeRun: its PreviewEngine callbacks fill
 * VorPages by hand, and the real VorPages::OutputPages draws them, so page and copy order in a
 * printed PDF comes from the real output loop. realRun and realRunPageNumbers use
 * vorbookPreviewEngine on report files instead. A timer started in initTestCase answers each
 * message box, the PDF file dialog and the replace question while they are modal, writing down
 * what they said, so tests check the messages afterwards. init gives each test a fresh report,
 * section and run; cleanup frees the pages before the section and report they point to.
 */
#include "common/ErrorReport.h"
#include "objects/VorField.h"
#include "objects/VorShape.h"
#include "output/GDIPrinter.h"
#include "output/VorPages.h"
#include "platform/gdi/Printers.h"
#include "platform/settings/Settings.h"
#include "preview/PreviewEngine.h"
#include "preview/frmPreview.h"
#include "preview/frmPrint.h"
#include "report/ReportFile.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/PdfFile.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestPrinters.h"
#include "widgets/MessageBox.h"
#include "widgets/VorSpin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <functional>

namespace {

// A copy that writes its page and copy number on a printer, so the PDF shows the order.
class TextItem : public VorPageItem
{
public:
    // m_copy points at the report's CurrentCopy rather than holding a number, so the copy is read
    // at drawing time; one stored page thus prints as COPY1 and then COPY2 as the output loop
    // advances the copy.
    TextItem(qint32 page, const qint16* copy) : m_page(page), m_copy(copy) {}
    Kind itemKind() const override { return Kind::Field; }
    void PrintTo(gdi::DrawingDevice& device, qint32&, qint32&) override
    {
        // Screen drawing gets nothing from this item, so only printed output carries the marker.
        if (!device.isPrinter())
            return;
        auto& printer = static_cast<GDIPrinter&>(device);
        printer.setScaleMode(6);
        printer.setCurrentX(20);
        printer.setCurrentY(20);
        // The marker, e.g. PAGE2COPY1, is what printThroughDialog reads back out of the PDF.
        printer.Print_(QStringLiteral("PAGE%1COPY%2").arg(m_page).arg(*m_copy));
    }
    void Destroy() override {}

private:
    qint32 m_page;
    const qint16* m_copy;
};

// The print run the preview sees: pages filled by hand, drawn by the real output loop.
struct FakeRun
{
    // Pages each run produces; 0 gives an empty run.
    int pageCount = 3;
    // Counts calls of PrintToPages, so tests see when the report was paginated again.
    int runs = 0;
    // Seconds the engine reports for the run, shown in the caption.
    qint32 reportTime = 0;
    // Makes PrintToPages report a cancelled run, as when the parameter prompt is cancelled.
    bool cancel = false;
    // Makes PrintToPages throw, after the old pages are dropped and before any new ones are made.
    bool failRun = false;
    // Makes PrintPages throw, but only on a printer; the screen still draws.
    bool failPrint = false;
    // Name of the printer the last run was given, empty when it was given none.
    QString lastPrinter;
    // Owns the pages of the last run; null after a failed or cancelled run and after ClearPages.
    std::unique_ptr<VorPages> store;
    // Section that every shape's ParentSection points to; set by init.
    VorSection* section = nullptr;
    // Optional: fills the pages itself.
    std::function<void(VorPages&)> filler;

    // Makes pageCount pages, each with a TextItem and a rectangle whose section instance id is its
    // page number, then lets filler add to them. Page 1's rectangle spans 10..100 by 10..21, as Y2
    // is 20 + p.
    void fill(Vorbook& report)
    {
        store = std::make_unique<VorPages>();
        for (int p = 1; p <= pageCount; ++p) {
            store->NewPage();
            VorPage* page = store->CurrentPage();
            page->append(std::make_unique<TextItem>(p, &report.CurrentCopy));
            auto shape = std::make_unique<VorShape>();
            shape->ShapeType = 1;
            shape->VorObj().ParentSection = section;
            shape->VorObj().X1 = 10;
            shape->VorObj().Y1 = 10;
            shape->VorObj().X2 = 100;
            shape->VorObj().Y2 = 20 + p;
            shape->VorObj().RunTimeSectionID = p;
            page->append(std::move(shape));
        }
        // filler runs after the default items, so it can add to pages that already exist, as
        // textExport and outline do with Item(1).
        if (filler)
            filler(*store);
    }

    // The callbacks capture this, so they act on whatever run the member holds; init assigns a
    // fresh FakeRun into the same object rather than replacing it.
    PreviewEngine engine()
    {
        PreviewEngine e;
        // Counts the run and drops the previous pages first, so a run that throws or is cancelled
        // leaves no store behind.
        e.PrintToPages = [this](Vorbook& r, GDIPrinter* printer, GDIScreen*, bool) {
            ++runs;
            lastPrinter = printer ? printer->DeviceName() : QString();
            store.reset();
            if (failRun)
                throw vb::Error(int(0x80040000), QStringLiteral("Vorlane.PrintToPages->X"),
                                QStringLiteral("Section does not fit"));
            if (cancel)
                return false;
            fill(r);
            return true;
        };
        // from, to, copies and collate go to the real VorPages::OutputPages unchanged, together
        // with the report's CurrentCopy that TextItem reads.
        e.PrintPages = [this](Vorbook& r, gdi::DrawingDevice& d, GDIPrinter*, qint32 from,
                              qint32 to, qint16 copies, bool collate) {
            if (failPrint && d.isPrinter())
                throw vb::Error(482, QStringLiteral("GDIPrinter.NewPage"),
                                QStringLiteral("Printer error"));
            store->OutputPages(d, r.CurrentCopy, from, to, copies, collate);
        };
        // Pages gives the store or null; ClearPages drops it, which closingClearsPages checks;
        // Geometry is fixed so the layout needs no printer.
        e.Pages = [this](Vorbook&) { return store.get(); };
        e.ClearPages = [this](Vorbook&) { store.reset(); };
        e.Geometry = [](Vorbook&) { return PreviewPageGeometry{210, 297, 200, 287}; };
        e.ReportTime = [this](Vorbook&) { return reportTime; };
        return e;
    }
};

// Reads the page number out of the caption: "Sales -  Page 2/3   (0 seconds)" gives "2/3   (0
// seconds)", then "2", then 2. A caption without it gives 0, as toInt fails on empty text.
int keyPage(frmPreview& w)
{
    return w.windowTitle()
        .section(QStringLiteral("Page "), 1)
        .section(QLatin1Char('/'), 0, 0)
        .toInt();
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private:
    // Holds settings, the cache and PDF files, all removed after the run.
    QTemporaryDir m_dir;
    FakeRun m_run;
    std::unique_ptr<Vorbook> m_report;
    std::unique_ptr<VorSection> m_section;
    // Printer list shared with each window opened; initTestCase fills it and
    // preferredPrinterOfThatName changes it for one test.
    std::shared_ptr<vortest::TestPrinters> m_printers = std::make_shared<vortest::TestPrinters>();
    QStringList m_messages; // "title|text" of every message box shown
    // Paths the text viewer was asked to open, in order.
    QStringList m_opened;
    // Polls for modal windows; set up in initTestCase.
    QTimer m_boxCloser;
    // The PDF file dialog: the file it offered first and the answer (empty cancels); a
    // dialog still open after its answer is cancelled. Replace questions are answered
    // with m_replace and written down.
    QStringList m_offered;
    QString m_saveAs;
    bool m_replace = true;
    QStringList m_questions;

    // The preview's services here: the given run (the hand-filled one unless said) and a
    // text viewer that writes down what it was asked to open.
    PreviewServices services(PreviewEngine engine)
    {
        PreviewServices s;
        s.engine = std::move(engine);
        // The viewer only records the path and reports success, so no program starts and the test
        // can read the file back.
        s.openTextViewer = [this](const QString& path) {
            m_opened << path;
            return true;
        };
        return s;
    }
    PreviewServices services() { return services(m_run.engine()); }

    // Shows the window before Init, then checks Init's result; a mismatch only warns, so each test
    // checks the window's state itself.
    std::unique_ptr<frmPreview> open(bool expectOk = true)
    {
        auto w = std::make_unique<frmPreview>(nullptr, m_printers, services());
        w->resize(600, 400);
        w->show();
        bool ok = false;
        w->Init(m_report.get(), false, ok);
        if (ok != expectOk)
            qWarning("Init gave %d", ok);
        return w;
    }

    void press(frmPreview& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&w, key, mods);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings roots, the cache folder and the PDF file all lie in the temporary folder, so
        // the run reads and writes nothing outside it; text export files go under the cache, which
        // textExport later blocks.
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        gdi::setPdfOutputFile(m_dir.filePath(QStringLiteral("out.pdf")));
        // Three PDF printers and Gone, which is listed but marked broken. Indexes matter:
        // printerChangePaginatesAgain picks Beta Laser at 1, beta jet at 2 and Gone at 3.
        m_printers->list = {vortest::pdfPrinterNamed(QStringLiteral("Alpha")),
                            vortest::pdfPrinterNamed(QStringLiteral("Beta Laser")),
                            vortest::pdfPrinterNamed(QStringLiteral("beta jet")),
                            {QStringLiteral("Gone"), QStringLiteral("x"), false}};
        m_printers->defaultName = QStringLiteral("Alpha");
        m_printers->broken = {QStringLiteral("Gone")};
        // Answers every message box, writing down its title and text, and the file
        // dialog of the PDF-file printer.
        connect(&m_boxCloser, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<frmMesajBox*>(modal)) {
                m_messages << box->windowTitle() + QLatin1Char('|') + box->messageLabel()->text();
                // The first button answers the box, after its title and text were written down.
                box->buttons().first()->click();
            } else if (auto* dlg = qobject_cast<QFileDialog*>(modal)) {
                if (dlg->property("answered").toBool()) {
                    dlg->reject();
                    return;
                }
                // A failing QCOMPARE here returns from this handler and marks the running test
                // failed.
                QCOMPARE(dlg->acceptMode(), QFileDialog::AcceptSave);
                QCOMPARE(dlg->defaultSuffix(), QStringLiteral("pdf"));
                // The file the dialog offered first, before anything is typed.
                m_offered << dlg->selectedFiles().value(0);
                dlg->setProperty("answered", true);
                if (m_saveAs.isEmpty()) {
                    dlg->reject();
                } else {
                    // Typed as a user would; accepted later, as accepting may ask about
                    // replacing and this timer does not run again until it returns.
                    dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_saveAs);
                    QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
                }
            } else if (auto* question = qobject_cast<QMessageBox*>(modal)) {
                m_questions << question->text();
                // Replace questions get Yes or No as m_replace says.
                question->button(m_replace ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        // Every 5 ms, for the whole run.
        m_boxCloser.start(5);
    }

    void init()
    {
        // A fresh run: 3 pages, no failures, no pages stored.
        m_run = FakeRun();
        m_report = std::make_unique<Vorbook>();
        m_report->InitNewReport();
        // Sales and the 5/5 margins show up in the expected captions and, in outline, in the click
        // positions.
        m_report->Name = QStringLiteral("Sales");
        m_report->Margins.Left = 5;
        m_report->Margins.Top = 5;
        m_section = std::make_unique<VorSection>();
        m_section->ParentReport = m_report.get();
        m_run.section = m_section.get();
        m_messages.clear();
        m_opened.clear();
        m_offered.clear();
        m_questions.clear();
        // By default the file dialog is answered with out.pdf in the temporary folder, the file
        // printThroughDialog reads back, and the setting points there too.
        m_saveAs = m_dir.filePath(QStringLiteral("out.pdf"));
        m_replace = true;
        gdi::setPdfOutputFile(m_saveAs);
    }

    // The message the preview shows after writing a PDF, in the form the box handler writes it
    // down.
    QString writtenTo(const QString& caption, const QString& file) const
    {
        return caption + QStringLiteral("|The report was written to ") + file;
    }

    // The pages hold pointers to m_section, and the section to the report, so the pages go first.
    void cleanup()
    {
        m_run.store.reset();
        m_section.reset();
        m_report.reset();
    }

    // Under a minute shows seconds; from 60 on, minutes and seconds, e.g. 75 gives 1 minutes 15
    // seconds. No hours are shown: 3601 reads 60 minutes 1 seconds.
    void caption_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("caption");
        QTest::newRow("42 s") << 42 << "Sales -  Page 1/3   (42 seconds)";
        QTest::newRow("59 s") << 59 << "Sales -  Page 1/3   (59 seconds)";
        QTest::newRow("60 s") << 60 << "Sales -  Page 1/3   (1 minutes 0 seconds)";
        QTest::newRow("75 s") << 75 << "Sales -  Page 1/3   (1 minutes 15 seconds)";
        QTest::newRow("3601 s") << 3601 << "Sales -  Page 1/3   (60 minutes 1 seconds)";
    }

    // Besides the caption, the first run went to the default printer Alpha at zoom 1.0.
    void caption()
    {
        QFETCH(int, seconds);
        m_run.reportTime = seconds;
        auto w = open();
        QTEST(w->windowTitle(), "caption");
        QCOMPARE(m_run.lastPrinter, QStringLiteral("Alpha"));
        QCOMPARE(m_report->ScaleFactor, 1.0);
    }

    void toolbarStates_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("ends"); // 0 = stay on page 1, 1 = one page on, 2 = to the end
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("enabled"); // first prev next last
        QTest::newRow("first") << 3 << 0 << 1 << "0011";
        QTest::newRow("middle") << 3 << 1 << 2 << "1111";
        QTest::newRow("last") << 3 << 2 << 3 << "1100";
        // A single page leaves every move button disabled.
        QTest::newRow("one page") << 1 << 0 << 1 << "0000";
    }

    void toolbarStates()
    {
        QFETCH(int, pages);
        QFETCH(int, ends);
        m_run.pageCount = pages;
        auto w = open();
        if (ends == 1)
            w->button(QStringLiteral("nextpg"))->trigger();
        if (ends == 2)
            w->button(QStringLiteral("lastpg"))->trigger();
        QTEST(keyPage(*w), "page");
        QString states;
        for (const char* key : {"firstpg", "prevpg", "nextpg", "lastpg"})
            states += w->button(QString::fromLatin1(key))->isEnabled() ? QLatin1Char('1')
                                                                       : QLatin1Char('0');
        QTEST(states, "enabled");
        // Print and text export stay enabled on every page.
        QVERIFY(w->button(QStringLiteral("print"))->isEnabled());
        QVERIFY(w->button(QStringLiteral("textpage"))->isEnabled());
    }

    // The buttons in their order with their tool tips, each showing its icon (the
    // program's own picture here, as the desktop has no icon theme).
    void buttonsAndIcons()
    {
        // An empty theme path leaves no icon theme to find, so each icon must come from the
        // program's resources.
        QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("no-icon-themes"))});
        auto w = open();
        const QList<QStringList> buttons = {{"firstpg", "First Page", "go-first"},
                                            {"prevpg", "Previous Page", "go-previous"},
                                            {"nextpg", "Next Page", "go-next"},
                                            {"lastpg", "Last Page", "go-last"},
                                            {"zoomp", "Zoom In", "zoom-in"},
                                            {"zoom", "Actual Size", "zoom-original"},
                                            {"zoomm", "Zoom Out", "zoom-out"},
                                            {"print", "Send to Printer", "document-print"},
                                            {"textpage", "View as a text file.", "text-x-generic"}};
        QStringList keys;
        // Separators and unnamed actions are skipped, leaving the named buttons in toolbar order.
        for (QAction* a : w->tbPreview->actions())
            if (!a->isSeparator() && !a->objectName().isEmpty())
                keys << a->objectName();
        QStringList expected;
        for (const QStringList& b : buttons)
            expected << b[0];
        QCOMPARE(keys, expected);
        for (const QStringList& b : buttons) {
            QAction* a = w->button(b[0]);
            QCOMPARE(a->toolTip(), b[1]);
            // Both images are converted to one format, so only pixels are compared.
            const QImage own = QImage(QStringLiteral(":/icons/22x22/%1.png").arg(b[2]))
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(!own.isNull(), qPrintable(b[2]));
            QVERIFY2(a->icon()
                             .pixmap(QSize(22, 22))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied) == own,
                     qPrintable(b[0]));
        }
    }

    // Steps are 0.2 (four steps out from 1.0 reach 0.2), from 0.2 up to about 2.0; the exact
    // comparisons pin the rounding the steps build up.
    void zoomSteps()
    {
        auto w = open();
        const int width1 = w->canvasBox().image().width();
        // At 1.0 the actual-size button has nothing to do, so it is disabled.
        QVERIFY(!w->button(QStringLiteral("zoom"))->isEnabled());
        for (int i = 0; i < 5; ++i)
            press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(m_report->ScaleFactor, 1.9999999999999998);
        QVERIFY(!w->button(QStringLiteral("zoomp"))->isEnabled());
        QVERIFY(w->button(QStringLiteral("zoom"))->isEnabled());
        // The canvas image is twice as wide, within a pixel of rounding.
        QVERIFY(qAbs(w->canvasBox().image().width() - 2 * width1) <= 1);
        press(*w, Qt::Key_Plus, Qt::KeypadModifier); // no further
        QCOMPARE(m_report->ScaleFactor, 1.9999999999999998);
        press(*w, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(m_report->ScaleFactor, 1.0);
        QVERIFY(!w->button(QStringLiteral("zoom"))->isEnabled());
        for (int i = 0; i < 4; ++i)
            press(*w, Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(qAbs(m_report->ScaleFactor - 0.2) < 1e-9);
        QVERIFY(!w->button(QStringLiteral("zoomm"))->isEnabled());
        press(*w, Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(qAbs(m_report->ScaleFactor - 0.2) < 1e-9);
        // The plain + key is not the numeric pad's.
        press(*w, Qt::Key_Plus);
        QVERIFY(qAbs(m_report->ScaleFactor - 0.2) < 1e-9);
        // Three steps in from 1.0 read 1.5999999999999999.
        press(*w, Qt::Key_Asterisk, Qt::KeypadModifier);
        for (int i = 0; i < 3; ++i)
            w->button(QStringLiteral("zoomp"))->trigger();
        QCOMPARE(m_report->ScaleFactor, 1.5999999999999999);
    }

    // A toolbar button and its key are one command: from page 3 of 5 at 120 %, each
    // leaves the same page and zoom, and each does something.
    void buttonAndKeyRunOneCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("first") << "firstpg" << int(Qt::Key_Home) << false;
        QTest::newRow("previous") << "prevpg" << int(Qt::Key_PageUp) << false;
        QTest::newRow("next") << "nextpg" << int(Qt::Key_PageDown) << false;
        QTest::newRow("last") << "lastpg" << int(Qt::Key_End) << false;
        QTest::newRow("zoom in") << "zoomp" << int(Qt::Key_Plus) << true;
        QTest::newRow("actual size") << "zoom" << int(Qt::Key_Asterisk) << true;
        QTest::newRow("zoom out") << "zoomm" << int(Qt::Key_Minus) << true;
    }
    void buttonAndKeyRunOneCommand()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        m_run.pageCount = 5;
        // Each outcome opens a new window, goes to page 3 of 5 and zooms to 1.2, then uses the
        // key, the button or nothing. From there every command changes page or zoom, which the
        // check against outcome(0) requires.
        auto outcome = [&](int how) { // 0 nothing, 1 the key, 2 the button
            auto w = open();
            press(*w, Qt::Key_PageDown);
            press(*w, Qt::Key_PageDown);
            press(*w, Qt::Key_Plus, Qt::KeypadModifier);
            if (how == 1)
                press(*w, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
            else if (how == 2)
                w->button(button)->trigger();
            return QStringLiteral("page %1 at %2").arg(keyPage(*w)).arg(m_report->ScaleFactor);
        };
        const QString byKey = outcome(1);
        QVERIFY(byKey != outcome(0));
        QCOMPARE(outcome(2), byKey);
    }

    // A page smaller than the window lies in the middle of the page area, framed on a
    // darker ground; the zoom shows beside the pointer's position, and a page that needs
    // a scroll bar starts at the area's edge that way.
    void pageCentredWithZoomShown()
    {
        auto w = open();
        // The label shows the zoom as a whole percentage; two steps out from 100 give 60.
        QCOMPARE(w->lblZoom->text(), QStringLiteral("100 %"));
        press(*w, Qt::Key_Minus, Qt::KeypadModifier);
        press(*w, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("60 %"));
        // At 60 % in a large window the page fits, so no scroll bars show and it sits centred to
        // within a pixel.
        w->resize(900, 1000);
        QApplication::processEvents();
        QVERIFY(!w->sbHorz->isVisible() && !w->sbVert->isVisible());
        const QRect page = w->pbCanvas->geometry();
        const QRect area = w->pageArea->rect();
        QVERIFY2(qAbs(page.center().x() - area.center().x()) <= 1,
                 qPrintable(QString::number(page.x())));
        QVERIFY(qAbs(page.center().y() - area.center().y()) <= 1);
        const QImage shown = w->pageArea->grab().toImage();
        // Pixel 2,2 lies outside the page, on the ground.
        const QColor ground = shown.pixelColor(2, 2);
        QVERIFY(ground != QColor(Qt::white));
        // The frame just outside the page's left edge, the shadow below its lower edge.
        QVERIFY(shown.pixelColor(page.left() - 1, page.center().y()) != ground);
        QVERIFY(shown.pixelColor(page.center().x(), page.bottom() + 2) != ground);

        // Three steps in from 60 % reach 120 %, taller than the area, so the vertical bar appears
        // and the page starts at the top.
        press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("120 %"));
        QVERIFY(w->sbVert->isVisible());
        QCOMPARE(w->pbCanvas->y(), 0);
        w->sbVert->setValue(3);
        QVERIFY(w->pbCanvas->y() < 0);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("page");
        // n next, p prior, h home, e end, s shift+next, x escape
        QTest::newRow("next") << "n" << 2;
        QTest::newRow("next next") << "nn" << 3;
        QTest::newRow("end") << "e" << 5;
        QTest::newRow("end home") << "eh" << 1;
        QTest::newRow("next on last keeps it") << "ennn" << 5;
        QTest::newRow("last, next, prior") << "enp" << 4;
        QTest::newRow("prior on first keeps it") << "ppp" << 1;
        QTest::newRow("prior on first then next") << "pn" << 2;
        // PageDown with Shift is not taken for the next page.
        QTest::newRow("shift+next does nothing") << "s" << 1;
        QTest::newRow("escape does nothing") << "nx" << 2;
    }

    void keys()
    {
        QFETCH(QString, keys);
        m_run.pageCount = 5;
        auto w = open();
        for (QChar k : keys) {
            switch (k.toLatin1()) {
            case 'n':
                press(*w, Qt::Key_PageDown);
                break;
            case 'p':
                press(*w, Qt::Key_PageUp);
                break;
            case 'h':
                press(*w, Qt::Key_Home);
                break;
            case 'e':
                press(*w, Qt::Key_End);
                break;
            case 's':
                press(*w, Qt::Key_PageDown, Qt::ShiftModifier);
                break;
            case 'x':
                press(*w, Qt::Key_Escape);
                break;
            }
        }
        QTEST(keyPage(*w), "page");
        // The page shown is the page current in the store.
        QTEST(m_run.store->CurrentPage()->PageNumber, "page");
        // Escape does not close the preview.
        QVERIFY(w->isVisible());
    }

    void arrowsScroll()
    {
        auto w = open();
        // A 300 by 250 window is too small for the page, so both bars show.
        w->resize(300, 250);
        QApplication::processEvents();
        QScrollBar* v = w->sbVert;
        QVERIFY(v->isVisible());
        QVERIFY(w->sbHorz->isVisible());
        QVERIFY(w->picKose->isVisible());
        // Arrow keys move a bar by its single step of 10 and stop at the ends: Up from 7 gives 0,
        // Down from three below the maximum gives the maximum.
        QCOMPARE(v->singleStep(), 10);
        const int top0 = w->pbCanvas->y();
        press(*w, Qt::Key_Down);
        QCOMPARE(v->value(), 10);
        QVERIFY(w->pbCanvas->y() < top0);
        v->setValue(7);
        press(*w, Qt::Key_Up);
        QCOMPARE(v->value(), 0);
        QCOMPARE(w->pbCanvas->y(), top0);
        v->setValue(v->maximum() - 3);
        press(*w, Qt::Key_Down);
        QCOMPARE(v->value(), v->maximum());
        press(*w, Qt::Key_Right);
        QCOMPARE(w->sbHorz->value(), 10);
        press(*w, Qt::Key_Left);
        QCOMPARE(w->sbHorz->value(), 0);
        // A page change keeps the scroll position; a zoom change resets it.
        press(*w, Qt::Key_PageDown);
        QCOMPARE(v->value(), v->maximum());
        press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(v->value(), 0);
    }

    void printThroughDialog_data()
    {
        // Steps: cur clicks the current-page box, from and to click the range boxes, from=N and
        // to=N type the bounds, spin=N sets copies and collate clicks that box. The empty row
        // prints what the dialog offers at first, the current page 2.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("current page") << ""
                                      << "PAGE2COPY1";
        // With collate clicked, each page's copies come together; without it, the whole range
        // repeats for each copy.
        QTest::newRow("range 2-3, 2 copies, collated")
            << "cur,from,from=2,to,to=3,spin=2,collate"
            << "PAGE2COPY1 PAGE2COPY2 PAGE3COPY1 PAGE3COPY2";
        QTest::newRow("range 2-3, 2 copies, not collated")
            << "cur,from,from=2,to,to=3,spin=2"
            << "PAGE2COPY1 PAGE3COPY1 PAGE2COPY2 PAGE3COPY2";
        // Clicking the current-page box alone prints every page.
        QTest::newRow("all pages") << "cur"
                                   << "PAGE1COPY1 PAGE2COPY1 PAGE3COPY1";
    }

    void printThroughDialog()
    {
        QFETCH(QString, steps);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils missing");
        const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
        // Removed first, so the file existing afterwards shows this print wrote it.
        QFile::remove(pdf);
        auto w = open();
        press(*w, Qt::Key_PageDown); // page 2
        // Armed before F5: the key opens frmPrint modally and does not return until it closes, and
        // the dialog's own event loop runs this handler, which sets the fields and clicks OK.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            for (const QString& s : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString arg = s.section(QLatin1Char('='), 1);
                if (s == QLatin1String("cur"))
                    d->chkCurrentPage->click();
                else if (s == QLatin1String("from"))
                    d->chkPageFrom->click();
                else if (s == QLatin1String("to"))
                    d->chkPageTo->click();
                else if (s == QLatin1String("collate"))
                    d->chkCollate->click();
                else if (s.startsWith(QLatin1String("from=")))
                    d->txtPageFrom->setText(arg);
                else if (s.startsWith(QLatin1String("to=")))
                    d->txtPageTo->setText(arg);
                else if (s.startsWith(QLatin1String("spin=")))
                    d->spnCopies->setValue(arg.toInt());
            }
            d->cmdOK->click();
        });
        press(*w, Qt::Key_F5);
        QVERIFY(QFile::exists(pdf));
        const QString text = vortest::pdfText(pdf);
        QStringList found;
        // The pdftotext output is split at whitespace and only the PAGE markers are kept, in the
        // order printed.
        for (const QString& line :
             text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("PAGE")))
                found << line;
        QTEST(found.join(QLatin1Char(' ')), "expected");
        // The PDF has one page per marker, so each copy of each page went out as its own sheet.
        const QString info = vortest::pdfInfo(pdf);
        QVERIFY(info.contains(QStringLiteral("Pages:")));
        QCOMPARE(info.section(QStringLiteral("Pages:"), 1)
                     .trimmed()
                     .section(QLatin1Char('\n'), 0, 0)
                     .toInt(),
                 int(found.size()));
        // The preview stays on its page.
        QCOMPARE(keyPage(*w), 2);
        QCOMPARE(m_run.store->CurrentPage()->PageNumber, 2);
        // The only message is the note saying where the report was written.
        QCOMPARE(m_messages, QStringList{writtenTo(w->windowTitle(), pdf)});
    }

    // The PDF-file printer asks where to write, starting at the setting's file, asks
    // before replacing a file and says where the file went; nothing goes anywhere else.
    void pdfFileChosen_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << true << false << true;
        QTest::newRow("replace a file") << true << true << false << true;
        QTest::newRow("keep a file") << true << false << false << false;
        QTest::newRow("cancelled") << false << true << true << false;
    }

    void pdfFileChosen()
    {
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        QFETCH(bool, cancel);
        QFETCH(bool, written);
        const QDir dir(m_dir.path());
        dir.mkpath(QStringLiteral("setting"));
        dir.mkpath(QStringLiteral("chosen"));
        // The setting and the chosen file lie in different folders, so the offered name shows the
        // dialog started at the setting's file.
        const QString setting = dir.filePath(QStringLiteral("setting/start.pdf"));
        const QString chosen = dir.filePath(QStringLiteral("chosen/report.pdf"));
        QFile::remove(setting);
        QFile::remove(chosen);
        // An old file holding the text old, so the end shows whether it was replaced.
        if (exists) {
            QFile old(chosen);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        gdi::setPdfOutputFile(setting);
        // An empty answer cancels the dialog.
        m_saveAs = cancel ? QString() : chosen;
        m_replace = replace;

        auto w = open();
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cmdOK->click();
        });
        press(*w, Qt::Key_F5);

        QCOMPARE(m_offered, QStringList{setting});
        // The replace question comes only when the file existed and the dialog was accepted.
        QCOMPARE(m_questions.size(), exists && !cancel ? 1 : 0);
        // Nothing is written at the offered file itself.
        QVERIFY(!QFile::exists(setting));
        QFile out(chosen);
        // The file exists if it was written or was there before; a written one starts with the
        // %PDF header, a kept one still reads old.
        QCOMPARE(out.exists(), written || exists);
        if (out.exists()) {
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.read(4), written ? QByteArray("%PDF") : QByteArray("old"));
        }
        QCOMPARE(m_messages,
                 written ? QStringList{writtenTo(w->windowTitle(), chosen)} : QStringList{});
        // The next dialog starts at the chosen file.
        QCOMPARE(gdi::pdfOutputFile(), written ? chosen : setting);
    }

    // A report with a file: the PDF file dialog starts in the report's folder, under the
    // report's name; the setting (the last file written) is for reports without a file.
    void pdfFileStartsBesideTheReport()
    {
        const QDir dir(m_dir.path());
        QVERIFY(dir.mkpath(QStringLiteral("reports")));
        gdi::setPdfOutputFile(dir.filePath(QStringLiteral("setting/start.pdf")));
        // Report reports/sales.vor is offered as reports/sales.pdf: its folder and base name with
        // pdf, not the setting's file.
        m_report->setFileName(dir.filePath(QStringLiteral("reports/sales.vor")));
        // The dialog is cancelled, so nothing is written and no message appears.
        m_saveAs.clear();
        auto w = open();
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cmdOK->click();
        });
        press(*w, Qt::Key_F5);
        QCOMPARE(m_offered, QStringList{dir.filePath(QStringLiteral("reports/sales.pdf"))});
        QCOMPARE(m_messages, QStringList{});
    }

    // The zoom and the pointer's position read apart on the toolbar.
    void zoomAndPositionApart()
    {
        auto w = open();
        // Wide enough for both labels to show side by side.
        w->resize(1400, 400);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->lblCoords->isVisible());
        const int zoomEnd = w->lblZoom->geometry().right();
        const int coordsStart = w->lblCoords->geometry().left();
        // The gap between the labels is at least the width of two spaces in the zoom label's font.
        QVERIFY2(coordsStart - zoomEnd >=
                     w->lblZoom->fontMetrics().horizontalAdvance(QStringLiteral("  ")),
                 qPrintable(QStringLiteral("%1 to %2").arg(zoomEnd).arg(coordsStart)));
    }

    // A PDF file that cannot be written whole (here: the disk is full) is reported as the
    // print's error, not announced as written, and left nowhere.
    void unwrittenPdfIsReported()
    {
        testsupport::SmallDisk disk;
        // Without a small disk the test is skipped, giving the reason.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        m_saveAs = disk.filePath(QStringLiteral("report.pdf"));
        gdi::setPdfOutputFile(m_saveAs);
        // The disk is full before printing, so writing the PDF must fail.
        QVERIFY(disk.fill());
        auto w = open();
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cmdOK->click();
        });
        press(*w, Qt::Key_F5);
        QCOMPARE(m_messages.size(), 1);
        // Only the start is checked: the caption, the number-description form and the file name;
        // the system's reason after it varies.
        QVERIFY2(m_messages.first().startsWith(w->windowTitle() + QLatin1Char('|') +
                                               QString::number(vb::err::AutomationBase) +
                                               QStringLiteral("-Cannot write the PDF file \"") +
                                               m_saveAs + QStringLiteral("\": ")),
                 qPrintable(m_messages.first()));
        // No partial file is left at the chosen place.
        QVERIFY(!QFile::exists(m_saveAs));
    }

    // A page scrolled up stays below the toolbar, also after a page change.
    void pageClippedBelowToolbar()
    {
        auto w = open();
        w->resize(300, 250);
        QApplication::processEvents();
        // Scrolled to the bottom, the page's top lies above the page area, where the toolbar is.
        w->sbVert->setValue(w->sbVert->maximum());
        QVERIFY(w->pbCanvas->y() < 0);
        const QRect bar = w->tbPreview->geometry();
        for (int step = 0; step < 2; ++step) {
            // At each of three toolbar points the widget found is the toolbar or one of its
            // children, not the page.
            for (const QPoint p : {bar.topLeft(), bar.center(), bar.bottomLeft()}) {
                QWidget* under = w->childAt(p);
                QVERIFY2(under == w->tbPreview || w->tbPreview->isAncestorOf(under),
                         under ? under->metaObject()->className() : "nothing");
            }
            // The part of the page shown, in window coordinates, starts below the toolbar.
            const QRect shown = w->pbCanvas->visibleRegion().boundingRect().translated(
                w->pbCanvas->mapTo(w.get(), QPoint(0, 0)));
            QVERIFY(!shown.isEmpty());
            QVERIFY(shown.top() > bar.bottom());
            // The page change keeps the scroll position, so the second pass checks the same case
            // on page 2.
            press(*w, Qt::Key_PageDown);
            QCOMPARE(w->sbVert->value(), w->sbVert->maximum());
        }
    }

    // The wheel over the page scrolls it as it scrolls the bars.
    void wheelScrollsPage_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<Qt::Orientation>("bar");
        // A negative angle of 120, one wheel notch, scrolls toward the end, raising the bar's
        // value.
        QTest::newRow("down") << QPoint(0, -120) << Qt::Vertical;
        QTest::newRow("sideways") << QPoint(-120, 0) << Qt::Horizontal;
    }

    void wheelScrollsPage()
    {
        QFETCH(QPoint, angle);
        QFETCH(Qt::Orientation, bar);
        auto w = open();
        w->resize(300, 250);
        QApplication::processEvents();
        QScrollBar* moved = bar == Qt::Vertical ? w->sbVert : w->sbHorz;
        QScrollBar* still = bar == Qt::Vertical ? w->sbHorz : w->sbVert;
        const QPoint canvas = w->pbCanvas->pos();
        auto wheel = [&](QPoint delta) {
            // Sent straight to the canvas at 40,40 with no buttons or modifiers, so the page
            // itself must pass the wheel on to the bars.
            QWheelEvent e(QPointF(40, 40), w->pbCanvas->mapToGlobal(QPointF(40, 40)), QPoint(),
                          delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w->pbCanvas, &e);
        };
        wheel(angle);
        QVERIFY(moved->value() > 0);
        QCOMPARE(still->value(), 0);
        QVERIFY(bar == Qt::Vertical ? w->pbCanvas->y() < canvas.y()
                                    : w->pbCanvas->x() < canvas.x());
        // The opposite notch brings both the bar and the page back to where they started.
        wheel(-angle);
        QCOMPARE(moved->value(), 0);
        QCOMPARE(w->pbCanvas->pos(), canvas);
    }

    void failedPrintKeepsPage()
    {
        // Printing throws on the printer only, so the preview itself still draws.
        m_run.failPrint = true;
        auto w = open();
        press(*w, Qt::Key_End);
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cmdOK->click();
        });
        press(*w, Qt::Key_F5);
        // The message holds the caption at page 3 and the error as number-description: 482-Printer
        // error.
        QCOMPARE(m_messages, QStringList{"Sales -  Page 3/3   (0 seconds)|482-Printer error"});
        QCOMPARE(keyPage(*w), 3);
        QCOMPARE(m_run.store->CurrentPage()->PageNumber, 3);
    }

    // A printer of the preferred name itself is chosen before one whose name holds it.
    void preferredPrinterOfThatName()
    {
        const QList<gdi::PrinterInfo> before = m_printers->list;
        // Puts the list back when the test ends, also after a failed check returns early.
        const auto restore = qScopeGuard([&] { m_printers->list = before; });
        // Beta goes in after Beta Laser, so a name that only holds the preferred one comes earlier
        // in the list.
        m_printers->list.insert(2, vortest::pdfPrinterNamed(QStringLiteral("Beta")));
        // Lower case: Beta is still chosen, so the name is matched without regard to case.
        m_report->PreferredPrinter = QStringLiteral("beta");
        auto w = open();
        QCOMPARE(w->cbPrinters->currentText(), QStringLiteral("Beta"));
        QCOMPARE(m_run.lastPrinter, QStringLiteral("Beta"));
    }

    void printerChangePaginatesAgain()
    {
        // No printer is called beta, so the first name holding it, Beta Laser at index 1, is
        // chosen before beta jet.
        m_report->PreferredPrinter = QStringLiteral("beta");
        auto w = open();
        QCOMPARE(w->cbPrinters->currentText(), QStringLiteral("Beta Laser"));
        QCOMPARE(m_run.lastPrinter, QStringLiteral("Beta Laser"));
        QCOMPARE(m_run.runs, 1);
        // Page 3 and zoom 1.2 before the change, to see the new run reset both.
        press(*w, Qt::Key_End);
        press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        // Choosing the printer in use again does nothing.
        w->cbPrinters->setCurrentIndex(1);
        QCOMPARE(m_run.runs, 1);
        w->cbPrinters->setCurrentIndex(2);
        QCOMPARE(m_run.runs, 2);
        QCOMPARE(m_run.lastPrinter, QStringLiteral("beta jet"));
        // The new run starts on page 1 at zoom 1.0.
        QCOMPARE(keyPage(*w), 1);
        QCOMPARE(m_report->ScaleFactor, 1.0);
        // A printer that cannot be opened: said, and the run goes on without a printer.
        w->cbPrinters->setCurrentIndex(3);
        QCOMPARE(m_run.runs, 3);
        QCOMPARE(m_run.lastPrinter, QString());
        QCOMPARE(m_messages, QStringList{"Preview|Can't connect to Gone"});
        QCOMPARE(w->printerDevice(), nullptr);
        press(*w, Qt::Key_F5);
        QCOMPARE(m_messages.size(), 2);
        QVERIFY(m_messages.last().endsWith(QStringLiteral("|No printer found!")));
    }

    void cancelledPromptOnPrinterChangeCloses()
    {
        auto w = open();
        // Set after opening, so only the run for the printer change is cancelled.
        m_run.cancel = true; // the parameter prompt is cancelled this time
        w->cbPrinters->setCurrentIndex(1);
        QCOMPARE(m_run.runs, 2);
        QVERIFY(w->isUnloaded());
        QVERIFY(!w->isVisible());
        // The run dropped the old pages before it was cancelled, so none are left.
        QVERIFY(!m_run.store);
    }

    void preferredPrinterNotFound()
    {
        m_report->PreferredPrinter = QStringLiteral("Gamma");
        auto w = open();
        // No printer name holds Gamma, so the default printer is used.
        QCOMPARE(w->cbPrinters->currentText(), QStringLiteral("Alpha"));
    }

    void emptyRun()
    {
        m_run.pageCount = 0;
        auto w = open();
        // No pages: the caption reads 0/0 and every page and print command is disabled.
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Sales -  Page 0/0")));
        for (const char* key : {"firstpg", "prevpg", "nextpg", "lastpg", "print", "textpage"})
            QVERIFY2(!w->button(QString::fromLatin1(key))->isEnabled(), key);
        // Keys for printing and paging do nothing and show no message.
        press(*w, Qt::Key_F5);
        press(*w, Qt::Key_PageDown);
        press(*w, Qt::Key_End);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Sales -  Page 0/0")));
        // A click finds no object to outline.
        w->pbCanvas_MouseUp(50, 15);
        QCOMPARE(w->selectedSectionId(), -1);
    }

    void cancelledRunUnloads()
    {
        m_run.cancel = true;
        // Init must report failure; the window closes and the zoom is left at 1.0.
        auto w = open(false);
        QVERIFY(w->isUnloaded());
        QVERIFY(!w->isVisible());
        QCOMPARE(m_report->ScaleFactor, 1.0);
    }

    void errors_data()
    {
        QTest::addColumn<bool>("withReport");
        QTest::addColumn<QString>("message");
        // A vb::Error from the run is shown with its number, source and description; the number is
        // int(0x80040000) as thrown in FakeRun.
        QTest::newRow("run fails") << true
                                   << "Report Preview|Error while generating report\r\nError # "
                                      "-2147221504 was generated by Vorlane.PrintToPages->X\n"
                                      "Section does not fit";
        // Without a report, Init raises its own error with the same number.
        QTest::newRow("no report") << false
                                   << "Report Preview|Error while generating report\r\nError # "
                                      "-2147221504 was generated by frmPreview.Init\nParameter "
                                      "opVorlane cannot be nothing !";
    }

    void errors()
    {
        QFETCH(bool, withReport);
        m_run.failRun = true;
        frmPreview w(nullptr, m_printers, services());
        bool ok = true;
        w.Init(withReport ? m_report.get() : nullptr, false, ok);
        QVERIFY(!ok);
        // A failed run leaves the window loaded, unlike a cancelled one, which unloads.
        QVERIFY(!w.isUnloaded());
        QCOMPARE(m_messages.size(), 1);
        QString shown = m_messages.first();
        QTEST(shown.replace(QStringLiteral("\n"), QStringLiteral("\n")), "message");
        // The busy cursor is taken down even though the run failed.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Commands after a failed run do nothing.
        QTest::keyClick(&w, Qt::Key_PageDown);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(m_messages.size(), 1);
    }

    void textExport()
    {
        // Adds a field with the value Total to page 1; the TextItems and rectangles add no text to
        // the file.
        m_run.filler = [this](VorPages& pages) {
            auto field = std::make_unique<VorField>();
            field->VorObj().X1 = 21;
            field->VorObj().X2 = 42;
            field->setValue(QStringLiteral("Total"));
            field->setCalculatedValue(QStringLiteral("Total"));
            field->VorObj().ParentSection = m_section.get();
            pages.Item(1)->append(std::move(field));
        };
        auto w = open();
        press(*w, Qt::Key_PageDown);
        w->button(QStringLiteral("textpage"))->trigger();
        // Page 2 is shown, yet the file holds page 1's field, so the export takes more than the
        // page shown and then leaves page 2 current.
        QCOMPARE(m_run.store->CurrentPage()->PageNumber, 2); // the page shown stays current
        QCOMPARE(m_opened.size(), 1);
        QFile f(m_opened.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Lines end with CR LF.
        QCOMPARE(f.readAll(), QByteArray("          Total\r\n"));
        QVERIFY(m_messages.isEmpty());

        // A folder that cannot be made: the user is told and no viewer starts.
        const QByteArray old = qgetenv("XDG_CACHE_HOME");
        // A plain file stands where the cache folder should be, so no folder can be made under it.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile b(blocker);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker));
        w->button(QStringLiteral("textpage"))->trigger();
        // Restored at once, so later exports use the real cache folder again.
        qputenv("XDG_CACHE_HOME", old);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().contains(QStringLiteral("reporttext.txt")));
    }

    void outline()
    {
        // Page 1: section 1 is a rectangle 10..100 x 10..21 (see FakeRun) plus, here,
        // a field of section 1, a line stretched to the section (left out of the box)
        // and section 7 repeated next to it.
        m_run.filler = [this](VorPages& pages) {
            // add takes ownership of o and puts it on page 1 with the given corners and section
            // instance id.
            auto add = [&](IVorObject* o, int x1, int y1, int x2, int y2, int id) {
                VorObject& v = o->VorObj();
                v.ParentSection = m_section.get();
                v.X1 = x1, v.Y1 = y1, v.X2 = x2, v.Y2 = y2, v.RunTimeSectionID = id;
                pages.Item(1)->append(std::unique_ptr<VorPageItem>(o));
            };
            add(new VorField, 20, 12, 120, 30, 1);
            auto* line = new VorShape;
            line->ExtendTo = 1;
            add(line, 5, 0, 5, 280, 1);
            add(new VorField, 130, 40, 150, 50, 7);
            add(new VorField, 140, 45, 160, 55, 8); // overlaps 7, put later
        };
        auto w = open();
        // outline() gives four -1 values when nothing is outlined.
        const qint32 none[4] = {-1, -1, -1, -1};
        QVERIFY(std::equal(none, none + 4, w->outline()));
        // Margins 5/5 at zoom 1: the rectangle's corner is at 15,15.
        w->pbCanvas_MouseUp(15, 15);
        QCOMPARE(w->selectedSectionId(), 1);
        // The box joins all of section 1's objects except the line, shifted by the 5/5 margins:
        // left and top from the rectangle's 10,10 give 15,15; right and bottom from the field's
        // 120,30 give 125,35.
        QCOMPARE(w->outlineBox(), QRect(QPoint(15, 15), QPoint(125, 35)));
        const QImage withOutline = w->canvasBox().image().copy();
        // Same instance again: one outline drawn.
        w->pbCanvas_MouseUp(16, 16);
        QCOMPARE(w->outlineBox(), QRect(QPoint(15, 15), QPoint(125, 35)));
        // The image is unchanged, so the outline was not drawn a second time.
        QCOMPARE(w->canvasBox().image(), withOutline);
        // Right and bottom edges count; the stretched line selects its section.
        w->pbCanvas_MouseUp(125, 35);
        QCOMPARE(w->selectedSectionId(), 1);
        w->pbCanvas_MouseUp(10, 200);
        QCOMPARE(w->selectedSectionId(), 1);
        QCOMPARE(w->outlineBox(), QRect(QPoint(15, 15), QPoint(125, 35)));
        // Overlap: the earlier copy decides.
        w->pbCanvas_MouseUp(148, 52);
        // 148,52 is 143,47 on the page, inside both 7 (130..150 by 40..50) and 8; 7 was added
        // first. Its box is 135,45 to 155,55.
        QCOMPARE(w->selectedSectionId(), 7);
        QCOMPARE(w->outlineBox(), QRect(QPoint(135, 45), QPoint(155, 55)));
        // Empty paper: outline erased, none drawn.
        const QImage before = w->canvasBox().image().copy();
        w->pbCanvas_MouseUp(300, 5);
        QCOMPARE(w->selectedSectionId(), -1);
        QVERIFY(std::equal(none, none + 4, w->outline()));
        // The image changed, because the old outline was erased.
        QVERIFY(w->canvasBox().image() != before);
        // Zoom 2.0 (five steps reach 1.9999999999999998): twice as far out.
        for (int i = 0; i < 5; ++i)
            press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(std::equal(none, none + 4, w->outline()));
        w->pbCanvas_MouseUp(30, 30);
        // Clicked at 30,30, twice the 15,15 corner; the box is the zoom 1 box doubled, 30,30 to
        // 250,70.
        QCOMPARE(w->outlineBox(), QRect(QPoint(30, 30), QPoint(250, 70)));
        // A page change drops it.
        press(*w, Qt::Key_PageDown);
        QVERIFY(std::equal(none, none + 4, w->outline()));
        // Drawing the outline leaves the screen's draw mode back at R2_COPYPEN.
        QCOMPARE(w->screenDevice().DrawMode(), gdi::R2_COPYPEN);
    }

    // The report's own print run: paginated, shown, exported and printed.
    void realRun()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils missing");
        Vorbook report;
        report.InitNewReport();
        // The report comes from a file; its caption reads Hello and it makes one page.
        QVERIFY(LoadReportFile(report, QStringLiteral(VOR_TEST_DATA_DIR "/viewer/hello.vor")));
        {
            frmPreview w(nullptr, m_printers, services(vorbookPreviewEngine()));
            w.resize(600, 400);
            w.show();
            bool ok = false;
            w.Init(&report, true, ok);
            QVERIFY(ok);
            QVERIFY(w.windowTitle().startsWith(QStringLiteral("Hello -  Page 1/1   (")));
            // The real engine keeps the pages on the report.
            QVERIFY(report.Pages());

            w.button(QStringLiteral("textpage"))->trigger();
            QCOMPARE(m_opened.size(), 1);
            QFile f(m_opened.first());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("Hello"));

            const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
            QFile::remove(pdf);
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
                QVERIFY(d);
                // Two copies of the one page give Hello twice in the PDF.
                d->spnCopies->setValue(2);
                d->cmdOK->click();
            });
            QTest::keyClick(&w, Qt::Key_F5);
            QCOMPARE(m_messages, QStringList{writtenTo(w.windowTitle(), pdf)});
            const QString text = vortest::pdfText(pdf);
            QCOMPARE(text.count(QStringLiteral("Hello")), 2);
        }
        // Closing the window clears the report's pages and puts the zoom back to 1.0.
        QVERIFY(!report.Pages());
        QCOMPARE(report.ScaleFactor, 1.0);
        report.ClearReport();
    }

    // Page tokens are exported as the page shows them.
    void realRunPageNumbers()
    {
        Vorbook report;
        report.InitNewReport();
        QVERIFY(LoadReportFile(report, QStringLiteral(VOR_TEST_DATA_DIR "/viewer/pagenumber.vor")));
        {
            frmPreview w(nullptr, m_printers, services(vorbookPreviewEngine()));
            bool ok = false;
            w.Init(&report, true, ok);
            QVERIFY(ok);
            w.button(QStringLiteral("textpage"))->trigger();
            QCOMPARE(m_opened.size(), 1);
            QFile f(m_opened.first());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The page number tokens come out as the numbers shown, not as the tokens themselves.
            QCOMPARE(f.readAll().trimmed(), QByteArray("Page 1 of 1"));
        }
        report.ClearReport();
    }

    void closingClearsPages()
    {
        auto w = open();
        // A zoom change first, so the check after closing shows it is undone.
        press(*w, Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(m_run.store);
        // Destroying the window clears the run's pages through ClearPages and resets the zoom.
        w.reset();
        QCOMPARE(m_report->ScaleFactor, 1.0);
        QVERIFY(!m_run.store);
    }
};

// The widgets need a QApplication.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
