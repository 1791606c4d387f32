#include "viewer/VorpaneServices.h"

#include "dialogs/frmParameters.h"
#include "platform/print/SystemPrinters.h"
#include "report/ReportServices.h"
#include "widgets/FontChooserDialog.h"
#include "widgets/MessageBox.h"

#include <QApplication>

ViewerServices vorpaneServices(vb::TemporaryFiles* temporaries)
{
    auto reports = std::make_shared<ReportServices>();
    reports->fontChooser = FontChooserDialog::chooser();
    reports->messagePresenter = MessageBoxPresenter();
    // Every run asks for the visible parameters, over the window in front.
    reports->parameterPrompt = dialogParameterPrompt([] { return QApplication::activeWindow(); });
    reports->temporaries = temporaries;
    ViewerServices services;
    // Vorpane prints on the print system's printers as well as to PDF files.
    services.printers = std::make_shared<print::SystemPrinterCatalogue>(temporaries);
    services.reports = std::move(reports);
    return services;
}
