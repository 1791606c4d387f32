// The report's connection, the SQL text helpers and the XML-over-HTTP source
// against a small HTTP server on 127.0.0.1.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/RecordSource.h"
#include "report/ReportFile.h"
#include "report/Vorbook.h"
#include "tests/support/DataSupport.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/Sanitizer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <zlib.h>

namespace {

// The body compressed as a reply's Content-Encoding says: "gzip", or "deflate" (the
// zlib format).
QByteArray compressed(const QByteArray& body, const QByteArray& encoding)
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its own allocator;
    // deflateInit2 needs these fields set before it is called.
    z_stream z{};
    // 15 is the largest window (32 KiB) with a zlib header; adding 16 makes deflate write a gzip
    // header and trailer instead. So "gzip" gives 31, and "deflate" or any other text gives 15,
    // the zlib format that HTTP's "deflate" names.
    const int windowBits = encoding == "gzip" ? 15 + 16 : 15;
    // memLevel 8 is zlib's default. If setup fails the result is an empty array, and
    // xmlSourceContentEncoding treats an empty array as failure.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is an upper bound on the packed size of this input under these settings. With
    // that much room, one deflate call with Z_FINISH can finish the stream in a single pass.
    QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // Z_STREAM_END means all input was consumed and the trailer was written. Any other status
    // leaves a partial stream, which is discarded below.
    const int status = deflate(&z, Z_FINISH);
    // total_out is read before deflateEnd frees the stream, and the array is cut from the bound
    // down to the bytes actually written.
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Answers every GET with the configured status, header lines and body; remembers
// request targets. Over TLS with the certificate and key of `tls` when one is given.
class HttpStub : public QObject
{
public:
    // A QSslServer is a QTcpServer, so both branches store one pointer type and share the signal
    // wiring below. Parented to the stub, the server is deleted with it.
    explicit HttpStub(const QSslConfiguration* tls = nullptr)
    {
        if (tls) {
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // A TLS connection is handed over once its handshake is done.
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal can stand for several queued connections, so the loop drains them until
            // nextPendingConnection returns null.
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                // The socket is the context object, so this connection ends when the socket is
                // deleted. serve runs on each arrival of data until the request header is
                // complete.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 is not passed, so the system picks a free port on 127.0.0.1. origin() reads that
        // port back, which lets several stubs run at once.
        m_server->listen(QHostAddress::LocalHost);
        m_secure = tls != nullptr;
    }
    QString origin() const
    {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_server->serverPort());
    }
    // Requests built from base() arrive with targets starting "/src", which the tests compare
    // against.
    QString base() const { return origin() + QStringLiteral("/src"); }

    // Any code other than 200 gets the reason phrase "Error". Tests set 302 and 301 for redirects,
    // and 404 and 500 for HTTP failures.
    int status = 200;
    // Inserted verbatim after Content-Length and before the blank line, for example a Location or
    // Content-Encoding line.
    QByteArray headers; // more header lines, each ending in CR LF
    // Sent as-is. Content-Length counts these bytes, so for a compressed body it is the packed
    // size, not the unpacked XML.
    QByteArray body;
    // The request-target of each request served, such as "/src?c=...&q=...", in arrival order.
    QStringList targets;

private:
    // Bytes are gathered per socket until the blank line that ends the header. A request body, if
    // any, is never read.
    void serve(QTcpSocket* s)
    {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        // A header split over several reads waits here, and each later readyRead calls serve
        // again.
        if (!buf.contains("\r\n\r\n"))
            return;
        // The request line is cut at its first CR LF and split on blanks. "GET /src?x=1 HTTP/1.1"
        // gives "/src?x=1" at index 1; value(1) yields an empty target if the line has no blank.
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        targets.append(QString::fromLatin1(line.value(1)));
        // One request per connection: the reply carries Connection: close, so the buffer is
        // dropped once it has been answered.
        m_buffers.remove(s);
        // Content-Length plus Connection: close tells the reader where the body ends. Status 302
        // produces "HTTP/1.1 302 Error".
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) +
                           (status == 200 ? " OK" : " Error") +
                           "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                           QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
        s->write(reply);
        // disconnectFromHost waits until pending writes are sent before closing, so the whole
        // reply reaches the reader.
        s->disconnectFromHost();
    }
    QTcpServer* m_server = nullptr;
    bool m_secure = false;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A self-signed certificate for 127.0.0.1 and its key, made by openssl, as a server's
// TLS configuration; its certificate file is `name`.pem in `dir`.
std::optional<QSslConfiguration> makeCertificate(const QTemporaryDir& dir, const QString& name)
{
    // Both files are named from `name`; initTestCase relies on "trusted" giving trusted.pem.
    const QString cert = dir.filePath(name + QStringLiteral(".pem"));
    const QString key = dir.filePath(name + QStringLiteral(".key"));
    QProcess openssl;
    // req -x509 writes a self-signed certificate in one step. -nodes leaves the key unencrypted so
    // QSslKey can read it without a passphrase. The subjectAltName holds the IP address because a
    // client checks an address against the certificate's alternative names.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // A run that cannot start, hangs past a minute, crashes or exits non-zero all return nullopt
    // after printing openssl's error output. initTestCase then fails.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning() << "openssl:" << openssl.errorString() << openssl.readAllStandardError();
        return std::nullopt;
    }
    QFile keyFile(key);
    if (!keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads PEM by default; exactly one certificate is expected in the file.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert);
    // The algorithm must match the -newkey ec key above, or sslKey comes back null.
    const QSslKey sslKey(&keyFile, QSsl::Ec);
    if (certs.size() != 1 || sslKey.isNull())
        return std::nullopt;
    // Starting from the default configuration keeps Qt's protocol settings; only the identity is
    // added.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certs.first());
    tls.setPrivateKey(sslKey);
    // On a server socket, VerifyNone means no client certificate is requested.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// An XML source that never answers as it should, once it has read a request: an endless
// chunked reply (as fast as the reader takes it), an endless gzip reply (a few hundred
// kilobytes for each gigabyte it unpacks to), a reply of one byte a second, or the
// connection closed without a reply.
class MisbehavingServer : public QObject
{
public:
    // Test rows store a Kind as int and cast it back, so the list is read by value.
    enum Kind
    {
        EndlessChunks,
        EndlessChunkSize,
        OneEndlessChunk,
        EndlessGzip,
        ByteASecond,
        ClosesWithoutReply,
        ClosesAtOnce
    };
    explicit MisbehavingServer(Kind kind) : m_kind(kind)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // Closed before anything is read, the reader's request and the close race each
                // other. That is why the "closes at once" row accepts two messages.
                if (m_kind == ClosesAtOnce) {
                    s->close();
                    s->deleteLater();
                    continue;
                }
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                // The reader gone, the socket goes: the drip no longer writes to it.
                QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    // Removing the socket from m_sockets stops the drip timer from writing to a
                    // socket that is about to be deleted.
                    m_sockets.removeAll(s);
                    m_request.remove(s);
                    s->deleteLater();
                });
            }
        });
        // A free port chosen by the system, which base() reads back.
        m_server.listen(QHostAddress::LocalHost);
        // Once started by a ByteASecond request, the timer writes one "<" per second to each
        // socket being answered.
        m_drip.setInterval(1000);
        QObject::connect(&m_drip, &QTimer::timeout, this, [this] {
            // as_const keeps the loop from detaching the list.
            for (QTcpSocket* s : std::as_const(m_sockets))
                s->write("<");
        });
    }
    // deflateEnd runs only if an EndlessGzip request initialised the stream.
    ~MisbehavingServer() override
    {
        if (m_zipping)
            deflateEnd(&m_zip);
    }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1/src").arg(m_server.serverPort());
    }

