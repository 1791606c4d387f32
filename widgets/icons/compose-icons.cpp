// Makes the toolbar icons the program ships (widgets/icons/SIZE/NAME.png) from the Tango
// icon theme (public domain) and from drawings of its own for the commands that have no
// icon name of the desktop's themes. Not part of the build; run it again only to change
// the pictures:
//   apt-get download tango-icon-theme && dpkg-deb -x tango-icon-theme_*.deb tango
//   g++ -std=c++20 -fPIC widgets/icons/compose-icons.cpp -o compose-icons \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen ./compose-icons tango/usr/share/icons/Tango widgets/icons
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

const QColor Dark(0x2e, 0x34, 0x36);
const QColor Grey(0x88, 0x8a, 0x85);
const QColor Light(0xee, 0xee, 0xec);
const QColor Sky(0x72, 0x9f, 0xcf);
const QColor SkyLight(0xc4, 0xd7, 0xed);
const QColor SkyDark(0x20, 0x4a, 0x87);
const QColor Butter(0xed, 0xd4, 0x00);
const QColor ButterDark(0xc4, 0xa0, 0x00);
const QColor Scarlet(0xcc, 0x00, 0x00);

QString tangoDir;

// Tries the context folders in the listed order and takes the first PNG that loads, so a name
// found in two contexts comes from the earlier one; for example "go-up" at size 22 is first looked
// for as TANGODIR/22x22/actions/go-up.png.
QImage tango(const QString& name, int size)
{
    for (const char* context : {"actions", "mimetypes", "status", "devices"}) {
        const QString path = QStringLiteral("%1/%2x%2/%3/%4.png")
                                 .arg(tangoDir)
                                 .arg(size)
                                 .arg(QString::fromLatin1(context), name);
        QImage image(path);
        // Converted to ARGB32 so copied and composed icons have the same pixel format as the drawn
        // ones.
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_ARGB32);
    }
    // qFatal ends the program, so the function needs no return after the loop, and a missing icon
    // stops the whole run instead of leaving a partial set.
    qFatal("no Tango icon %s at %d", qPrintable(name), size);
}

// A drawing on a 22 x 22 grid, scaled to the size asked for.
using Drawing = std::function<void(QPainter&)>;

// Every drawing gives its coordinates on the 22 grid, and the scale maps them to the size asked
// for: at size 16 a point at 11 lands on 8, and at size 32 on 16.
QImage draw(int size, const Drawing& d)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A newly made QImage has undefined pixels, so it is cleared before anything is painted,
    // leaving the parts no drawing touches see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 22.0, size / 22.0);
    d(p);
    return image;
}

// With a one-unit pen, the .5 coordinates the callers pass put the outline exactly on whole pixels
// at size 22.
void box(QPainter& p, const QRectF& r, const QColor& fill = SkyLight, const QColor& line = SkyDark)
{
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRect(r);
}

void rule(QPainter& p, QPointF a, QPointF b, const QColor& c = Scarlet, qreal w = 1.5)
{
    // A flat cap ends the stroke at a and b, instead of running half its width past them.
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
}

// A small solid triangle pointing from `from` towards `to`.
void arrowHead(QPainter& p, QPointF tip, QPointF dir, const QColor& c = Dark)
{
    // n is dir turned a quarter turn, and the base of the triangle lies 3.5 units back along dir,
    // 2.5 to each side along n; tip (3, 18.5) with dir (-1, 0) gives base corners (6.5, 16) and
    // (6.5, 21). These lengths hold only for unit directions, which every caller passes.
    const QPointF n(-dir.y(), dir.x());
    QPolygonF t;
    t << tip << tip - dir * 3.5 + n * 2.5 << tip - dir * 3.5 - n * 2.5;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(t);
}

