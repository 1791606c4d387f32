#include "report/RecordSource.h"

#include "common/ReportText.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "platform/xml/Dom.h"

#include "report/Logging.h"

#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <curl/curl.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// The redirects a request follows.
constexpr int MaxRedirects = 5;

// A reply as it is read, up to `maxBytes` of its body after the content encoding is
// undone: more aborts the transfer, so a small compressed reply that unpacks to
// gigabytes is not unpacked further than that.
struct Fetch
{
    qint64 maxBytes = 0;
    QByteArray body;
    bool tooLarge = false;

    static size_t take(char* data, size_t size, size_t count, void* self)
    {
        auto* fetch = static_cast<Fetch*>(self);
        const size_t bytes = size * count;
        if (fetch->body.size() + qint64(bytes) > fetch->maxBytes) {
            fetch->tooLarge = true;
            return 0;
        }
        fetch->body.append(data, qsizetype(bytes));
        return bytes;
    }
};

vb::Error sourceError(const char* source, const char* description)
{
    return vb::Error(vb::err::AutomationBase, QString::fromLatin1(source),
                     QString::fromLatin1(description));
}

// "Source returns nothing", and on a line of its own why. The reason never quotes the
// address, which carries the connection string.
vb::Error nothingReturned(const QString& why)
{
    return vb::Error(vb::err::AutomationBase, QStringLiteral("OpenXMLSource"),
                     QStringLiteral("Source returns nothing\r\n") + why);
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString four(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

} // namespace

QString SqlDateLiteral(const QString& dbType, const vb::Variant& value, const QString& timeText)
{
    if (!value.isDate())
        return QStringLiteral("NULL");
    const QDateTime dt = vb::dateToDateTime(vb::toDate(value));
    QString time;
    if (timeText == u"MAX")
        time = QStringLiteral("23:59:59");
    else if (timeText == u"MIN")
        time = QStringLiteral("00:00:00");
    else if (!timeText.isEmpty())
        time = timeText;
    else
        time =
            two(dt.time().hour()) + u':' + two(dt.time().minute()) + u':' + two(dt.time().second());
    const QDate d = dt.date();
    if (dbType == u"ACCESS")
        return u'#' + two(d.month()) + u'/' + two(d.day()) + u'/' + four(d.year()) + u' ' + time +
               u'#';
    if (dbType == u"ORACLE")
        return QStringLiteral("TO_DATE('") + four(d.year()) + u'-' + two(d.month()) + u'-' +
               two(d.day()) + u' ' + time + QStringLiteral("','YYYY-MM-DD HH24:MI:SS')");
    // SQLite keeps dates as text: only the ISO form compares in order with them.
    if (dbType == u"SQLITE")
        return u'\'' + four(d.year()) + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' + time +
               u'\'';
    return u'\'' + four(d.year()) + two(d.month()) + two(d.day()) + u' ' + time + u'\'';
}

QString MakeEmptyResultQuery(const QString& sql)
{
    QString text = sql;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    const qsizetype where = text.indexOf(QStringLiteral(" WHERE "), 0, Qt::CaseInsensitive);
    if (where < 0)
        return sql;
    const qsizetype groupBy =
        text.indexOf(QStringLiteral(" GROUP BY "), where + 6, Qt::CaseInsensitive);
    const QString head = text.left(where + 7);
    if (groupBy < 0)
        return head + QStringLiteral(" 1=2");
    return head + QStringLiteral(" 1=2 ") + text.mid(groupBy);
}

QString UrlEncode(const QString& text)
{
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            qsizetype j = i;
            while (j < n && isBlank(text.at(j)))
                ++j;
            if (i > 0 && j < n)
                out += u'+';
            i = j;
            continue;
        }
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            out += c;
        } else {
            const QByteArray bytes = vb::encode1254(QStringView(&c, 1));
            for (const char b : bytes)
                out +=
                    u'%' + QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
        }
        ++i;
    }
    return out;
}

vb::Date ParseXmlDate(const QString& text)
{
    int parts[6] = {0, 0, 0, 0, 0, 0};
    QString rest = text;
    for (int i = 0; i < 6; ++i) {
        const qsizetype dash = rest.indexOf(u'-');
        const QString part = dash < 0 ? rest : rest.left(dash);
        parts[i] = vb::toLong(vb::Variant(part));
        if (dash < 0)
            break;
        rest = rest.mid(dash + 1);
    }
    // Carry months into years, then days, hours, minutes and seconds forwards, as the
    // date construction of the platform does (month 13 is January of the next year).
    qint64 month0 = qint64(parts[0]) * 12 + (parts[1] - 1);
    const int year = int(std::floor(double(month0) / 12.0));
    const int month = int(month0 - qint64(year) * 12) + 1;
    QDate date = QDate(year, month, 1);
    if (!date.isValid())
        throw vb::Error::runtime(vb::err::InvalidProcedureCall);
    qint64 seconds = qint64(parts[3]) * 3600 + qint64(parts[4]) * 60 + parts[5];
    const qint64 extraDays = qint64(std::floor(double(seconds) / 86400.0));
    seconds -= extraDays * 86400;
    date = date.addDays(qint64(parts[2]) - 1 + extraDays);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        throw vb::Error::runtime(vb::err::Overflow);
    return vb::dateFromParts(date.year(), date.month(), date.day(), int(seconds / 3600),
                             int(seconds / 60 % 60), int(seconds % 60));
}

