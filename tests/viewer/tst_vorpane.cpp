#include "dialogs/frmParameters.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "output/VorPages.h"
#include "platform/settings/Settings.h"
#include "preview/PreviewEngine.h"
#include "preview/frmPreview.h"
#include "preview/frmPrint.h"
#include "report/ReportFile.h"
#include "report/ReportParameters.h"
#include "report/ReportServices.h"
#include "report/ReportToText.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/PdfFile.h"
#include "tests/support/TestPrinters.h"
#include "tests/support/UnfontedText.h"
#include "viewer/Viewer.h"
#include "viewer/VorpaneServices.h"
#include "viewer/frmViewer.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QtMath>

namespace {

const QString dataDir = QStringLiteral(VOR_TEST_DATA_DIR "/viewer/");

// A run of empty pages (one unless said), enough to see what the window does with it.
struct OnePageRun
{
    std::unique_ptr<VorPages> store;
    QStringList reports;
    int pages = 1;
    bool failPrint = false; // printing on a printer fails as a PDF file that cannot be written

    PreviewEngine engine()
    {
        PreviewEngine e;
        e.PrintToPages = [this](Vorbook& r, GDIPrinter*, GDIScreen*, bool) {
            reports << r.Name;
            if (r.Name == QLatin1String("Fails"))
                throw vb::Error(int(0x80040000), QStringLiteral("Vorlane.PrintToPages->x"),
                                QStringLiteral("Section does not fit to page"));
            store = std::make_unique<VorPages>();
            for (int i = 0; i < pages; ++i)
                store->NewPage();
            return true;
        };
        e.PrintPages = [this](Vorbook& r, gdi::DrawingDevice& d, GDIPrinter*, qint32 from,
                              qint32 to, qint16 copies, bool collate) {
            if (failPrint && d.isPrinter())
                throw vb::Error(int(0x80040000), QStringLiteral("GDIPrinter.EndDoc"),
                                QStringLiteral("Disk full"));
            store->OutputPages(d, r.CurrentCopy, from, to, copies, collate);
        };
        e.Pages = [this](Vorbook&) { return store.get(); };
        e.ClearPages = [this](Vorbook&) { store.reset(); };
        e.Geometry = [](Vorbook&) { return PreviewPageGeometry{210, 297, 200, 287}; };
        e.ReportTime = [](Vorbook&) { return 0; };
        return e;
    }
};

} // namespace

class TestVorpane : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    OnePageRun m_run;
    QStringList m_messages;
    QTimer m_boxCloser;
    int m_dialogs = 0;
    QString m_dialogAnswer; // file chosen in the Open dialog; empty cancels
    QString m_pdfAnswer;    // file chosen to print to; empty cancels
    QStringList m_prompts;  // "caption=value" of each parameter prompt shown
    QString m_promptAnswer; // typed into the prompt before OK; empty presses Cancel

    // The engine's wiring, with the run of empty pages.
    ViewerServices services()
    {
        ViewerServices s;
        s.preview.engine = m_run.engine();
        return s;
    }

    // Opens the report `xml` (written as `name`.vor) in the viewer and prints it to
    // `name`.pdf through the print dialog and the PDF file chooser; the PDF's path, or an
    // empty text (with the test failed) when the viewer said anything but that it wrote it.
    QString printToPdf(const QByteArray& xml, const QString& name)
    {
        const QString report = m_dir.filePath(name + QStringLiteral(".vor"));
        {
            QFile f(report);
            if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) {
                QTest::qFail("the report could not be written", __FILE__, __LINE__);
                return {};
            }
        }
        const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        m_pdfAnswer = pdf;

        ViewerServices services;
        frmViewer w(nullptr, services);
        w.show();
        w.OpenFile(report);
        if (!m_messages.isEmpty()) {
            QTest::qFail(qPrintable(m_messages.join(u'\n')), __FILE__, __LINE__);
            return {};
        }
        QPointer<frmPreview> preview = w.Viewer1->preview();
        if (!preview) {
            QTest::qFail("the viewer shows no preview", __FILE__, __LINE__);
            return {};
        }
        preview->button(QStringLiteral("print"))->trigger();
        const QStringList written{preview->windowTitle() +
                                  QStringLiteral("|The report was written to ") + pdf};
        if (m_messages != written) {
            QTest::qFail(
                qPrintable(QStringLiteral("the viewer said \"%1\"").arg(m_messages.join(u'\n'))),
                __FILE__, __LINE__);
            return {};
        }
        return pdf;
    }

