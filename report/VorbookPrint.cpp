// The print run: laying a report out into the page store, drawing stored pages on a
// device, the device set-up, page starts, parameters and the character map.
#include "report/Vorbook.h"

#include "objects/VorObjects.h"
#include "output/GDIPrinter.h"
#include "output/GDIScreen.h"
#include "output/PaperSize.h"
#include "output/VorPages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printers.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Text.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/Logging.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/ReportServices.h"
#include "report/Scripting.h"
#include "report/VorGroup.h"
#include "report/VorList.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {

// Local time of day in seconds, with milliseconds as the fraction: 01:00:00.250 gives 3600.25.
double secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

// A source or replacement of the character map: a number is the character with that
// code in the report's code page, other text its first character. The map is text of the
// report file: a number in it reads as the file stores numbers, on every desktop.
QString mapCharacter(const QString& part)
{
    // An empty part gives empty text: as a source, ParseCharacterMap drops the pair; as a
    // replacement, the character is removed from the text.
    if (part.isEmpty())
        return QString();
    double stored = 0;
    // The report file's own number form is tried first; vb::isNumeric then accepts other numeric
    // text, which vb::toLong converts. "65" either way becomes code 65, decoded as one byte with
    // vb::decode1254.
    const bool isStored = vb::parseStoredNumber(part, &stored);
    if (isStored || vb::isNumeric(vb::Variant(part))) {
        const qint32 code = isStored ? vb::roundToLong(stored) : vb::toLong(vb::Variant(part));
        // Error 5 is a vb::Error, so ParseCharacterMap catches it and drops the whole map, not
        // just this pair.
        if (code < 0 || code > 255)
            throw vb::Error::runtime(5);
        const char byte = char(quint8(code));
        return vb::decode1254(QByteArrayView(&byte, 1));
    }
    // Non-numeric text counts by its first character only: "abc" maps as "a".
    return part.left(1);
}

} // namespace

// Pages while paginating, a device while drawing; two nulls end the output, so fPrinting() turns
// false.
void Vorbook::setOutput(VorPages* pages, gdi::DrawingDevice* device)
{
    m_destPages = pages;
    m_destDevice = device;
    // The report itself marks a run in progress for fPrinting.
    setDestination((pages || device) ? static_cast<vb::Object*>(this) : nullptr);
}

// Screen only gives the screen and printer only gives the printer. With both, the printer is
// chosen only when TargetDevice is 1. With neither, the result is null.
gdi::DrawingDevice* Vorbook::RunDevice() const
{
    if (m_screen && (!m_printer || TargetDevice != 1))
        return m_screen;
    return m_printer;
}

// The store's current page wins while a store exists, including while PrintPages draws it. The
// printer's own page count is used only without a store.
qint32 Vorbook::CurrentPageNumber() const
{
    if (m_pages) {
        VorPage* p = m_pages->CurrentPage();
        return p ? p->PageNumber : 0;
    }
    if (m_destDevice && m_destDevice->isPrinter())
        return m_destDevice->Page();
    return 0;
}

// Without a store, the printer's current page stands in as the count printed so far.
qint32 Vorbook::TotalPageCount() const
{
    if (m_pages)
        return m_pages->Count();
    if (m_destDevice && m_destDevice->isPrinter())
        return m_destDevice->Page();
    return 0;
}

