#pragma once

// Font files of the Debian packages scripts/install-deps.sh installs, one of each kind a
// machine may hand the PDF writer. A test that needs one fails when it is missing: the
// install script guarantees them, so a missing one is a broken set-up, not a skip.

#include <QFile>
#include <QString>

namespace fontfiles {

inline const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString kDejaVuMono =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
inline const QString kLiberation =
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
inline const QString kNimbusOpenType =
    QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
// The same face as PostScript Type 1: PFA text in the .t1 file, PFB segments in the .pfb.
inline const QString kNimbusPfa =
    QStringLiteral("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
inline const QString kNimbusPfb =
    QStringLiteral("/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb");
inline const QString kCantarell =
    QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
inline const QString kZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
inline const QString kInterVariable =
    QStringLiteral("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf");
inline const QString kTerminus =
    QStringLiteral("/usr/share/fonts/opentype/terminus/terminus-normal.otb");
// A face with the Indic, Arabic and Hebrew scripts, as TrueType and as OpenType with CFF
// outlines.
inline const QString kFreeSerif =
    QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
inline const QString kFreeSerifOpenType =
    QStringLiteral("/usr/share/fonts/opentype/freefont/FreeSerif.otf");
// A CFF2 variable font of our own (tests/data/fonts/README says how it was made).
inline const QString kCff2Variable = QStringLiteral(VOR_TEST_DATA_DIR "/fonts/CantarellCFF2.otf");

inline QByteArray readFont(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fontfiles
