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
#include <QTextBoundaryFinder>
#include <algorithm>
#include <map>
#include <vector>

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

// The characters of a line as a reader takes them, each one column of the grid: a base
// with its marks, a pair of surrogates, an emoji with its modifiers. The text between
// ends[i - 1] (0 for the first) and ends[i] is the i-th.
std::vector<qsizetype> characterEnds(const QString& line)
{
    std::vector<qsizetype> ends;
    ends.reserve(size_t(line.size()));
    // Below the first combining mark every code unit stands alone (the lines hold no
    // CR LF), which is most text.
    if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x300; })) {
        for (qsizetype i = 1; i <= line.size(); ++i)
            ends.push_back(i);
        return ends;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        ends.push_back(at);
    return ends;
}

struct Grid
{
    // A cell's character: one code unit, or, where it takes more, the index of its text
    // in wide.
    struct Cell
    {
        QChar unit;
        qint32 wide = -1;
    };
    std::map<std::pair<qint64, qint64>, Cell> cells;
    std::vector<QString> wide;
    qint64 maxRow = 0;
    qint64 maxCol = 0;

    void put(qint64 row, qint64 col, QStringView character)
    {
        const auto [at, placed] = cells.emplace(std::make_pair(row, col), Cell{});
        if (!placed)
            return; // the first writer keeps the cell
        if (character.size() == 1) {
            at->second.unit = character.front();
        } else {
            at->second.wide = qint32(wide.size());
            wide.push_back(character.toString());
        }
        maxRow = qMax(maxRow, row);
        maxCol = qMax(maxCol, col);
    }
    void append(QString& line, const Cell& cell) const
    {
        if (cell.wide >= 0)
            line += wide[size_t(cell.wide)];
        else
            line += cell.unit;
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
    // Columns and wrapping count characters as a reader takes them, never half of one.
    std::vector<std::vector<qsizetype>> ends;
    if (field.MultiLine == 1) {
        QStringList wrapped;
        for (const QString& line : std::as_const(lines)) {
            std::vector<qsizetype> lineEnds = characterEnds(line);
            if (qint64(lineEnds.size()) <= width) {
                wrapped << line;
                ends.push_back(std::move(lineEnds));
                continue;
            }
            for (size_t first = 0; first < lineEnds.size(); first += size_t(width)) {
                const size_t last = std::min(lineEnds.size(), first + size_t(width));
                const qsizetype from = first == 0 ? 0 : lineEnds[first - 1];
                wrapped << line.mid(from, lineEnds[last - 1] - from);
                std::vector<qsizetype> piece;
                piece.reserve(last - first);
                for (size_t i = first; i < last; ++i)
                    piece.push_back(lineEnds[i] - from);
                ends.push_back(std::move(piece));
            }
        }
        lines = wrapped;
        boxLines = lines.size();
    }
    const qint64 n = qMin<qint64>(lines.size(), boxLines);
    const qint64 vOff = field.VertAlign == 1 ? rounded((boxLines - n) / 2.0) : 0;
    const qint64 left = rounded(o.X1 / CharWidth);
    for (qint64 j = 1; j <= n; ++j) {
        const QString& s = lines.at(j - 1);
        if (size_t(j) > ends.size())
            ends.push_back(characterEnds(s));
        const std::vector<qsizetype>& e = ends[size_t(j - 1)];
        const qint64 row = top + j + vOff;
        const qint64 len = qMin<qint64>(qint64(e.size()), width);
        const qint64 hOff = field.HorzAlign == 1 ? rounded((width - len) / 2.0) : 0;
        for (qint64 k = 1; k <= len; ++k) {
            const qsizetype from = k == 1 ? 0 : e[size_t(k - 2)];
            grid.put(row, left + hOff + k, QStringView(s).sliced(from, e[size_t(k - 1)] - from));
        }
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
        QString line;
        line.reserve(grid.maxCol);
        qint64 col = 1; // the next column to write
        for (auto it = grid.cells.lower_bound({row, 1});
             it != grid.cells.end() && it->first.first == row; ++it) {
            if (it->first.second > grid.maxCol)
                break;
            if (it->first.second < 1)
                continue; // left of the page's first column
            line += QString(it->first.second - col, QLatin1Char(' '));
            grid.append(line, it->second);
            col = it->first.second + 1;
        }
        line += QString(grid.maxCol - col + 1, QLatin1Char(' '));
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
