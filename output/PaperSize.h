#pragma once

#include "platform/gdi/Printers.h"

#include <QtGlobal>

// The sheet size of a paper code in whole millimetres. 999 is the paper of the
// catalogue's default printer (Letter when there is no printer); the paper codes 1 to
// 41 (but 24 to 26) come from the table, inch sizes at 25.40002 mm per inch. Any other
// code, 256 included, leaves width and height as they were passed. Never raises.
void GetPaperSize(qint32 code, qint32& width, qint32& height,
                  const gdi::PrinterCatalogue& printers = *gdi::pdfPrinterCatalogue());
