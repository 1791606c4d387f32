// Fixture of the layer check: the preview may use the model, output and widgets.
#include "output/VorPages.h"
#include "report/Vorbook.h"
#include "widgets/MessageBox.h"
#include "frmPreview.h"