QImage transposed(const QImage& image)
{
    // The matrix swaps x and y, mirroring the square image across its diagonal, so a horizontal
    // drawing becomes its vertical counterpart at the same size.
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

// The magnifier of the zoom commands, with what it shows in its lens.
QImage lens(int size, const Drawing& inside)
{
    return draw(size, [&](QPainter& p) {
        // The handle is drawn first, starting at 13.5, inside the circle of radius 7 around 9, so
        // the filled lens covers its inner end.
        p.setPen(QPen(Dark, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13.5, 13.5), QPointF(19.5, 19.5));
        p.setPen(QPen(Dark, 1.5));
        p.setBrush(QColor(0xf3, 0xf7, 0xfc));
        p.drawEllipse(QPointF(9, 9), 7, 7);
        // This pen stays set when `inside` is called, so the lens contents draw 2-unit SkyDark
        // strokes without setting a pen of their own.
        p.setPen(QPen(SkyDark, 2, Qt::SolidLine, Qt::FlatCap));
        inside(p);
    });
}

QImage overlay(const QImage& base, const QImage& badge)
{
    // Painting on the copy leaves base unchanged, so one document image can take several badges.
    QImage out = base;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The badge covers the bottom-right five eighths, with integer sizes: 13 pixels at 22 (placed
    // at 9, 9), 10 at 16 and 20 at 32.
    const int s = base.width() * 5 / 8;
    p.drawImage(QRect(base.width() - s, base.height() - s, s, s), badge);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The count is checked after the application object exists, because QGuiApplication removes
    // the Qt options it recognises (such as -platform) from argc and argv.
    if (argc != 3)
        qFatal("usage: compose-icons TANGO-DIR OUT-DIR");
    tangoDir = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    const QStringList copied = {"document-new",
                                "document-open",
                                "document-save",
                                "document-print",
                                "document-print-preview",
                                "go-first",
                                "go-previous",
                                "go-next",
                                "go-last",
                                "edit-undo",
                                "edit-redo",
                                "format-justify-left",
                                "format-justify-center",
                                "format-justify-right",
                                "list-add",
                                "list-remove",
                                "text-x-generic",
                                "x-office-document"};

    // Each size gets its own folder, OUT/SIZExSIZE, and every icon below is written once per size.
    for (int size : {16, 22, 32}) {
        const QString dir = QStringLiteral("%1/%2x%2").arg(out).arg(size);
        // mkpath also makes missing parent folders and succeeds when the folder already exists;
        // its result is not checked, so a failure surfaces as qFatal in save.
        QDir().mkpath(dir);
        auto save = [&](const QString& name, const QImage& image) {
            if (!image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")))
                qFatal("cannot write %s", qPrintable(name));
        };
        for (const QString& name : copied)
            save(name, tango(name, size));

        // The plus sign is centred on the lens centre (9, 9), each bar 7 units long.
        save("zoom-in", lens(size, [](QPainter& p) {
                 p.drawLine(QPointF(5.5, 9), QPointF(12.5, 9));
                 p.drawLine(QPointF(9, 5.5), QPointF(9, 12.5));
             }));
        save("zoom-out",
             lens(size, [](QPainter& p) { p.drawLine(QPointF(5.5, 9), QPointF(12.5, 9)); }));
        save("zoom-original", lens(size, [](QPainter& p) {
                 p.drawLine(QPointF(6, 7), QPointF(12, 7));
                 p.drawLine(QPointF(6, 11), QPointF(12, 11));
             }));

        // A field: a text box with a line of text and the caret.
        save("insert-text", draw(size, [](QPainter& p) {
                 box(p, QRectF(2.5, 6.5, 17, 9), Qt::white, Dark);
                 rule(p, QPointF(5, 11), QPointF(12, 11), Grey, 2);
                 rule(p, QPointF(14.5, 8.5), QPointF(14.5, 13.5), SkyDark, 1.5);
             }));
        // Two floppies, one in front of the other.
        {
            const QImage floppy = tango("document-save", size);
            QImage both(size, size, QImage::Format_ARGB32);
            both.fill(Qt::transparent);
            QPainter p(&both);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Three quarters of the size: at 22 that is 16, so the second floppy, drawn later and
            // so in front, sits at (6, 6).
            const int s = size * 3 / 4;
            p.drawImage(QRect(0, 0, s, s), floppy);
            p.drawImage(QRect(size - s, size - s, s, s), floppy);
            // The painter is ended before the image is saved, so the painting is complete when it
            // is written.
            p.end();
            save("vorlane-save-all", both);
        }
        save("vorlane-line", draw(size, [](QPainter& p) {
                 rule(p, QPointF(4, 18), QPointF(18, 4), Dark, 1.5);
                 p.setPen(Qt::NoPen);
                 p.setBrush(SkyDark);
                 p.drawRect(QRectF(2.5, 16.5, 3, 3));
                 p.drawRect(QRectF(16.5, 2.5, 3, 3));
             }));
        save("vorlane-rectangle",
             draw(size, [](QPainter& p) { box(p, QRectF(2.5, 5.5, 17, 11)); }));
        save("vorlane-ellipse", draw(size, [](QPainter& p) {
                 p.setPen(QPen(SkyDark, 1.2));
                 p.setBrush(SkyLight);
                 p.drawEllipse(QRectF(2.5, 4.5, 17, 13));
             }));
        save("vorlane-lock", draw(size, [](QPainter& p) {
                 p.setPen(QPen(Grey, 2.2));
                 p.setBrush(Qt::NoBrush);
                 // The shackle is drawn first so the body covers its lower half.
                 p.drawRoundedRect(QRectF(6.5, 3, 9, 12), 4.5, 4.5);
                 p.setPen(QPen(ButterDark, 1));
                 p.setBrush(Butter);
                 p.drawRoundedRect(QRectF(4.5, 9.5, 13, 9), 1, 1);
                 p.setPen(Qt::NoPen);
                 p.setBrush(Dark);
                 p.drawEllipse(QPointF(11, 13), 1.3, 1.3);
                 p.drawRect(QRectF(10.4, 13, 1.2, 3));
             }));
        // The sections one under the other, an object in each at the same place.
        save("vorlane-all-sections", draw(size, [](QPainter& p) {
                 // Sections 5.5 high with a step of 6.5 start at y 1.5, 8 and 14.5; each object
                 // has its left edge at x 5, which the rule marks.
                 for (int i = 0; i < 3; ++i) {
                     box(p, QRectF(1.5, 1.5 + i * 6.5, 19, 5.5), Light, Grey);
                     p.setPen(Qt::NoPen);
                     p.setBrush(Sky);
                     p.drawRect(QRectF(5, 3 + i * 6.5, 6, 2.5));
                 }
                 rule(p, QPointF(5, 0.5), QPointF(5, 21.5), Scarlet, 1);
             }));

        // Alignment: the edge as a red rule, two objects on it.
        const QImage top = draw(size, [](QPainter& p) {
            box(p, QRectF(4.5, 3.5, 5, 13));
            box(p, QRectF(12.5, 3.5, 6, 8));
            rule(p, QPointF(2, 3.5), QPointF(20, 3.5));
        });
        const QImage middle = draw(size, [](QPainter& p) {
            box(p, QRectF(4.5, 4.5, 5, 13));
            box(p, QRectF(12.5, 7.5, 6, 7));
            rule(p, QPointF(2, 11), QPointF(20, 11));
        });
        save("vorlane-align-top", top);
        save("vorlane-align-middle", middle);
        // Flipping top vertically moves its rule from 3.5 to 18.5 on the grid, with the objects
        // now standing on it, so no third drawing is needed.
        save("vorlane-align-bottom", top.mirrored(false, true));

        // Same size: two objects brought to one width, height or both.
        auto sameWidth = draw(size, [](QPainter& p) {
            box(p, QRectF(3.5, 2.5, 15, 5));
            box(p, QRectF(3.5, 10.5, 15, 4));
            rule(p, QPointF(4.5, 18.5), QPointF(17.5, 18.5), Dark, 1);
            arrowHead(p, QPointF(3, 18.5), QPointF(-1, 0));
            arrowHead(p, QPointF(19, 18.5), QPointF(1, 0));
        });
        save("vorlane-same-width", sameWidth);
        // Transposing swaps the axes, turning the width drawing into a height drawing with
        // vertical arrows.
        save("vorlane-same-height", transposed(sameWidth));
        save("vorlane-same-size", draw(size, [](QPainter& p) {
                 box(p, QRectF(2.5, 2.5, 9, 7));
                 box(p, QRectF(10.5, 12.5, 9, 7));
             }));

        // Spacing: three objects in a row; the gaps equal, gone, wider or narrower.
        auto row = [](qreal gap, int arrows) {
            return [gap, arrows](QPainter& p) {
                const qreal w = 4;
                // The row is centred: with a gap of 3 the total is 18, so left is 2 and the boxes
                // start at 2.5, 9.5 and 16.5.
                const qreal total = 3 * w + 2 * gap;
                const qreal left = (22 - total) / 2;
                for (int i = 0; i < 3; ++i)
                    box(p, QRectF(left + i * (w + gap) + 0.5, 6.5, w, 10));
                // Only equal spacing marks its gaps with bars; with a gap of 0 (remove) there is
                // nothing to mark, and the arrow cases skip the bars.
                if (arrows == 0 && gap > 0) {
                    for (int i = 0; i < 2; ++i) {
                        // x is the right edge of box i; for i = 0 with a gap of 3 it is 6.5, and
                        // the bar runs from 7.3 to 8.7, just clear of both boxes.
                        const qreal x = left + (i + 1) * w + i * gap + 0.5;
                        rule(p, QPointF(x + 0.8, 19), QPointF(x + gap - 0.8, 19), Dark, 1.5);
                    }
                } else if (arrows != 0) {
                    const qreal y = 3;
                    // Outwards (+1) or inwards (-1).
                    arrowHead(p, QPointF(arrows > 0 ? 2 : 7, y), QPointF(-arrows, 0));
                    arrowHead(p, QPointF(arrows > 0 ? 20 : 15, y), QPointF(arrows, 0));
                }
            };
        };
        // Each horizontal picture is drawn once and reused, transposed, for its vertical
        // counterpart.
        const QImage hEqual = draw(size, row(3, 0));
        const QImage hRemove = draw(size, row(0, 0));
        const QImage hIncrease = draw(size, row(3, 1));
        const QImage hDecrease = draw(size, row(1.5, -1));
        save("vorlane-hspace-equal", hEqual);
        save("vorlane-hspace-remove", hRemove);
        save("vorlane-hspace-increase", hIncrease);
        save("vorlane-hspace-decrease", hDecrease);
        save("vorlane-vspace-equal", transposed(hEqual));
        save("vorlane-vspace-remove", transposed(hRemove));
        save("vorlane-vspace-increase", transposed(hIncrease));
        save("vorlane-vspace-decrease", transposed(hDecrease));

        // Source control: the report with what happens to it.
        const QImage doc = tango("text-x-generic", size);
        save("vorlane-get-latest", overlay(doc, tango("view-refresh", size)));
        save("vorlane-check-in", overlay(doc, tango("go-down", size)));
        save("vorlane-check-out", overlay(doc, tango("go-up", size)));
        save("vorlane-undo-checkout", overlay(doc, tango("edit-undo", size)));
    }
    // The program returns without running an event loop, since all of its work is done
    // synchronously above.
    return 0;
}
