#include "platform/pdf/PdfEngine.h"

#include "platform/pdf/PdfFonts.h"
#include "platform/pdf/PdfWriter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

// The engine's text: runs of shaped glyphs as text objects, and text items QPainter
// hands over shaped again into such runs.

namespace pdf {

namespace {

void appendGlyph(std::string& out, quint32 glyph)
{
    static const char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(glyph >> 12) & 15], digits[(glyph >> 8) & 15],
                         digits[(glyph >> 4) & 15], digits[glyph & 15]};
    out.append(hex, 4);
}

// The slant of an italic made from an upright face, as FreeType slants it for Qt.
constexpr double kOblique = 0.2126;

// Whether the shaper may draw the character in a cluster of several glyphs, or put its
// glyphs elsewhere than in the text's order: a mark, a letter of a script written right
// to left, or of a script whose letters join, reorder or stack (Arabic, Hebrew, the
// Indic scripts, Thai …). Letters of the alphabets and the ideographs come one glyph
// each, in order.
bool shapedInClusters(char32_t c)
{
    if (c < 0x300)
        return false;
    if (QChar::isMark(c))
        return true;
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return false;
    default:
        return true;
    }
}

} // namespace

void Engine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    if (!m_writer || text.isEmpty())
        return;
    const QFont font = textItem.font();
    if (m_opacity < 1 || m_pen.brush().style() != Qt::SolidPattern ||
        m_pen.color().alpha() != 255) {
        // The glyphs' ink stays within a line height around the item's box.
        const qreal h = QFontMetricsF(font).height();
        const QRectF bounds(p.x() - h, p.y() - 2 * h, textItem.width() + 2 * h, 4 * h);
        // Filled as outlines rather than through Qt's glyph-image cache, which fails
        // (reading a null bitmap) for glyphs whose image at this scale is too large.
        rasterFallback(m_matrix.mapRect(bounds), [&](QPainter& painter) {
            QPainterPath outlines;
            outlines.addText(p, font, text);
            painter.fillPath(outlines, m_pen.brush());
        });
        return;
    }
    // Shaped again from its text and font, which is all a text item tells, in the
    // item's one direction. The font keeps the resolution it was resolved for (a
    // document laid out in twips draws through a scaled painter), so no device is
    // named here.
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setFlags(textItem.renderFlags().testFlag(QTextItem::RightToLeft)
                        ? Qt::TextForceRightToLeft
                        : Qt::TextForceLeftToRight);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    constexpr int unbounded = std::numeric_limits<int>::max() / 256;
    line.setLineWidth(unbounded);
    layout.endLayout();
    QList<QGlyphRun> runs = line.glyphRuns();
    // What the glyphs show comes from where the layout put them, before spaces widen.
    LineTexts shows;
    if (const Clusters needed = clustersNeeded(runs, text); needed != Clusters::None)
        shows = glyphTexts(line, text, runs, needed);
    // A justified item is wider than its text: its spaces share the difference, as the
    // document's layout widened them (its first and last spaces too, which a layout of
    // the item alone would leave as they are).
    const qreal extra = textItem.width() - line.horizontalAdvance();
    if (extra > 0.5)
        widenSpaces(runs, extra);
    applyClip(m_clipEnabled ? m_clip : Clip());
    setFill(m_pen.color());
    writeShaped(p - QPointF(0, line.ascent()), runs, text, m_matrix, shows, &font);
}

void Engine::widenSpaces(QList<QGlyphRun>& runs, qreal extra)
{
    std::vector<qreal> spaces; // where the space glyphs stand
    for (const QGlyphRun& run : std::as_const(runs)) {
        // Boxes drawn without a face are no spaces, whatever their glyphs.
        if (!hasFace(run.rawFont()))
            continue;
        const QList<quint32> space = run.rawFont().glyphIndexesForString(QStringLiteral(" "));
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            if (!space.isEmpty() && glyphs[i] == space.first())
                spaces.push_back(positions[i].x());
    }
    if (spaces.empty())
        return;
    std::sort(spaces.begin(), spaces.end());
    const qreal each = extra / qreal(spaces.size());
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& at : positions) {
            const auto before =
                std::lower_bound(spaces.begin(), spaces.end(), at.x()) - spaces.begin();
            at.rx() += each * qreal(before);
        }
        run.setPositions(positions);
    }
}

