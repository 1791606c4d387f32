#include "dialogs/QueryColumns.h"

#include "platform/ado/Recordset.h"
#include "report/ColumnType.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"

#include <QTreeWidget>

std::vector<QueryColumn> GroupQueryColumns(VorGroup& group)
{
    std::vector<QueryColumn> columns;
    Vorbook* report = group.ParentReport();
    if (!report || group.DataSourceType != 1 || !report->dbData(true))
        return columns;
    VorDataSet& set = group.GroupDataSet();
    try {
        set.OpenSet(true);
    } catch (const vb::Error&) {
        return columns; // "DataSet is empty !": nothing to list
    }
    bool blue = true;
    for (int q = 1; q <= set.Count(); ++q) {
        const VorDataPtr data = set.GetData(vb::Variant::fromLong(q));
        const auto rs = data ? data->rsData() : nullptr;
        if (!rs)
            continue;
        blue = !blue;
        ado::Fields& fields = rs->fields();
        for (int c = 0; c < fields.count(); ++c) {
            const ado::Field& f = fields.item(c);
            const ColumnTypeLabel type = DescribeColumnType(f);
            columns.push_back(
                {f.name(), data->sName, q == 1, blue, type.label, type.category, f.definedSize()});
        }
    }
    try {
        set.CloseSet();
    } catch (const vb::Error&) {
    }
    return columns;
}

QColor QueryColumnColour(const QueryColumn& column)
{
    return column.blue ? QColor(0, 0, 255) : QColor(Qt::black);
}

void listGroupChain(QTreeWidget* list, VorGroup* group)
{
    for (VorGroup* g = group; g; g = g->ParentGroup())
        new QTreeWidgetItem(list, QStringList{g->Name()});
}

std::optional<QString> currentGroupPrefix(Vorbook& report, QTreeWidget* list)
{
    QTreeWidgetItem* row = list->currentItem();
    if (!row)
        return std::nullopt;
    if (list->indexOfTopLevelItem(row) == 0)
        return QString();
    VorGroup* group = report.Groups(row->text(0));
    if (!group)
        return std::nullopt;
    return group->Name() + u'.';
}
