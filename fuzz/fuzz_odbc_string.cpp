// The strings the program hands ODBC drivers: a connection string (after a byte that picks
// the driver) becomes the keys of a string for that driver. What the composer gives back,
// each reader reads as those keys and no other: the driver the text it is handed (and
// the low bytes of each UTF-16 unit for a driver with ANSI functions only), the driver
// manager the low bytes, where the only key it acts on is the program's DRIVER. Every
// reader also reads the input's bytes as they are.

#include "fuzz/FuzzSupport.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/OdbcString.h"

#include <QSet>

namespace {

QByteArray folded(QByteArray key)
{
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

QByteArray lowBytes(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out += char(c.unicode() & 0xff);
    return out;
}

QString keysOf(const QList<ado::OdbcEntry>& entries)
{
    QStringList keys;
    for (const ado::OdbcEntry& e : entries)
        keys << QString::fromLatin1(e.key.toPercentEncoding());
    return keys.join(u'|');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using ado::OdbcReader;
    const QByteArray raw = fuzz::bytesOf(data + 1, size - 1);
    for (const OdbcReader reader :
         {OdbcReader::DriverManager, OdbcReader::SQLite, OdbcReader::PostgreSQL,
          OdbcReader::FreeTDS, OdbcReader::MDBTools})
        (void)ado::readOdbcString(reader, raw);

    static const ado::OdbcDriverKind kinds[] = {
        {OdbcReader::SQLite, false},     {OdbcReader::PostgreSQL, true},
        {OdbcReader::PostgreSQL, false}, {OdbcReader::FreeTDS, true},
        {OdbcReader::MDBTools, false},   {std::nullopt, false}};
    const ado::OdbcDriverKind kind = kinds[data[0] % std::size(kinds)];

    QList<std::pair<QString, QString>> pairs{{QStringLiteral("DRIVER"), QStringLiteral("Drv")}};
    const ado::ConnectionString parsed = ado::ConnectionString::parse(QString::fromUtf8(raw));
    pairs.append(parsed.pairs());
    QString text;
    try {
        text = ado::composeOdbcString(QStringLiteral("Drv"), kind, pairs,
                                      QStringLiteral("Connection.Open"));
    } catch (const vb::Error& e) {
        fuzz::require(e.number() == ado::err::ProviderError, "a refusal is a provider error",
                      e.description());
        return 0;
    }

    QSet<QByteArray> given;
    for (const auto& [key, value] : std::as_const(pairs))
        given.insert(folded(key.toUtf8()));
    QSet<QByteArray> givenLow;
    for (const auto& [key, value] : std::as_const(pairs))
        givenLow.insert(folded(lowBytes(key)));

    // The driver manager acts on no key but the program's DRIVER.
    const auto manager = ado::readOdbcString(OdbcReader::DriverManager, lowBytes(text));
    fuzz::require(manager && !manager->isEmpty() && manager->front().value == "Drv",
                  "the driver manager reads the program's driver", text);
    for (qsizetype i = 1; i < manager->size(); ++i) {
        const QByteArray key = folded((*manager)[i].key);
        for (const char* acted :
             {"dsn", "driver", "filedsn", "savefile", "dmenvattr", "dmconnattr", "dmstmtattr"})
            fuzz::require(key != acted, "the driver manager reads no key of its own", text);
    }
    if (!kind.reader)
        return 0;
    const auto check = [&](const QByteArray& bytes, const QSet<QByteArray>& keys) {
        const auto read = ado::readOdbcString(*kind.reader, bytes);
        fuzz::require(read.has_value(), "the driver reads the string", text);
        if (kind.reader == OdbcReader::MDBTools) {
            fuzz::require(read->size() <= 1 && (read->isEmpty() || read->front().key == "DBQ" ||
                                                keys.contains("dsn")),
                          "MDB Tools reads no data source it is not given", text);
            return;
        }
        QSet<QByteArray> got;
        for (const ado::OdbcEntry& e : *read)
            got.insert(folded(e.key));
        fuzz::require(got == keys, "the driver reads the keys it is given, no other",
                      text + QStringLiteral("\n") + keysOf(*read));
    };
    check(text.toUtf8(), given);
    if (!kind.wide)
        check(lowBytes(text), givenLow);
    return 0;
}