bool Engine::textState(const QColor& colour, const QRectF* clip)
{
    if (!m_writer)
        return false;
    Clip c;
    if (clip) {
        c.kind = Clip::Kind::Rect;
        c.rect = *clip;
    }
    applyClip(c);
    setFill(colour);
    return true;
}

void Engine::drawGlyphRuns(const QPointF& origin, const QList<QGlyphRun>& runs, QStringView text,
                           const QColor& colour, const QTransform& transform, const QRectF* clip,
                           const QTextLine* line, const QFont* font)
{
    if (textState(colour, clip))
        writeRuns(origin, runs, text, transform, line, font);
}

void Engine::drawGlyphs(const QPointF& origin, const QRawFont& font,
                        std::span<const quint32> glyphs, std::span<const QPointF> positions,
                        QStringView text, const QColor& colour, const QTransform& transform,
                        const QRectF* clip)
{
    if (!textState(colour, clip))
        return;
    RunText shows;
    if (text.size() == qsizetype(glyphs.size())) {
        shows.text = text;
        shows.oneEach = true;
    }
    writeRun(origin, font, glyphs, positions, transform, shows);
}

Engine::LineTexts Engine::glyphTexts(const QTextLine& line, QStringView text,
                                     const QList<QGlyphRun>& runs, Clusters needed)
{
    if (text.isEmpty() || !line.isValid() || line.textStart() != 0 ||
        line.textLength() != text.size())
        return {};
    // Qt finds a character's glyphs in time that grows with the line: a long line has only
    // those of its characters no font draws looked up, and where some run has no face
    // those a face may have that Qt laid out in it, as many as a line of a quarter of a
    // million characters would take, and at least 32.
    constexpr qsizetype kWholeLine = 512;
    const qsizetype strayCharacters = std::max<qsizetype>(32, (qsizetype(1) << 18) / text.size());
    LineTexts texts;
    const bool every = needed == Clusters::All && text.size() <= kWholeLine;
    texts.known = every;
    const bool faceless = !every && std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& r) {
        return !hasFace(r.rawFont());
    });
    std::vector<std::vector<GlyphText>>& out = texts.runs;
    out.resize(size_t(runs.size()));
    // Where each glyph stands in the runs, to find it again among the glyphs Qt gives a
    // character: by glyph and position, in 64ths of a pixel.
    struct Place
    {
        quint32 glyph;
        qint64 x;
        qint64 y;
        bool operator==(const Place&) const = default;
    };
    struct PlaceHash
    {
        size_t operator()(const Place& p) const noexcept
        {
            return qHashMulti(0, p.glyph, p.x, p.y);
        }
    };
    const auto placeOf = [](quint32 glyph, const QPointF& at) {
        const auto units = [](qreal v) {
            return std::abs(v) < 1e15 ? qint64(std::llround(v * 64)) : qint64(0);
        };
        return Place{glyph, units(at.x()), units(at.y())};
    };
    std::unordered_multimap<Place, std::pair<qsizetype, qsizetype>, PlaceHash> places;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<quint32> glyphs = runs[r].glyphIndexes();
        const QList<QPointF> positions = runs[r].positions();
        out[size_t(r)].resize(size_t(glyphs.size()));
        for (qsizetype k = 0; k < glyphs.size() && k < positions.size(); ++k)
            places.emplace(placeOf(glyphs[k], positions[k]), std::pair(r, k));
    }
    const auto find = [&](const QGlyphRun& run, quint32 glyph,
                          const QPointF& at) -> std::pair<qsizetype, qsizetype> {
        const auto [first, last] = places.equal_range(placeOf(glyph, at));
        for (auto it = first; it != last; ++it)
            if (runs[it->second.first].rawFont() == run.rawFont())
                return it->second;
        return {-1, -1};
    };
    // Each character with the glyphs Qt gives it: the first glyph of its cluster, and for
    // a cluster's last character all of them. Characters with the same first glyph make
    // one cluster.
    struct Cluster
    {
        qsizetype from = 0;
        qsizetype length = 0;
    };
    std::vector<Cluster> clusters;
    std::pair<qsizetype, qsizetype> start(-1, -1); // the first glyph of the last cluster
    qsizetype strays = 0;
    for (qsizetype i = 0, length = 1; i < text.size(); i += length) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        length = pair ? 2 : 1;
        if (!every) {
            const char32_t c =
                pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
            if (!drawnByNoFont(c) && !(faceless && QChar::script(c) <= QChar::Script_Common))
                continue;
            if (++strays > strayCharacters)
                break;
        }
        const QList<QGlyphRun> its = line.glyphRuns(int(i), int(length));
        bool first = true;
        for (const QGlyphRun& run : its) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype k = 0; k < glyphs.size() && k < positions.size(); ++k) {
                const auto found = find(run, glyphs[k], positions[k]);
                if (found.first < 0)
                    continue;
                if (first) {
                    first = false;
                    if (found == start && !clusters.empty()) {
                        clusters.back().length = i + length - clusters.back().from;
                    } else {
                        clusters.push_back({i, length});
                        start = found;
                    }
                }
                GlyphText& shows = out[size_t(found.first)][size_t(found.second)];
                // A glyph keeps the cluster it was first found in.
                if (shows.length == 0 || found == start) {
                    shows.from = qsizetype(clusters.size() - 1); // the cluster, for now
                    shows.length = 1;
                    shows.carries = found == start;
                }
            }
        }
    }
    for (std::vector<GlyphText>& run : out)
        for (GlyphText& shows : run)
            if (shows.length != 0) {
                const Cluster& c = clusters[size_t(shows.from)];
                shows.from = c.from;
                shows.length = c.length;
            }
    return texts;
}

