#pragma once

// Reading back the PDF files tests write, through poppler's command-line tools
// (tests skip themselves when pdfinfo or pdftotext is missing).

#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

namespace vortest {

// What a program writes on its standard output; empty when it does not finish in time.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF; options go before the file name ("-layout", "-f", "2", …).
inline QString pdfText(const QString& pdf, const QStringList& options = {})
{
    return runTool(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
}

inline QString pdfInfo(const QString& pdf, const QStringList& options = {})
{
    return runTool(QStringLiteral("pdfinfo"), options + QStringList{pdf});
}

// The number of pages; -1 when pdfinfo cannot read the file.
inline int pdfPageCount(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page sizes in whole points, "w x h" per page.
inline QStringList pdfPageSizes(const QString& pdf)
{
    const QString out = pdfInfo(pdf, {QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("999")});
    QStringList sizes;
    auto it = QRegularExpression(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)"))
                  .globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QStringLiteral("%1 x %2")
                     .arg(qRound(m.captured(1).toDouble()))
                     .arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

struct PdfWord
{
    int page;
    double xMin, yMin, xMax, yMax; // points from the top-left corner
    QString text;
};

// The words of a PDF with their boxes, via pdftotext -bbox.
inline QList<PdfWord> pdfWords(const QString& pdf)
{
    const QString html = pdfText(pdf, {QStringLiteral("-bbox")});
    QList<PdfWord> words;
    int page = 0;
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// A font of a PDF as pdffonts lists it.
struct PdfFont
{
    QString name; // with its subset tag, "ABCDEF+DejaVuSans-Book"
    QString type; // "CID TrueType", "CID Type 0C" …
    bool embedded = false;
    bool subset = false;
    bool unicode = false; // has a ToUnicode map
};

// The fonts of a PDF; a line pdffonts writes in another form is a font with only its
// name, the whole line.
inline QList<PdfFont> pdfFonts(const QString& pdf)
{
    static const QRegularExpression columns(QStringLiteral(
        "^(\\S+)\\s+(\\S.*\\S)\\s+\\S+\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<PdfFont> fonts;
    for (const QString& line : lines.mid(2)) { // after the heading and its rule
        const QRegularExpressionMatch m = columns.match(line);
        if (!m.hasMatch()) {
            fonts.append({line, {}, false, false, false});
            continue;
        }
        const auto yes = [&](int i) { return m.captured(i) == QLatin1String("yes"); };
        fonts.append({m.captured(1), m.captured(2), yes(3), yes(4), yes(5)});
    }
    return fonts;
}

// The drawing commands of a PDF's pages: its compressed streams inflated, those that
// draw text or figures, one entry a page in the order the writer put them.
inline QStringList pdfPageContents(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    QStringList pages;
    qsizetype at = 0;
    while ((at = data.indexOf("stream\n", at)) >= 0) {
        const qsizetype begin = at + 7;
        const qsizetype end = data.indexOf("endstream", begin);
        if (end < 0)
            break;
        at = end + 9; // past "endstream"
        // qUncompress wants the length first; it is only a first guess of the size.
        QByteArray packed(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(16 * (end - begin) + 1024), packed.data());
        const QByteArray content = qUncompress(packed + data.mid(begin, end - begin));
        if (content.contains(" cm\n"))
            pages << QString::fromLatin1(content);
    }
    return pages;
}

// The glyphs the text objects of a PDF's pages draw, by glyph id: two bytes each in the
// hexadecimal strings of TJ arrays, as our writer puts them.
inline QList<uint> pdfGlyphs(const QString& pdf)
{
    QList<uint> glyphs;
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]*)>"));
    for (const QString& page : pdfPageContents(pdf))
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (line.endsWith(QLatin1String("TJ")))
                for (const QRegularExpressionMatch& m : hex.globalMatch(line)) {
                    const QString digits = m.captured(1);
                    for (qsizetype i = 0; i + 4 <= digits.size(); i += 4)
                        glyphs.append(digits.mid(i, 4).toUInt(nullptr, 16));
                }
    return glyphs;
}

// The texts of the marked-content spans that give what their glyphs show
// (/Span <</ActualText <FEFF…>>> BDC), in the order the pages draw them.
inline QStringList pdfActualTexts(const QString& pdf)
{
    QStringList texts;
    static const QRegularExpression span(QStringLiteral("/ActualText <FEFF([0-9A-Fa-f]*)>"));
    for (const QString& page : pdfPageContents(pdf))
        for (const QRegularExpressionMatch& m : span.globalMatch(page)) {
            const QString digits = m.captured(1);
            QString text;
            for (qsizetype i = 0; i + 4 <= digits.size(); i += 4)
                text += QChar(char16_t(digits.mid(i, 4).toUShort(nullptr, 16)));
            texts << text;
        }
    return texts;
}

// A page of a PDF as pixels, through pdftoppm; a null image when it cannot be made.
inline QImage pdfPageImage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace vortest
