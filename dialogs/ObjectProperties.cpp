/*
 * Opens the properties dialog matching the selected object's kind, passing every argument through
 * and returning that dialog's result.
 */
#include "dialogs/ObjectProperties.h"

#include "dialogs/frmFieldProperties.h"
#include "dialogs/frmRTFProperties.h"
#include "dialogs/frmShapeProperties.h"
#include "objects/VorObjects.h"

bool ShowObjectProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                          const DialogServices& services)
{
    const IVorObjectPtr primary = objects.SelectedObject();
    if (!primary)
        return false;
    switch (primary->kind()) {
    case IVorObject::Kind::Field:
        return ShowFieldProperties(report, objects, parent, services);
    case IVorObject::Kind::RTF:
        return ShowRTFProperties(report, objects, parent, services);
    case IVorObject::Kind::Shape:
        // Shape, and any kind the switch does not name, falls through to the shape dialog below.
        break;
    }
    return ShowShapeProperties(report, objects, parent, services);
}