private:
    // Request bytes are gathered per socket. Once a socket is in m_sockets it is being answered,
    // and further request bytes do not start a second reply.
    void serve(QTcpSocket* s)
    {
        m_request[s] += s->readAll();
        if (!m_request[s].contains("\r\n\r\n") || m_sockets.contains(s))
            return;
        switch (m_kind) {
        // ClosesAtOnce sockets are closed in the connection handler before readyRead is wired. In
        // practice only ClosesWithoutReply reaches here: it closes after reading the full request,
        // with no status line.
        case ClosesAtOnce:
        case ClosesWithoutReply:
            s->disconnectFromHost();
            return;
        // The Content-Length of 100000000 promises far more than one byte a second can deliver.
        // The reply is never complete, so only the reader's whole-reply timeout can end the read.
        case ByteASecond:
            m_sockets.append(s);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: "
                     "100000000\r\n\r\n");
            m_drip.start();
            return;
        // With no Content-Length and Connection: close, the body runs until the connection closes,
        // and that never happens from this side.
        case EndlessGzip: {
            m_sockets.append(s);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: "
                     "gzip\r\nConnection: close\r\n\r\n");
            // One stream serves every socket of this server and is set up on the first request.
            // The destructor frees it.
            if (!m_zipping) {
                // 15 + 16 makes a gzip stream; the fastest level keeps the server's own work low.
                deflateInit2(&m_zip, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
                m_zipping = true;
            }
            // A megabyte of blanks at a time, packed, while the last ones are on their way.
            auto more = [this, s] {
                // Statics, made once: a megabyte of blanks to pack, and a 64 KiB output buffer
                // reused by each call.
                static const QByteArray blanks(1024 * 1024, ' ');
                static QByteArray packed(64 * 1024, '\0');
                // The loop refills only while fewer than 64 KiB wait unsent. The server's memory
                // stays bounded, and it sends as fast as the reader drains.
                while (s->bytesToWrite() < 64 * 1024) {
                    // Each pass feeds the whole megabyte into the stream.
                    m_zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blanks.data()));
                    m_zip.avail_in = uInt(blanks.size());
                    // Each deflate fills at most 64 KiB. A full buffer (avail_out 0) means more
                    // output may be pending, so the loop repeats until a call leaves room.
                    do {
                        m_zip.next_out = reinterpret_cast<Bytef*>(packed.data());
                        m_zip.avail_out = uInt(packed.size());
                        // Z_SYNC_FLUSH pushes out all output for the input so far, so the reader
                        // can unpack what it has. Z_FINISH is never passed, so the gzip stream
                        // never ends.
                        deflate(&m_zip, Z_SYNC_FLUSH);
                        // Only the bytes deflate produced are sent: the buffer size minus what is
                        // left in avail_out.
                        s->write(packed.constData(), packed.size() - qsizetype(m_zip.avail_out));
                    } while (m_zip.avail_out == 0);
                }
            };
            // Each time bytes leave the socket, more are packed, which keeps the reply endless.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            // The first call starts the flow; later calls come from bytesWritten.
            more();
            return;
        }
        // All three chunked kinds share the header; what follows decides how the framing
        // misbehaves.
        case EndlessChunks:
        case EndlessChunkSize:
        case OneEndlessChunk: {
            m_sockets.append(s);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: "
                     "chunked\r\n\r\n");
            // Chunks of 64 KiB; or a chunk size line that never ends; or one chunk
            // whose size is more than anything holds.
            static const QByteArray chunks = []() -> QByteArray {
                // One chunk: its size in hex ("10000" for 65536), CR LF, the data, CR LF; 65545
                // bytes in all. No last chunk of size 0 is ever sent.
                const QByteArray data(64 * 1024, 'x');
                return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
            }();
            // 64 KiB of digits with no CR LF, so the chunk-size line never ends. The row expects
            // the reader to call the framing not valid.
            static const QByteArray digits(64 * 1024, '1');
            static const QByteArray data(64 * 1024, 'x');
            // OneEndlessChunk sends its single size line once, before any data; after that only
            // plain data follows.
            if (m_kind == OneEndlessChunk)
                s->write("7fffffffffffffff\r\n");
            // The reply repeats one of the three function statics.
            const QByteArray& chunk = m_kind == EndlessChunks      ? chunks
                                      : m_kind == EndlessChunkSize ? digits
                                                                   : data;
            // More chunks whenever the last ones are on their way.
            auto more = [s, &chunk] {
                // Four more copies are queued only when fewer than four wait unsent. For
                // EndlessChunks the threshold is 4 × 65545 = 262180 bytes.
                if (s->bytesToWrite() < 4 * chunk.size()) {
                    for (int i = 0; i < 4; ++i)
                        s->write(chunk);
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            return;
        }
        }
    }

    // Set once in the constructor; it picks both the connection handling and the reply in serve.
    Kind m_kind;
    QTcpServer m_server;
    z_stream m_zip{};
    bool m_zipping = false;
    QTimer m_drip;
    // Sockets whose reply has started; the drip writes to these, and serve skips them.
    QList<QTcpSocket*> m_sockets;
    // Request bytes per socket until the blank line, cleared when the socket disconnects.
    QHash<QTcpSocket*, QByteArray> m_request;
};

// How a read of the XML source fails, in xmlSourceFailureSaysWhy.
enum class Failure
{
    // Test rows store these as int; xmlSourceFailureSaysWhy casts them back and switches on them.
    Refused,
    Timeout,
    TooLarge,
    Untrusted,
    Downgrade,
    OtherScheme,
    EndlessRedirects,
    HttpError,
    ClosesWithoutReply,
    CorruptGzip,
    NotHttp
};

// The address space the XML source's reader runs in: bounds held by the reader itself
// keep it far inside. Not under the sanitizer, which reserves terabytes for itself.
constexpr rlim_t ReaderAddressSpace = rlim_t(2) << 30;
using testsupport::UnderSanitizer;

// Hours, minutes and seconds default to 0, so date(2024, 3, 7) is midnight.
vb::Variant date(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return vb::Variant(vb::dateFromParts(y, m, d, h, n, s));
}

