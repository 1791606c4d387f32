#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QStringView>
#include <QTransform>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QTextLine;

namespace pdf {

class Device;
struct EmbeddedFont;
class Fonts;
class Images;
class Writer;
class Deflater;

// The paint engine of a pdf::Device. It writes lines, rectangles, paths, solid fills,
// clips, images and text natively; what it does not write (patterned and gradient
// brushes, and through QPainter's own emulation translucency and composition modes)
// is drawn on an image at the device's resolution and placed as one. It keeps the
// graphics state it has written, colour, line style, font and clip, and writes
// changes only.
class Engine : public QPaintEngine
{
public:
    explicit Engine(Device* device);
    ~Engine() override;

    static constexpr Type kType = Type(User + 17);

    bool begin(QPaintDevice* device) override;
    bool end() override;
    Type type() const override { return kType; }
    void updateState(const QPaintEngineState& state) override;

    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;

    // Text already shaped: the runs' glyph positions are relative to origin, in the
    // coordinates transform maps to device pixels; clip, in device pixels, when given.
    // text is what the runs were shaped from: the PDF's text reads back as it, each glyph
    // as the characters it was shaped for when line, the line of text the runs are, is
    // given (else as the face's character map says). The glyphs of characters no font
    // draws are left out then. Where Qt laid out a run without a face (a script no
    // installed face has), the characters of it that a face has (digits, punctuation,
    // spaces and signs beside the script's letters) are drawn with font, the font the
    // line was laid out with, when it is given. The state is explicit because QPainter
    // hands its own to the engine only at its next drawing call.
    void drawGlyphRuns(const QPointF& origin, const QList<QGlyphRun>& runs, QStringView text,
                       const QColor& colour, const QTransform& transform, const QRectF* clip,
                       const QTextLine* line = nullptr, const QFont* font = nullptr);
    // One run of glyphs of one font, given as glyph indexes and their positions; each
    // glyph shows the character of text at its own index, and is left out when no font
    // draws that character.
    void drawGlyphs(const QPointF& origin, const QRawFont& font, std::span<const quint32> glyphs,
                    std::span<const QPointF> positions, QStringView text, const QColor& colour,
                    const QTransform& transform, const QRectF* clip);

    bool newPage();
    // Why the document ended last could not be written whole (a font whose text
    // cannot be written); empty when it could, or when only writing the file failed.
    QString errorString() const { return m_error; }

private:
    // A clip in device pixels: none, a rectangle or a path.
    struct Clip
    {
        enum class Kind
        {
            None,
            Rect,
            Path
        } kind = Kind::None;
        QRectF rect;
        QPainterPath path;
        bool operator==(const Clip& o) const;
        QPainterPath asPath() const;
    };
    // What the page's content stream has set.
    struct Written
    {
        QRgb fill = 0xFF000000;
        QRgb stroke = 0xFF000000;
        double lineWidth = 1;
        int cap = 0;
        int join = 0;
        double miterLimit = 10;
        std::string dash;
        const void* font = nullptr;
        double fontSize = 0;
    };

