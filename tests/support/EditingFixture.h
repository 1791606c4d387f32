#pragma once

#include "objects/VorObjects.h"
#include "objects/VorShape.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/RecordingCanvas.h"

#include <QRect>

namespace vortest {

// A report as the designer shows it: one group with a header band (index 0) and a
// body band (index 1), the body drawn on a recording canvas.
struct EditingFixture
{
    RecordingCanvas canvas; // outlives the report, which draws on it
    Vorbook report;
    VorSection* header = nullptr;
    VorSection* body = nullptr;

    EditingFixture()
    {
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setHeader(std::make_unique<VorSection>());
        g->setBody(std::make_unique<VorSection>());
        header = g->Header();
        body = g->Body();
        header->InterfaceID = 0;
        body->InterfaceID = 1;
        canvas.setVorObjs(&body->VorObjs());
        report.setIsDirty(false);
    }

    VorObjects& objs() { return body->VorObjs(); }
    // A rectangle placed as a file would place it: no undo entry, not selected.
    std::shared_ptr<VorShape> rect(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
    {
        return objs().AddNewShape(1, x1, y1, x2, y2, false);
    }
    int undoCount() const { return report.stackUndo->Count(); }
    int redoCount() const { return report.stackRedo->Count(); }
    QString topUndo() const
    {
        return report.stackUndo->LastItem() ? report.stackUndo->LastItem()->Name() : QString();
    }
};

inline QRect box(const IVorObject& o)
{
    return QRect(QPoint(o.Left(), o.Top()), QPoint(o.Right(), o.Bottom()));
}

inline QList<qint32> states(const VorObjects& objs)
{
    QList<qint32> out;
    for (const auto& o : objs.list())
        out << o->Selected();
    return out;
}

} // namespace vortest
