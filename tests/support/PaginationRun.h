/*
 * Runs a report's group chain with a print observer swapped in, and returns a space-joined log of
 * printed sections and page breaks plus any error. run copies the report's services and adds an
 * observer that writes to locals. It then prints from the first group between PageStart 0 and the
 * page height. Last it puts back a copy of the old services.
 */
#pragma once

#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QStringList>

// Runs a report's group chain on pages of a given height and writes down where each
// visible section printed ("group.H@top", "B", "F") and each page break ("|").
struct PaginationRun
{
    QString log;
    QString error; // "number source: description" when the run failed
    int errorNumber = 0;
    QString errorSource;
    QString errorDescription;
    // Starts at 1 because the first page has no break before it; each "|" adds one, so two breaks
    // give 3.
    int pages = 1;

    static PaginationRun run(Vorbook& report, qint32 pageHeight)
    {
        PaginationRun result;
        QStringList entries;
        const ReportServices kept = report.services();
        auto watched = std::make_shared<ReportServices>(kept);
        // A null section marks a page break; SectionType 0 is a header, 2 a footer, anything else
        // a body.
        watched->printObserver = [&](VorSection* s, qint32 top) {
            if (!s) {
                entries << QStringLiteral("|");
                ++result.pages;
                return;
            }
            const QString kind = s->SectionType == 0   ? QStringLiteral("H")
                                 : s->SectionType == 2 ? QStringLiteral("F")
                                                       : QStringLiteral("B");
            // A body of group MAIN at top 120 with horizontal position 40 logs "MAIN.B@120+40".
            QString entry = QStringLiteral("%1.%2@%3").arg(s->ParentGroup->Name(), kind).arg(top);
            if (s->HorizontalPosition() > 0)
                entry += QStringLiteral("+%1").arg(s->HorizontalPosition());
            entries << entry;
        };
        report.setServices(watched);
        try {
            report.setPrintablePage(200, pageHeight);
            report.PageStart = 0;
            report.PageEnd = pageHeight;
            report.FirstGroup()->PrintTo();
        } catch (const vb::Error& e) {
            result.errorNumber = e.number();
            result.errorSource = e.source();
            result.errorDescription = e.description();
            result.error =
                QStringLiteral("%1 %2: %3").arg(e.number()).arg(e.source(), e.description());
        }
        // Also reached after a caught vb::Error, so the observer, which holds references to this
        // call's locals, leaves the report before they go.
        report.setServices(std::make_shared<ReportServices>(kept));
        result.log = entries.join(QLatin1Char(' '));
        return result;
    }
};
