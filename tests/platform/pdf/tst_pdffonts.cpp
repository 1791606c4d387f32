// The invoice example printed to PDF once per kind of font file a machine may have,
// each run seeing that one face alone through a fontconfig file of its own: every PDF
// shows and extracts the same text, poppler renders it without a font error, the face
// is embedded with a Unicode map, and qpdf finds the file sound. A damaged font file
// is an error that names the face; one damaged a table at a time reads back as it was
// drawn, or is such an error.

#include "tests/platform/pdf/FontFiles.h"
#include "tests/support/PdfFile.h"
#include "tests/support/UnfontedText.h"

#include <QDir>
#include <QFont>
#include <QGlyphRun>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtEndian>

#include <cstring>

using namespace fontfiles;

namespace {

const QString kInvoices = QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/invoices.vor");

QString vorrun()
{
    return QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun");
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& args, const QString& fontConfig = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!fontConfig.isEmpty())
        env.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfig);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A fontconfig file that offers one face alone (a whole file, or one face of a
// collection) and puts it in place of every family a report may name, as the tests'
// own fonts.conf does with DejaVu.
QString writeFontConfig(const QString& dir, const QString& file, int face, const QString& family)
{
    // Files are taken or left by name; a collection's other faces are left by pattern.
    QString accept = QStringLiteral("<glob>%1</glob>").arg(file.toHtmlEscaped());
    QString reject = QStringLiteral("<glob>*</glob>");
    if (face >= 0) {
        accept += QStringLiteral("<pattern><patelt name=\"index\"><int>%1</int></patelt></pattern>")
                      .arg(face);
        reject += QStringLiteral("<pattern><patelt name=\"file\"><string>%1</string></patelt>"
                                 "</pattern>")
                      .arg(file.toHtmlEscaped());
    }
    QString aliases;
    for (const char* name :
         {"Arial", "Helvetica", "MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
          "MS Shell Dlg 2", "Tahoma", "Verdana", "Segoe UI", "sans-serif", "Sans", "Sans Serif",
          "Times New Roman", "Times", "serif", "Courier New", "Courier", "monospace"})
        aliases +=
            QStringLiteral("  <alias binding=\"strong\"><family>%1</family><prefer><family>%2"
                           "</family></prefer></alias>\n")
                .arg(QLatin1String(name), family.toHtmlEscaped());
    const QString conf =
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n"
            "  <selectfont><acceptfont>%3</acceptfont>"
            "<rejectfont>%4</rejectfont></selectfont>\n%5"
            "  <match target=\"pattern\"><edit name=\"family\" mode=\"append_last\">"
            "<string>%6</string></edit></match>\n</fontconfig>\n")
            .arg(QFileInfo(file).absolutePath().toHtmlEscaped(),
                 QDir(dir).filePath(QStringLiteral("fontconfig-cache")).toHtmlEscaped(), accept,
                 reject, aliases, family.toHtmlEscaped());
    const QString path = QDir(dir).filePath(QStringLiteral("fonts.conf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(conf.toUtf8());
    return path;
}

// The text of page 1 in the order it was drawn, which is the report's whatever the
// face: where two faces' widths differ, pdftotext's reading order may differ too.
QString pageText(const QString& pdf)
{
    return vortest::pdfText(pdf, {QStringLiteral("-raw"), QStringLiteral("-f"), QStringLiteral("1"),
                                  QStringLiteral("-l"), QStringLiteral("1")})
        .simplified();
}

// A table of an sfnt: where its record and its data are.
struct Table
{
    qsizetype record = -1;
    qsizetype at = 0;
    qsizetype length = 0;
};

Table table(const QByteArray& font, const char* tag)
{
    const qsizetype count = qFromBigEndian<quint16>(font.constData() + 4);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype record = 12 + 16 * i;
        if (QByteArrayView(font.constData() + record, 4) == tag)
            return {record, qFromBigEndian<quint32>(font.constData() + record + 8),
                    qFromBigEndian<quint32>(font.constData() + record + 12)};
    }
    return {};
}

void put16(QByteArray& font, qsizetype at, quint16 value)
{
    qToBigEndian<quint16>(value, font.data() + at);
}

void put32(QByteArray& font, qsizetype at, quint32 value)
{
    qToBigEndian<quint32>(value, font.data() + at);
}

// DejaVu Sans damaged as named: a table's record or a field of it changed.
QByteArray alteredDejaVu(const QString& how)
{
    QByteArray font = fontfiles::readFont(fontfiles::kDejaVu);
    if (font.isEmpty())
        return {};
    const auto at = [&](const char* tag) { return table(font, tag); };
    if (how == QLatin1String("cmap past the end")) {
        put32(font, at("cmap").record + 8, quint32(font.size() + 1000));
    } else if (how == QLatin1String("cmap subtables past the end")) {
        const Table cmap = at("cmap");
        const int count = qFromBigEndian<quint16>(font.constData() + cmap.at + 2);
        for (int i = 0; i < count; ++i)
            put32(font, cmap.at + 4 + 8 * i + 4, 0x7FFFFF00);
    } else if (how == QLatin1String("no cmap")) {
        font.replace(at("cmap").record, 4, "zzzz");
    } else if (how == QLatin1String("maxp 0 glyphs")) {
        put16(font, at("maxp").at + 4, 0);
    } else if (how == QLatin1String("maxp cut in half")) {
        put32(font, at("maxp").record + 12, quint32(at("maxp").length / 2));
    } else if (how == QLatin1String("hhea metrics 0")) {
        put16(font, at("hhea").at + 34, 0);
    } else if (how == QLatin1String("hhea zeroed")) {
        const Table hhea = at("hhea");
        font.replace(hhea.at, hhea.length, QByteArray(hhea.length, '\0'));
    } else if (how == QLatin1String("hhea cut in half")) {
        put32(font, at("hhea").record + 12, quint32(at("hhea").length / 2));
    } else if (how == QLatin1String("hmtx zeroed")) {
        const Table hmtx = at("hmtx");
        font.replace(hmtx.at, hmtx.length, QByteArray(hmtx.length, '\0'));
    } else if (how == QLatin1String("loca read as short offsets")) {
        put16(font, at("head").at + 50, 0);
    } else if (how == QLatin1String("16 units an em")) {
        put16(font, at("head").at + 18, 16);
    } else {
        return {};
    }
    return font;
}

// A report of one page: a field in "Courier New" whose text is the bytes of its Value
// element or, when script is given, what the section's script sets (a VBScript
// expression), and a field in "Arial" beside it.
QByteArray strayReport(const QByteArray& value, const QString& script)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
                     "<Name>Stray</Name>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n"
                     "<Height>30</Height>\r\n";
    if (!script.isEmpty())
        out += "<Script>VorS.Fields(\"Stray\").Value = " + script.toHtmlEscaped().toLatin1() +
               "</Script>\r\n";
    out += "<OBJECTS>\r\n<OBJECT><ObjectType>0</ObjectType><Name>Stray</Name><Value>" + value +
           "</Value><X1>10</X1><Y1>5</Y1><X2>150</X2><Y2>11</Y2><FontName>Courier New"
           "</FontName></OBJECT>\r\n<OBJECT><ObjectType>0</ObjectType><Name>Other</Name>"
           "<Value>Other text</Value><X1>10</X1><Y1>15</Y1><X2>150</X2><Y2>21</Y2>"
           "<FontName>Arial</FontName></OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n"
           "</REPORT>\r\n";
    return out;
}

