#include "report/ReportToText.h"

#include "objects/VorField.h"
#include "output/VorPages.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"
#include "platform/vb/Text.h"
#include "report/Logging.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <map>
#include <unicode/uchar.h>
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

// The lines of a field's text, split at every line break (a CR LF pair is one).
QStringList textLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!vb::isLineBreak(text[i]))
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

// A character that shows nothing and that a terminal would act on or a viewer turn text
// around for: control characters and format characters (a soft hyphen, a zero-width
// space, direction marks and embeddings).
bool showsNothing(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The columns a monospaced terminal gives a character as a reader takes it (a base with
// its marks, a pair of surrogates, an emoji sequence), by its first code point: two for
// the wide and full-width characters of the East Asian width property (the ideographs,
// kana, Hangul, full-width forms) and for the emoji shown as pictures, or made pictures
// by a variation selector; one for the rest.
int columnsOf(QStringView character)
{
    const char32_t first = character.front().isHighSurrogate() && character.size() > 1
                               ? QChar::surrogateToUcs4(character[0], character[1])
                               : char32_t(character.front().unicode());
    // No wide character comes before the Hangul letters.
    if (first >= 0x1100) {
        const auto width =
            UEastAsianWidth(u_getIntPropertyValue(UChar32(first), UCHAR_EAST_ASIAN_WIDTH));
        if (width == U_EA_WIDE || width == U_EA_FULLWIDTH ||
            u_hasBinaryProperty(UChar32(first), UCHAR_EMOJI_PRESENTATION))
            return 2;
    }
    if (character.size() > 1 && character.contains(QChar(0xFE0F)) &&
        u_hasBinaryProperty(UChar32(first), UCHAR_EMOJI))
        return 2;
    return 1;
}

// Blanks a tab in a line turns into: to the next tab stop, every TabColumns columns from
// the field's left edge, in a field that expands tabs; one otherwise.
constexpr qint64 TabColumns = 8;

// A line of a field's text as it goes onto the grid: what it writes and, for each
// character as a reader takes it, where it ends in that text and how many columns it
// takes. A tab is written as blanks and a character that shows nothing is left out.
struct GridLine
{
    QString text;
    std::vector<qsizetype> ends;
    std::vector<qint8> widths;
    qint64 columns = 0;

    void add(QStringView character, int width)
    {
        text += character;
        ends.push_back(text.size());
        widths.push_back(qint8(width));
        columns += width;
    }
};

GridLine gridLine(const QString& line, bool expandTabs)
{
    GridLine out;
    out.text.reserve(line.size());
    out.ends.reserve(size_t(line.size()));
    out.widths.reserve(size_t(line.size()));
    const auto tab = [&] {
        const qint64 blanks = expandTabs ? TabColumns - out.columns % TabColumns : 1;
        for (qint64 i = 0; i < blanks; ++i)
            out.add(u" ", 1);
    };
    // Below the first combining mark every printable code unit stands alone and takes
    // one column, which is most text.
    if (std::all_of(line.begin(), line.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x300 && u != 0xAD) || u == u'\t';
        })) {
        for (const QChar c : line) {
            if (c == u'\t')
                tab();
            else
                out.add(QStringView(&c, 1), 1);
        }
        return out;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype from = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        const QStringView character = QStringView(line).sliced(from, at - from);
        from = at;
        if (character == u"\t") {
            tab();
            continue;
        }
        const char32_t first = character.front().isHighSurrogate() && character.size() > 1
                                   ? QChar::surrogateToUcs4(character[0], character[1])
                                   : char32_t(character.front().unicode());
        if (showsNothing(first))
            continue;
        if (QChar::isMark(first)) {
            // Marks with nothing to stand on would join the character before them on
            // the grid: they stand on a blank of their own.
            out.add(QString(QLatin1Char(' ') + character), 1);
            continue;
        }
        out.add(character, columnsOf(character));
    }
    return out;
}

// The part of a line from character first up to (not with) character last.
GridLine piece(const GridLine& line, size_t first, size_t last)
{
    GridLine out;
    for (size_t i = first; i < last; ++i) {
        const qsizetype start = i == 0 ? 0 : line.ends[i - 1];
        out.add(QStringView(line.text).sliced(start, line.ends[i] - start), line.widths[i]);
    }
    return out;
}

