#pragma once

#include <QString>
#include <QtGlobal>

namespace ado {
class Field;
}

// The short SQL-style label of a query column's type, shown next to its name in the
// value builder and the query-fields picker, and the data-type category (0..10) whose
// defaults a new field for the column takes: 0 unbound, 1 text, 2 tiny, 3 small,
// 4 integer, 5 big integer, 6 float, 7 decimal, 8 currency, 9 date/time, 10 Boolean.
struct ColumnTypeLabel
{
    QString label;
    int category = 0;
};

// By ADO type number; `definedSize` fills the sized labels ("varchar(50)").
ColumnTypeLabel DescribeColumnType(int adoType, qint32 definedSize);
ColumnTypeLabel DescribeColumnType(const ado::Field& field);