// Lays the report out into a new page store. Returns false with no group or when parameters are
// declined. Raises without any device. Errors inside the run are held until the devices are reset
// and any saved state is restored, then raised with the pages cleared.
bool Vorbook::PrintToPages(GDIPrinter* opRunPrinter, GDIScreen* opRunScreen, bool fpSaveState,
                           const ParameterValues* opParameters)
{
    if (!FirstGroup())
        return false;
    if (!opRunPrinter && !opRunScreen)
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.PrintToPages"),
                        QStringLiteral("A valid printer or screen device must be selected to "
                                       "print to !"));
    bool result = false;
    QString saved;
    std::optional<vb::Error> failure;
    try {
        // Runs first, so nothing left by an earlier run, failed or not, reaches this one.
        resetRunState();
        // A syntax error anywhere stops the run before the user is asked for anything.
        CheckScriptSyntax(*this);
        bool goOn = false;
        try {
            // A failing parameter step counts as a cancel: false is returned and no error is
            // raised.
            goOn = PrepareParameters(opParameters);
        } catch (const vb::Error&) {
            goOn = false;
        }
        if (goOn) {
            // Kept after the parameters are asked for: what the prompt wrote back stays
            // as the next run's defaults; only what the run itself changes is undone.
            if (fpSaveState)
                saved = SaveNew();
            m_pages = std::make_shared<VorPages>();
            m_pages->setItemFactory(ReportObjectPageItems());
            setOutput(m_pages.get(), nullptr);
            m_history = std::make_unique<VorList>();
            // What the run's scripts make in the run's lists, directly or through the
            // engine (a group's NewPage), counts against their bound.
            const auto budget = runtime().scriptControl().ObjectBudget();
            m_variables->setMemoryBudget(budget);
            m_pages->setMemoryBudget(budget);
            m_history->setMemoryBudget(budget);
            // Must come before StartNewPage, which sets PageEnd from the printable height measured
            // here.
            SetupDevices(opRunPrinter, opRunScreen);
            // Start time in whole seconds; ReportTime becomes the elapsed seconds as a whole
            // number.
            const double start = vb::roundHalfEven(secondsSinceMidnight());
            // StartNewPage also runs the page script (kind 2), so on the first page it runs before
            // the PreScript below.
            StartNewPage();
            FirstGroup()->InitAddins();
            RunReportScript(0);
            FirstGroup()->PrintTo();
            m_pages->RemoveTrailingBlanks();
            m_reportTime = vb::toLong(vb::Variant(secondsSinceMidnight() - start));
            result = true;
        }
    } catch (const vb::Error& e) {
        failure = e;
    }
    try {
        // Always runs, after success or failure; it also ends a printer document and drops the
        // run's variables and history.
        ResetDevices();
    } catch (const vb::Error& e) {
        // The run's pages and its own error, if any, are what the caller needs.
        qCDebug(lcModel) << "resetting the devices after the run failed:" << e.what();
    }
    if (!saved.isEmpty()) {
        try {
            // The reload reads the existing groups and objects in place; its errors are only
            // logged.
            LoadNew(saved, nullptr, true);
        } catch (const vb::Error& e) {
            // The pages are made and stay; the report may keep what the run changed.
            qCWarning(lcModel) << "restoring the report after the run failed:" << e.what();
        }
    }
    if (failure) {
        // The caller never sees a partial page store after a failure.
        ClearPages();
        throw failure->reraisedFrom(QStringLiteral("Vorlane.PrintToPages->"));
    }
    if (!result && m_pages && !failure)
        ClearPages();
    return result;
}

void Vorbook::resetRunState()
{
    // ClearPages ends with ResetDevices, which releases the variables; they are recreated below.
    ClearPages(); // the page store, the groups' sums, the devices, history and variables
    m_runTimeSectionCounter = 0;
    m_pageCounter = 0;
    m_reportTime = 0;
    PageStart = 0;
    PageEnd = 0;
    m_variables = std::make_unique<PropertyCache>();
    for (VorGroup* g = FirstGroup(); g; g = g->SubGroup())
        g->resetRunState();
}

