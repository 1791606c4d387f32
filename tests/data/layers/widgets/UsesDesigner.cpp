// Fixture of the layer check: a shared widget uses the designer, which is in no layer.
#include "designer/frmDesigner.h"
