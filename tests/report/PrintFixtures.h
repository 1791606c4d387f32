#pragma once

// The print fixtures moved to tests/support; tst_scriptbinding.cpp still includes them
// by this path.
#include "tests/support/PrintFixtures.h"
