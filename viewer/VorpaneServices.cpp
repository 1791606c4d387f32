#include "viewer/VorpaneServices.h"

#include "platform/print/SystemPrinters.h"
#include "report/ReportServices.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"

ViewerServices vorpaneServices()
{
    auto reports = std::make_shared<ReportServices>();
    reports->fontChooser = FontChooserDialog::chooser();
    reports->messagePresenter = MessageBoxPresenter();
    ViewerServices services;
    // Vorpane prints on the print system's printers as well as to PDF files.
    services.printers = std::make_shared<print::SystemPrinterCatalogue>();
    services.reports = std::move(reports);
    return services;
}
