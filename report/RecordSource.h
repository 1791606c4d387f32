#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <memory>

namespace ado {
class Recordset;
}

// SQL text helpers for the report's database types, and the XML-over-HTTP record
// source. Database types: "SQL" (also the fallback), "ORACLE", "ACCESS", "SQLITE".

// The SQL literal of a date for a database type: "NULL" when the value is no date.
// timeText "MAX" gives 23:59:59, "MIN" 00:00:00, other non-empty text is used as the
// time, empty text takes the value's own time.
QString SqlDateLiteral(const QString& dbType, const vb::Variant& value,
                       const QString& timeText = QString());

// The query changed to return no rows (" 1=2" after its WHERE); a query without
// WHERE comes back unchanged.
QString MakeEmptyResultQuery(const QString& sql);

// Form encoding for a query value: runs of blanks/CR/LF become one "+" (dropped at
// the ends), letters and digits stay, everything else is %XX in windows-1254.
QString UrlEncode(const QString& text);

// "yyyy-mm-dd-hh-nn-ss" (fewer parts allowed); out-of-range parts carry over.
vb::Date ParseXmlDate(const QString& text);

// Largest reply accepted from an XML data source, counted after its content encoding
// (gzip, deflate) is undone.
constexpr qint64 MaxXmlSourceReply = 64 * 1024 * 1024;

// How the XML data source's reader is bounded, and whom it trusts.
struct XmlSourceOptions
{
    // The whole transfer, redirects included, in seconds; 0 = none.
    int timeoutSeconds = 0;
    // The reply's body as it is read, decoded; a longer one is refused.
    qint64 maxBytes = MaxXmlSourceReply;
    // A PEM file of the certificates an https source must chain to, instead of the
    // system's; empty: the system's.
    QString caFile;
};

// Fills a fresh recordset from the XML source at `address` for one SQL text. The
// request is a GET of the address with c=<connection>&q=<sql> added to its query
// (after "?", or after "&" when the address has a query already). A redirect is
// followed to http or https, never from https to http. Errors: 80040000
// "Source returns nothing" / "no meta" / "invalid meta" / "no data"; "Source returns
// nothing" has a second line (after CR LF) that says why: the server could not be
// reached, refused the connection, its certificate is not trusted, the reply took too
// long or was too large, and so on. Conversion and recordset errors rise as they are.
std::shared_ptr<ado::Recordset> OpenXmlSource(const QString& address,
                                              const QString& connectionString, const QString& sql,
                                              const XmlSourceOptions& options = {});

// The recordset for a reply text already received (the part after the request).
std::shared_ptr<ado::Recordset> RecordsetFromXml(const QString& replyText);