// 24-hour text, so 2021-01-02 01:00 prints as "2021-01-02 01:00:00". Expected values in the tests
// are written in this form.
QString dateString(const vb::Variant& v)
{
    return vb::dateToDateTime(vb::toDate(v)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

class TestRecordSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void sqlDateLiteral_data();
    void sqlDateLiteral();
    void urlEncode_data();
    void urlEncode();
    void emptyResultQuery_data();
    void emptyResultQuery();
    void xmlDate_data();
    void xmlDate();

    void xmlSourceRequestAndColumns();
    void xmlSourceNumbersOnEveryDesktop();
    void xmlSourceErrors_data();
    void xmlSourceErrors();
    void xmlSourceThroughReport();
    void xmlSourceSizeLimit();
    void xmlSourceContentEncoding_data();
    void xmlSourceContentEncoding();
    void xmlSourceAddressForms_data();
    void xmlSourceAddressForms();
    void xmlSourceRedirects_data();
    void xmlSourceRedirects();
    void xmlSourceFailureSaysWhy_data();
    void xmlSourceFailureSaysWhy();
    void xmlSourceReaderBounded_data();
    void xmlSourceReaderBounded();
    void xmlSourceReaderChild();
    void xmlSourceNamedByAnAddin();

    void connectionStringSetter();
    void failedReconnectDropsOldConnection();
    void databaseBesideTheReport();
    void queryTellsWhyTheConnectionFailed();
    void dbTypeDetection();

private:
    QTemporaryDir m_dir;
    // Built from sets.sql in initTestCase. Later tests connect to it or copy it.
    QString m_db;
    // The TLS servers' configurations: one whose certificate the reader is told to
    // trust (m_trustedFile), one it is not.
    std::optional<QSslConfiguration> m_trusted;
    std::optional<QSslConfiguration> m_untrusted;
    // The PEM file makeCertificate wrote for "trusted". It is passed as options.caFile so the
    // reader trusts only that certificate.
    QString m_trustedFile;
};

// If initTestCase fails, QtTest runs no other test function. The TLS tests can therefore
// dereference m_trusted and m_untrusted without checking them.
void TestRecordSource::initTestCase()
{
    testsupport::setUpEnvironment(m_dir);
    m_db = m_dir.filePath(QStringLiteral("sets.sqlite"));
    QVERIFY(testsupport::buildSqlite(testsupport::dataDir() + QStringLiteral("sets.sql"), m_db));
    // Without a TLS backend, QSslServer and the https rows cannot run.
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
    m_trusted = makeCertificate(m_dir, QStringLiteral("trusted"));
    m_untrusted = makeCertificate(m_dir, QStringLiteral("untrusted"));
    QVERIFY2(m_trusted && m_untrusted,
             "openssl made no certificate (scripts/install-deps.sh installs it)");
    // Must match the file name makeCertificate derived from "trusted".
    m_trustedFile = m_dir.filePath(QStringLiteral("trusted.pem"));
}

void TestRecordSource::sqlDateLiteral_data()
{
    QTest::addColumn<QString>("dbType");
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    // A time of 14:05:09, so the rows can tell the date's own time from a replaced one.
    const vb::Variant d = date(2024, 3, 7, 14, 5, 9);
    // For "SQL", the value comes out as 'yyyyMMdd hh:mm:ss'. "MAX" sets 23:59:59, "MIN" sets
    // midnight, an empty time keeps the value's own time, and any other text replaces the time.
    QTest::newRow("sql max") << "SQL" << d << "MAX"
                             << "'20240307 23:59:59'";
    QTest::newRow("sql min") << "SQL" << d << "MIN"
                             << "'20240307 00:00:00'";
    QTest::newRow("sql own time") << "SQL" << d << ""
                                  << "'20240307 14:05:09'";
    QTest::newRow("sql midnight") << "SQL" << date(2024, 3, 7) << ""
                                  << "'20240307 00:00:00'";
    QTest::newRow("sql given time") << "SQL" << d << "12:00:00"
                                    << "'20240307 12:00:00'";
    // An empty type gets the same format as "SQL".
    QTest::newRow("unknown type is sql") << "" << d << "MAX"
                                         << "'20240307 23:59:59'";
    QTest::newRow("access") << "ACCESS" << d << ""
                            << "#03/07/2024 14:05:09#";
    QTest::newRow("oracle") << "ORACLE" << d << "MIN"
                            << "TO_DATE('2024-03-07 00:00:00','YYYY-MM-DD HH24:MI:SS')";
    QTest::newRow("sqlite") << "SQLITE" << d << ""
                            << "'2024-03-07 14:05:09'";
    // Text that looks like a date is still text and gives NULL, as does an empty Variant.
    QTest::newRow("text is no date") << "SQL" << vb::Variant(QStringLiteral("2024-03-07")) << ""
                                     << "NULL";
    QTest::newRow("empty is no date") << "ORACLE" << vb::Variant() << "MAX"
                                      << "NULL";
}

void TestRecordSource::sqlDateLiteral()
{
    QFETCH(QString, dbType);
    QFETCH(vb::Variant, value);
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QCOMPARE(SqlDateLiteral(dbType, value, time), expected);
}

void TestRecordSource::urlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Blank runs and CR LF collapse to one "+", and blanks at the ends are dropped. "  hello \r\n
    // world  " becomes "hello+world".
    QTest::newRow("blanks and crlf") << "  hello \r\n  world  "
                                     << "hello+world";
    // "-" and "." are percent-encoded here, unlike the unreserved set that URL encoders usually
    // leave plain.
    QTest::newRow("dash and point") << "a-b.c"
                                    << "a%2Db%2Ec";
    QTest::newRow("sql") << "SELECT * FROM t WHERE a='x'"
                         << "SELECT+%2A+FROM+t+WHERE+a%3D%27x%27";
    // Going by the row name, the characters are encoded in code page 1254, one byte each. The euro
    // row is also a single byte.
    QTest::newRow("turkish in 1254") << QString::fromUtf8("şİ") << "%FE%DD";
    QTest::newRow("euro") << QString::fromUtf8("€") << "%80";
    QTest::newRow("control char") << QStringLiteral("\t") << "%09";
    // Blanks only trim away to an empty result, the same as empty input.
    QTest::newRow("only blanks") << "  \r\n "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRecordSource::urlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UrlEncode(text), expected);
}

void TestRecordSource::emptyResultQuery_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Without WHERE the text is returned unchanged, CR LF included.
    QTest::newRow("no where unchanged") << "SELECT a\r\nFROM t"
                                        << "SELECT a\r\nFROM t";
    // The condition after WHERE becomes " 1=2", which matches no row, and ORDER BY is dropped.
    // "WHERE x=1 GROUP BY a" becomes "WHERE  1=2  GROUP BY a", keeping GROUP BY and HAVING.
    QTest::newRow("where") << "SELECT a FROM t WHERE x=1"
                           << "SELECT a FROM t WHERE  1=2";
    QTest::newRow("lower case") << "select a from t where x=1 order by a"
                                << "select a from t where  1=2";
    QTest::newRow("group by kept") << "SELECT a FROM t WHERE x=1 GROUP BY a HAVING a>1"
                                   << "SELECT a FROM t WHERE  1=2  GROUP BY a HAVING a>1";
    // Once WHERE is found, CR LF turns into blanks in the result.
    QTest::newRow("crlf before where") << "SELECT a FROM t\r\nWHERE x=1\r\nGROUP BY a"
                                       << "SELECT a FROM t WHERE  1=2  GROUP BY a";
    // WHERE directly followed by "(" is not recognised, so the query is left unchanged.
    QTest::newRow("where needs blanks") << "SELECT a FROM t WHERE(x=1)"
                                        << "SELECT a FROM t WHERE(x=1)";
}

void TestRecordSource::emptyResultQuery()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(MakeEmptyResultQuery(sql), expected);
}

void TestRecordSource::xmlDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Parts are separated by "-". Missing time parts are 0, and a seventh part is ignored.
    QTest::newRow("full") << "2024-03-07-14-05-09"
                          << "2024-03-07 14:05:09";
    QTest::newRow("date only is midnight") << "2024-03-07"
                                           << "2024-03-07 00:00:00";
    QTest::newRow("hour only") << "2024-03-07-08"
                               << "2024-03-07 08:00:00";
    // Out-of-range parts roll over. Month 13 of 2020 is January 2021, 30 February 2021 is 2 March,
    // hour 25 on 31 December is 01:00 the next day, second 61 is 00:01:01, and month 0 is December
    // of the year before.
    QTest::newRow("month 13") << "2020-13-01"
                              << "2021-01-01 00:00:00";
    QTest::newRow("day 30 of february") << "2021-02-30"
                                        << "2021-03-02 00:00:00";
    QTest::newRow("hour 25") << "2020-12-31-25-00-00"
                             << "2021-01-01 01:00:00";
    QTest::newRow("seconds 61") << "2020-01-01-00-00-61"
                                << "2020-01-01 00:01:01";
    QTest::newRow("month 0") << "2020-00-15"
                             << "2019-12-15 00:00:00";
    QTest::newRow("extra part ignored") << "2024-03-07-14-05-09-77"
                                        << "2024-03-07 14:05:09";
}

void TestRecordSource::xmlDate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Wrapping the result in a Variant sends it through the same toDate path as recordset values.
    QCOMPARE(dateString(vb::Variant(ParseXmlDate(text))), expected);
}

