#pragma once

// Fixture of the layer check: the engine output uses the model.
#include "objects/VorField.h"