namespace {

void readColumns(const xml::Node& meta, ado::Recordset& rs)
{
    if (meta.isNull() || meta.nodeName() != u"mt")
        throw sourceError("GetXMLmeta", "Source returns no meta");
    QStringList seen;
    auto wasSeen = [&](const QString& name) {
        for (const QString& s : seen)
            if (vb::equalsText(s, name))
                return true;
        return false;
    };
    for (const xml::Node& column : meta.childNodes()) {
        const QList<xml::Node> parts = column.childNodes();
        auto partText = [&](int i) { return i < parts.size() ? parts.at(i).text() : QString(); };
        QString name = partText(0);
        if (name.isEmpty()) {
            name = QStringLiteral("Expression");
            for (int suffix = 2; wasSeen(name); ++suffix)
                name = QStringLiteral("Expression") + QString::number(suffix);
        }
        seen.append(name);
        const int type = vb::toLong(vb::Variant(partText(1)));
        if (type == 7 || type == 64 || type == 133 || type == 134 || type == 135)
            rs.fields().append(name, ado::adDate, 0);
        else
            rs.fields().append(name, type, vb::toLong(vb::Variant(partText(2))));
    }
    if (rs.fields().count() == 0)
        throw sourceError("GetXMLmeta", "Source returns invalid meta");
}

// The ADO types of numbers: a cell of such a column is a number the reply holds.
bool isNumberType(int type)
{
    switch (type) {
    case ado::adTinyInt:
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adBigInt:
    case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt:
    case ado::adUnsignedInt:
    case ado::adUnsignedBigInt:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric:
    case ado::adVarNumeric:
        return true;
    default:
        return false;
    }
}

void readRows(const xml::Node& data, ado::Recordset& rs)
{
    if (data.isNull() || data.nodeName() != u"dt")
        throw sourceError("GetXMLdata", "Source returns no data");
    rs.open();
    for (const xml::Node& row : data.childNodes()) {
        rs.addNew();
        for (const xml::Node& cell : row.childNodes()) {
            const int column = vb::toLong(vb::Variant(cell.nodeName().mid(1)));
            ado::Field& field = rs.fields().item(column);
            double number = 0;
            if (field.type() == ado::adDate)
                field.setValue(vb::Variant(ParseXmlDate(cell.text())));
            // A number the reply writes as data are written ("3000.1") is that number on
            // every desktop; other text goes to the field as it is.
            else if (isNumberType(field.type()) && vb::parseInvariantNumber(cell.text(), &number))
                field.setValue(vb::Variant::fromDouble(number));
            else
                field.setValue(vb::Variant(cell.text()));
        }
        rs.update();
    }
    if (!(rs.bof() && rs.eof()))
        rs.moveFirst();
}

QString replyText(const QByteArray& bytes)
{
    // A declared encoding (or a byte-order mark) decides; XML without one is UTF-8.
    const QByteArray head = bytes.left(200);
    if (head.startsWith("\xEF\xBB\xBF") || (head.startsWith("<?xml") && head.contains("encoding")))
        return decodeReportFile(bytes);
    return QString::fromUtf8(bytes);
}

// The address with the request's two values added to its query: after "?", or after
// "&" where it has a query already (a "?" would make them part of its last value). The
// fragment is the client's own and never sent.
QUrl requestUrl(const QString& address, const QString& connectionString, const QString& sql)
{
    QUrl url(address, QUrl::TolerantMode);
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty() && !query.endsWith(u'&'))
        query += u'&';
    query +=
        QStringLiteral("c=") + UrlEncode(connectionString) + QStringLiteral("&q=") + UrlEncode(sql);
    url.setQuery(query, QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes >= MiB && bytes % MiB == 0)
        return QString::number(bytes / MiB) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// Why a transfer read nothing, in the words of the second line of the error. Only the
// library's fixed texts and numbers go into it: its error buffer would name the
// address, and with it the connection string.
QString transferFailure(CURL* curl, CURLcode result, const Fetch& fetch,
                        const XmlSourceOptions& options, bool secure)
{
    if (fetch.tooLarge)
        return QStringLiteral("The reply is larger than ") + sizeText(fetch.maxBytes) +
               QStringLiteral(".");
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        // Without a bound of the caller's, the library's own for the connection.
        if (options.timeoutSeconds <= 0)
            return QStringLiteral("The server did not answer in time.");
        return QStringLiteral("The reply was not complete within %1 %2.")
            .arg(QString::number(options.timeoutSeconds), options.timeoutSeconds == 1
                                                              ? QStringLiteral("second")
                                                              : QStringLiteral("seconds"));
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The server's name is not known.");
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
        if (osError == ECONNREFUSED)
            return QStringLiteral("The server refused the connection.");
        return QStringLiteral("The server cannot be reached.");
    }
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("The server's certificate is not trusted.");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The certificates to trust cannot be read.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("The secure connection to the server failed.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The address itself was checked before: only a redirect gets here.
        return secure ? QStringLiteral("The server redirected to an address that is not https.")
                      : QStringLiteral(
                            "The server redirected to an address that is not http or https.");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("The server redirected more than %1 times.").arg(MaxRedirects);
    case CURLE_HTTP_RETURNED_ERROR: {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return QStringLiteral("The server answered with HTTP status %1.").arg(status);
    }
    case CURLE_GOT_NOTHING:
        return QStringLiteral("The server closed the connection without a reply.");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("The reply ended before it was complete.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: {
        // A receive error without a system error is the library's: a chunked reply
        // whose framing it could not read.
        long osError = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
        if (result == CURLE_RECV_ERROR && osError == 0)
            return QStringLiteral("The reply's chunked framing is not valid.");
        return QStringLiteral("The connection to the server broke off.");
    }
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("The server's reply is not HTTP.");
    case CURLE_BAD_CONTENT_ENCODING:
        return QStringLiteral("The reply's compressed content cannot be read.");
    default:
        return QString::fromLatin1(curl_easy_strerror(result));
    }
}

} // namespace