// Draws the stored pages of the last PrintToPages on a printer or screen. The run's state is set
// up around the drawing and reset after it, also on failure.
void Vorbook::PrintPages(gdi::DrawingDevice* opDestination, GDIPrinter* opRunPrinter,
                         qint32 ipStartPage, qint32 ipEndPage, qint16 ipCopies, qint32 fpCollate)
{
    if (!m_pages)
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.PrintPages"),
                        QStringLiteral("First you must PrintToPages !"));
    if (!opDestination || (!opDestination->isPrinter() && !opDestination->isScreen()))
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.PrintPages"),
                        QStringLiteral("A valid printer or screen device must be selected to "
                                       "print to !"));
    try {
        setOutput(nullptr, opDestination);
        m_pageCounter = 0;
        GDIPrinter* printer = nullptr;
        GDIScreen* screen = nullptr;
        // On a printer, that printer is both target and measuring device. On a screen, the run
        // printer is kept, so page sizes are measured against it.
        if (opDestination->isPrinter()) {
            printer = static_cast<GDIPrinter*>(opDestination);
            // The print job's name: the report and when it printed, in the runtime's
            // short date and time.
            const vb::Variant now(vb::dateFromDateTime(QDateTime::currentDateTime()));
            printer->setDocumentName(Name + QStringLiteral(" - ") + vb::FormatDateTime(now, 2) +
                                     QLatin1Char(' ') + vb::FormatDateTime(now, 4));
        } else {
            printer = opRunPrinter;
            screen = static_cast<GDIScreen*>(opDestination);
        }
        // Copies below 1 take NumberOfCopies; the result is capped at 10. For example, 0 with
        // NumberOfCopies 3 gives 3, and 25 gives 10.
        qint16 copies = ipCopies;
        if (copies < 1)
            copies = NumberOfCopies;
        if (copies > 10)
            copies = 10;
        bool collate;
        // One copy never collates. fpCollate 100 defers to CollateCopies, so 3 copies with
        // CollateCopies 0 print uncollated. Any other nonzero fpCollate collates.
        if (copies == 1)
            collate = false;
        else if (fpCollate == 100)
            collate = CollateCopies == 1;
        else
            collate = fpCollate != 0;
        // Must come before ParseCharacterMap: SetupDevices resets the map, so the other order
        // would lose it.
        SetupDevices(printer, screen);
        ParseCharacterMap(opDestination);
        m_pages->OutputPages(*opDestination, CurrentCopy, ipStartPage, ipEndPage, copies, collate);
        // Ends the printer's document while m_destDevice still points at it.
        ResetDevices();
    } catch (const vb::Error& e) {
        try {
            ResetDevices();
        } catch (const vb::Error& inner) {
            // The output's own error is the one to raise.
            qCDebug(lcModel) << "resetting the devices after a failure failed:" << inner.what();
        }
        throw e.reraisedFrom(QStringLiteral("Vorlane.PrintPages->"));
    }
}

bool Vorbook::PrintToPrinter(std::shared_ptr<GDIPrinter>& opDestination, bool fpSaveState,
                             qint32 ipStartPage, qint32 ipEndPage, qint16 ipCopies,
                             qint32 fpCollate)
{
    if (!FirstGroup())
        return false;
    // Without a default printer in the catalogue, no printing is tried, even when a destination
    // was passed in.
    if (!m_catalogue->defaultPrinter())
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.PrintToPrinter"),
                        QStringLiteral("No printer found !"));
    if (!opDestination)
        opDestination = CreatePrinterDevice();
    if (!opDestination)
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Vorbook.PrintToPrinter"),
                        QStringLiteral("A valid printer device must be selected/preferred to "
                                       "print to !"));
    bool result = false;
    try {
        // A PDF file that cannot be written is said before the report runs.
        opDestination->CheckOutputFile();
        // No parameter values are passed, so visible parameters are prompted for when a prompt
        // service exists. When the run yields pages, they are drawn on the same printer.
        if (PrintToPages(opDestination.get(), nullptr, fpSaveState, nullptr)) {
            result = true;
            PrintPages(opDestination.get(), nullptr, ipStartPage, ipEndPage, ipCopies, fpCollate);
        }
    } catch (const vb::Error& e) {
        // Covers errors from both steps, so no page store outlives a failed print.
        ClearPages();
        throw e.reraisedFrom(QStringLiteral("Vorlane.PrintToPrinter->"));
    }
    return result;
}

std::shared_ptr<GDIPrinter> Vorbook::CreatePrinterDevice()
{
    try {
        // No printers in the catalogue, or any vb::Error, gives null. Otherwise the device shares
        // the catalogue and is named after the chosen printer.
        const std::optional<gdi::PrinterInfo> info = FindPreferredPrinter();
        if (!info)
            return nullptr;
        auto printer = std::make_shared<GDIPrinter>(m_catalogue);
        printer->setDeviceName(info->deviceName);
        return printer;
    } catch (const vb::Error&) {
        return nullptr;
    }
}

