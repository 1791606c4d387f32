#pragma once

#include "platform/gdi/Printers.h"

#include <QtGlobal>

// The sheet size of a paper code in whole millimetres. 999 is the paper of the
// catalogue's default printer (Letter when there is no printer); the paper codes 1 to
// 41 (but 24 to 26) come from the table, inch sizes at 25.40002 mm per inch. Any other
// code, 256 included, leaves width and height as they were passed. Never raises.
void GetPaperSize(qint32 code, qint32& width, qint32& height,
                  const gdi::PrinterCatalogue& printers = *gdi::pdfPrinterCatalogue());

// The paper a new report starts on: the code of the default printer's paper, or where
// no printer names one, of the paper the desktop's locale uses (gdi::pdfDefaultPaper:
// A4, Letter in the United States); 999, the printer's paper, for a sheet the table
// has no code for.
qint32 DefaultPaperCode(const gdi::PrinterCatalogue& printers = *gdi::pdfPrinterCatalogue());