void TestRecordSource::xmlSourceRequestAndColumns()
{
    HttpStub stub;
    // mt lists the columns, each with n (name), t (type) and s (size); dt holds rows w, whose
    // cells are named by a letter and the column index. The first row's name cell is UTF-8 under
    // the declared encoding.
    stub.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><mt>"
                "<c><n></n><t>3</t><s>4</s></c>"
                "<c><n>Amount</n><t>5</t><s>8</s></c>"
                "<c><n/><t>135</t><s>16</s></c>"
                "<c><n>Name</n><t>202</t><s>50</s></c>"
                "<c><n></n><t>3</t><s>4</s></c>"
                "</mt><dt>"
                "<w><a0>1</a0><a1>2.5</a1><a2>2020-13-01-25-00-00</a2><a3>Ay\xc5\x9f"
                "e</a3><a4>7</a4></w>"
                "<w><b3>only name</b3><b0>2</b0></w>"
                "</dt></r>";
    const QString conn = QStringLiteral("Provider=SQLOLEDB;Data Source=srv");
    const QString sql = QStringLiteral("SELECT a, b\r\nFROM t WHERE c = 'x-y'");
    // The connection string goes in c= and the SQL in q=; CR LF in the SQL is sent as "+".
    std::shared_ptr<ado::Recordset> rs = OpenXmlSource(stub.base(), conn, sql);
    // UrlEncode writes "-" as %2D; the HTTP layer sends the unreserved characters
    // "-", ".", "_" and "~" plain, which servers read as the same value.
    QCOMPARE(stub.targets,
             QStringList{QStringLiteral("/src?c=Provider%3DSQLOLEDB%3BData+Source%3Dsrv&q=SELECT+a"
                                        "%2C+b+FROM+t+WHERE+c+%3D+%27x-y%27")});
    QCOMPARE(rs->fields().count(), 5);
    // An empty or self-closed name gets "Expression", and each later nameless column "Expression"
    // plus a count: Expression2, then Expression3.
    QCOMPARE(rs->fields().item(0).name(), QStringLiteral("Expression"));
    QCOMPARE(rs->fields().item(1).name(), QStringLiteral("Amount"));
    QCOMPARE(rs->fields().item(2).name(), QStringLiteral("Expression2"));
    QCOMPARE(rs->fields().item(3).name(), QStringLiteral("Name"));
    QCOMPARE(rs->fields().item(4).name(), QStringLiteral("Expression3"));
    // The column declared with t 135 is expected to have type adDate.
    QCOMPARE(rs->fields().item(2).type(), int(ado::adDate));
    // definedSize comes from the column's s element.
    QCOMPARE(rs->fields().item(3).definedSize(), 50);
    QVERIFY(!rs->bof());
    QCOMPARE(vb::toLong(rs->value(0)), 1);
    QCOMPARE(vb::toDouble(rs->value(1)), 2.5);
    // "2020-13-01-25-00-00" rolls over twice: month 13 gives 2021-01-01, and hour 25 gives 01:00
    // the next day.
    QCOMPARE(dateString(rs->value(2)), QStringLiteral("2021-01-02 01:00:00"));
    QCOMPARE(vb::toText(rs->value(3)), QString::fromUtf8("Ayşe"));
    // The second row's cells arrive as b3 before b0. They are placed by index, and column 1, which
    // is absent, reads as null.
    rs->moveNext();
    QCOMPARE(vb::toLong(rs->value(0)), 2);
    QCOMPARE(vb::toText(rs->value(3)), QStringLiteral("only name"));
    QVERIFY(rs->value(1).isNull());
    rs->moveNext();
    // Two w elements make two rows.
    QVERIFY(rs->eof());
}

// A reply's numbers are data: written as data are ("3000.1"), a number column's cell is
// that number under every convention; a cell in the desktop's notation reads as that.
void TestRecordSource::xmlSourceNumbersOnEveryDesktop()
{
    HttpStub stub;
    stub.body = "<r><mt><c><n>Amount</n><t>5</t><s>8</s></c><c><n>Count</n><t>3</t><s>4</s></c>"
                "<c><n>Code</n><t>202</t><s>8</s></c></mt><dt>"
                "<w><a0>3000.1</a0><a1>12.0</a1><a2>0.5</a2></w><w><a0>1234,5</a0></w></dt></r>";
    // The same reply is read under each locale. Setting the locale is global state, restored
    // below.
    for (const bool turkish : {false, true}) {
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        std::shared_ptr<ado::Recordset> rs =
            OpenXmlSource(stub.base(), QStringLiteral("c"), QStringLiteral("SELECT 1"));
        // "3000.1" in a number column reads as 3000.1 under both locales, including one whose
        // decimal separator is a comma.
        QCOMPARE(vb::toDouble(rs->value(0)), 3000.1);
        QCOMPARE(vb::toLong(rs->value(1)), 12);
        // A column with t 202 keeps the cell's text, so no locale touches it.
        QCOMPARE(vb::toText(rs->value(2)), QStringLiteral("0.5")); // text stays text
        rs->moveNext();
        // "1234,5" is not in the data form, so it follows the locale. Turkish reads the comma as
        // the decimal point, giving 1234.5; English treats it as a group separator, giving 12345.
        QCOMPARE(vb::toDouble(rs->value(0)), turkish ? 1234.5 : 12345.0);
    }
    // Later tests expect the English locale.
    vb::setLocale(vb::Locale::english());
}

void TestRecordSource::xmlSourceErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("description");
    // "Source returns nothing", then on a line of its own the start of why.
    const QString nothing = QStringLiteral("Source returns nothing\r\n");
    // The first four rows fail while the reply is read; their source is OpenXMLSource. The rest
    // fail while the XML is taken apart, in GetXMLmeta or GetXMLdata.
    QTest::newRow("http error") << 404 << QByteArray("<r><mt/><dt/></r>") << "OpenXMLSource"
                                << nothing + "The server answered with HTTP status 404.";
    QTest::newRow("empty reply") << 200 << QByteArray() << "OpenXMLSource"
                                 << nothing + "The reply is empty.";
    QTest::newRow("not xml") << 200 << QByteArray("<html><body>") << "OpenXMLSource"
                             << nothing + "The reply is not an XML document: ";
    // A document type declaration is refused rather than expanded, and reported like any reply
    // that is not XML.
    QTest::newRow("dtd refused")
        << 200
        << QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><mt/>&x;</r>")
        << "OpenXMLSource" << nothing + "The reply is not an XML document: ";
    // Root alone, or a first child other than mt, means no meta. mt without any c is invalid meta.
    // A second child other than dt, or none, means no data.
    QTest::newRow("root alone") << 200 << QByteArray("<r/>") << "GetXMLmeta"
                                << "Source returns no meta";
    QTest::newRow("first not mt") << 200 << QByteArray("<r><dt/><mt/></r>") << "GetXMLmeta"
                                  << "Source returns no meta";
    QTest::newRow("no column") << 200 << QByteArray("<r><mt/><dt/></r>") << "GetXMLmeta"
                               << "Source returns invalid meta";
    QTest::newRow("meta only") << 200
                               << QByteArray("<r><mt><c><n>a</n><t>3</t><s>4</s></c></mt></r>")
                               << "GetXMLdata"
                               << "Source returns no data";
    QTest::newRow("second not dt")
        << 200 << QByteArray("<r><mt><c><n>a</n><t>3</t><s>4</s></c></mt><x/></r>") << "GetXMLdata"
        << "Source returns no data";
}

