#include "platform/protect/Protect.h"

#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>
#include <sys/stat.h>

namespace protect {

namespace {

const QString kMarker = QStringLiteral("vorp1:");
const QString kKeyFileName = QStringLiteral("protect.key");
const QString kSource = QStringLiteral("protect");

QString g_folder;

void initSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw vb::Error(vb::err::AutomationBase, kSource,
                        QStringLiteral("Cannot start the protection library"));
}

QString keyFilePath()
{
    return QDir(keyFolder()).filePath(kKeyFileName);
}

// Reads the user's key, creating it on first use. The key file is made with mode
// 0600 before the key goes in, so the key is never readable by others, and is put in
// place only whole (a full disk leaves no file, never an empty one); its named new file,
// where it has one, is noted in `temporaries`.
QByteArray loadKey(bool create, vb::TemporaryFiles* temporaries = nullptr)
{
    initSodium();
    const QString path = keyFilePath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray key = file.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        // An empty key file, which a save on a full disk used to leave, has sealed
        // nothing: a new key takes its place.
        if (!key.isEmpty())
            throw vb::Error(vb::err::AutomationBase, kSource,
                            QStringLiteral("The protection key file is damaged"));
        if (!create)
            return {};
        file.close();
        file.remove();
    }
    if (!create)
        return {};
    const QString folder = keyFolder();
    if (!QDir().mkpath(folder))
        throw vb::Error(vb::err::AutomationBase, kSource,
                        QStringLiteral("Cannot create the protection key folder"));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    try {
        vb::saveFile(path, key, kSource, vb::ExistingFile::Keep, 0600, temporaries);
    } catch (...) {
        sodium_memzero(key.data(), size_t(key.size()));
        throw;
    }
    sodium_memzero(key.data(), size_t(key.size()));
    // Read back what is on disk: when two processes raced, both use the winner's key.
    return loadKey(false);
}

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString marker()
{
    return kMarker;
}

void setKeyFolder(const QString& folder)
{
    g_folder = folder;
}

QString keyFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Vorlane"));
}

bool isProtected(const QString& value)
{
    return value.startsWith(kMarker);
}

QString protect(const QString& clear, vb::TemporaryFiles* temporaries)
{
    if (clear.isEmpty())
        return clear;
    QByteArray key = loadKey(true, temporaries);
    const QByteArray plain = clear.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return kMarker + QString::fromLatin1(box.toBase64(kBase64));
}

QString unprotect(const QString& value, bool* ok)
{
    if (ok)
        *ok = true;
    if (!isProtected(value))
        return value;
    auto fail = [&] {
        if (ok)
            *ok = false;
        return value;
    };
    const auto decoded = QByteArray::fromBase64Encoding(
        value.mid(kMarker.size()).toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail();
    const QByteArray& box = *decoded;
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return fail();
    QByteArray key;
    try {
        key = loadKey(false);
    } catch (const vb::Error&) {
        return fail();
    }
    if (key.isEmpty())
        return fail();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherLen = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipherLen - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        quint64(cipherLen), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    if (rc != 0)
        return fail();
    return QString::fromUtf8(plain);
}

} // namespace protect
