#pragma once

// Report files the programs refuse because they could not keep all a file holds, each with
// the message naming the element and its line: one table for every program that opens a
// report file, so that none lets such a file through and saves it smaller.
//
// The fixtures under tests/data/report show a chain the model has no place for. The
// hand-made files are drawn from the reader's own list of what it takes at each place
// (report/ReportFileElements.h): a file that holds every place once, the skeleton, and in
// it, at each place in turn, an element the place reads one of given twice, an element of
// the format the place does not take, one it does not know, one spelt in another case,
// an attribute and text between its elements.

#include "report/ReportFileElements.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <vector>

namespace unkeptfiles {

// Adds a row per file to the current test's data: the fixture's name under
// tests/data/report, and the message. The test has made two text columns for them.
inline void addRows()
{
    QTest::newRow("a body beside a header and a footer")
        << QStringLiteral("broken-chain-body-header.vor")
        << QStringLiteral("HEADER cannot be kept: group \"MAIN\" has a BODY, and a group with "
                          "a body has no header or footer (line 20, column 1)");
    QTest::newRow("a middle group with a body and a nested group")
        << QStringLiteral("broken-chain-body-group.vor")
        << QStringLiteral("GROUP cannot be kept: group \"Category\" has a BODY, and a group "
                          "with a body holds no group inside it (line 50, column 1)");
    QTest::newRow("a second top-level group")
        << QStringLiteral("broken-chain-two-groups.vor")
        << QStringLiteral("GROUP cannot be kept: the report holds one top-level group, "
                          "\"MAIN\", already (line 21, column 1)");
    QTest::newRow("a second list of objects in a body")
        << QStringLiteral("broken-two-objects.vor")
        << QStringLiteral("OBJECTS cannot be kept: the BODY of group \"MAIN\" has one already "
                          "(line 19, column 1)");
}

using reportfile::Place;
using reportfile::Take;

// The skeleton: every place of the list once, one element a line. `end` is the line (from
// 0) of the place's closing tag, before which a case puts what it adds; `owner` how the
// messages name the place there; `holds` the elements the skeleton gives it already.
struct Skeleton
{
    QStringList lines;
    QHash<Place, int> end;
    QHash<Place, QString> owner;
    QHash<Place, QStringList> holds;
};

inline Skeleton skeleton()
{
    Skeleton s;
    struct Line
    {
        const char* text;
        Place closes = Place::None;
    };
    const Line lines[] = {{R"(<?xml version="1.0" encoding="windows-1254" ?>)"},
                          {"<REPORT>"},
                          {"<Name>Hand</Name>"},
                          {"<PARAMS>"},
                          {"<PARAM>"},
                          {"<Name>Limit</Name>"},
                          {"<ExtentedProperties>"},
                          {"<ITEM>"},
                          {"<NAME>Color</NAME>"},
                          {"</ITEM>", Place::Item},
                          {"</ExtentedProperties>", Place::ExtentedProperties},
                          {"</PARAM>", Place::Param},
                          {"<PARAMETER>"},
                          {"<ParameterName>Old</ParameterName>"},
                          {"</PARAMETER>", Place::Parameter},
                          {"</PARAMS>", Place::Parameters},
                          {"<FIELDDEFAULTS>"},
                          {"</FIELDDEFAULTS>", Place::FieldDefaults},
                          {"<SHAPEDEFAULTS>"},
                          {"</SHAPEDEFAULTS>", Place::ShapeDefaults},
                          {"<RTFDEFAULTS>"},
                          {"</RTFDEFAULTS>", Place::RTFDefaults},
                          {"<ADDINS>"},
                          {"<ADDIN>"},
                          {"<NAME>Acme.One</NAME>"},
                          {"</ADDIN>", Place::Addin},
                          {"</ADDINS>", Place::Addins},
                          {"<GROUP>"},
                          {"<Name>Outer</Name>"},
                          {"<Data>"},
                          {"<Name>main</Name>"},
                          {"</Data>", Place::Data},
                          {"<HEADER>"},
                          {"<MENUS>"},
                          {"<Menu>"},
                          {"<MenuType>T</MenuType>"},
                          {"<Name>M</Name>"},
                          {"</Menu>", Place::Menu},
                          {"</MENUS>", Place::Menus},
                          {"<OBJECTS>"},
                          {"<OBJECT>"},
                          {"<ObjectType>0</ObjectType>"},
                          {"<Name>F</Name>"},
                          {"</OBJECT>", Place::Field},
                          {"<OBJECT>"},
                          {"<ObjectType>1</ObjectType>"},
                          {"<Name>S</Name>"},
                          {"</OBJECT>", Place::Shape},
                          {"<OBJECT>"},
                          {"<ObjectType>2</ObjectType>"},
                          {"<Name>R</Name>"},
                          {"</OBJECT>", Place::RTF},
                          {"</OBJECTS>", Place::Objects},
                          {"</HEADER>", Place::Section},
                          {"<FOOTER>"},
                          {"</FOOTER>"},
                          {"<GROUP>"},
                          {"<Name>MAIN</Name>"},
                          {"<BODY>"},
                          {"</BODY>"},
                          {"</GROUP>"},
                          {"</GROUP>", Place::Group},
                          {"</REPORT>", Place::Report}};
    for (const Line& l : lines) {
        if (l.closes != Place::None)
            s.end.insert(l.closes, int(s.lines.size()));
        s.lines << QString::fromLatin1(l.text);
    }
    const QString header = QStringLiteral("the HEADER of group \"Outer\"");
    s.owner = {{Place::Report, QStringLiteral("the report")},
               {Place::Parameters, QStringLiteral("the PARAMS of the report")},
               {Place::Param, QStringLiteral("parameter \"Limit\"")},
               {Place::Parameter, QStringLiteral("parameter \"Old\"")},
               {Place::ExtentedProperties,
                QStringLiteral("the ExtentedProperties of parameter \"Limit\"")},
               {Place::Item, QStringLiteral("item \"Color\" of parameter \"Limit\"")},
               {Place::Addins, QStringLiteral("the ADDINS of the report")},
               {Place::Addin, QStringLiteral("add-in \"Acme.One\"")},
               {Place::FieldDefaults, QStringLiteral("the FIELDDEFAULTS of the report")},
               {Place::ShapeDefaults, QStringLiteral("the SHAPEDEFAULTS of the report")},
               {Place::RTFDefaults, QStringLiteral("the RTFDEFAULTS of the report")},
               {Place::Group, QStringLiteral("group \"Outer\"")},
               {Place::Data, QStringLiteral("query \"main\" of group \"Outer\"")},
               {Place::Section, header},
               {Place::Menus, QStringLiteral("the MENUS of ") + header},
               {Place::Menu, QStringLiteral("menu \"M\" of ") + header},
               {Place::Objects, QStringLiteral("the OBJECTS of ") + header},
               {Place::Field, QStringLiteral("field \"F\" of ") + header},
               {Place::Shape, QStringLiteral("shape \"S\" of ") + header},
               {Place::RTF, QStringLiteral("rich text \"R\" of ") + header}};
    s.holds = {
        {Place::Report,
         {"Name", "PARAMS", "FIELDDEFAULTS", "SHAPEDEFAULTS", "RTFDEFAULTS", "ADDINS", "GROUP"}},
        {Place::Parameters, {"PARAM", "PARAMETER"}},
        {Place::Param, {"Name", "ExtentedProperties"}},
        {Place::Parameter, {"ParameterName"}},
        {Place::ExtentedProperties, {"ITEM"}},
        {Place::Item, {"NAME"}},
        {Place::Addins, {"ADDIN"}},
        {Place::Addin, {"NAME"}},
        {Place::Group, {"Name", "Data", "HEADER", "FOOTER", "GROUP"}},
        {Place::Data, {"Name"}},
        {Place::Section, {"MENUS", "OBJECTS"}},
        {Place::Menus, {"Menu"}},
        {Place::Menu, {"MenuType", "Name"}},
        {Place::Objects, {"OBJECT"}},
        {Place::Field, {"ObjectType", "Name"}},
        {Place::Shape, {"ObjectType", "Name"}},
        {Place::RTF, {"ObjectType", "Name"}}};
    return s;
}

// A hand-made file and what refusing it says.
struct HandMade
{
    QString name;
    QByteArray bytes;
    QString message;
};

// The tag an element of the list is written with in a file ("Data#" as "Data1").
inline QString spelt(const reportfile::Element& e)
{
    const QString tag = QString::fromLatin1(e.tag);
    return tag == u"Data#" ? QStringLiteral("Data1") : tag;
}

// The element a place takes under that tag, or none.
inline const reportfile::Element* taken(Place place, const QString& tag)
{
    for (const reportfile::Element& e : reportfile::elementsAt(place))
        if (spelt(e) == tag || (QLatin1StringView(e.tag) == QLatin1StringView("Data#") &&
                                reportfile::numberedData(tag) > 0))
            return &e;
    return nullptr;
}

// The places a file has, with their elements.
inline std::vector<Place> filePlaces()
{
    std::vector<Place> out;
    for (const Place p : reportfile::places())
        if (p != Place::Object)
            out.push_back(p);
    return out;
}

// Every tag of the list, at any place, once.
inline QStringList everyTag()
{
    QStringList tags;
    for (const Place p : filePlaces())
        for (const reportfile::Element& e : reportfile::elementsAt(p))
            if (!tags.contains(spelt(e)))
                tags << spelt(e);
    return tags;
}

// What a case adds to the skeleton.
struct Addition
{
    Place place;
    QStringList lines; // put before the place's closing line
    int refusedLine;   // which of them is refused (from 0)
    QString why;       // the message without its place
};

inline HandMade make(const Skeleton& s, const QString& name, const Addition& a)
{
    QStringList lines = s.lines;
    const int at = s.end.value(a.place);
    for (qsizetype i = a.lines.size() - 1; i >= 0; --i)
        lines.insert(at, a.lines.at(i));
    HandMade h;
    h.name = name;
    h.bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    h.message = a.why + QStringLiteral(" (line %1, column 1)").arg(at + a.refusedLine + 1);
    return h;
}

// Why a place holds no `tag`, as the reader says it: with the element it takes under
// that name in another case, where there is one.
inline QString holdsNo(const Skeleton& s, Place place, const QString& tag)
{
    QString why =
        QStringLiteral("%1 cannot be kept: %2 holds no %1").arg(tag, s.owner.value(place));
    for (const reportfile::Element& e : reportfile::elementsAt(place)) {
        if (QLatin1StringView(e.tag) != QLatin1StringView("Data#") &&
            tag.compare(QLatin1StringView(e.tag), Qt::CaseInsensitive) == 0) {
            why += QStringLiteral(" (it holds %1: element names are case-sensitive)")
                       .arg(QLatin1StringView(e.tag));
            break;
        }
    }
    return why;
}

// How many of the cases: every one the list gives, or for the programs, to each of
// which a file is handed in a process or a window of its own, the ones below and at each
// place an element spelt in another case.
enum class Cases
{
    Every,
    Sample
};

// The cases of the sample: elements given twice, and elements where the reader does not
// look for them.
inline bool sampled(Place place, const QString& tag, bool twice)
{
    static const QList<QPair<Place, QString>> twiceSample = {
        {Place::Field, QStringLiteral("Value")},
        {Place::Item, QStringLiteral("VALUE")},
        {Place::Data, QStringLiteral("Query")},
        {Place::Section, QStringLiteral("Script")},
        {Place::Report, QStringLiteral("Script")},
        {Place::Group, QStringLiteral("Name")},
        {Place::Report, QStringLiteral("Name")},
        {Place::Field, QStringLiteral("ExtentedProperties")},
        {Place::Shape, QStringLiteral("ExtentedProperties")},
        {Place::RTF, QStringLiteral("ExtentedProperties")}};
    static const QList<QPair<Place, QString>> foreignSample = {
        {Place::Section, QStringLiteral("GROUP")},  {Place::Report, QStringLiteral("BODY")},
        {Place::Report, QStringLiteral("HEADER")},  {Place::Group, QStringLiteral("OBJECTS")},
        {Place::Section, QStringLiteral("OBJECT")}, {Place::Group, QStringLiteral("OBJECT")},
        {Place::Item, QStringLiteral("Value")}};
    return (twice ? twiceSample : foreignSample).contains(qMakePair(place, tag));
}

// The hand-made files the reader refuses, drawn from its list.
inline std::vector<HandMade> refusedFiles(Cases cases)
{
    const Skeleton s = skeleton();
    const QStringList tags = everyTag();
    const bool every = cases == Cases::Every;
    std::vector<HandMade> out;
    for (const Place place : filePlaces()) {
        const QString where =
            reportfile::placeName(place) + QStringLiteral(" (") + s.owner.value(place) + u')';
        const QStringList holds = s.holds.value(place);
        // Each element the place reads one of, given twice.
        for (const reportfile::Element& e : reportfile::elementsAt(place)) {
            const QString tag = spelt(e);
            if ((e.take != Take::Value && e.take != Take::One) ||
                (!every && !sampled(place, tag, true)))
                continue;
            const bool older =
                e.newer && e.take == Take::One && holds.contains(QLatin1StringView(e.newer));
            const QString why =
                older ? QStringLiteral("%1 cannot be kept: %2 has its parameters in %3")
                            .arg(tag, s.owner.value(place), QLatin1StringView(e.newer))
                      : QStringLiteral("%1 cannot be kept: %2 has one already")
                            .arg(tag, s.owner.value(place));
            const bool held = holds.contains(tag) || older;
            Addition a{place, {}, 0, why};
            if (e.take == Take::One) {
                // Two lines each: the second element starts on the third.
                for (int i = 0; i < 2; ++i)
                    a.lines << QStringLiteral("<%1>").arg(tag) << QStringLiteral("</%1>").arg(tag);
                a.refusedLine = held ? 0 : 2;
            } else {
                a.lines << QStringLiteral("<%1>1</%1>").arg(tag)
                        << QStringLiteral("<%1>2</%1>").arg(tag);
                a.refusedLine = held ? 0 : 1;
            }
            out.push_back(make(s, QStringLiteral("%1 twice in %2").arg(tag, where), a));
        }
        // Each element of the format the place does not take.
        for (const QString& tag : tags) {
            if (taken(place, tag) || (!every && !sampled(place, tag, false)))
                continue;
            out.push_back(
                make(s, QStringLiteral("%1 in %2").arg(tag, where),
                     {place, {QStringLiteral("<%1>1</%1>").arg(tag)}, 0, holdsNo(s, place, tag)}));
        }
        // The first element it takes spelt in another case; one the format does not know.
        const QString first = spelt(reportfile::elementsAt(place).front());
        QString other = first.toUpper();
        if (other == first)
            other = first.left(1) + first.mid(1).toLower();
        if (other == first)
            other = first.toLower();
        out.push_back(
            make(s, QStringLiteral("%1 spelt %2 in %3").arg(first, other, where),
                 {place, {QStringLiteral("<%1>1</%1>").arg(other)}, 0, holdsNo(s, place, other)}));
        if (!every && place != Place::Report && place != Place::Field)
            continue;
        out.push_back(make(s, QStringLiteral("an unknown element in %1").arg(where),
                           {place,
                            {QStringLiteral("<Remark>1</Remark>")},
                            0,
                            holdsNo(s, place, QStringLiteral("Remark"))}));
        // An attribute, on an element the place takes; text between its elements.
        const reportfile::Element* value = nullptr;
        for (const reportfile::Element& e : reportfile::elementsAt(place))
            if (e.take == Take::Value && !holds.contains(spelt(e)) && !e.newer && !value)
                value = &e;
        if (value)
            out.push_back(make(s, QStringLiteral("an attribute in %1").arg(where),
                               {place,
                                {QStringLiteral("<%1 kept=\"no\">1</%1>").arg(spelt(*value))},
                                0,
                                QStringLiteral("%1 cannot be kept: it has the attribute kept, "
                                               "and the reader takes no attributes")
                                    .arg(spelt(*value))}));
        out.push_back(make(s, QStringLiteral("text in %1").arg(where),
                           {place,
                            {QStringLiteral("stray words")},
                            0,
                            QStringLiteral("Text \"stray words\" cannot be kept: %1 holds no "
                                           "text between its elements")
                                .arg(s.owner.value(place))}));
    }
    return out;
}

// Adds a row per sampled hand-made file, written into `folder`: its path and the message,
// as addRows does.
inline void addHandMadeRows(const QString& folder)
{
    int n = 0;
    for (const HandMade& h : refusedFiles(Cases::Sample)) {
        const QString path = QStringLiteral("%1/hand-made-%2.vor").arg(folder).arg(++n);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(h.bytes) != h.bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        QTest::newRow(qPrintable(h.name)) << path << h.message;
    }
}

} // namespace unkeptfiles
