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

// Largest reply accepted from an XML data source.
constexpr qint64 MaxXmlSourceReply = 64 * 1024 * 1024;

// Fills a fresh recordset from the XML source at `address` for one SQL text. The
// request is GET address?c=<connection>&q=<sql>. `timeoutSeconds` limits the
// transfer (0 = none); a reply longer than `maxBytes` is refused. Errors: 80040000
// "Source returns nothing" / "no meta" / "invalid meta" / "no data"; conversion and
// recordset errors rise as they are.
std::shared_ptr<ado::Recordset> OpenXmlSource(const QString& address,
                                              const QString& connectionString, const QString& sql,
                                              int timeoutSeconds = 0,
                                              qint64 maxBytes = MaxXmlSourceReply);

// The recordset for a reply text already received (the part after the request).
std::shared_ptr<ado::Recordset> RecordsetFromXml(const QString& replyText);
