#include "report/ReportToText.h"

#include "objects/VorField.h"
#include "output/VorPages.h"
#include "platform/vb/Convert.h"
#include "report/Logging.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QStandardPaths>
#include <map>

#include <cerrno>
#include <fcntl.h>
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

// Writes the file without following a link at its place, readable by the user only.
bool writePrivateFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const int dir = ::open(QFile::encodeName(folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    const int fd = ::openat(dir, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    ::close(dir);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
              ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, 0) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            done += w;
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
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

void ReportToText(VorPages* pages, QString& fileName)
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
    if (writePrivateFile(folder, name, bytes))
        fileName = QDir(folder).filePath(name);
}