void TestRecordSource::xmlSourceErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, source);
    QFETCH(QString, description);
    HttpStub stub;
    stub.status = status;
    stub.body = body;
    try {
        // The password in the connection string is there to check that no description repeats the
        // connection string.
        OpenXmlSource(stub.base(), QStringLiteral("Password=secret"), QStringLiteral("SELECT 1"));
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), vb::err::AutomationBase);
        QCOMPARE(e.source(), source);
        // The messages of the reply's content end there; a reason is one line.
        if (description.endsWith(u'.') || !description.contains(u'\n'))
            QCOMPARE(e.description(), description);
        else
            QVERIFY2(e.description().startsWith(description) && e.description().count(u'\n') == 1,
                     qPrintable(e.description()));
        // Holds for every row, including those whose description ends with a parser message.
        QVERIFY(!e.description().contains(QStringLiteral("secret")));
    }
}

void TestRecordSource::xmlSourceThroughReport()
{
    HttpStub stub;
    stub.body = "<r><mt><c><n>v</n><t>200</t><s>10</s></c></mt><dt><w><a0>x</a0></w></dt></r>";
    Vorbook report;
    // With an XML source set, OpenRS sends the query there and not to a database. The connection
    // string travels in c=.
    report.sXmlDataSource = stub.base();
    report.sConnectionString = QStringLiteral("DSN=remote");
    std::shared_ptr<ado::Recordset> rs = report.OpenRS(QStringLiteral("SELECT v"), 1, 1);
    QCOMPARE(vb::toText(rs->value(0)), QStringLiteral("x"));
    QCOMPARE(stub.targets.value(0), QStringLiteral("/src?c=DSN%3Dremote&q=SELECT+v"));
    // A second statement is not sent: the server would run it.
    try {
        // The ";" makes two statements. The query is refused before any request, which the target
        // count below confirms.
        report.OpenRS(QStringLiteral("SELECT v FROM t WHERE id = 1; DROP TABLE t"), 1, 1);
        QFAIL("a second statement was sent");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), ado::err::CommandError);
        QCOMPARE(e.source(), QStringLiteral("OpenXMLSource"));
        QVERIFY2(
            e.description().startsWith(QLatin1String("Only one SQL statement can run at a time")),
            qPrintable(e.description()));
    }
    QCOMPARE(stub.targets.size(), 1);
    // No HTTP server behind the address: nothing comes back.
    report.sXmlDataSource = QStringLiteral("http://127.0.0.1:1/none");
    QVERIFY_THROWS_EXCEPTION(vb::Error, report.OpenRS(QStringLiteral("SELECT v"), 1, 1));
    // A loaded report never keeps an XML source.
    report.LoadNew(testsupport::wrapReport(QStringLiteral("<Name>x</Name>\r\n")));
    QVERIFY(report.sXmlDataSource.isEmpty());
}

void TestRecordSource::xmlSourceSizeLimit()
{
    HttpStub stub;
    stub.body = "<r><mt><c><n>v</n><t>200</t><s>10</s></c></mt><dt>";
    // Rows are added to make a body of some size; the limit is then set from its exact length.
    for (int i = 0; i < 500; ++i)
        stub.body += "<w><a0>row</a0></w>";
    stub.body += "</dt></r>";
    XmlSourceOptions options;
    // A limit equal to the body's size is read, so the bound includes its own value.
    options.maxBytes = stub.body.size();
    QCOMPARE(OpenXmlSource(stub.base(), QString(), QStringLiteral("q"), options)->recordCount(),
             500);
    // One byte fewer is refused, and the message gives the limit in bytes.
    options.maxBytes = stub.body.size() - 1;
    try {
        OpenXmlSource(stub.base(), QString(), QStringLiteral("q"), options);
        QFAIL("an oversized reply was read");
    } catch (const vb::Error& e) {
        QCOMPARE(e.description(), QStringLiteral("Source returns nothing\r\nThe reply is larger "
                                                 "than %1 bytes.")
                                      .arg(options.maxBytes));
    }
}

// A reply the server compressed is read as the old reader read it, and its size is
// counted unpacked: a compressed body far below the limit that unpacks to more is
// refused, one that unpacks to the limit is read. The rows are the same in every case.
void TestRecordSource::xmlSourceContentEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("gzip") << QByteArray("gzip");
    QTest::newRow("deflate") << QByteArray("deflate");
    QTest::newRow("none") << QByteArray();
}

void TestRecordSource::xmlSourceContentEncoding()
{
    QFETCH(QByteArray, encoding);
    QByteArray xml = "<r><mt><c><n>v</n><t>200</t><s>10</s></c></mt><dt>";
    // 2000 rows of similar text compress well, so the packed body is far below the unpacked limit.
    for (int i = 0; i < 2000; ++i)
        xml += "<w><a0>row " + QByteArray::number(i) + "</a0></w>";
    xml += "</dt></r>";
    HttpStub stub;
    stub.body = xml;
    if (!encoding.isEmpty()) {
        stub.body = compressed(xml, encoding);
        QVERIFY(!stub.body.isEmpty());
        // The packed body must be under a quarter of the XML. A limit counted on packed bytes
        // would then let through the reply that the second read expects to be refused.
        QVERIFY(stub.body.size() < xml.size() / 4);
        stub.headers = "Content-Encoding: " + encoding + "\r\n";
    }
    XmlSourceOptions options;
    // The limit is set to the unpacked size, so a read that counts unpacked bytes is just allowed.
    options.maxBytes = xml.size();
    std::shared_ptr<ado::Recordset> rs =
        OpenXmlSource(stub.base(), QString(), QStringLiteral("q"), options);
    QCOMPARE(rs->recordCount(), 2000);
    QCOMPARE(vb::toText(rs->value(0)), QStringLiteral("row 0"));

    // One byte under the unpacked size is refused even though the packed body is much smaller.
    // With no encoding, this row repeats the plain size check.
    options.maxBytes = xml.size() - 1;
    try {
        OpenXmlSource(stub.base(), QString(), QStringLiteral("q"), options);
        QFAIL("a reply larger than the limit once unpacked was read");
    } catch (const vb::Error& e) {
        QCOMPARE(e.description(), QStringLiteral("Source returns nothing\r\nThe reply is larger "
                                                 "than %1 bytes.")
                                      .arg(options.maxBytes));
    }
}

// The request's two values join the address's own query; the fragment is not sent.
void TestRecordSource::xmlSourceAddressForms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    const QString values = QStringLiteral("c=DSN%3Dr&q=SELECT+1");
    QTest::newRow("no query") << "/src"
                              << "/src?" + values;
    QTest::newRow("query") << "/valid?x=1"
                           << "/valid?x=1&" + values;
    QTest::newRow("two values") << "/valid?x=1&y=a%20b"
                                << "/valid?x=1&y=a%20b&" + values;
    QTest::newRow("query ends in &") << "/valid?x=1&"
                                     << "/valid?x=1&" + values;
    QTest::newRow("empty query") << "/src?"
                                 << "/src?" + values;
    QTest::newRow("fragment") << "/src#part"
                              << "/src?" + values;
    QTest::newRow("query and fragment") << "/valid?x=1#part"
                                        << "/valid?x=1&" + values;
}

void TestRecordSource::xmlSourceAddressForms()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    HttpStub stub;
    stub.body = "<r><mt><c><n>v</n><t>200</t><s>10</s></c></mt><dt><w><a0>x</a0></w></dt></r>";
    // The path takes the place of "/src" after the stub's origin; the reader adds c= and q= to it.
    OpenXmlSource(stub.origin() + path, QStringLiteral("DSN=r"), QStringLiteral("SELECT 1"));
    // Exactly one request, whose target shows how the values joined any query and that the
    // fragment was dropped.
    QCOMPARE(stub.targets, QStringList{target});
}

