#pragma once

#include <QString>
#include <QtGlobal>

class VorGroup;
class Vorbook;

// Placeholders in query texts, field texts and rich text:
//   @name@            a built-in variable or a report parameter
//   [column]          a column of a group's current record ([group.column])
//   {field}           another field's formatted value ({group.field})
// "@pagenumber@" and "@pagecount@" are the report's page number and count (or what its
// services say they are).
// `state` is the caller's calculation state: in 0 first pass, 1 final pass, 2 repeat
// at print time; out 1 when everything was resolved, 2 when a token was deferred or
// depends on the page.
//
// In SQL context (the queries of a data set) values never change what the SQL does:
// a value that lands inside a quoted literal of the SQL text has its single quotes
// doubled; number parameters go in as numbers with "." (NULL when they are none),
// date parameters as the database's date literal, yes/no parameters as 0 or 1. A
// placeholder outside quotes stays a text fragment, which report authors rely on.

QString ExpandFieldText(Vorbook& report, VorGroup& group, const QString& text, bool sqlContext,
                        quint8& state);
QString ExpandSpecialValues(Vorbook& report, VorGroup& group, const QString& text, bool sqlContext,
                            quint8& state);
QString EvalSpecialValue(Vorbook& report, VorGroup& group, const QString& token, quint8& state,
                         bool sqlContext, bool fFinal, bool fRepeat);
QString ExpandQueryFields(Vorbook& report, VorGroup& group, const QString& text,
                          bool sqlContext = false);
QString ParseQueryFields(Vorbook& report, VorGroup& group, const QString& reference);
QString ExpandReportFieldValues(Vorbook& report, VorGroup& group, const QString& text,
                                bool sqlContext = false);
QString ParseReportFieldValue(Vorbook& report, VorGroup& group, const QString& reference);
