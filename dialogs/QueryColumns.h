#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class QTreeWidget;
class VorGroup;
class Vorbook;

// One column of a group's queries, as the value builder and the query-fields picker
// list them.
struct QueryColumn
{
    QString name;
    QString query;           // the query's name
    bool firstQuery = false; // of the group's first query
    bool blue = false;       // the second, fourth, … query that opened: shown in blue
    QString typeLabel;       // DescribeColumnType
    int category = 0;
    qint32 definedSize = 0;
};

// The columns of a group that runs its own queries (DataSourceType 1), read from the
// queries opened for their layout only; nothing for another group, without a
// connection, or for a group without queries. A query that does not open adds
// nothing and does not change the colour.
std::vector<QueryColumn> GroupQueryColumns(VorGroup& group);

// Black for the columns of the first query that opened, blue for the second, and so on.
QColor QueryColumnColour(const QueryColumn& column);

// The group list of the picker and the value builder: `group`, then each group around
// it out to the report's first.
void listGroupChain(QTreeWidget* list, VorGroup* group);
// What a placeholder for the current group of such a list starts with: nothing for the
// first (the field's own group), else the group's name and "."; none when no group is
// current or the report has no group of that name.
std::optional<QString> currentGroupPrefix(Vorbook& report, QTreeWidget* list);
