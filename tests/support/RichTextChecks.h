#pragma once

// Checks shared by the rich-text tests: the plain text of RTF, parts of a text cut
// across pages, and ink in an area of a drawn image.

#include "platform/richedit/RichTextBox.h"

#include <QImage>
#include <QStringList>
#include <QTest>

namespace vortest {

inline QString plainText(const QString& rtf)
{
    richedit::RichTextBox box;
    box.setTextRTF(rtf);
    return box.text();
}

// The parts, in order, hold every character of the whole exactly once. A paragraph or
// line break right at a cut ends the part before it, so it may be missing from the
// parts' texts: at most one per cut.
inline void checkParts(const QString& whole, const QStringList& parts)
{
    auto strip = [](QString t) {
        t.remove(u'\r');
        t.remove(u'\v');
        return t;
    };
    auto breaks = [](const QString& t) { return t.count(u'\r') + t.count(u'\v'); };
    QCOMPARE(strip(parts.join(QString())), strip(whole));
    const qsizetype missing = breaks(whole) - breaks(parts.join(QString()));
    QVERIFY(missing >= 0);
    QVERIFY(missing <= parts.size() - 1);
}

// Pixels darker than mid-grey inside the rectangle (clipped to the image).
inline int darkPixels(const QImage& img, const QRect& r)
{
    int n = 0;
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace vortest
