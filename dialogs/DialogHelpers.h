#pragma once

#include "widgets/AskUser.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// How the data dialogs ask and tell the user, as every window does (AskUser): the
// answer as the standard result (1 OK, 6 Yes, 7 No). Unset: the program's own message
// box. Tests hand in one that writes the questions down and answers.
using DialogAsk = AskUser;
int askUser(const DialogAsk& ask, const QString& text, int style, const QString& caption);

// The first row of a list whose key (its tag, Qt::UserRole) is `key`: the same name
// quoted or not (SameSqlName), case ignored when `ignoreCase`; selected and made current
// when `select`, ticked when `tick`. Null when none.
QTreeWidgetItem* FindListViewItem(QTreeWidget* list, const QString& key, bool ignoreCase,
                                  bool select, bool tick);

// A list of rows in the font the data dialogs list names in (Verdana), without header
// or tree lines.
QTreeWidget* makeNameList(QWidget* parent, const char* objectName, int columns);
// Splits a two-column list of names and type labels: the type a third of the width
// left beside a scroll bar, the name twice that.
void sizeNameAndTypeColumns(QTreeWidget* list);