Engine::Clusters Engine::clustersNeeded(const QList<QGlyphRun>& runs, QStringView text) const
{
    // The characters the glyphs were drawn for before, summed, against the line's: where
    // they differ, some glyph shows other characters here than before (the glyph of a
    // ligature that stood for its presentation form), or some characters have no glyph
    // written (.notdef, boxes drawn without a face), and the clusters tell which.
    bool strays = false;
    bool shaped = false;
    quint64 characters = 0;
    anyCharacter(text, [&](char32_t c) {
        if (drawnByNoFont(c))
            strays = true;
        else
            characters += characterSum(c);
        shaped = shaped || shapedInClusters(c);
        return false;
    });
    // Where the shaper may give a character several glyphs or put glyphs out of the
    // text's order, what each glyph was drawn for before tells nothing of this line.
    if (shaped)
        return Clusters::All;
    quint64 told = 0;
    for (const QGlyphRun& run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.isEmpty())
            continue;
        // A face not drawn yet is not made here: it may draw nothing.
        const EmbeddedFont* font = m_fonts->find(run.rawFont());
        if (!font)
            return Clusters::All;
        for (const quint32 g : glyphs) {
            if (g == 0)
                continue;
            if (!font->told(g))
                return Clusters::All;
            told += font->sums[g];
        }
    }
    if (told != characters)
        return Clusters::All;
    return strays ? Clusters::Strays : Clusters::None;
}

void Engine::writeRuns(const QPointF& origin, const QList<QGlyphRun>& runs, QStringView text,
                       const QTransform& transform, const QTextLine* line, const QFont* font)
{
    LineTexts shows;
    if (const Clusters needed = line ? clustersNeeded(runs, text) : Clusters::None;
        needed != Clusters::None)
        shows = glyphTexts(*line, text, runs, needed);
    writeShaped(origin, runs, text, transform, shows, font);
}