void Vorbook::setPrinterCatalogue(std::shared_ptr<const gdi::PrinterCatalogue> printers)
{
    // A null catalogue restores the engine's PDF-file printer catalogue.
    m_catalogue = printers ? std::move(printers) : gdi::pdfPrinterCatalogue();
}

std::optional<gdi::PrinterInfo> Vorbook::FindPreferredPrinter()
{
    const QList<gdi::PrinterInfo> printers = m_catalogue->printers();
    // An empty list gives none, even if the catalogue names a default.
    if (printers.isEmpty())
        return std::nullopt;
    std::optional<gdi::PrinterInfo> result = m_catalogue->defaultPrinter();
    // The trimmed name is stored back into PreferredPrinter.
    PreferredPrinter = vb::trimBlanks(PreferredPrinter);
    if (!PreferredPrinter.isEmpty()) {
        // The printer of that very name first, else the first whose name holds it.
        const auto named = std::find_if(printers.begin(), printers.end(), [&](const auto& p) {
            return p.deviceName.compare(PreferredPrinter, Qt::CaseInsensitive) == 0;
        });
        const auto holding = std::find_if(printers.begin(), printers.end(), [&](const auto& p) {
            return p.deviceName.contains(PreferredPrinter, Qt::CaseInsensitive);
        });
        // An exact case-insensitive name beats an earlier partial match. With printers "Office
        // Laser 2" and "Laser", preferring "laser" picks "Laser". With no match, the default
        // stays.
        if (named != printers.end())
            result = *named;
        else if (holding != printers.end())
            result = *holding;
    }
    return result;
}

// Fixes page, printable and physical sizes and margins for the run. Any character map is dropped,
// so it must be parsed afterwards.
void Vorbook::SetupDevices(GDIPrinter* opPrinter, GDIScreen* opScreen)
{
    m_printer = opPrinter;
    m_screen = opScreen;
    m_charMap.reset();
    // The printer measures the page unless a screen is also given and TargetDevice is 2.
    if (opPrinter && (!opScreen || TargetDevice != 2)) {
        GDIPrinter& p = *opPrinter;
        // Orientation 1 is set before the paper and 2 only after it.
        if (Orientation != 0)
            p.setOrientation(1);
        p.setScaleMode(6);
        // With 999, the report takes the printer's page size. With 256, the printer takes the
        // report's PageWidth and PageHeight. Any other value is passed to the printer as its paper
        // size.
        if (PaperSize == 999) {
            setPageWidth(p.Width());
            setPageHeight(p.Height());
        } else if (PaperSize == 256) {
            p.SetUserPaperSize(PageWidth(), PageHeight());
        } else {
            p.setPaperSize(PaperSize);
        }
        if (Orientation == 2)
            p.setOrientation(2);
        m_printerHorz = gdi::GetDeviceCaps(p.hdc(), gdi::HORZSIZE);
        m_printerVert = gdi::GetDeviceCaps(p.hdc(), gdi::VERTSIZE);
        m_physicalWidth = p.Width();
        m_physicalHeight = p.Height();
        const auto mm = [](float v) { return vb::toLong(vb::Variant(double(v))); };
        Margins.Left = mm(p.MarginLeft());
        Margins.Top = mm(p.MarginTop());
        Margins.Right = mm(p.MarginRight());
        Margins.Bottom = mm(p.MarginBottom());
        // UsePrinterMargins 1 limits the printable page to the device's capability sizes;
        // otherwise the whole physical page is printable.
        if (UsePrinterMargins == 1)
            setPrintablePage(m_printerHorz, m_printerVert);
        else
            setPrintablePage(m_physicalWidth, m_physicalHeight);
    } else {
        Margins.Left = Margins.Top = Margins.Right = Margins.Bottom = 0;
        // Without a printer, margins are 0. Paper 256 keeps the report's own size; other values
        // are looked up in the catalogue, starting from the current width and height.
        if (PaperSize != 256) {
            qint32 w = PageWidth(), h = PageHeight();
            GetPaperSize(PaperSize, w, h, *m_catalogue);
            setPageWidth(w);
            setPageHeight(h);
        }
        m_printerHorz = PageWidth();
        m_printerVert = PageHeight();
        // Orientation 2 swaps the sides: 216 by 279 becomes 279 by 216.
        if (Orientation == 2)
            std::swap(m_printerHorz, m_printerVert);
        m_physicalWidth = m_printerHorz;
        m_physicalHeight = m_printerVert;
        setPrintablePage(m_printerHorz, m_printerVert);
    }
}

