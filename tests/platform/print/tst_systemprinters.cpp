/*
 * Checks the print system's printer catalogue against whatever printers the machine has. The
 * PDF-file printer must come last and be the only PDF entry, and the default printer must be one
 * of the listed entries. The PDF printer's default paper and device context must come from the
 * engine. A printer that is not there gives no device context and no default paper, and opening it
 * reports NotFound.
 */
#include "platform/print/SystemPrinters.h"

#include <QTest>

// The print system's catalogue, as the machine has it: its printers (often none on a
// test machine), then always the PDF-file printer.
class TestSystemPrinters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and puts the default locale back, because pdfPrinterIsTheEngines
    // changes it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void printerList()
    {
        const print::SystemPrinterCatalogue printers;
        const QList<gdi::PrinterInfo> all = printers.printers();
        QVERIFY(!all.isEmpty());
        QVERIFY(all.last().pdf);
        QCOMPARE(all.last().deviceName, gdi::pdfPrinterName());
        // Every entry before the last must be a real printer, so the PDF printer is listed exactly
        // once, at the end.
        for (int i = 0; i + 1 < all.size(); ++i)
            QVERIFY(!all[i].pdf);
        const auto def = printers.defaultPrinter();
        QVERIFY(def);
        QVERIFY(std::any_of(all.begin(), all.end(), [&](const gdi::PrinterInfo& p) {
            return p.deviceName == def->deviceName;
        }));
    }

    // The PDF-file printer is the engine's, whichever catalogue lists it.
    void pdfPrinterIsTheEngines()
    {
        // With US English as the default locale, the expected default paper is Letter.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const print::SystemPrinterCatalogue printers;
        QCOMPARE(printers.defaultPaper(gdi::pdfPrinter()), QPageSize(QPageSize::Letter));
        const auto dc = printers.createPrinterDC(gdi::pdfPrinter());
        QVERIFY(dc);
        // The device context must be the engine's PDF surface: 600 pixels per inch across,
        // reported as a raster printer.
        QCOMPARE(gdi::GetDeviceCaps(dc.get(), gdi::LOGPIXELSX), 600);
        QCOMPARE(gdi::GetDeviceCaps(dc.get(), gdi::TECHNOLOGY), gdi::DT_RASPRINTER);
        QVERIFY(dynamic_cast<gdi::PdfPrinterSurface*>(dc->surface()));
    }

    void unknownPrinterCannotBeUsed()
    {
        const print::SystemPrinterCatalogue printers;
        const gdi::PrinterInfo none{QStringLiteral("No such printer"), QString(), false};
        // An unknown printer gives an empty device context and no default paper. Opening it still
        // returns a surface, whose failure is NotFound.
        QVERIFY(!printers.createPrinterDC(none));
        QVERIFY(!printers.defaultPaper(none));
        QCOMPARE(printers.openPrinter(none)->failure(), gdi::PrinterSurface::Failure::NotFound);
    }
};

QTEST_MAIN(TestSystemPrinters)
#include "tst_systemprinters.moc"
