/*
 * Forwards each record-set call the group loop makes straight to the VorDataSet it is given, which
 * must not be null. Only openSet and field supply extra arguments of their own.
 */
#include "report/GroupPrintSeams.h"

#include "report/VorDataSet.h"

// The group loop's calls on record sets.
namespace seams {

void openSet(VorDataSet* rs)
{
    // Opens with false as its one argument.
    rs->OpenSet(false);
}
bool atEOF(VorDataSet* rs)
{
    return rs->EOF_();
}
void moveNext(VorDataSet* rs)
{
    rs->MoveNext();
}
void movePrevious(VorDataSet* rs)
{
    rs->MovePrevious();
}
bool isLastData(VorDataSet* rs)
{
    return rs->IsLastData();
}
void closeSet(VorDataSet* rs)
{
    rs->CloseSet();
}
vb::Variant field(VorDataSet* rs, const QString& column)
{
    // The column name goes in as a text Variant, with a long 1 as the second argument.
    return rs->Fields(vb::Variant(column), vb::Variant::fromLong(1));
}
void setUseCache(VorDataSet* rs, bool use)
{
    rs->setUseCache(use);
}
void pushRecords(VorDataSet* rs)
{
    rs->PushRecords();
}
void popRecords(VorDataSet* rs)
{
    rs->PopRecords();
}

} // namespace seams