// Ends a run's output: clears the devices and the copy number, ends a printer document, and
// releases the page history and variables. Variables() is then null until the next resetRunState.
void Vorbook::ResetDevices()
{
    CurrentCopy = 0;
    m_screen = nullptr;
    m_printer = nullptr;
    m_charMap.reset();
    if (m_destDevice && m_destDevice->isPrinter()) {
        try {
            m_destDevice->EndDoc();
        } catch (const vb::Error& e) {
            // Nothing more can be done with the document; the devices are let go all the same.
            qCDebug(lcModel) << "ending the printer document failed:" << e.what();
        }
    }
    setOutput(nullptr, nullptr);
    if (m_history)
        m_history->Clear();
    m_history.reset();
    if (m_variables)
        m_variables->Clear();
    m_variables.reset();
}

void Vorbook::ClearPages()
{
    if (m_pages) {
        try {
            m_pages->Destroy();
        } catch (const vb::Error& e) {
            // The store is released below either way.
            qCDebug(lcModel) << "emptying the page store failed:" << e.what();
        }
        m_pages.reset();
    }
    // Each group in the SubGroup chain loses its sums.
    for (VorGroup* g = FirstGroup(); g; g = g->SubGroup())
        g->FieldSums.reset();
    // Clearing pages therefore also ends any output in progress.
    ResetDevices();
}

// On a printer destination, a device page is started. With a page store, a stored page is started
// and the page history emptied. Then the page script runs, while PageStart and PageEnd still hold
// the previous page's values.
void Vorbook::StartNewPage()
{
    if (m_destDevice && m_destDevice->isPrinter()) {
        m_destDevice->NewPage();
    } else if (m_pages) {
        m_pages->NewPage();
        if (m_history)
            m_history->Clear();
    }
    RunReportScript(2);
    // The page cursor restarts, so PageHeightRemained is the whole printable height.
    PageStart = 0;
    PageEnd = PrintablePageHeight();
    ++m_pageCounter;
}

// Without given values, every visible parameter counts as needing a prompt. With given values, a
// parameter whose entry has a Value takes it, and a visible one without counts. With nothing to
// prompt, or no prompt service, the run goes on; otherwise the prompt's answer decides.
bool Vorbook::PrepareParameters(const ParameterValues* opParameters)
{
    int count = 0;
    for (auto p = Parameters().FirstParam(); p; p = p->NextParam()) {
        if (!opParameters) {
            if (p->Visible)
                ++count;
            continue;
        }
        std::shared_ptr<PropertyCache> entry;
        try {
            if (opParameters->contains(p->Name))
                entry = opParameters->item(p->Name);
        } catch (const vb::Error& e) {
            // A value that cannot be read counts as not given.
            qCDebug(lcModel) << "parameter" << p->Name << "not taken:" << e.what();
        }
        if (entry && entry->ItemExists(vb::Variant(QStringLiteral("Value")))) {
            const vb::Variant given = entry->Item(vb::Variant(QStringLiteral("Value")))->Value();
            // A number given as one is kept as it is, not read back from the desktop's
            // text of it.
            if (given.isNumber() && p->DataType() == u"N")
                p->loadValue(vb::invariantText(given));
            else
                p->setValue(vb::toText(given));
        } else if (p->Visible) {
            ++count;
        }
    }
    if (count == 0)
        return true;
    const std::shared_ptr<ParameterPrompt>& prompt = m_services->parameterPrompt;
    if (!prompt)
        return true;
    return prompt->Prompt(*this);
}

