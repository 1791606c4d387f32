// Fixture of the layer check: the platform uses the model.
#include "platform/gdi/Gdi.h"
#include "report/Vorbook.h"
