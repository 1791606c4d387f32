#pragma once

// Shared by the fuzz targets: the environment a target runs in, and how input bytes
// become the texts the program reads.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// Settings, cache and the protection key go to a private temporary folder, fonts come
// from the project's own font set (as in the tests), windows are offscreen. Call once,
// before any Qt application object exists.
void setUpEnvironment();

// A QGuiApplication on the offscreen platform, for targets that lay out text.
void startGuiApplication();

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString utf8Of(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Where two texts part: the first line that differs in each, with its number, so a
// failure names the change rather than printing two whole documents.
QString firstDifference(const QString& expected, const QString& actual);

// A broken promise of the code under test: libFuzzer keeps the input that led here.
[[noreturn]] void fail(const char* what, const QString& detail = QString());

// Stops the target when `ok` is false.
inline void require(bool ok, const char* what, const QString& detail = QString())
{
    if (!ok) [[unlikely]]
        fail(what, detail);
}

} // namespace fuzz