void Engine::writeShaped(const QPointF& origin, const QList<QGlyphRun>& runs, QStringView text,
                         const QTransform& transform, const LineTexts& shows, const QFont* font)
{
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QGlyphRun& run = runs[r];
        QList<quint32> glyphs = run.glyphIndexes();
        QList<QPointF> positions = run.positions();
        RunText runText;
        if (size_t(r) < shows.runs.size())
            runText = {text, shows.runs[size_t(r)]};
        runText.rightToLeft = run.isRightToLeft();
        const std::span<const GlyphText> clusters = runText.clusters; // in the run's order
        // A run of right-to-left text comes in the text's order, each glyph left of the
        // one before. It is written from the left, as it stands on the page: readers take
        // a page's characters in that order and turn right-to-left text back themselves.
        std::vector<GlyphText> reversed;
        if (runText.rightToLeft && glyphs.size() > 1 && positions.size() == glyphs.size() &&
            positions.constFirst().x() > positions.constLast().x()) {
            std::reverse(glyphs.begin(), glyphs.end());
            std::reverse(positions.begin(), positions.end());
            if (!runText.clusters.empty()) {
                reversed.assign(runText.clusters.rbegin(), runText.clusters.rend());
                runText.clusters = reversed;
            }
        }
        EmbeddedFont* written =
            writeRun(origin, run.rawFont(), glyphs, positions, transform, runText);
        // Glyphs whose clusters are not known show what the face's character map says.
        if (written && !shows.known)
            written->drawsText(run.rawFont(), text, glyphs);
        // Qt lays the characters common to all scripts (digits, punctuation, spaces,
        // signs) out in the run of the letters beside them: where those have no face,
        // the run has none, and what a face has is drawn on its own.
        if (font && !clusters.empty() && !hasFace(run.rawFont()) && m_fonts->anyFaceInstalled())
            writeFacedCharacters(origin, run, text, transform, clusters, *font);
    }
}

void Engine::writeFacedCharacters(const QPointF& origin, const QGlyphRun& run, QStringView text,
                                  const QTransform& transform, std::span<const GlyphText> clusters,
                                  const QFont& font)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    // Qt's boxes have widths, though no face.
    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
    const auto count = std::min({size_t(glyphs.size()), size_t(positions.size()),
                                 size_t(advances.size()), clusters.size()});
    // The room the run keeps for each of its clusters: from the left of its leftmost
    // glyph to the right of its rightmost, on the baseline of its first.
    struct Room
    {
        qsizetype from = 0;
        qsizetype length = 0;
        qreal left = 0;
        qreal right = 0;
        qreal baseline = 0;
    };
    std::vector<Room> glyphRooms; // of each glyph whose cluster is known
    for (size_t i = 0; i < count; ++i) {
        const GlyphText& t = clusters[i];
        if (t.length == 0 || t.from < 0 || t.from + t.length > text.size())
            continue;
        const qreal left = positions[qsizetype(i)].x();
        const qreal right = left + advances[qsizetype(i)].x();
        glyphRooms.push_back({t.from, t.length, std::min(left, right), std::max(left, right),
                              positions[qsizetype(i)].y()});
    }
    // In the text's order, the glyphs of a cluster together; the first carries its
    // baseline.
    std::stable_sort(glyphRooms.begin(), glyphRooms.end(),
                     [](const Room& a, const Room& b) { return a.from < b.from; });
    std::vector<Room> rooms;
    for (const Room& g : glyphRooms) {
        if (!rooms.empty() && rooms.back().from == g.from) {
            rooms.back().left = std::min(rooms.back().left, g.left);
            rooms.back().right = std::max(rooms.back().right, g.right);
        } else {
            rooms.push_back(g);
        }
    }
    const bool rightToLeft = run.isRightToLeft();
    // A stretch of characters a face may have, [from, to), and the room of the clusters
    // it touches.
    qsizetype from = -1;
    qsizetype to = -1;
    Room room;
    const auto flush = [&] {
        if (from < 0)
            return;
        const std::shared_ptr<const Stretch> laid =
            layOutStretch(text.sliced(from, to - from), font, rightToLeft);
        from = -1;
        // At the start of its room: beside the letters it follows, or before those that
        // follow it.
        const qreal x = rightToLeft ? room.right - laid->advance : room.left;
        writeShaped(origin + QPointF(x, room.baseline - laid->ascent), laid->runs, laid->text,
                    transform, laid->shows, nullptr);
    };
    for (size_t k = 0; k < rooms.size(); ++k) {
        const Room& r = rooms[k];
        // A cluster apart from the one before it in the text starts a stretch of its own.
        if (from >= 0 && r.from != to)
            flush();
        // The characters as a reader takes them, a base with its marks: a letter's marks
        // go with it, those of a digit or sign with that.
        const QStringView cluster = text.sliced(r.from, r.length);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, cluster.data(),
                                      qsizetype(cluster.size()));
        for (qsizetype at = 0; at < cluster.size();) {
            qsizetype end = graphemes.toNextBoundary();
            if (end <= at)
                end = cluster.size();
            char32_t c = cluster[at].unicode();
            if (cluster[at].isHighSurrogate() && at + 1 < cluster.size() &&
                cluster[at + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(cluster[at], cluster[at + 1]);
            // The characters of no script of their own (and those of none known), which
            // Qt lays out with whichever face has them; a letter of the run's script
            // has none.
            const bool common = QChar::script(c) <= QChar::Script_Common && !drawnByNoFont(c);
            if (!common) {
                flush();
            } else if (from < 0) {
                from = r.from + at;
                room = r;
            } else {
                room.left = std::min(room.left, r.left);
                room.right = std::max(room.right, r.right);
            }
            to = r.from + end;
            at = end;
        }
    }
    flush();
}

