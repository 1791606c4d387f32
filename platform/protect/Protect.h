#pragma once

#include <QString>

namespace vb {
class TemporaryFiles;
}

// Per-user protection of stored secrets (passwords in report files and settings).
//
// A secret is sealed with libsodium's secretbox under a random key kept in a file
// that only the user can read (mode 0600) in the user's configuration folder. The
// protected form is the marker "vorp1:" followed by the nonce and the sealed bytes
// in unpadded base64url, so it holds no ";" and no "=" and can stand as a value
// inside a connection string.
namespace protect {

// Marker that starts every protected value.
QString marker();

// The folder that holds the key file. Empty restores the default (the user's
// configuration folder, "Vorlane" below it). Tests point it at a temporary folder.
void setKeyFolder(const QString& folder);
QString keyFolder();

// True when the text has the protected form's marker.
bool isProtected(const QString& value);

// Seals a clear text. An empty text stays empty. Raises vb::Error when the key
// cannot be read or created. A key file made here while a named new file is written is
// noted in `temporaries` (see vb::saveFile).
QString protect(const QString& clear, vb::TemporaryFiles* temporaries = nullptr);

// Opens a protected value. A value without the marker is returned as it stands
// (clear text written by earlier versions); so is one that cannot be opened
// (another user's key, a damaged value): `*ok` then says false.
QString unprotect(const QString& value, bool* ok = nullptr);

} // namespace protect
