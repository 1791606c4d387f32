#include "report/ReportToText.h"

#include "objects/VorField.h"
#include "output/VorPages.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"
#include "report/Logging.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QStandardPaths>
#include <map>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double LineHeight = 3.1;
constexpr double CharWidth = 2.1;
constexpr double LinesPerPage = 100.0;

qint64 rounded(double d)
{
    return qint64(vb::roundHalfEven(d));
}

// Marks the copy's report as drawing while the copy's text is read, so values that
// wait for their page (page number, page count) are finished as when the page is drawn.
class DrawingScope
{
public:
    explicit DrawingScope(Vorbook* report)
        : m_report(report && !report->fPrinting() ? report : nullptr)
    {
        if (m_report)
            m_report->setDestination(m_report);
    }
    ~DrawingScope()
    {
        if (m_report)
            m_report->setDestination(nullptr);
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    Vorbook* m_report;
};

// The text a field shows on its page: its formatted value.
QString fieldText(VorField& field)
{
    DrawingScope drawing(field.VorObj().report());
    return field.FormattedValue();
}

struct Grid
{
    std::map<std::pair<qint64, qint64>, QChar> cells;
    qint64 maxRow = 0;
    qint64 maxCol = 0;

    void put(qint64 row, qint64 col, QChar c)
    {
        cells.emplace(std::make_pair(row, col), c); // the first writer keeps the cell
        maxRow = qMax(maxRow, row);
        maxCol = qMax(maxCol, col);
    }
};

void placeField(Grid& grid, VorField& field, qint32 pageNumber)
{
    const VorObject& o = field.VorObj();
    QStringList lines = fieldText(field).split(QStringLiteral("\r\n"));
    const qint64 top = rounded(o.Y1 / LineHeight + (pageNumber - 1) * LinesPerPage);
    qint64 boxLines = rounded((o.Y2 - o.Y1) / LineHeight) + 1;
    const qint64 width = rounded((o.X2 - o.X1) / CharWidth);
    if (width < 1)
        return;
    if (field.MultiLine == 1) {
        QStringList wrapped;
        for (const QString& line : lines) {
            if (line.size() <= width) {
                wrapped << line;
                continue;
            }
            for (qsizetype at = 0; at < line.size(); at += width)
                wrapped << line.mid(at, width);
        }
        lines = wrapped;
        boxLines = lines.size();
    }
    const qint64 n = qMin<qint64>(lines.size(), boxLines);
    const qint64 vOff = field.VertAlign == 1 ? rounded((boxLines - n) / 2.0) : 0;
    const qint64 left = rounded(o.X1 / CharWidth);
    for (qint64 j = 1; j <= n; ++j) {
        const QString& s = lines.at(j - 1);
        const qint64 row = top + j + vOff;
        const qint64 len = qMin<qint64>(s.size(), width);
        const qint64 hOff = field.HorzAlign == 1 ? rounded((width - len) / 2.0) : 0;
        for (qint64 k = 1; k <= len; ++k)
            grid.put(row, left + hOff + k, s.at(k - 1));
    }
}

// Writes the file whole or not at all (vb::SaveFile), readable by the user only. What
// stands at its place and is not a regular file of the user's (a link, a FIFO, another
// user's file) is left alone, and nothing is written.
bool writePrivateFile(const QString& folder, const QString& name, const QByteArray& bytes,
                      vb::TemporaryFiles* temporaries)
{
    const QString path = QDir(folder).filePath(name);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_uid != ::getuid())) {
        qCWarning(lcModel) << "the text export was not written: not a regular file of the user's"
                           << path;
        return false;
    }
    vb::SaveFile file(QStringLiteral("ReportToText"), vb::ExistingFile::ReplaceReadOnly, 0600);
    file.setFileName(path);
    file.setKeepPermissions(false);
    file.setTemporaryFiles(temporaries);
    try {
        file.begin();
        file.write(bytes);
        return file.commit();
    } catch (const vb::Error& e) {
        // The caller tells the user that no file was written.
        qCWarning(lcModel) << "the text export was not written:" << e.description();
        return false;
    }
}

} // namespace

QStringList ReportTextLines(VorPages* pages)
{
    Grid grid;
    if (pages && pages->Count() > 0) {
        // Each page is current while its fields are read; the cursor's page comes back.
        const qint32 shown = pages->CurrentPage()->PageNumber;
        pages->FirstPage();
        for (qint32 p = 1; p <= pages->Count(); ++p) {
            if (p > 1)
                pages->NextPage();
            VorPage* page = pages->Item(p);
            // A light copy is read through a full copy made for the moment, so an
            // export does not leave every page stored in full.
            page->forEachObject([&grid, p](VorPageItem& item) {
                auto* field = dynamic_cast<VorField*>(&item);
                if (!field || field->VorObj().Visible != 1)
                    return;
                try {
                    placeField(grid, *field, p);
                } catch (const std::exception& e) {
                    // What was placed stays; the export goes on without this field.
                    qCDebug(lcModel) << "field left out of the text export:" << e.what();
                }
            });
        }
        pages->FirstPage();
        while (pages->CurrentPage()->PageNumber < shown && pages->NextPage()) {
        }
    }
    QStringList lines;
    for (qint64 row = 1; row <= grid.maxRow; ++row) {
        QString line(grid.maxCol, QLatin1Char(' '));
        for (auto it = grid.cells.lower_bound({row, 1});
             it != grid.cells.end() && it->first.first == row; ++it) {
            if (it->first.second >= 1 && it->first.second <= grid.maxCol)
                line[it->first.second - 1] = it->second;
        }
        lines << line;
    }
    return lines;
}

QString TextExportFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return {};
    QDir().mkpath(base);
    QString folder = QDir(base).filePath(QStringLiteral("Vorlane"));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return folder;
}

void ReportToText(VorPages* pages, QString& fileName, vb::TemporaryFiles* temporaries)
{
    fileName.clear();
    QStringList lines;
    try {
        lines = ReportTextLines(pages);
    } catch (const std::exception& e) {
        // An unreadable store exports what could be read: nothing.
        qCWarning(lcModel) << "the pages could not be read for the text export:" << e.what();
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    const QString folder = TextExportFolder();
    if (folder.isEmpty())
        return;
    const QString name = QStringLiteral("reporttext.txt");
    if (writePrivateFile(folder, name, bytes, temporaries))
        fileName = QDir(folder).filePath(name);
}
