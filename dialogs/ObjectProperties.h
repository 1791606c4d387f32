#pragma once

#include "dialogs/ObjectDialog.h"

// The object-properties command of a section: opens the field, rich-text or shape
// dialog by the kind of the primary selected object and returns when it has closed;
// true when an apply wrote. Nothing happens without a selected object.
bool ShowObjectProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                          const DialogServices& services = {});