struct Grid
{
    // A cell's character: one code unit, or, where it takes more, the index of its text
    // in wide. The second column of a character two columns wide holds nothing of its
    // own (follows).
    struct Cell
    {
        QChar unit;
        qint32 wide = -1;
        bool follows = false;
    };
    std::map<std::pair<qint64, qint64>, Cell> cells;
    std::vector<QString> wide;
    qint64 maxRow = 0;
    qint64 maxCol = 0;

    // A character two columns wide goes in only where both are free.
    void put(qint64 row, qint64 col, QStringView character, int width)
    {
        if (width == 2 && (cells.count({row, col}) != 0 || cells.count({row, col + 1}) != 0))
            return; // the first writer keeps the cells
        const auto [at, placed] = cells.emplace(std::make_pair(row, col), Cell{});
        if (!placed)
            return; // the first writer keeps the cell
        if (character.size() == 1) {
            at->second.unit = character.front();
        } else {
            at->second.wide = qint32(wide.size());
            wide.push_back(character.toString());
        }
        if (width == 2)
            cells.emplace(std::make_pair(row, col + 1), Cell{QChar(), -1, true});
        maxRow = qMax(maxRow, row);
        maxCol = qMax(maxCol, col + width - 1);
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
    const qint64 top = rounded(o.Y1 / LineHeight + (pageNumber - 1) * LinesPerPage);
    qint64 boxLines = rounded((o.Y2 - o.Y1) / LineHeight) + 1;
    const qint64 width = rounded((o.X2 - o.X1) / CharWidth);
    if (width < 1)
        return;
    const bool expandTabs = field.ExpandTabs == 1;
    // Columns and wrapping count characters as a reader takes them, never half of one,
    // each as wide as a terminal shows it.
    std::vector<GridLine> lines;
    for (const QString& text : textLines(fieldText(field))) {
        GridLine line = gridLine(text, expandTabs);
        if (field.MultiLine != 1 || line.columns <= width) {
            lines.push_back(std::move(line));
            continue;
        }
        // Pieces of at most the field's width; a character wider than the field is left
        // out, as no piece can hold it.
        size_t first = 0;
        qint64 taken = 0;
        for (size_t i = 0; i < line.widths.size(); ++i) {
            if (line.widths[i] > width) {
                if (i > first)
                    lines.push_back(piece(line, first, i));
                first = i + 1;
                taken = 0;
                continue;
            }
            if (taken + line.widths[i] > width) {
                lines.push_back(piece(line, first, i));
                first = i;
                taken = 0;
            }
            taken += line.widths[i];
        }
        if (first < line.widths.size())
            lines.push_back(piece(line, first, line.widths.size()));
    }
    if (field.MultiLine == 1)
        boxLines = qint64(lines.size());
    const qint64 n = qMin<qint64>(qint64(lines.size()), boxLines);
    const qint64 vOff = field.VertAlign == 1 ? rounded((boxLines - n) / 2.0) : 0;
    const qint64 left = rounded(o.X1 / CharWidth);
    for (qint64 j = 1; j <= n; ++j) {
        const GridLine& s = lines[size_t(j - 1)];
        const qint64 row = top + j + vOff;
        // The characters that fit the field's width; the rest of the line is cut off.
        size_t count = 0;
        qint64 len = 0;
        while (count < s.widths.size() && len + s.widths[count] <= width)
            len += s.widths[count++];
        const qint64 hOff = field.HorzAlign == 1 ? rounded((width - len) / 2.0) : 0;
        qint64 column = left + hOff + 1;
        for (size_t k = 0; k < count; ++k) {
            const qsizetype from = k == 0 ? 0 : s.ends[k - 1];
            grid.put(row, column, QStringView(s.text).sliced(from, s.ends[k] - from), s.widths[k]);
            column += s.widths[k];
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
            if (it->second.follows) {
                // The second column of a wide character written in the column before;
                // a blank where that character stands left of the first column.
                if (it->first.second == 1)
                    line += QLatin1Char(' ');
                col = it->first.second + 1;
                continue;
            }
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