std::shared_ptr<const Engine::Stretch> Engine::layOutStretch(QStringView text, const QFont& font,
                                                             bool rightToLeft)
{
    // The same few stretches come again and again (a space, a comma and a space, a
    // currency sign), in the font of the last text drawn. Fonts compare equal whatever
    // resolution they were resolved for: the size of their face tells them apart.
    const qreal size = QRawFont::fromFont(font).pixelSize();
    if (!(font == m_stretchFont) || size != m_stretchSize || m_stretches.size() >= kStretchesKept) {
        m_stretches.clear();
        m_stretchFont = font;
        m_stretchSize = size;
    }
    QString key;
    key.reserve(text.size() + 1);
    key += rightToLeft ? u'R' : u'L';
    key += text;
    if (const auto it = m_stretches.constFind(key); it != m_stretches.constEnd())
        return *it;
    // Laid out as Qt lays these characters out on their own: with the font's face that
    // has them, or its .notdef (left out) where none has them; in the run's direction.
    auto laid = std::make_shared<Stretch>();
    laid->text = text.toString();
    QTextLayout layout(laid->text, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setFlags(rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    constexpr int unbounded = std::numeric_limits<int>::max() / 256;
    line.setLineWidth(unbounded);
    layout.endLayout();
    laid->runs = line.glyphRuns();
    laid->shows = glyphTexts(line, laid->text, laid->runs, Clusters::All);
    laid->advance = line.horizontalAdvance();
    laid->ascent = line.ascent();
    m_stretches.insert(key, laid);
    return laid;
}

std::optional<QString> Engine::spannedText(const RunText& shows)
{
    if (shows.oneEach || shows.clusters.empty())
        return std::nullopt;
    // The clusters the glyphs show, each once; whether some has several glyphs or comes
    // before one written earlier.
    std::vector<std::pair<qsizetype, qsizetype>> clusters;
    bool spanned = false;
    for (const GlyphText& t : shows.clusters) {
        if (t.length == 0 || t.from < 0 || t.from + t.length > shows.text.size())
            return std::nullopt;
        if (!clusters.empty() && clusters.back() == std::pair(t.from, t.length)) {
            spanned = true;
            continue;
        }
        if (!clusters.empty() && t.from < clusters.back().first)
            spanned = true;
        clusters.emplace_back(t.from, t.length);
    }
    if (!spanned)
        return std::nullopt;
    std::sort(clusters.begin(), clusters.end());
    clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
    QString text;
    for (const auto& [from, length] : clusters)
        text += shows.text.sliced(from, length);
    return text;
}

EmbeddedFont* Engine::writeRun(const QPointF& origin, const QRawFont& raw,
                               std::span<const quint32> glyphs, std::span<const QPointF> positions,
                               const QTransform& transform, const RunText& shows)
{
    if (glyphs.empty() || positions.size() < glyphs.size())
        return nullptr;
    if (!hasFace(raw)) {
        // Boxes Qt drew for characters no installed face has: left out of the page, their
        // room kept, as the other glyphs stand where the line put them. Where no font is
        // installed at all, no text can be written.
        if (!m_fonts->anyFaceInstalled())
            m_fonts->fail(QStringLiteral("No installed font can draw text, so the text cannot be "
                                         "written to the PDF file."));
        return nullptr;
    }
    const double size = raw.pixelSize();
    const bool oneEach = shows.oneEach && shows.text.size() >= qsizetype(glyphs.size());
    const bool clustered = !oneEach && shows.clusters.size() >= glyphs.size();
    // The characters the glyph at i is drawn for, when known.
    const auto textAt = [&](size_t i) -> std::optional<QStringView> {
        if (oneEach) {
            // Half of a character tells nothing.
            const QStringView c = shows.text.sliced(qsizetype(i), 1);
            return c.front().isSurrogate() ? std::nullopt : std::optional(c);
        }
        if (!clustered || shows.clusters[i].length == 0)
            return std::nullopt;
        const GlyphText& t = shows.clusters[i];
        return t.carries ? shows.text.sliced(t.from, t.length) : QStringView();
    };
    // The glyph at i is left out: .notdef (Qt found no face with the characters), or a
    // glyph that shows only characters no font draws.
    const auto leftOut = [&](size_t i) {
        if (glyphs[i] == 0)
            return true;
        if (oneEach) {
            const QChar c = shows.text[qsizetype(i)];
            return !c.isSurrogate() && drawnByNoFont(c.unicode());
        }
        if (!clustered)
            return false;
        const GlyphText& t = shows.clusters[i];
        return t.length > 0 && !anyCharacter(shows.text.sliced(t.from, t.length),
                                             [](char32_t c) { return !drawnByNoFont(c); });
    };
    const bool notdef = std::find(glyphs.begin(), glyphs.end(), 0U) != glyphs.end();
    if (notdef || ((oneEach || clustered) && anyCharacter(shows.text, drawnByNoFont))) {
        EmbeddedFont* font = nullptr;
        if (notdef) {
            // Whether the face has the characters it drew .notdef for, and so cannot draw
            // what it claims, is the face's to tell.
            font = &m_fonts->font(raw, glyphs);
            for (size_t i = 0; i < glyphs.size(); ++i)
                if (glyphs[i] == 0 && (oneEach || clustered))
                    if (const auto text = textAt(i); text && !text->isEmpty())
                        font->draws(0, *text);
        }
        std::vector<quint32> keptGlyphs;
        std::vector<QPointF> keptPositions;
        std::vector<GlyphText> keptTexts;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (leftOut(i))
                continue;
            keptGlyphs.push_back(glyphs[i]);
            keptPositions.push_back(positions[i]);
            if (oneEach)
                keptTexts.push_back(GlyphText{qsizetype(i), textAt(i) ? 1 : 0, true});
            else if (clustered)
                keptTexts.push_back(shows.clusters[i]);
        }
        if (keptGlyphs.size() < glyphs.size()) {
            // A face that drew nothing here still tells, for the characters of a text whose
            // clusters are not known, whether it has them.
            if (keptGlyphs.empty())
                return font;
            return writeRun(origin, raw, keptGlyphs, keptPositions, transform,
                            {shows.text, keptTexts, false, shows.rightToLeft});
        }
    }
    EmbeddedFont& font = m_fonts->font(raw, glyphs);
    m_content += "BT\n";
    if (m_written.font != &font || m_written.fontSize != size) {
        m_content += '/';
        m_content.append(font.resource.constData(), size_t(font.resource.size()));
        m_content += ' ';
        appendNumber(m_content, size);
        m_content += " Tf\n";
        m_written.font = &font;
        m_written.fontSize = size;
    }
    // One text matrix at the first glyph, and its neighbours placed by their
    // widths; a shift only where the shaper moved a glyph off its width. A glyph
    // raised or lowered (a mark) starts a new line of its own.
    double penX = 0;
    double baseY = 0;
    bool open = false;
    bool inHex = false;
    const double perUnit = size / 1000.0;
    const bool plain = !font.obliqued && transform.type() <= QTransform::TxTranslate;
    // Where the shaper drew a cluster with several glyphs or put glyphs out of the text's
    // order (a vowel sign before its consonant, a vowel in two parts around it, marks), a
    // reader takes the characters from a span around the glyphs, whole and in the order
    // they were typed, whatever each glyph shows on its own. A run written left to right
    // is one span: a reader places a span's characters across the box from its first
    // glyph to the end of its last, and a cluster whose last glyph is a mark set back
    // over its base would leave a gap that reads as a blank. A run written right to left
    // has a span for each such cluster, so that a reader orders the clusters as they
    // stand on the page.
    const std::optional<QString> runText = shows.rightToLeft ? std::nullopt : spannedText(shows);
    if (runText) {
        m_content += "/Span <</ActualText ";
        QByteArray actual;
        appendTextString(actual, *runText);
        m_content.append(actual.constData(), size_t(actual.size()));
        m_content += ">> BDC\n";
    }
    // The end of a cluster's span while its glyphs are written; 0 outside one.
    std::size_t spanEnd = 0;
    const auto clusterEnd = [&](std::size_t i) {
        std::size_t end = i + 1;
        if (runText || !clustered || shows.clusters[i].length == 0)
            return end;
        const GlyphText& first = shows.clusters[i];
        while (end < glyphs.size() && shows.clusters[end].from == first.from &&
               shows.clusters[end].length == first.length)
            ++end;
        return end;
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (spanEnd != 0 && i == spanEnd) {
            m_content += inHex ? ">] TJ\nEMC\n[" : "] TJ\nEMC\n[";
            inHex = false;
            spanEnd = 0;
        }
        const QPointF at = origin + positions[i];
        if (!open || std::abs(at.y() - baseY) > 0.001) {
            if (open)
                m_content += inHex ? ">] TJ\n" : "] TJ\n";
            if (plain) {
                // Most text: upright, unturned, only moved.
                m_content += "1 0 0 -1 ";
                appendNumber(m_content, at.x() + transform.dx());
                m_content += ' ';
                appendNumber(m_content, at.y() + transform.dy());
                m_content += " Tm\n[";
            } else {
                QTransform tm(1, 0, 0, -1, at.x(), at.y());
                if (font.obliqued)
                    tm = QTransform(1, 0, kOblique, 1, 0, 0) * tm;
                appendMatrix(m_content, tm * transform, " Tm\n[");
            }
            penX = at.x();
            baseY = at.y();
            open = true;
            inHex = false;
        }
        // Rounded by hand: a call into libm per glyph shows in the profile. A shift no
        // page holds (a position that is no number, or far off) moves nothing.
        double exact = (penX - at.x()) / perUnit;
        if (!(std::abs(exact) < 1e12))
            exact = 0;
        const long shift = long(exact < 0 ? exact - 0.5 : exact + 0.5);
        if (shift != 0) {
            if (inHex)
                m_content += '>';
            char buf[32];
            m_content.append(buf, size_t(formatNumber(buf, double(shift))));
            inHex = false;
            penX -= shift * perUnit;
        }
        if (spanEnd == 0) {
            if (const std::size_t end = clusterEnd(i); end - i > 1) {
                const GlyphText& cluster = shows.clusters[i];
                if (inHex)
                    m_content += '>';
                m_content += "] TJ\n/Span <</ActualText ";
                QByteArray actual;
                appendTextString(actual,
                                 shows.text.sliced(cluster.from, cluster.length).toString());
                m_content.append(actual.constData(), size_t(actual.size()));
                m_content += ">> BDC\n[";
                inHex = false;
                spanEnd = end;
            }
        }
        const quint32 glyph = glyphs[i];
        penX += font.use(glyph) * perUnit;
        // The first characters a glyph is drawn for are what the font's character map
        // reads it back as; where it is drawn for others, they are marked as what it shows
        // here.
        const std::optional<QStringView> text = textAt(i);
        if (!runText && spanEnd == 0 && text && font.told(glyph) && font.showsOther(glyph, *text)) {
            if (inHex)
                m_content += '>';
            m_content += "] TJ\n/Span <</ActualText ";
            QByteArray actual;
            appendTextString(actual, text->toString());
            m_content.append(actual.constData(), size_t(actual.size()));
            m_content += ">> BDC\n[<";
            appendGlyph(m_content, glyph);
            m_content += ">] TJ\nEMC\n[";
            inHex = false;
            continue;
        }
        if (!inHex) {
            m_content += '<';
            inHex = true;
        }
        appendGlyph(m_content, glyph);
        if (text && !font.told(glyph))
            font.draws(glyph, *text);
    }
    m_content += inHex ? ">] TJ\n" : "] TJ\n";
    m_content += spanEnd != 0 || runText ? "EMC\nET\n" : "ET\n";
    return &font;
}

} // namespace pdf