    void startPage();
    void finishPage();
    void writePendingContents();
    void applyClip(const Clip& clip);
    // Narrows or replaces the clip QPainter asks for; clip is in device pixels.
    void clipTo(const Clip& clip, Qt::ClipOperation op);
    void setFill(const QColor& colour);
    void setStroke(const QPen& pen);
    void writePath(const QPainterPath& devicePath);
    void writePoint(const QPointF& p);
    // A figure: its clip, colours and line style (false when it paints nothing), its
    // outline written by the caller, then the operator that paints it.
    bool prepareFigure(bool fill, bool stroke);
    void paintFigure(bool fill, bool stroke, bool evenOdd);
    // Lines and polylines: the pen alone along a path that is not closed.
    void strokeOpenPath(const QPainterPath& path);
    // What a path covers on the page, its pen included.
    QRectF deviceBounds(const QPainterPath& path) const;
    bool nativeBrush() const;
    // Whether the brush fills and the pen strokes anything at all.
    bool fills() const;
    bool strokes() const;
    // Draws one call through QPainter on an image of its bounds (in device pixels),
    // then places the image.
    void rasterFallback(const QRectF& bounds, const std::function<void(QPainter&)>& draw);
    void placeImage(const QImage& image, const QTransform& unitToDevice);
    // Moves the glyphs of a justified text item so its spaces take the extra width.
    static void widenSpaces(QList<QGlyphRun>& runs, qreal extra);
    // What a glyph of a run shows: the characters of its cluster in the text drawn, which
    // the cluster's first glyph carries; none known when length is 0.
    struct GlyphText
    {
        qsizetype from = 0;
        qsizetype length = 0;
        bool carries = false;
    };
    // What the glyphs of each run of a line show, where it is known; known when every
    // glyph's cluster is, else the others show what the face's character map says.
    struct LineTexts
    {
        std::vector<std::vector<GlyphText>> runs;
        bool known = false;
    };
    // What of a line's clusters writing its runs needs: those of all its characters (some
    // glyphs show what is not known yet), of its characters no font draws, or none.
    enum class Clusters
    {
        None,
        Strays,
        All
    };
    Clusters clustersNeeded(const QList<QGlyphRun>& runs, QStringView text) const;
    // From the clusters of the line the runs were shaped as (text is the line's); none
    // when the line is not the text's.
    static LineTexts glyphTexts(const QTextLine& line, QStringView text,
                                const QList<QGlyphRun>& runs, Clusters needed);
    void writeRuns(const QPointF& origin, const QList<QGlyphRun>& runs, QStringView text,
                   const QTransform& transform, const QTextLine* line, const QFont* font);
    // Writes the runs; font, when given, is what they were laid out with (see
    // drawGlyphRuns).
    void writeShaped(const QPointF& origin, const QList<QGlyphRun>& runs, QStringView text,
                     const QTransform& transform, const LineTexts& shows, const QFont* font);
    // Of a run Qt laid out without a face, whose glyphs show what clusters says, the
    // characters a face has, each stretch of them laid out alone with font and set at the
    // start of the room the run keeps for it.
    void writeFacedCharacters(const QPointF& origin, const QGlyphRun& run, QStringView text,
                              const QTransform& transform, std::span<const GlyphText> clusters,
                              const QFont& font);
    // A stretch of such characters laid out alone on one line, from its left.
    struct Stretch
    {
        QString text;
        QList<QGlyphRun> runs;
        LineTexts shows;
        qreal advance = 0;
        qreal ascent = 0;
    };
    std::shared_ptr<const Stretch> layOutStretch(QStringView text, const QFont& font,
                                                 bool rightToLeft);
    // What the glyphs of a run show: each the character of text at its own index
    // (oneEach), or as clusters says; not known when neither.
    struct RunText
    {
        QStringView text;
        std::span<const GlyphText> clusters;
        bool oneEach = false;
        bool rightToLeft = false; // the run is written right to left
    };
    // The text of a run whose clusters are known, when some cluster has several glyphs or
    // the glyphs stand out of the text's order: its clusters' characters in the text's
    // order. None otherwise.
    static std::optional<QString> spannedText(const RunText& shows);
    // Writes the glyphs, but those that show only characters no font draws. The font they
    // were written with; none when nothing was written.
    EmbeddedFont* writeRun(const QPointF& origin, const QRawFont& raw,
                           std::span<const quint32> glyphs, std::span<const QPointF> positions,
                           const QTransform& transform, const RunText& shows);
    // Sets the clip and fill colour text is drawn with; false when no document is open.
    bool textState(const QColor& colour, const QRectF* clip);

    Device* m_device;
    std::unique_ptr<Writer> m_writer;
    std::unique_ptr<Fonts> m_fonts;
    std::unique_ptr<Images> m_images;
    int m_pagesId = 0;
    int m_resourcesId = 0;
    QList<int> m_pages;
    bool m_pageOpen = false;
    QRectF m_mediaBox; // of the current page, in points
    QRect m_pageRect;  // the paint rectangle in device pixels, at the origin

    // What QPainter asks for.
    QPen m_pen;
    QBrush m_brush;
    QPointF m_brushOrigin;
    QTransform m_matrix;
    QPainter::RenderHints m_hints;
    qreal m_opacity = 1;
    Clip m_clip;
    bool m_clipEnabled = false;

    // What the stream holds.
    std::string m_content;
    std::string m_packing;      // the last page's, while it is compressed
    std::future<bool> m_packed; // whether it was
    QByteArray m_packedBytes;   // what it compresses to
    int m_packedId = 0;         // and its object
    // The pages' compressor, used by one page's task at a time.
    std::unique_ptr<Deflater> m_deflater;
    Written m_written;
    Written m_outside; // the state outside the clip's q … Q
    Clip m_writtenClip;
    QString m_error;
    // The stretches laid out lately (layOutStretch), by direction and text, all in
    // m_stretchFont, whose face Qt draws at m_stretchSize pixels.
    static constexpr qsizetype kStretchesKept = 1024;
    QFont m_stretchFont;
    qreal m_stretchSize = -1;
    QHash<QString, std::shared_ptr<const Stretch>> m_stretches;
};

} // namespace pdf