// A redirect is followed to http or https, never from https to plain http: the request
// carries the connection string. The server redirected to is then never asked.
void TestRecordSource::xmlSourceRedirects_data()
{
    QTest::addColumn<bool>("fromSecure");
    QTest::addColumn<bool>("toSecure");
    QTest::addColumn<bool>("followed");
    QTest::newRow("http to http") << false << false << true;
    QTest::newRow("http to https") << false << true << true;
    QTest::newRow("https to https") << true << true << true;
    QTest::newRow("https to http") << true << false << false;
}

void TestRecordSource::xmlSourceRedirects()
{
    QFETCH(bool, fromSecure);
    QFETCH(bool, toSecure);
    QFETCH(bool, followed);
    // The target is built first so its origin can go into the Location header.
    HttpStub to(toSecure ? &*m_trusted : nullptr);
    to.body = "<r><mt><c><n>v</n><t>200</t><s>10</s></c></mt><dt><w><a0>x</a0></w></dt></r>";
    HttpStub from(fromSecure ? &*m_trusted : nullptr);
    // The first server answers every request with 302 to the target's "/moved".
    from.status = 302;
    from.headers = "Location: " + to.origin().toLatin1() + "/moved\r\n";
    XmlSourceOptions options;
    // Both https stubs use the trusted certificate, so a refusal can only come from the scheme.
    options.caFile = m_trustedFile;
    try {
        std::shared_ptr<ado::Recordset> rs = OpenXmlSource(
            from.base(), QStringLiteral("PWD=secret"), QStringLiteral("SELECT 1"), options);
        QVERIFY2(followed, "a redirect from https to http was followed");
        QCOMPARE(vb::toText(rs->value(0)), QStringLiteral("x"));
        // The followed redirect requested "/moved" without adding c= and q= again.
        QCOMPARE(to.targets, QStringList{QStringLiteral("/moved")});
    } catch (const vb::Error& e) {
        QVERIFY2(!followed, qPrintable(e.description()));
        QCOMPARE(e.description(), QStringLiteral("Source returns nothing\r\nThe server "
                                                 "redirected to an address that is not https."));
        // A refused downgrade sends nothing to the plain server.
        QCOMPARE(to.targets, QStringList());
    }
    // In every row the first server got exactly one request.
    QCOMPARE(from.targets.size(), 1);
}

// Every way a read fails says "Source returns nothing" and, on its second line, why.
void TestRecordSource::xmlSourceFailureSaysWhy_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("why");
    QTest::newRow("refused connection")
        << int(Failure::Refused) << "The server refused the connection.";
    QTest::newRow("timeout") << int(Failure::Timeout)
                             << "The reply was not complete within 1 second.";
    QTest::newRow("size limit") << int(Failure::TooLarge) << "The reply is larger than 1 MiB.";
    QTest::newRow("untrusted certificate")
        << int(Failure::Untrusted) << "The server's certificate is not trusted.";
    QTest::newRow("https to http")
        << int(Failure::Downgrade) << "The server redirected to an address that is not https.";
    QTest::newRow("redirect to ftp")
        << int(Failure::OtherScheme)
        << "The server redirected to an address that is not http or https.";
    QTest::newRow("endless redirects")
        << int(Failure::EndlessRedirects) << "The server redirected more than 5 times.";
    QTest::newRow("http error") << int(Failure::HttpError)
                                << "The server answered with HTTP status 500.";
    QTest::newRow("closes without a reply")
        << int(Failure::ClosesWithoutReply) << "The server closed the connection without a reply.";
    QTest::newRow("corrupt gzip") << int(Failure::CorruptGzip)
                                  << "The reply's compressed content cannot be read.";
    QTest::newRow("not http") << int(Failure::NotHttp)
                              << "The address is not an http or https address.";
}

void TestRecordSource::xmlSourceFailureSaysWhy()
{
    QFETCH(int, failure);
    QFETCH(QString, why);
    // All three stubs exist for every row; the row decides which one the address points at, if
    // any.
    HttpStub plain;
    HttpStub secure(&*m_trusted);
    HttpStub untrusted(&*m_untrusted);
    // Built only for rows that need a misbehaving server, with emplace. It lives until the end of
    // the function, after the read.
    std::optional<MisbehavingServer> misbehaving;
    XmlSourceOptions options;
    options.caFile = m_trustedFile;
    QString address = plain.base();
    switch (Failure(failure)) {
    // The server is scoped to this case's block and destroyed at break, releasing the port. The
    // read then meets a port with no listener.
    case Failure::Refused: {
        // A port that was just free, closed again.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        address = QStringLiteral("http://127.0.0.1:%1/src").arg(closed.serverPort());
        break;
    }
    case Failure::Timeout:
        misbehaving.emplace(MisbehavingServer::ByteASecond);
        address = misbehaving->base();
        // With a one-second bound the message says "1 second", singular.
        options.timeoutSeconds = 1;
        break;
    case Failure::TooLarge:
        // A limit of exactly 1024 × 1024 bytes is named "1 MiB" in the message. The byte-count
        // limits in xmlSourceSizeLimit appear as plain numbers.
        options.maxBytes = 1024 * 1024;
        // One byte over the limit.
        plain.body = QByteArray(options.maxBytes + 1, ' ');
        break;
    case Failure::Untrusted:
        // The untrusted certificate is not in caFile, so the TLS handshake fails.
        address = untrusted.base();
        break;
    case Failure::Downgrade:
        address = secure.base();
        // An https server redirects to the plain stub, which would receive the connection string
        // in clear.
        secure.status = 301;
        secure.headers = "Location: " + plain.base().toLatin1() + "\r\n";
        break;
    case Failure::OtherScheme:
        plain.status = 302;
        plain.headers = "Location: ftp://127.0.0.1/src\r\n";
        break;
    case Failure::EndlessRedirects:
        plain.status = 302;
        // The stub redirects to itself, so only the reader's redirect count can end the loop.
        plain.headers = "Location: " + plain.base().toLatin1() + "\r\n";
        break;
    case Failure::HttpError:
        plain.status = 500;
        // The body is well-formed XML, so the failure comes from the status alone.
        plain.body = "<r/>";
        break;
    case Failure::ClosesWithoutReply:
        misbehaving.emplace(MisbehavingServer::ClosesWithoutReply);
        address = misbehaving->base();
        break;
    case Failure::CorruptGzip:
        // A gzip header, then a deflate block of a type that does not exist.
        plain.body = QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03\xff\xff\xff\xff", 14);
        plain.headers = "Content-Encoding: gzip\r\n";
        break;
    case Failure::NotHttp:
        // A scheme other than http or https is refused before any connection is made.
        address = QStringLiteral("file:///etc/passwd");
        break;
    }
    try {
        // caFile is set for every row but matters only for the TLS rows.
        OpenXmlSource(address, QStringLiteral("PWD=secret"), QStringLiteral("SELECT 1"), options);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), vb::err::AutomationBase);
        QCOMPARE(e.source(), QStringLiteral("OpenXMLSource"));
        QCOMPARE(e.description(), QStringLiteral("Source returns nothing\r\n") + why);
    }
}

