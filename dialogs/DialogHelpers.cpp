/*
 * Helpers the data dialogs share: asking the user through a handed-in callback or the program's
 * message box, finding a list row by its stored key, and making and sizing name lists in one font.
 */
#include "dialogs/DialogHelpers.h"

#include "report/SqlText.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QTreeWidget>
#include <algorithm>

int askUser(const DialogAsk& ask, const QString& text, int style, const QString& caption)
{
    return ask ? ask(text, style, caption) : ShowMessage(text, style, caption);
}

QTreeWidgetItem* FindListViewItem(QTreeWidget* list, const QString& key, bool ignoreCase,
                                  bool select, bool tick)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        const QString tag = row->data(0, Qt::UserRole).toString();
        // Compares the key kept in Qt::UserRole, not the shown text, and returns at the first
        // match, so a later row with the same key is never found.
        const bool same =
            SameSqlName(tag, key, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (!same)
            continue;
        if (select) {
            list->setCurrentItem(row);
            row->setSelected(true);
        }
        if (tick)
            row->setCheckState(0, Qt::Checked);
        return row;
    }
    return nullptr;
}

QTreeWidget* makeNameList(QWidget* parent, const char* objectName, int columns)
{
    QTreeWidget* list = dialogkit::listView(parent, objectName, columns);
    list->setFont(QFont(QStringLiteral("Verdana")));
    return list;
}

void sizeNameAndTypeColumns(QTreeWidget* list)
{
    // The type column gets a third of the width left after 20 pixels, never less than 40; e.g. a
    // viewport 320 wide gives 100 and 200, one 80 wide gives 40 and 80.
    const int type = std::max(40, (list->viewport()->width() - 20) / 3);
    list->setColumnWidth(0, type * 2);
    list->setColumnWidth(1, type);
}
