// Fixture of the layer check: the model uses the preview.
#include "preview/frmPreview.h"