// The XML source's reader holds its own bounds against a server that misbehaves, in a
// process of its own (this test run again for xmlSourceReaderChild) within a 2 GiB
// address space: an endless chunked reply, or an endless gzip reply that would unpack
// to far more than it sends, ends at the reply limit (64 MiB), not in std::bad_alloc; a
// reply of one byte a second ends at the timeout (5 s), which bounds the whole reply and
// not the pause between two bytes; a server that closes without a reply fails the read
// at once, although the timeout would wait 10 minutes. Each read fails with "Source
// returns nothing" and why. A reader that did not end within a minute fails the test
// (nothing is timed: the one bound that matters here is minutes away).
void TestRecordSource::xmlSourceReaderBounded_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QStringList>("why");
    // Rows whose bound is not time get a 600-second timeout, so only the size bound or the close
    // can end them within the test's minute.
    const QStringList tooLarge{QStringLiteral("The reply is larger than 64 MiB.")};
    const QString closed = QStringLiteral("The server closed the connection without a reply.");
    QTest::newRow("endless chunked reply")
        << int(MisbehavingServer::EndlessChunks) << 600 << tooLarge;
    QTest::newRow("endless chunk size")
        << int(MisbehavingServer::EndlessChunkSize) << 600
        << QStringList{QStringLiteral("The reply's chunked framing is not valid.")};
    QTest::newRow("one endless chunk")
        << int(MisbehavingServer::OneEndlessChunk) << 600 << tooLarge;
    QTest::newRow("endless gzip reply") << int(MisbehavingServer::EndlessGzip) << 600 << tooLarge;
    // Only this row relies on the timeout, set to 5 seconds against a reply that would take far
    // longer.
    QTest::newRow("a byte a second")
        << int(MisbehavingServer::ByteASecond) << 5
        << QStringList{QStringLiteral("The reply was not complete within 5 seconds.")};
    QTest::newRow("closes without a reply")
        << int(MisbehavingServer::ClosesWithoutReply) << 600 << QStringList{closed};
    // Closed before the request was read, the connection is reset or ended, as the
    // request and the close happen to meet.
    QTest::newRow("closes at once")
        << int(MisbehavingServer::ClosesAtOnce) << 600
        << QStringList{closed, QStringLiteral("The connection to the server broke off.")};
}

void TestRecordSource::xmlSourceReaderBounded()
{
    QFETCH(int, kind);
    QFETCH(int, timeout);
    QFETCH(QStringList, why);
    MisbehavingServer server{MisbehavingServer::Kind(kind)};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child learns the server's address from the environment. xmlSourceReaderChild skips when
    // the variable is empty.
    env.insert(QStringLiteral("VOR_XML_SOURCE_CHILD"), server.base());
    env.insert(QStringLiteral("VOR_XML_SOURCE_TIMEOUT"), QString::number(timeout));
    child.setProcessEnvironment(env);
    // The modifier runs in the child after fork and before exec, so the limits bind only the
    // reader.
    child.setChildProcessModifier([] {
        const struct rlimit space = {ReaderAddressSpace, ReaderAddressSpace};
        // Caps the address space at 2 GiB, skipped under a sanitizer.
        if (!UnderSanitizer)
            ::setrlimit(RLIMIT_AS, &space);
        // A core limit of 0 means a crashing reader writes no core file.
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    // The same test binary runs only the child function, which prints its result line on standard
    // output.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("xmlSourceReaderChild")});
    QVERIFY(child.waitForStarted());
    // The server answers from this thread's events.
    const bool ended =
        QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000);
    // A reader still running is killed and reaped before the failure is reported.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the reader was still reading a minute later");
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // An uncaught std::bad_alloc or a fault ends the child abnormally. The last 400 characters of
    // its error output show why.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the reader crashed: %1")
                            .arg(QString::fromUtf8(child.readAllStandardError()).right(400))));
    // The child prints "read: " and the description, with "\r\n" between its lines, then a
    // newline. Any one of the row's reasons is accepted.
    const bool said = std::any_of(why.cbegin(), why.cend(), [&out](const QString& reason) {
        return out.contains(QStringLiteral("read: Source returns nothing\r\n") + reason + u'\n');
    });
    QVERIFY2(said, qPrintable(out));
}

// The reader's side of xmlSourceReaderBounded, run only as its child.
void TestRecordSource::xmlSourceReaderChild()
{
    // Run directly as part of the suite, this function has no address and skips.
    const QString address = qEnvironmentVariable("VOR_XML_SOURCE_CHILD");
    if (address.isEmpty())
        QSKIP("run by xmlSourceReaderBounded");
    QString result = QStringLiteral("read: rows");
    XmlSourceOptions options;
    // An unset or non-numeric variable gives 0.
    options.timeoutSeconds = qEnvironmentVariableIntValue("VOR_XML_SOURCE_TIMEOUT");
    try {
        OpenXmlSource(address, QStringLiteral("DSN=remote"), QStringLiteral("SELECT 1"), options);
    } catch (const vb::Error& e) {
        result = QStringLiteral("read: ") + e.description();
    }
    // A read that returned rows prints "read: rows". No reason matches that, so the parent fails
    // the row.
    std::printf("%s\n", qPrintable(result));
    // Flushed so the line reaches the pipe before QtTest writes its own output and the process
    // exits.
    std::fflush(stdout);
}

// An add-in, code installed on the machine, names the XML source a report reads from
// (its XmlDataSource property): when the report is loaded with it, when it is added,
// and again when the report is restored after a run; the report's queries then go to
// that source. Add-ins that name none leave the report on its database.
void TestRecordSource::xmlSourceNamedByAnAddin()
{
    HttpStub stub;
    stub.body = "<r><mt><c><n>v</n><t>200</t><s>10</s></c></mt><dt><w><a0>x</a0></w></dt></r>";
    // Acme.Source names the stub; Acme.* others are FakeAddins, which name nothing.
    class SourceAddin : public testsupport::FakeAddin
    {
    public:
        // Holds the address this add-in hands out as its XmlDataSource.
        explicit SourceAddin(QString source) : m_source(std::move(source)) {}
        // Only a property get of XmlDataSource, in any letter case, returns the address; every
        // other call goes to FakeAddin.
        vb::Variant invoke(const QString& name, vb::CallType type,
                           std::span<vb::Variant> args) override
        {
            if (name.compare(u"XmlDataSource", Qt::CaseInsensitive) == 0 &&
                type == vb::CallType::PropertyGet)
                return vb::Variant(m_source);
            return FakeAddin::invoke(name, type, args);
        }

    private:
        QString m_source;
    };
    // One services object is shared by both reports below, so both use the same add-in factory.
    auto services = std::make_shared<ReportServices>();
    // One name gets the source add-in; other names with the same prefix get a FakeAddin, which
    // names no source; unknown names give null.
    services->addinFactory = [base =
                                  stub.base()](const QString& name) -> std::shared_ptr<vb::Object> {
        if (name == u"Acme.Source")
            return std::make_shared<SourceAddin>(base);
        if (name.startsWith(QStringLiteral("Acme.")))
            return std::make_shared<testsupport::FakeAddin>();
        return nullptr;
    };
    // The report lists the add-in that names nothing before the source add-in, with a connection
    // string that is sent as c=.
    const QString addins = QStringLiteral(
        "<Name>x</Name>\r\n<ConnectionString>DSN=remote</ConnectionString>\r\n<ADDINS>\r\n"
        "<ADDIN>\r\n<NAME>Acme.Other</NAME>\r\n</ADDIN>\r\n<ADDIN>\r\n<NAME>Acme.Source</NAME>"
        "\r\n</ADDIN>\r\n</ADDINS>\r\n");
    Vorbook report;
    report.setServices(services);
    QVERIFY(report.LoadNew(testsupport::wrapReport(addins)));
    // Loading set the XML source from the add-in, and the query below goes to the stub.
    QCOMPARE(report.sXmlDataSource, stub.base());
    std::shared_ptr<ado::Recordset> rs = report.OpenRS(QStringLiteral("SELECT v"), 1, 1);
    QCOMPARE(vb::toText(rs->value(0)), QStringLiteral("x"));
    QCOMPARE(stub.targets.value(0), QStringLiteral("/src?c=DSN%3Dremote&q=SELECT+v"));
    // Restored after a run that saved its state: named again.
    QVERIFY(report.LoadNew(report.SaveNew(), nullptr, true));
    QCOMPARE(report.sXmlDataSource, stub.base());

    // Without it the report has none; added later, it names its source.
    Vorbook plain;
    plain.setServices(services);
    QVERIFY(plain.LoadNew(testsupport::wrapReport(QStringLiteral("<Name>y</Name>\r\n"))));
    plain.AddAddin(QStringLiteral("Acme.Other"));
    // Adding an add-in that names nothing leaves the source empty; adding the source add-in sets
    // it at once.
    QVERIFY(plain.sXmlDataSource.isEmpty());
    plain.AddAddin(QStringLiteral("Acme.Source"));
    QCOMPARE(plain.sXmlDataSource, stub.base());
}