std::shared_ptr<ado::Recordset> RecordsetFromXml(const QString& text)
{
    if (text.isEmpty())
        throw nothingReturned(QStringLiteral("The reply is empty."));
    xml::Document doc;
    if (!doc.loadXML(text))
        throw nothingReturned(QStringLiteral("The reply is not an XML document: ") +
                              doc.parseError());
    const xml::Node root = doc.documentElement();
    if (root.isNull())
        throw nothingReturned(QStringLiteral("The reply is not an XML document."));
    auto rs = std::make_shared<ado::Recordset>();
    const xml::Node meta = root.firstChild();
    readColumns(meta, *rs);
    readRows(meta.nextSibling(), *rs);
    return rs;
}

std::shared_ptr<ado::Recordset> OpenXmlSource(const QString& address,
                                              const QString& connectionString, const QString& sql,
                                              const XmlSourceOptions& options)
{
    // The address carries the connection string: it is never logged or shown.
    const QUrl url = requestUrl(address, connectionString, sql);
    const bool secure = url.scheme() == u"https";
    if (!url.isValid() || (url.scheme() != u"http" && !secure))
        throw nothingReturned(QStringLiteral("The address is not an http or https address."));

    Fetch fetch;
    fetch.maxBytes = options.maxBytes;
    CURL* curl = curl_easy_init();
    if (!curl)
        throw nothingReturned(QStringLiteral("The reader cannot start."));
    const auto cleanup = qScopeGuard([curl] { curl_easy_cleanup(curl); });
    const QByteArray address8 = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, address8.constData());
    // HTTP and HTTPS only, redirects included (at most a few), and from https never to
    // plain http: the request carries the connection string. No signal is used for
    // the name look-up's time limit, as the program's threads take none.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(MaxRedirects));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Compressed replies are asked for and unpacked as they come; the size limit
    // counts what they unpack to.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    const QByteArray caFile = QFile::encodeName(options.caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // The time bounds the whole reply, not the pause between two of its bytes.
    if (options.timeoutSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(options.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Fetch::take);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetch);

    // A server that closes without a reply ends the read at once (nothing is retried),
    // and what it sends is bounded: the body by maxBytes, its framing by the library.
    // The transfer runs on a thread of its own while this one goes on with its events
    // (the window is painted; nothing the user does is taken), as while a query runs.
    // The transfer thread touches no Qt object: it tells of its end by writing to an
    // eventfd this thread's event loop watches, and what it leaves behind is read
    // after the join.
    const int done = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (done < 0)
        throw nothingReturned(QStringLiteral("The reader cannot start."));
    const auto closeDone = qScopeGuard([done] { ::close(done); });
    QEventLoop loop;
    QSocketNotifier ended(qintptr(done), QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    CURLcode result = CURLE_OK;
    std::thread transfer([&result, curl, done] {
        result = curl_easy_perform(curl);
        const quint64 one = 1;
        // The counter cannot overflow from one write; nothing else can fail here.
        [[maybe_unused]] const ssize_t written = ::write(done, &one, sizeof one);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    transfer.join();
    if (result != CURLE_OK || fetch.tooLarge) {
        const QString why = transferFailure(curl, result, fetch, options, secure);
        qCDebug(lcModel) << "the XML data source answered nothing:" << why;
        throw nothingReturned(why);
    }
    const QByteArray body = std::move(fetch.body);
    return RecordsetFromXml(replyText(body));
}