// Picks the CharacterMap line, split on CRLF, whose part before the colon is the longest found
// inside the device name; a screen uses "screen". Its text after the colon is a ";"-separated list
// of source=replacement pairs. With device "Office Laser 2", a line for "Office Laser" beats one
// for "Laser".
void Vorbook::ParseCharacterMap(const gdi::DrawingDevice* opDevice)
{
    m_charMap.reset();
    try {
        const QString device = vb::trimBlanks(
            opDevice && opDevice->isPrinter() ? opDevice->DeviceName() : QStringLiteral("screen"));
        if (device.isEmpty())
            return;
        CharacterMap = vb::trimBlanks(CharacterMap);
        if (CharacterMap.isEmpty())
            return;
        QString chosen;
        qsizetype best = 0;
        for (const QString& raw : CharacterMap.split(QStringLiteral("\r\n"))) {
            const QString line = vb::trimBlanks(raw);
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString part = vb::trimBlanks(line.left(colon));
            const QString map = vb::trimBlanks(line.mid(colon + 1));
            // Only a strictly longer part replaces the choice, so of equal lengths the earlier
            // line wins.
            if (map.isEmpty() || part.isEmpty() || part.size() <= best)
                continue;
            if (!device.contains(part, Qt::CaseInsensitive))
                continue;
            best = part.size();
            chosen = map;
        }
        if (chosen.isEmpty())
            return;
        std::vector<std::pair<QChar, QString>> list;
        for (const QString& raw : chosen.split(QLatin1Char(';'))) {
            const QString pair = vb::trimBlanks(raw);
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString source = mapCharacter(vb::trimBlanks(pair.left(eq)));
            if (source.isEmpty())
                continue;
            // Only the source's first character is matched.
            list.emplace_back(source.at(0), mapCharacter(vb::trimBlanks(pair.mid(eq + 1))));
        }
        m_charMap = std::move(list);
    } catch (const vb::Error&) {
        m_charMap.reset();
    }
}

// The pairs are applied in order over the whole text, so later pairs also rewrite earlier results.
// With a=b;b=c, "a" becomes "c". Without a parsed map, the text is returned unchanged.
QString Vorbook::ApplyCharacterMap(const QString& text) const
{
    if (!m_charMap)
        return text;
    QString out = text;
    for (const auto& [from, to] : *m_charMap)
        out.replace(from, to);
    return out;
}

void Vorbook::RunReportScript(qint32 ipKind)
{
    QString text;
    // Kind 0 runs PreScript, 1 runs Script and 2 runs PagePostScript; any other kind runs nothing.
    switch (ipKind) {
    case 0:
        text = PreScript;
        break;
    case 1:
        text = Script;
        break;
    case 2:
        text = PagePostScript;
        break;
    default:
        return;
    }
    // The frame is named "Report(<Name>).RunScript(<kind name>)".
    RunScriptFrame(*this, text, ScriptWrapper::Report, nullptr, nullptr,
                   QStringLiteral("Report(") + Name + QStringLiteral(").RunScript(") +
                       ReportScriptKindName(ipKind) + QLatin1Char(')'));
}

void Vorbook::GetIncludeScript(const QString& spScriptName, QString& spReturn)
{
    // The signal's handlers are asked first. Only when they leave the text empty are the add-ins
    // asked.
    Q_EMIT GetScript(spScriptName, spReturn);
    if (!spReturn.isEmpty() || !Addins())
        return;
    QString joined;
    // Every add-in with an OBJECT set to something is asked, in collection order from 1. Their
    // GetScript texts are joined with nothing between them, and errors from an add-in are not
    // caught here.
    for (int i = 1; i <= Addins()->count(); ++i) {
        const std::shared_ptr<PropertyCache>& entry = Addins()->item(i);
        if (!entry || !entry->ItemExists(vb::Variant(QStringLiteral("OBJECT"))))
            continue;
        const vb::Variant obj = entry->Item(vb::Variant(QStringLiteral("OBJECT")))->Value();
        if (!obj.isObject() || obj.object().isNothing())
            continue;
        vb::Variant args[] = {vb::Variant(spScriptName)};
        joined += vb::toText(
            obj.object().require().invoke(QStringLiteral("GetScript"), vb::CallType::Method, args));
    }
    spReturn = joined;
}