private Q_SLOTS:
    void initTestCase()
    {
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        connect(&m_boxCloser, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<frmMesajBox*>(modal)) {
                m_messages << box->windowTitle() + QLatin1Char('|') + box->messageLabel()->text();
                box->buttons().constFirst()->click();
            } else if (auto* prompt = qobject_cast<frmParameters*>(modal)) {
                m_prompts << prompt->Label1[1]->text() + u'=' + prompt->Text1[1]->text();
                if (m_promptAnswer.isEmpty()) {
                    prompt->cmdCancel->click();
                } else {
                    prompt->Text1[1]->setText(m_promptAnswer);
                    prompt->cmdOK->click();
                }
            } else if (auto* print = qobject_cast<frmPrint*>(modal)) {
                print->cmdOK->click();
            } else if (auto* dlg = qobject_cast<QFileDialog*>(modal);
                       dlg && dlg->acceptMode() == QFileDialog::AcceptSave) {
                if (m_pdfAnswer.isEmpty()) {
                    dlg->reject();
                } else {
                    dlg->selectFile(m_pdfAnswer);
                    static_cast<QDialog*>(dlg)->accept();
                }
            } else if (auto* dlg = qobject_cast<QFileDialog*>(modal)) {
                ++m_dialogs;
                QCOMPARE(dlg->nameFilters(),
                         (QStringList{"Report Files (*.vor)", "XML Files (*.xml)"}));
                QCOMPARE(dlg->defaultSuffix(), QStringLiteral("vor"));
                QCOMPARE(dlg->fileMode(), QFileDialog::ExistingFile);
                if (m_dialogAnswer.isEmpty()) {
                    dlg->reject();
                } else {
                    dlg->selectFile(m_dialogAnswer);
                    static_cast<QDialog*>(dlg)->accept();
                }
            }
        });
        m_boxCloser.start(5);
    }

    void init()
    {
        m_messages.clear();
        m_run.reports.clear();
        m_run.pages = 1;
        m_run.failPrint = false;
        m_pdfAnswer.clear();
        m_dialogs = 0;
        m_dialogAnswer.clear();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QStringList{"vorpane"} << "";
        QTest::newRow("one") << QStringList{"vorpane", "/r/a.vor"} << "/r/a.vor";
        QTest::newRow("blanks without quotes")
            << QStringList{"vorpane", "/r/my", "report.vor"} << "/r/my report.vor";
        QTest::newRow("two quotes") << QStringList{"vorpane", "\"\""} << "\"\"";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QTEST(frmViewer::commandLine(arguments), "line");
    }

    void opens_data()
    {
        const QString plain = dataDir + QStringLiteral("with blanks/my report.vor");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("shown");
        QTest::newRow("path with blanks") << plain << plain << QStringList{} << true;
        QTest::newRow("quoted path") << "\"" + plain + "\"" << plain << QStringList{} << true;
        QTest::newRow("lone leading quote") << "\"" + plain << plain << QStringList{} << true;
        QTest::newRow("missing file")
            << "/no/such/report.vor"
            << "/no/such/report.vor"
            << QStringList{"Vorpane|Report file not found: /no/such/report.vor"} << false;
        QTest::newRow("two quotes only")
            << "\"\""
            << "" << QStringList{"Vorpane|Report file not found: "} << false;
        QTest::newRow("not XML")
            << dataDir + "broken.vor" << dataDir + "broken.vor"
            << QStringList{"Vorpane|Can't open " + dataDir +
                           "broken.vor:\nNo document element found (line 2, column 1)"}
            << false;
        // Why a file does not load follows its path; a failed run says its own words.
        const QString broken = QStringLiteral(VOR_TEST_DATA_DIR "/report/broken-malformed.vor");
        QTest::newRow("malformed report")
            << broken << broken
            << QStringList{"Vorpane|Can't open " + broken +
                           ":\nStart-end tags mismatch (line 8, column 3)"}
            << false;
        QTest::newRow("run fails") << dataDir + "fails.vor" << dataDir + "fails.vor"
                                   << QStringList{"Vorpane|Section does not fit to page"} << false;
    }

    void opens()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, title);
        QFETCH(bool, shown);
        frmViewer w(nullptr, services());
        w.show();
        w.OpenFile(commandLine);
        QCOMPARE(m_dialogs, 0);
        QCOMPARE(w.windowTitle(),
                 shown ? title + QStringLiteral(" - Hello -  Page 1/1   (0 seconds)") : title);
        QTEST(m_messages, "messages");
        QCOMPARE(w.Viewer1->preview()->report() != nullptr, shown);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        if (shown) {
            QCOMPARE(m_run.reports, QStringList{"Hello"});
            QVERIFY(w.Viewer1->preview()->windowTitle().startsWith(
                QStringLiteral("Hello -  Page 1/1")));
            // The control fills the window under the menu.
            w.resize(500, 400);
            const int menu = w.menuBar()->height();
            QVERIFY(menu > 0);
            QCOMPARE(w.Viewer1->geometry(), QRect(0, menu, 500, 400 - menu));
            QCOMPARE(w.Viewer1->preview()->geometry(), QRect(0, 0, 500, 400 - menu));
        }
    }

    // Whatever went wrong, the window keeps its menu and the preview's toolbar (its
    // buttons off), and File › Open opens another report.
    void failedOpenKeepsMenuAndToolbar_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("messages");
        QTest::newRow("missing file") << "/no/such/report.vor" << 1;
        QTest::newRow("not XML") << dataDir + "broken.vor" << 1;
        QTest::newRow("run fails") << dataDir + "fails.vor" << 1;
        QTest::newRow("Open dialog cancelled") << "" << 0;
    }

    void failedOpenKeepsMenuAndToolbar()
    {
        QFETCH(QString, commandLine);
        frmViewer w(nullptr, services());
        w.show();
        w.OpenFile(commandLine);
        QTEST(int(m_messages.size()), "messages");
        frmPreview* empty = w.Viewer1->preview();
        QVERIFY(!empty->report());
        QVERIFY(empty->isVisible() && empty->tbPreview->isVisible());
        for (const char* key : {"firstpg", "nextpg", "zoomp", "print", "textpage"})
            QVERIFY(!empty->button(QString::fromLatin1(key))->isEnabled());
        QVERIFY(w.menuBar()->isVisible());
        QAction* open = w.menuBar()->findChild<QAction*>(QStringLiteral("mnuOpen"));
        QVERIFY(open && open->isEnabled());

        m_dialogAnswer = dataDir + QStringLiteral("hello.vor");
        open->trigger();
        QVERIFY(w.Viewer1->preview()->report());
        QVERIFY(w.Viewer1->preview()->button(QStringLiteral("print"))->isEnabled());
        QVERIFY(w.windowTitle().startsWith(m_dialogAnswer + QStringLiteral(" - Hello -  Page")));
    }

    // The window opens large enough to show an A4 page at actual size across, and as
    // much of it down as the screen allows, inside the screen's free area.
    void opensLargeEnoughForAPage()
    {
        frmViewer w(nullptr, services());
        const QRect free = w.screen()->availableGeometry();
        const int pageWidth = qCeil(210 / 25.4 * w.logicalDpiX());
        const int pageHeight = qCeil(297 / 25.4 * w.logicalDpiY());
        const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QVERIFY2(w.width() >= qMin(free.width(), pageWidth + bar),
                 qPrintable(QString::number(w.width())));
        QVERIFY2(w.height() >= qMin(free.height(), pageHeight),
                 qPrintable(QString::number(w.height())));
        QVERIFY(free.contains(w.geometry()));
    }

    // The preview's caption follows the path in the window title and keeps up with it.
    void captionInTitle()
    {
        m_run.pages = 3;
        const QString path = dataDir + QStringLiteral("hello.vor");
        frmViewer w(nullptr, services());
        w.show();
        w.OpenFile(path);
        QCOMPARE(w.windowTitle(), path + QStringLiteral(" - Hello -  Page 1/3   (0 seconds)"));
        QTest::keyClick(w.Viewer1->preview(), Qt::Key_End);
        QCOMPARE(w.windowTitle(), path + QStringLiteral(" - Hello -  Page 3/3   (0 seconds)"));
    }

    void noArgumentAsksForAFile()
    {
        frmViewer w(nullptr, services());
        w.show();
        w.OpenFile(QString());
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(w.windowTitle(), QString());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!w.Viewer1->report());

        m_dialogAnswer = dataDir + QStringLiteral("hello.vor");
        w.OpenFile(QString());
        QCOMPARE(m_dialogs, 2);
        QVERIFY(w.windowTitle().startsWith(m_dialogAnswer + QStringLiteral(" - Hello -  Page")));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_run.reports, QStringList{"Hello"});
    }

    // Vorpane's composition root hands the reports it opens the program's message box
    // and font dialog.
    void rootWiresReportsForWindows()
    {
        ViewerServices services = vorpaneServices();
        QVERIFY(services.printers);
        services.printers = nullptr; // the machine's printers play no part here
        services.preview.engine = m_run.engine();
        frmViewer w(nullptr, services);
        w.show();
        w.OpenFile(dataDir + QStringLiteral("hello.vor"));
        QVERIFY(w.Viewer1->report());
        const ReportServices& wired = w.Viewer1->report()->services();
        QVERIFY(wired.messagePresenter);
        wired.messagePresenter(QStringLiteral("Disk full"), 48, QStringLiteral("Report.Save"));
        QCOMPARE(m_messages, QStringList{QStringLiteral("Report.Save|Disk full")});
        bool dialogShown = false;
        QTimer::singleShot(0, this, [&dialogShown] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<FontChooserDialog*>(top); d && d->isVisible()) {
                    dialogShown = true;
                    d->reject();
                }
            }
        });
        KelFont font;
        font.Name = QStringLiteral("DejaVu Sans");
        font.Size = 10;
        qint32 dc = 0, owner = 0, color = 0, mn = 0, mx = 0, flags = 0;
        QVERIFY(!font.Choose(wired.fontChooser, dc, owner, color, mn, mx, flags));
        QVERIFY(dialogShown);
    }

    // The reports Vorpane opens ask for their parameters at every run: when the viewer
    // opens one, and again when its preview changes printer, where cancelling the prompt
    // closes the preview. What OK took is written back into the parameter: the next
    // prompt starts with it, and the report is changed (a save would keep it).
    void rootAsksForParameters()
    {
        ViewerServices services = vorpaneServices();
        auto printers = std::make_shared<vortest::TestPrinters>();
        printers->list = {vortest::pdfPrinterNamed(QStringLiteral("Alpha")),
                          vortest::pdfPrinterNamed(QStringLiteral("Beta"))};
        services.printers = printers;
        frmViewer w(nullptr, services);
        w.show();
        m_prompts.clear();
        m_promptAnswer = QStringLiteral("Ada");
        w.OpenFile(dataDir + QStringLiteral("asks.vor"));
        Vorbook* report = w.Viewer1->report();
        QVERIFY(report);
        QCOMPARE(m_prompts, QStringList{"Greet whom=World"});
        QPointer<frmPreview> preview = w.Viewer1->preview();
        QVERIFY(preview && !preview->isUnloaded());
        QVERIFY(ReportTextLines(report->Pages()).join(u'\n').contains(QStringLiteral("Hello Ada")));

        // The run undoes what its scripts change, not what the prompt took: the value
        // typed is the parameter's now, and the next prompt starts with it.
        QCOMPARE(report->Parameters().Item(vb::Variant(QStringLiteral("Who")))->Value(),
                 QStringLiteral("Ada"));
        QVERIFY(report->IsDirty());
        const QString saved = m_dir.filePath(QStringLiteral("asks-saved.vor"));
        SaveReportFile(*report, saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<Value>Ada</Value>"));
        m_promptAnswer.clear();
        preview->cbPrinters->setCurrentIndex(1);
        QCOMPARE(m_prompts, (QStringList{"Greet whom=World", "Greet whom=Ada"}));
        QVERIFY(!preview || preview->isUnloaded());
        QVERIFY(m_messages.isEmpty());
    }

    // A rich text of 40,000 lines previews through the engine, and the preview stays
    // responsive: nothing lays the whole text out in the background.
    void longRichTextPreviews()
    {
        Vorbook report;
        report.InitNewReport();
        report.Name = QStringLiteral("Long");
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto rtf = g->Body()->VorObjs().AddNewRTF(10, 5, 100, 25, false);
        rtf->Value = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu "
                                    "Sans;}}\\f0\\fs24 ") +
                     QStringLiteral("x\\par ").repeated(39999) + QStringLiteral("x}");
        const QString path = m_dir.filePath(QStringLiteral("long-rtf.vor"));
        SaveReportFile(report, path);
        report.ClearReport();

        ViewerServices services;
        frmViewer w(nullptr, services);
        w.show();
        w.OpenFile(path);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QPointer<frmPreview> preview = w.Viewer1->preview();
        QVERIFY(preview);
        const int pages = int(w.Viewer1->report()->Pages()->Count());
        QVERIFY(pages > 100);
        QVERIFY2(w.windowTitle().contains(QStringLiteral(" - Long -  Page 1/%1 ").arg(pages)),
                 qPrintable(w.windowTitle()));
        QTest::qWait(300);
        QVERIFY(preview && !preview->isUnloaded());
    }

    // The control says in words why printing failed, as it says every error: no error
    // number in front of them.
    void failedPrintShowsTheDescription()
    {
        m_run.failPrint = true;
        m_pdfAnswer = m_dir.filePath(QStringLiteral("failed-print.pdf"));
        frmViewer w(nullptr, services());
        w.show();
        w.OpenFile(dataDir + QStringLiteral("hello.vor"));
        QVERIFY(w.Viewer1->report());
        w.Viewer1->preview()->button(QStringLiteral("print"))->trigger();
        QCOMPARE(m_messages, QStringList{w.Viewer1->preview()->windowTitle() + "|Disk full"});
    }

    // Print to PDF from the viewer, the engine's own run and "PDF file" printer, of fields
    // holding characters no installed face has (a script without fonts, characters of no
    // face at all), alone and beside Latin text, in the families reports name: the viewer
    // stays, the PDF is written with the letters, and no .notdef is drawn.
    void printToPdfOfCharactersNoInstalledFaceHas_data() { vortest::addUnfontedTextRows(); }

    void printToPdfOfCharactersNoInstalledFaceHas()
    {
        QFETCH(QString, text);
        QFETCH(QString, letters);
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n<Name>Names"
                         "</Name>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>40</Height>"
                         "\r\n<OBJECTS>\r\n";
        int y = 5;
        for (const char* family : {"Arial", "Courier New", "DejaVu Sans"}) {
            xml += "<OBJECT><ObjectType>0</ObjectType><Name>F" + QByteArray::number(y) +
                   "</Name><Value>" + text.toHtmlEscaped().toUtf8() + "</Value><X1>10</X1><Y1>" +
                   QByteArray::number(y) + "</Y1><X2>190</X2><Y2>" + QByteArray::number(y + 7) +
                   "</Y2><FontName>" + family + "</FontName><FontSize>14</FontSize></OBJECT>\r\n";
            y += 10;
        }
        xml += "</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n";
        const QString pdf = printToPdf(xml, QStringLiteral("names"));
        if (pdf.isEmpty())
            return;
        const QString expected =
            letters.isEmpty() ? QString() : QStringList(3, letters).join(QLatin1Char(' '));
        // In the order drawn: the gaps they leave would make columns of the lines.
        QCOMPARE(vortest::pdfText(pdf, {QStringLiteral("-raw")}).simplified(), expected);
        QVERIFY(!vortest::pdfGlyphs(pdf).contains(0U));
        QVERIFY(!vortest::pdfPageImage(pdf, 1, 72).isNull());
    }

    // Print to PDF from the viewer of digits, punctuation, a currency sign and spaces
    // before and after a text no installed face has, in a field, a number's format, a
    // rich-text object and a page header with the page number: the PDF reads back as
    // vorrun's copies show the text, less exactly the characters no face has.
    void printToPdfOfCommonCharactersBesideUnfontedText_data()
    {
        vortest::addCommonCharacterRows();
    }

    void printToPdfOfCommonCharactersBesideUnfontedText()
    {
        QFETCH(QString, unfonted);
        const QString pdf =
            printToPdf(vortest::commonCharactersReport(unfonted), QStringLiteral("common"));
        if (pdf.isEmpty())
            return;
        // vorrun's copies of the report the viewer printed.
        const QStringList copies =
            vortest::vorrunTexts(m_dir.filePath(QStringLiteral("common.vor")));
        QCOMPARE(copies.size(), 8);
        const QString differs = vortest::compareReadBack(
            vortest::pdfText(pdf, {QStringLiteral("-raw")}), copies, unfonted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY(!vortest::pdfGlyphs(pdf).contains(0U));
    }

    // The viewer's Print to PDF of a field turned a quarter: its text reads back whole and
    // its ink lies inside its box (10, 5 - 190, 153 mm on the page).
    void printToPdfOfATurnedField()
    {
        const QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n<Name>Turned</Name>"
            "\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>160</Height>\r\n<OBJECTS>\r\n"
            "<OBJECT><ObjectType>0</ObjectType><Name>T</Name><Value>Plain 42 Latin</Value>"
            "<X1>10</X1><Y1>5</Y1><X2>190</X2><Y2>153</Y2><FontName>Arial</FontName>"
            "<FontSize>42</FontSize><FontAngle>900</FontAngle></OBJECT>\r\n"
            "</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n";
        const QString pdf = printToPdf(xml, QStringLiteral("turned"));
        if (pdf.isEmpty())
            return;
        QCOMPARE(vortest::pdfText(pdf).simplified(), QStringLiteral("Plain 42 Latin"));
        const QImage page = vortest::pdfPageImage(pdf, 1, 72);
        QVERIFY(!page.isNull());
        // At 72 dpi a point is a pixel: the box is 28.3, 14.2 - 538.6, 433.7.
        const QRect box(QPoint(28, 14), QPoint(539, 434));
        int inside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200) {
                    QVERIFY2(box.contains(x, y),
                             qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                    ++inside;
                }
        QVERIFY(inside > 500);
    }

    // The viewer's text export of a table whose cells hold ideographs, full-width letters,
    // an emoji, a tab and a line feed: each row a line, and each column starting in the
    // same place on every line of a monospaced view (the ideographs, full-width letters
    // and emoji taking two columns each).
    void textExportOfATable()
    {
        // Three columns: 0-21 mm (10 characters), 21-42 mm and 42-84 mm; rows of one line,
        // 3 mm apart.
        const QStringList cells{"Name",
                                "City",
                                "Note",
                                "\u738B\u5C0F\u660E",
                                "\u6771\u4EAC",
                                "a\tb",
                                "Zo\u00EB \U0001F600",
                                "\u0130zmir",
                                "first\nsecond",
                                "\uFF21\uFF22\uFF23",
                                "K\u00F6ln",
                                "end"};
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n<Name>Table"
                         "</Name>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>20</Height>"
                         "\r\n<OBJECTS>\r\n";
        for (int i = 0; i < cells.size(); ++i) {
            const int x1 = (i % 3) * 21;
            const int x2 = i % 3 == 2 ? 84 : x1 + 21;
            const int y1 = (i / 3) * 3;
            QString value;
            for (const QChar c : cells[i])
                value += c == u'\t' || c == u'\n' ? QStringLiteral("&#%1;").arg(c.unicode())
                                                  : QString(c).toHtmlEscaped();
            xml += "<OBJECT><ObjectType>0</ObjectType><Name>C" + QByteArray::number(i) +
                   "</Name><Value>" + value.toUtf8() + "</Value><X1>" + QByteArray::number(x1) +
                   "</X1><Y1>" + QByteArray::number(y1) + "</Y1><X2>" + QByteArray::number(x2) +
                   "</X2><Y2>" + QByteArray::number(y1) + "</Y2></OBJECT>\r\n";
        }
        xml += "</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n";
        const QString report = m_dir.filePath(QStringLiteral("table.vor"));
        {
            QFile f(report);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(xml);
        }
        QStringList opened;
        ViewerServices services;
        services.preview.openTextViewer = [&opened](const QString& path) {
            opened << path;
            return true;
        };
        frmViewer w(nullptr, services);
        w.show();
        w.OpenFile(report);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QPointer<frmPreview> preview = w.Viewer1->preview();
        QVERIFY(preview);
        preview->button(QStringLiteral("textpage"))->trigger();
        QCOMPARE(opened.size(), 1);
        QFile f(opened.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Columns 1, 11 and 21; every line as wide as the widest, 25 columns.
        const QStringList expected{
            QStringLiteral("Name      City      Note "),
            QStringLiteral("\u738B\u5C0F\u660E    \u6771\u4EAC      a b  "),
            QStringLiteral("Zo\u00EB \U0001F600    \u0130zmir     first"),
            QStringLiteral("\uFF21\uFF22\uFF23    K\u00F6ln      end  "),
        };
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    void moveInTwips()
    {
        Viewer v;
        const float tpp = 1440.0f / float(v.logicalDpiX());
        v.Move(15 * tpp, 30 * tpp, 300 * tpp, 200 * tpp);
        QCOMPARE(v.geometry(), QRect(15, 30, 300, 200));
    }
};

QTEST_MAIN(TestVorpane)
#include "tst_vorpane.moc"
