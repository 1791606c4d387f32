/*
 * Gives the group loop's record-set calls a version in which no record set is ever available.
 * Every call that opens, reads or moves through a set raises an automation error, while closing,
 * cache switching and record push and pop do nothing, so cleanup does not raise.
 */
#include "report/GroupPrintSeams.h"

#include "platform/vb/Error.h"

// Stand-ins until record sets come: none is available.
namespace seams {

namespace {
// Never returns, which lets the bool and Variant functions below end without a return statement.
[[noreturn]] void noRecords()
{
    throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorDataSet"),
                    QStringLiteral("Record sets are not available"));
}
} // namespace

void openSet(VorDataSet*)
{
    noRecords();
}
bool atEOF(VorDataSet*)
{
    noRecords();
}
void moveNext(VorDataSet*)
{
    noRecords();
}
void movePrevious(VorDataSet*)
{
    noRecords();
}
bool isLastData(VorDataSet*)
{
    noRecords();
}
// Closing succeeds silently so a loop unwinding after an error does not raise a second time.
void closeSet(VorDataSet*) {}
vb::Variant field(VorDataSet*, const QString&)
{
    noRecords();
}
void setUseCache(VorDataSet*, bool) {}
void pushRecords(VorDataSet*) {}
void popRecords(VorDataSet*) {}

} // namespace seams
