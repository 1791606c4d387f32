// Fixture of the layer check: engine code uses a widget.
#include "widgets/MessageBox.h"