void TestRecordSource::connectionStringSetter()
{
    Vorbook report;
    QSignalSpy established(&report, &Vorbook::ConnectionEstablished);
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + m_db;
    // Blanks at the ends are trimmed before the string is stored and used to connect.
    report.setConnectionString(QStringLiteral("  ") + cs + QStringLiteral(" "));
    QCOMPARE(report.ConnectionString(), cs);
    QCOMPARE(established.count(), 1);
    // The signal's argument is false when the setter connects and true when dbData connects on
    // demand.
    QCOMPARE(established.at(0).at(0).toBool(), false);
    QVERIFY(report.dbData(false));
    QCOMPARE(report.DBType(), QStringLiteral("SQLITE"));
    // Changing the connection string marks the report as changed.
    QVERIFY(report.IsDirty());
    // Other letter cases and blanks at the ends do not reconnect.
    report.setConnectionString(QStringLiteral("PROVIDER=SQLITE;Data Source=") + m_db +
                               QStringLiteral("   "));
    QCOMPARE(established.count(), 1);
    // The text differs only in letter case and blanks, so no reconnect happens and the first text
    // is kept.
    QCOMPARE(report.ConnectionString(), cs);

    std::shared_ptr<ado::Recordset> rs =
        report.OpenRS(QStringLiteral("SELECT customer FROM orders ORDER BY id"), 1, 1);
    QCOMPARE(vb::toText(rs->value(0)), QString::fromUtf8("Ayşe"));

    // dbData connects on demand, and says so.
    Vorbook other;
    QSignalSpy onDemand(&other, &Vorbook::ConnectionEstablished);
    // Setting the field directly does not connect. dbData(false) returns null until dbData(true)
    // connects.
    other.sConnectionString = cs;
    QVERIFY(!other.dbData(false));
    QVERIFY(other.dbData(true));
    QCOMPARE(onDemand.count(), 1);
    QCOMPARE(onDemand.at(0).at(0).toBool(), true);
    // Clearing the report closes the connection.
    other.ClearReport();
    // ClearReport drops the connection, so dbData(false) is null again.
    QVERIFY(!other.dbData(false));
}

void TestRecordSource::failedReconnectDropsOldConnection()
{
    Vorbook report;
    report.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + m_db);
    QVERIFY(report.dbData(false));
    const QString missing = m_dir.filePath(QStringLiteral("missing.sqlite"));
    QVERIFY_THROWS_EXCEPTION(
        vb::Error,
        report.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + missing));
    // A failed reconnect leaves no connection; the earlier one is dropped too.
    QVERIFY(!report.dbData(false));
    // The failed connect did not create the missing file.
    QVERIFY(!QFile::exists(missing));
    // Queries do not run on the earlier database.
    QVERIFY_THROWS_EXCEPTION(vb::Error,
                             report.OpenRS(QStringLiteral("SELECT * FROM orders"), 1, 1));
}

// A database file named relative to the report is found from any current folder.
void TestRecordSource::databaseBesideTheReport()
{
    // The database sits in reports/data and the report in reports. "data/sets.sqlite" resolves
    // only against the report's folder, not against the current folder (base).
    const QDir base(m_dir.filePath(QStringLiteral("beside")));
    QVERIFY(base.mkpath(QStringLiteral("reports/data")));
    QVERIFY(QFile::copy(m_db, base.filePath(QStringLiteral("reports/data/sets.sqlite"))));
    const QString path = base.filePath(QStringLiteral("reports/r.vor"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(testsupport::wrapReport(QStringLiteral("<ConnectionString>Provider=SQLite;Data "
                                                      "Source=data/sets.sqlite</ConnectionString>"))
                   .toLatin1());
    file.close();
    const QString before = QDir::currentPath();
    // The load and the query run with the current folder at base, where data/sets.sqlite does not
    // exist.
    QVERIFY(QDir::setCurrent(base.path()));
    Vorbook report;
    QString error;
    const bool loaded = LoadReportFile(report, QStringLiteral("reports/r.vor"), &error);
    std::shared_ptr<ado::Recordset> rs;
    QString failure;
    try {
        rs = report.OpenRS(QStringLiteral("SELECT customer FROM orders ORDER BY id"), 1, 1);
    } catch (const vb::Error& e) {
        failure = e.description();
    }
    // The folder is restored before any check, so a failed check cannot leave it changed for later
    // tests.
    QDir::setCurrent(before);
    QVERIFY2(loaded, qPrintable(error));
    QVERIFY2(rs, qPrintable(failure));
    QCOMPARE(vb::toText(rs->value(0)), QString::fromUtf8("Ayşe"));
}

// A query that needs the connection says why it could not be made, not only that
// there is none.
void TestRecordSource::queryTellsWhyTheConnectionFailed()
{
    Vorbook report;
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=") +
                               m_dir.filePath(QStringLiteral("gone.sqlite"));
    try {
        report.OpenRS(QStringLiteral("SELECT 1"), 1, 1);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        // The provider's error, naming the missing file, reaches the caller, and its source starts
        // with the OpenRS path.
        QCOMPARE(e.number(), ado::err::ProviderError);
        QVERIFY2(e.description().contains(QStringLiteral("gone.sqlite\" does not exist")),
                 qPrintable(e.description()));
        QVERIFY2(e.source().startsWith(QStringLiteral("Vorbook.OpenRS->")), qPrintable(e.source()));
    }
    // Once the file is there the same report connects.
    QVERIFY(QFile::copy(m_db, m_dir.filePath(QStringLiteral("gone.sqlite"))));
    // The same report connects on its next query once the file exists, with nothing reset in
    // between.
    QVERIFY(report.OpenRS(QStringLiteral("SELECT 1"), 1, 1));
}

void TestRecordSource::dbTypeDetection()
{
    // A null connection gives an empty type.
    QCOMPARE(Vorbook::DetectDbType(nullptr), QString());
    Vorbook report;
    // A type set on the report is returned as-is by DBType.
    report.p_DBType = QStringLiteral("ORACLE");
    QCOMPARE(report.DBType(), QStringLiteral("ORACLE"));
    // A closed connection has no DBMS name: the provider decides.
    ado::Connection c;
    c.setConnectionString(QStringLiteral("Provider=msdaora;Data Source=x"));
    QCOMPARE(Vorbook::DetectDbType(&c), QStringLiteral("ORACLE"));
    c.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=x"));
    QCOMPARE(Vorbook::DetectDbType(&c), QStringLiteral("SQL"));
    c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x"));
    QCOMPARE(Vorbook::DetectDbType(&c), QStringLiteral("ACCESS"));
    // With no provider, only a DSN, the result is "SQL", the same format sqlDateLiteral uses for
    // an empty type.
    c.setConnectionString(QStringLiteral("DSN=pg"));
    QCOMPARE(Vorbook::DetectDbType(&c), QStringLiteral("SQL"));
}

// A core application without a GUI provides the event loop the servers need and the path
// xmlSourceReaderBounded starts its child from.
QTEST_GUILESS_MAIN(TestRecordSource)
#include "tst_recordsource.moc"
