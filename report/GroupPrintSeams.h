#pragma once

#include "platform/vb/Variant.h"

class VorDataSet;
class VorGroup;
class VorSection;
class Vorbook;

// The calls the group's print loop makes on sections, the report and record sets,
// in one place.
namespace seams {

void printSection(VorSection* s, qint32& ipPageHeightUsed, bool& fDone);
void resumeSection(VorSection* s, qint32& ipPageHeightUsed, bool& fDone);
void sectionScript(VorSection* s, bool fPreScript);
void resetFields(VorSection* s);
void calculateValues(VorSection* s);
void saveFieldStates(VorSection* s);
void restoreFieldStates(VorSection* s);
void calcCrossValues(VorSection* s, const QString& column);
void prePrintObjects(VorSection* s);

// Runs a group filter ("Function ShowRecord()") with "VorT", "VorG" and the report's
// script objects; errors come back with `source`.
bool runFilter(VorGroup* group, const QString& text, const QString& source);

void startNewPage(Vorbook* report);

void openSet(VorDataSet* rs);
bool atEOF(VorDataSet* rs);
void moveNext(VorDataSet* rs);
void movePrevious(VorDataSet* rs);
bool isLastData(VorDataSet* rs);
void closeSet(VorDataSet* rs);
// Column of the first query, as a value.
vb::Variant field(VorDataSet* rs, const QString& column);
void setUseCache(VorDataSet* rs, bool use);
void pushRecords(VorDataSet* rs);
void popRecords(VorDataSet* rs);

} // namespace seams
