#pragma once

// Reading back the PDF files tests write, through poppler's command-line tools
// (tests skip themselves when pdfinfo or pdftotext is missing).

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

} // namespace vortest