// The text for an element of a report file in windows-1254: escaped, and what is not
// Latin-1 as character references.
QByteArray xmlText(const QString& text)
{
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x100)
            out += QString(QChar(c)).toHtmlEscaped().toLatin1();
        else
            out += "&#x" + QByteArray::number(uint(c), 16) + ';';
    }
    return out;
}

// A report of one field in the family, holding the text.
QByteArray oneFieldReport(const QString& family, const QString& text)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n<Name>One"
           "</Name>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>20</Height>\r\n"
           "<OBJECTS>\r\n<OBJECT><ObjectType>0</ObjectType><Name>Text</Name><Value>" +
           xmlText(text) +
           "</Value><X1>10</X1><Y1>5</Y1><X2>190</X2><Y2>12"
           "</Y2><FontName>" +
           family.toLatin1() +
           "</FontName><FontSize>14</FontSize>"
           "</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n";
}

// A report of one page: three fields holding the text, in "Arial", "Courier New" and
// "DejaVu Sans".
QByteArray threeFieldReport(const QString& text)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n<Name>Three"
                     "</Name>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>40</Height>"
                     "\r\n<OBJECTS>\r\n";
    int y = 5;
    for (const char* family : {"Arial", "Courier New", "DejaVu Sans"}) {
        out += "<OBJECT><ObjectType>0</ObjectType><Name>F" + QByteArray::number(y) +
               "</Name><Value>" + text.toHtmlEscaped().toUtf8() + "</Value><X1>10</X1><Y1>" +
               QByteArray::number(y) + "</Y1><X2>190</X2><Y2>" + QByteArray::number(y + 7) +
               "</Y2><FontName>" + family + "</FontName><FontSize>14</FontSize></OBJECT>\r\n";
        y += 10;
    }
    return out + "</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n";
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestPdfFonts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_referenceText;
    int m_referencePages = 0;
    QList<vortest::PdfWord> m_referenceWords; // of page 1

    // Prints the invoices with the one face; the PDF's path, empty when the run failed.
    QString printWith(const QString& name, const QString& file, int face, const QString& family,
                      Run* result = nullptr)
    {
        const QString dir = m_dir.filePath(name);
        QDir().mkpath(dir);
        const QString conf = writeFontConfig(dir, file, face, family);
        const QString pdf = QDir(dir).filePath(QStringLiteral("invoices.pdf"));
        const Run r = run(vorrun(), {kInvoices, QStringLiteral("--pdf"), pdf}, conf);
        if (result)
            *result = r;
        return r.exitCode == 0 ? pdf : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* tool : {"pdftotext", "pdftoppm", "pdffonts", "pdfinfo", "qpdf"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps.sh")
                                    .arg(QLatin1String(tool))));
        // The text every kind must give: the invoices set in DejaVu, as the other tests
        // see them.
        Run r;
        const QString pdf =
            printWith(QStringLiteral("reference"), kDejaVu, -1, QStringLiteral("DejaVu Sans"), &r);
        QVERIFY2(!pdf.isEmpty(), qPrintable(r.err));
        m_referenceText = pageText(pdf);
        m_referencePages = vortest::pdfPageCount(pdf);
        for (const vortest::PdfWord& w : vortest::pdfWords(pdf))
            if (w.page == 1)
                m_referenceWords.append(w);
        QVERIFY(m_referencePages > 1);
        QVERIFY(m_referenceText.contains(QLatin1String("Invoice list")));
        QVERIFY(m_referenceText.contains(QLatin1String("1,302.00")));
    }

    void everyKindOfFont_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("face"); // -1: every face of the file
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("type"); // pdffonts' type of the font in the PDF
        QTest::addColumn<QString>("name"); // what its name in the PDF holds
        // Characters the face does not have: Qt draws an empty .notdef glyph for them,
        // which reads back as a gap.
        QTest::addColumn<QString>("missing");

        const QString trueType = QStringLiteral("CID TrueType");
        const QString cff = QStringLiteral("CID Type 0C");
        QTest::newRow("TrueType") << kLiberation << -1 << "Liberation Sans" << trueType
                                  << "LiberationSans"
                                  << "";
        QTest::newRow("TrueType collection, its second face")
            << kZenHei << 1 << "WenQuanYi Zen Hei Mono" << trueType << "WenQuanYiZenHeiMono"
            << "ğ";
        QTest::newRow("OpenType with CFF outlines")
            << kNimbusOpenType << -1 << "Nimbus Sans" << cff << "NimbusSans"
            << "";
        QTest::newRow("OpenType with CFF outlines, Cantarell")
            << kCantarell << -1 << "Cantarell" << cff << "Cantarell"
            << "";
        // The rest go in as TrueType programs made from the outlines Qt draws.
        QTest::newRow("CFF2 variable font")
            << kCff2Variable << -1 << "Cantarell CFF2" << trueType << "CantarellCFF2"
            << "";
        QTest::newRow("TrueType variable font")
            << kInterVariable << -1 << "Inter" << trueType << "Inter"
            << "";
        QTest::newRow("PostScript Type 1, PFA")
            << kNimbusPfa << -1 << "Nimbus Sans" << trueType << "NimbusSans"
            << "";
        QTest::newRow("PostScript Type 1, PFB")
            << kNimbusPfb << -1 << "Nimbus Sans" << trueType << "NimbusSans"
            << "";
        QTest::newRow("bitmap only") << kTerminus << -1 << "Terminus" << trueType << "Terminus"
                                     << "";
    }

    void everyKindOfFont()
    {
        QFETCH(QString, file);
        QFETCH(int, face);
        QFETCH(QString, family);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, missing);
        QVERIFY2(QFile::exists(file),
                 qPrintable(file + " is missing: run scripts/install-deps.sh"));

        Run r;
        const QString pdf =
            printWith(QString::fromLatin1(QTest::currentDataTag())
                          .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")),
                      file, face, family, &r);
        QVERIFY2(!pdf.isEmpty(), qPrintable(r.err));

        // The same pages and the same text, every amount included.
        QCOMPARE(vortest::pdfPageCount(pdf), m_referencePages);
        QString expected = m_referenceText;
        for (const QChar c : missing)
            expected.replace(c, QLatin1Char(' '));
        QCOMPARE(pageText(pdf), expected);

        // The face is embedded, as what it is, with its glyphs' text. ("CID Type 0C (OT)"
        // would be CFF in an OpenType wrapper, which needs a PDF 1.6 file; ours are 1.4.)
        const QList<vortest::PdfFont> fonts = vortest::pdfFonts(pdf);
        QVERIFY(!fonts.isEmpty());
        bool named = false;
        for (const vortest::PdfFont& f : fonts) {
            QCOMPARE(f.type, type);
            QVERIFY2(f.embedded && f.subset && f.unicode, qPrintable(f.name));
            named =
                named || f.name.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+") + name));
        }
        QVERIFY2(named, qPrintable(fonts.first().name));

        // Poppler draws every text object without complaint, and the words are inked.
        const QString base = QFileInfo(pdf).absolutePath() + QStringLiteral("/page");
        const Run render = run(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
        QCOMPARE(render.exitCode, 0);
        QCOMPARE(render.err, QString());
        const QImage page(base + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        int words = 0;
        for (const vortest::PdfWord& w : vortest::pdfWords(pdf)) {
            if (w.page != 1)
                continue;
            const QRect box =
                QRectF(QPointF(w.xMin, w.yMin) * 300 / 72, QPointF(w.xMax, w.yMax) * 300 / 72)
                    .toAlignedRect()
                    .intersected(page.rect());
            int darkest = 255;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    darkest = std::min(darkest, qGray(page.pixel(x, y)));
            QVERIFY2(darkest < 160, qPrintable(QStringLiteral("no ink on \"%1\"").arg(w.text)));
            ++words;
        }
        QVERIFY(words > 20);

        // And the file is sound.
        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        QVERIFY2(check.exitCode == 0 && !check.out.contains(QLatin1String("WARNING")) &&
                     !check.err.contains(QLatin1String("WARNING")),
                 qPrintable(check.out + check.err));
    }

    // Font files whose tables Qt reads one way and the face's own program another, made
    // from DejaVu Sans, each the only face of its run: the PDF's text reads back as it
    // was drawn (its text map from the characters drawn, its widths from how they were
    // drawn), or the print fails with an error naming the face when its text cannot be
    // drawn readably; never a PDF that reads otherwise. Without any font the print fails.
    void alteredFontFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("error"); // the reason; empty when the PDF is written
        const QString none;
        const QString widths = QStringLiteral("its glyphs or their widths are damaged");
        QTest::newRow("cmap past the end") << "cmap past the end" << none;
        QTest::newRow("cmap subtables past the end") << "cmap subtables past the end" << none;
        QTest::newRow("no cmap") << "no cmap" << none;
        QTest::newRow("maxp cut in half") << "maxp cut in half" << none;
        QTest::newRow("hhea cut in half") << "hhea cut in half" << none;
        QTest::newRow("maxp 0 glyphs") << "maxp 0 glyphs"
                                       << "it has no glyphs for the characters of its text";
        QTest::newRow("hhea metrics 0") << "hhea metrics 0" << widths;
        QTest::newRow("hhea zeroed") << "hhea zeroed" << widths;
        QTest::newRow("hmtx zeroed") << "hmtx zeroed" << widths;
        QTest::newRow("loca read as short offsets") << "loca read as short offsets" << widths;
        QTest::newRow("16 units an em") << "16 units an em" << widths;
        QTest::newRow("no font at all") << "no font"
                                        << "No installed font can draw text";
    }

    void alteredFontFiles()
    {
        QFETCH(QString, how);
        QFETCH(QString, error);
        const QString dir = m_dir.filePath(
            QStringLiteral("altered-") + QString(how).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/fonts")));
        const QString file = dir + QStringLiteral("/fonts/DejaVuSans-Altered.ttf");
        if (how != QLatin1String("no font")) {
            const QByteArray font = alteredDejaVu(how);
            QVERIFY2(!font.isEmpty(),
                     qPrintable(fontfiles::kDejaVu + " is missing: run scripts/install-deps.sh"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(font);
        }
        const QString conf = writeFontConfig(dir, file, -1, QStringLiteral("DejaVu Sans"));
        const QString pdf = QDir(dir).filePath(QStringLiteral("invoices.pdf"));
        const Run r = run(vorrun(), {kInvoices, QStringLiteral("--pdf"), pdf}, conf);

        if (how == QLatin1String("no font")) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("GDIPrinter.EndDoc: ") + error),
                     qPrintable(r.err));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        if (!error.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(
                         QStringLiteral("GDIPrinter.EndDoc: Font \"DejaVu Sans\" (%1): %2, so "
                                        "its text cannot be written to the PDF file.")
                             .arg(file, error)),
                     qPrintable(r.err));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(pageText(pdf), m_referenceText);
        // The same words in the same boxes: each glyph as wide as it was drawn.
        QList<vortest::PdfWord> words;
        for (const vortest::PdfWord& w : vortest::pdfWords(pdf))
            if (w.page == 1)
                words.append(w);
        QCOMPARE(words.size(), m_referenceWords.size());
        for (qsizetype i = 0; i < words.size(); ++i) {
            const vortest::PdfWord& a = words[i];
            const vortest::PdfWord& b = m_referenceWords[i];
            QCOMPARE(a.text, b.text);
            QVERIFY2(std::abs(a.xMin - b.xMin) < 0.5 && std::abs(a.xMax - b.xMax) < 0.5,
                     qPrintable(QStringLiteral("\"%1\" from %2 to %3, drawn from %4 to %5")
                                    .arg(a.text)
                                    .arg(a.xMin)
                                    .arg(a.xMax)
                                    .arg(b.xMin)
                                    .arg(b.xMax)));
        }
    }

    // A field holding characters no font draws (controls, a C1 byte of the report file,
    // a code point not assigned, noncharacters), alone or among letters, in a face used
    // for nothing else: the PDF is written, they are left out of its page as the screen
    // leaves them, and the rest reads back. The page is the one a space in their place
    // gives (the monospaced face draws them a space wide). A face that cannot draw the
    // letters among them is still an error.
    void charactersNoFontDraws_data()
    {
        QTest::addColumn<QByteArray>("value");  // the field's Value element
        QTest::addColumn<QString>("script");    // else the text a script gives it
        QTest::addColumn<QByteArray>("spaced"); // the Value of the same page without them
        QTest::addColumn<QString>("error");     // why the print fails; empty when it does not
        const struct
        {
            const char* name;
            const char* script; // ChrW's argument
        } scripted[] = {{"U+0001", "1"},
                        {"U+001B", "27"},
                        {"U+0378", "&H378"},
                        {"U+FFFE", "&HFFFE&"},
                        {"U+FFFF", "&HFFFF&"}};
        for (const auto& c : scripted) {
            const QString chr = QStringLiteral("ChrW(%1)").arg(QLatin1String(c.script));
            QTest::addRow("%s alone", c.name) << QByteArray() << chr << QByteArray(" ") << "";
            QTest::addRow("%s among letters", c.name)
                << QByteArray() << QStringLiteral("\"Tot\" & %1 & \"al 12\"").arg(chr)
                << QByteArray("Tot al 12") << "";
        }
        // Bytes windows-1254 leaves unassigned read as C1 controls.
        QTest::newRow("C1 byte 0x81 of the file alone")
            << QByteArray("\x81") << QString() << QByteArray(" ") << "";
        QTest::newRow("C1 bytes 0x8D, 0x9E of the file among letters")
            << QByteArray("Tot\x8D"
                          "al\x9E"
                          "12")
            << QString() << QByteArray("Tot al 12") << "";
        QTest::newRow("U+0001 among letters, a face without glyphs")
            << QByteArray() << QStringLiteral("\"Tot\" & ChrW(1) & \"al 12\"") << QByteArray()
            << "it has no glyphs for the characters of its text";
    }

    void charactersNoFontDraws()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, script);
        QFETCH(QByteArray, spaced);
        QFETCH(QString, error);
        const QString dir = m_dir.filePath(
            QStringLiteral("stray-") +
            QString::fromLatin1(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
        QVERIFY(QDir().mkpath(dir));
        const QString report = QDir(dir).filePath(QStringLiteral("stray.vor"));
        const QString pdf = QDir(dir).filePath(QStringLiteral("stray.pdf"));
        QVERIFY(writeFile(report, strayReport(value, script)));

        if (!error.isEmpty()) {
            // The only face offered has no glyphs at all.
            QVERIFY(QDir().mkpath(dir + QStringLiteral("/fonts")));
            const QString file = dir + QStringLiteral("/fonts/DejaVuSans-Altered.ttf");
            QVERIFY(writeFile(file, alteredDejaVu(QStringLiteral("maxp 0 glyphs"))));
            const QString conf = writeFontConfig(dir, file, -1, QStringLiteral("DejaVu Sans"));
            const Run r = run(vorrun(), {report, QStringLiteral("--pdf"), pdf}, conf);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(
                         QStringLiteral("GDIPrinter.EndDoc: Font \"DejaVu Sans\" (%1): %2, so "
                                        "its text cannot be written to the PDF file.")
                             .arg(file, error)),
                     qPrintable(r.err));
            QVERIFY(!QFile::exists(pdf));
            return;
        }

        // The tests' own fonts: "Courier New" is DejaVu Sans Mono, "Arial" DejaVu Sans.
        const Run r = run(vorrun(), {report, QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString reference = QDir(dir).filePath(QStringLiteral("spaced.pdf"));
        const QString spacedReport = QDir(dir).filePath(QStringLiteral("spaced.vor"));
        QVERIFY(writeFile(spacedReport, strayReport(spaced, QString())));
        const Run s = run(vorrun(), {spacedReport, QStringLiteral("--pdf"), reference});
        QVERIFY2(s.exitCode == 0, qPrintable(s.err));

        const QString text = vortest::pdfText(pdf);
        QCOMPARE(text, vortest::pdfText(reference));
        QVERIFY(text.contains(QLatin1String("Other text")));
        const QImage page = vortest::pdfPageImage(pdf, 1, 150);
        QVERIFY(!page.isNull());
        QVERIFY2(page == vortest::pdfPageImage(reference, 1, 150),
                 "the page differs from the one with a space in their place");
        // Not even as .notdef, which poppler leaves blank but other readers draw as a box.
        const QList<uint> glyphs = vortest::pdfGlyphs(pdf);
        QVERIFY(!glyphs.isEmpty());
        QVERIFY(!glyphs.contains(0U));
        // The monospaced face is embedded where it draws letters, with their text.
        bool mono = false;
        for (const vortest::PdfFont& f : vortest::pdfFonts(pdf)) {
            QVERIFY2(f.embedded && f.subset && f.unicode, qPrintable(f.name));
            mono = mono || f.name.contains(QLatin1String("DejaVuSansMono"));
        }
        QCOMPARE(mono, spaced.trimmed().size() > 0);
    }

    // Characters no installed face has, a letter of each script the fonts offered lack and
    // characters of no face at all, alone and beside Latin text, in the families reports
    // name: under each kind of font file as the only face, and under the tests' own fonts,
    // the PDF is written, the letters read back, the page renders without a complaint, no
    // .notdef is drawn, and a face is embedded only where it draws letters.
    void charactersNoInstalledFaceHas_data() { vortest::addUnfontedTextRows(); }

    void charactersNoInstalledFaceHas()
    {
        QFETCH(QString, text);
        QFETCH(QString, letters);
        const QString dir = m_dir.filePath(
            QStringLiteral("unfonted-") +
            QString::fromLatin1(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
        QVERIFY(QDir().mkpath(dir));
        const QString report = QDir(dir).filePath(QStringLiteral("unfonted.vor"));
        QVERIFY(writeFile(report, threeFieldReport(text)));
        const QString expected =
            letters.isEmpty() ? QString() : QStringList(3, letters).join(QLatin1Char(' '));
        const struct
        {
            const char* kind;
            QString file; // empty: the tests' own fonts
            int face;
            const char* family;
        } kinds[] = {{"tests' fonts", QString(), -1, ""},
                     {"TrueType", kLiberation, -1, "Liberation Sans"},
                     {"collection", kZenHei, 1, "WenQuanYi Zen Hei Mono"},
                     {"CFF", kNimbusOpenType, -1, "Nimbus Sans"},
                     {"Type 1", kNimbusPfb, -1, "Nimbus Sans"}};
        for (const auto& k : kinds) {
            const QString kind = QString::fromLatin1(k.kind);
            const QString kindDir = QDir(dir).filePath(QString(kind).replace(u' ', u'-'));
            QVERIFY(QDir().mkpath(kindDir));
            QString conf;
            if (!k.file.isEmpty()) {
                QVERIFY2(QFile::exists(k.file),
                         qPrintable(k.file + " is missing: run scripts/install-deps.sh"));
                conf = writeFontConfig(kindDir, k.file, k.face, QString::fromLatin1(k.family));
            }
            const QString pdf = QDir(kindDir).filePath(QStringLiteral("unfonted.pdf"));
            const Run r = run(vorrun(), {report, QStringLiteral("--pdf"), pdf}, conf);
            QVERIFY2(r.exitCode == 0, qPrintable(kind + ": " + r.err));
            QVERIFY2(!r.err.contains(QLatin1String("GDIPrinter")), qPrintable(kind + ": " + r.err));
            QVERIFY2(pageText(pdf) == expected, qPrintable(kind + ": " + pageText(pdf)));
            QVERIFY2(!vortest::pdfGlyphs(pdf).contains(0U), qPrintable(kind));
            const QList<vortest::PdfFont> fonts = vortest::pdfFonts(pdf);
            QVERIFY2(fonts.isEmpty() == letters.isEmpty(), qPrintable(kind));
            for (const vortest::PdfFont& f : fonts)
                QVERIFY2(f.embedded && f.subset && f.unicode, qPrintable(kind + ": " + f.name));
            const QString base = QDir(kindDir).filePath(QStringLiteral("page"));
            const Run render =
                run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
                     QStringLiteral("-png"), pdf, base});
            QVERIFY2(render.exitCode == 0 && render.err.isEmpty(),
                     qPrintable(kind + ": " + render.err));
            const QImage page(base + QStringLiteral(".png"));
            QVERIFY2(!page.isNull(), qPrintable(kind));
            bool inked = false;
            for (int y = 0; y < page.height() && !inked; ++y)
                for (int x = 0; x < page.width() && !inked; ++x)
                    inked = qGray(page.pixel(x, y)) < 128;
            QVERIFY2(inked == !letters.isEmpty(), qPrintable(kind));
        }
    }

    // Digits, punctuation, a currency sign and spaces before and after a text no installed
    // face has, which Qt lays out in the run of its letters, in a field, a number's
    // format, a rich-text object and a page header with the page number, under the tests'
    // fonts: the PDF reads back as the run's copies show the text, less exactly the
    // characters no face has, and no .notdef is drawn.
    void commonCharactersBesideUnfontedText_data() { vortest::addCommonCharacterRows(); }

    void commonCharactersBesideUnfontedText()
    {
        QFETCH(QString, unfonted);
        const QString dir =
            m_dir.filePath(QStringLiteral("common-") +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(dir));
        const QString report = QDir(dir).filePath(QStringLiteral("common.vor"));
        QVERIFY(writeFile(report, vortest::commonCharactersReport(unfonted)));
        const QStringList copies = vortest::vorrunTexts(report);
        QCOMPARE(copies.size(), 8);
        const QString pdf = QDir(dir).filePath(QStringLiteral("common.pdf"));
        const Run r = run(vorrun(), {report, QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString differs = vortest::compareReadBack(
            vortest::pdfText(pdf, {QStringLiteral("-raw")}), copies, unfonted);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY(!vortest::pdfGlyphs(pdf).contains(0U));
    }

    // Text shaped with ligatures reads back as the characters drawn, whatever the face's
    // own character map holds: "office" is found in the PDF's text. The families reports
    // name and the face's file as the tests offer it, then copies of it whose character
    // map cannot be read, each the only face of its run. A ligature's glyph that also
    // stands for a presentation form reads back in each place as what it was drawn for.
    void ligaturesReadBackAsTheirCharacters_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("how"); // how the face's file is damaged; empty: as it is
        QTest::addColumn<QString>("text");
        const QString ligatures = QStringLiteral("office profile affluent flow");
        const QString forms = QStringLiteral("\uFB01le profile office \uFB02ow flow");
        QTest::newRow("presentation forms before the ligatures") << "Arial"
                                                                 << "" << forms;
        QTest::newRow("presentation forms, cmap past the end") << "Arial"
                                                               << "cmap past the end" << forms;
        QTest::newRow("Tahoma") << "Tahoma"
                                << "" << ligatures;
        QTest::newRow("Verdana") << "Verdana"
                                 << "" << ligatures;
        QTest::newRow("DejaVu Sans") << "DejaVu Sans"
                                     << "" << ligatures;
        QTest::newRow("cmap past the end") << "Tahoma"
                                           << "cmap past the end" << ligatures;
        QTest::newRow("cmap subtables past the end") << "Tahoma"
                                                     << "cmap subtables past the end" << ligatures;
        QTest::newRow("no cmap") << "Tahoma"
                                 << "no cmap" << ligatures;
    }

    void ligaturesReadBackAsTheirCharacters()
    {
        QFETCH(QString, family);
        QFETCH(QString, how);
        QFETCH(QString, text);
        // The face does join them: fewer glyphs than characters.
        {
            QFont font(family);
            font.setPixelSize(40);
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine().setLineWidth(10000);
            layout.endLayout();
            qsizetype glyphs = 0;
            for (const QGlyphRun& run : layout.lineAt(0).glyphRuns())
                glyphs += run.glyphIndexes().size();
            QVERIFY2(glyphs < text.size() - 3, qPrintable(QString::number(glyphs)));
        }
        const QString dir = m_dir.filePath(
            QStringLiteral("ligatures-") +
            QString::fromLatin1(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/fonts")));
        QString conf;
        if (!how.isEmpty()) {
            const QString file = dir + QStringLiteral("/fonts/DejaVuSans-Altered.ttf");
            QVERIFY(writeFile(file, alteredDejaVu(how)));
            conf = writeFontConfig(dir, file, -1, QStringLiteral("DejaVu Sans"));
        }
        const QString report = QDir(dir).filePath(QStringLiteral("ligatures.vor"));
        const QString pdf = QDir(dir).filePath(QStringLiteral("ligatures.pdf"));
        QVERIFY(writeFile(report, oneFieldReport(family, text)));
        const Run r = run(vorrun(), {report, QStringLiteral("--pdf"), pdf}, conf);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(vortest::pdfText(pdf).simplified(), text);
        const QList<vortest::PdfFont> fonts = vortest::pdfFonts(pdf);
        QCOMPARE(fonts.size(), 1);
        QVERIFY(fonts.first().name.contains(QLatin1String("DejaVuSans")));
    }

    // Names in the scripts the shaper draws with glyphs out of the text's order, in
    // clusters of several glyphs or right to left, one field each, printed through vorrun
    // with one face of each kind of file that has the script: pdftotext reads each back as
    // the field's text (less the direction marks it puts around right-to-left lines),
    // every vowel sign with its consonant and no blank inside a word.
    void shapedNamesCopyBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");

        const QString trueType = QStringLiteral("CID TrueType");
        const QString cff = QStringLiteral("CID Type 0C");
        const QList<std::pair<const char*, QStringList>> scripts{
            // A vowel sign after its consonant and one drawn before it; conjuncts.
            {"Devanagari",
             {QStringLiteral("\u0930\u093E\u091C\u0947\u0936 \u0915\u0941\u092E\u093E\u0930"),
              QStringLiteral("\u0915\u093F\u0930\u0923 \u0936\u0930\u094D\u092E\u093E")}},
            // A vowel sign before its consonant, one in two parts around it, a virama.
            {"Tamil",
             {QStringLiteral("\u0B9A\u0BC6\u0BA9\u0BCD\u0BA9\u0BC8"),
              QStringLiteral("\u0B9A\u0BC6\u0BA8\u0BCD\u0BA4\u0BBF\u0BB2\u0BCD "
                             "\u0B95\u0BC1\u0BAE\u0BBE\u0BB0\u0BCD"),
              QStringLiteral("\u0B95\u0BCB\u0BAA\u0BBE\u0BB2\u0BCD")}},
            // A vowel in two parts, a sign before its consonant, stacked conjuncts.
            {"Bengali",
             {QStringLiteral("\u09B8\u09CC\u09AE\u09BF\u09A4\u09CD\u09B0 "
                             "\u099A\u099F\u09CD\u099F\u09CB\u09AA\u09BE\u09A7\u09CD"
                             "\u09AF\u09BE\u09AF\u09BC")}},
            {"Arabic",
             {QStringLiteral("\u0645\u062D\u0645\u062F \u0639\u0628\u062F "
                             "\u0627\u0644\u0644\u0647")}},
            {"Hebrew", {QStringLiteral("\u05D9\u05D5\u05E1\u05E3 \u05DB\u05D4\u05DF")}},
        };
        const struct
        {
            const char* kind;
            QString file;
            QString family;
            QString type;
            bool hasScript(const char* script) const
            {
                // DejaVu Sans has the right-to-left scripts, not the Indic ones.
                return file != kDejaVu || !strcmp(script, "Arabic") || !strcmp(script, "Hebrew");
            }
        } faces[] = {
            {"TrueType", kFreeSerif, QStringLiteral("FreeSerif"), trueType},
            {"OpenType with CFF outlines", kFreeSerifOpenType, QStringLiteral("FreeSerif"), cff},
            {"TrueType, DejaVu", kDejaVu, QStringLiteral("DejaVu Sans"), trueType}};
        for (const auto& [script, names] : scripts)
            for (const auto& face : faces)
                if (face.hasScript(script))
                    QTest::addRow("%s, %s", script, face.kind)
                        << face.file << face.family << face.type << names;
    }

    void shapedNamesCopyBack()
    {
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        QVERIFY2(QFile::exists(file),
                 qPrintable(file + " is missing: run scripts/install-deps.sh"));
        const QString dir = m_dir.filePath(
            QString::fromLatin1(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
        QDir().mkpath(dir);
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n<Name>Names"
                         "</Name>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<Height>80</Height>"
                         "\r\n<OBJECTS>\r\n";
        for (int i = 0; i < names.size(); ++i)
            xml += "<OBJECT><ObjectType>0</ObjectType><Name>N" + QByteArray::number(i) +
                   "</Name><Value>" + names[i].toHtmlEscaped().toUtf8() +
                   "</Value><X1>10</X1><Y1>" + QByteArray::number(5 + 15 * i) +
                   "</Y1><X2>190</X2><Y2>" + QByteArray::number(15 + 15 * i) +
                   "</Y2><FontName>Arial</FontName><FontSize>16</FontSize></OBJECT>\r\n";
        xml += "</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n";
        const QString report = QDir(dir).filePath(QStringLiteral("names.vor"));
        QVERIFY(writeFile(report, xml));
        const QString pdf = QDir(dir).filePath(QStringLiteral("names.pdf"));
        const Run r = run(vorrun(), {report, QStringLiteral("--pdf"), pdf},
                          writeFontConfig(dir, file, -1, family));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QList<vortest::PdfFont> fonts = vortest::pdfFonts(pdf);
        QCOMPARE(fonts.size(), 1);
        QCOMPARE(fonts.first().type, type);
        QVERIFY(fonts.first().unicode);

        QStringList lines = vortest::pdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& line : lines)
            line.remove(QRegularExpression(QStringLiteral("[\u202A-\u202E\f]")));
        lines.removeAll(QString());
        QCOMPARE(lines, names);
    }

    // A font file fontconfig and Qt take but whose glyphs are damaged: its program cannot
    // be embedded and Qt draws none of its glyphs, so the print fails, naming the face
    // and its file, and leaves no PDF behind.
    void damagedFontIsAnError()
    {
        QByteArray font = readFont(kDejaVu);
        QVERIFY(!font.isEmpty());
        // Every glyph claims 32,639 contours, more than any glyph's data holds.
        const qsizetype count = qFromBigEndian<quint16>(font.constData() + 4);
        bool found = false;
        for (qsizetype i = 0; i < count; ++i) {
            const char* record = font.constData() + 12 + 16 * i;
            if (QByteArrayView(record, 4) != "glyf")
                continue;
            const quint32 at = qFromBigEndian<quint32>(record + 8);
            const quint32 length = qFromBigEndian<quint32>(record + 12);
            font.replace(at, length, QByteArray(length, '\x7f'));
            found = true;
        }
        QVERIFY(found);
        const QString dir = m_dir.filePath(QStringLiteral("damaged"));
        QDir().mkpath(dir + QStringLiteral("/fonts"));
        const QString file = dir + QStringLiteral("/fonts/DejaVuSans-Damaged.ttf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(font);
        f.close();

        const QString conf = writeFontConfig(dir, file, -1, QStringLiteral("DejaVu Sans"));
        const QString pdf = QDir(dir).filePath(QStringLiteral("invoices.pdf"));
        const Run r = run(vorrun(), {kInvoices, QStringLiteral("--pdf"), pdf}, conf);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("GDIPrinter.EndDoc: Font \"DejaVu Sans\" (") + file +
                                QStringLiteral("): its TrueType program is damaged and none of "
                                               "its glyphs can be drawn")),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(TestPdfFonts)
#include "tst_pdffonts.moc"
