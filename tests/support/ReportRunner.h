#pragma once

#include "output/GDIPrinter.h"
#include "output/GDIScreen.h"
#include "platform/gdi/PictureBox.h"
#include "report/Vorbook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class VorPageItem;
class VorPages;

namespace vb {
class TemporaryFiles;
}

namespace vortest {

// One copy placed on a stored page.
struct PageCopy
{
    int page = 0;
    QString kind; // "Field", "RTF", "Shape"
    QString name;
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text; // what a field or rich-text copy shows when drawn
};

// Drives a report without windows: load, paginate on a screen device of a chosen
// size, list the copies, render pages to PNG or to the PDF printer.
class ReportRunner
{
public:
    explicit ReportRunner(int screenWidthPixels = 816, int screenHeightPixels = 1056, int dpi = 96);
    ~ReportRunner();

    Vorbook& report() { return *m_report; }
    // Reads a report file; raises vb::Error on failure.
    void load(const QString& path);
    // Connects to a database instead of the report's own; raises when it cannot.
    void connect(const QString& connectionString);
    // Opens the report's own connection now (otherwise it opens on first use);
    // false when the report has none or it cannot be opened.
    bool connect();
    // Paginates into the page store; false when the run made no pages.
    bool run(bool saveState = false, const Vorbook::ParameterValues* parameters = nullptr);
    int pageCount() const;
    // The copies of every stored page, each with the text it shows: every page is
    // drawn on the screen device and what each copy draws is recorded.
    QList<PageCopy> copies();
    // Draws one stored page on the screen device and writes it as PNG.
    bool renderPng(int page, const QString& path);
    // Raises when the PDF file cannot be written (GDIPrinter::CheckOutputFile), before
    // anything runs.
    void checkPdf(const QString& path);
    // Prints every page on the PDF printer into the file.
    void printPdf(const QString& path);
    // Where the PDF printer notes a named new file while it writes (see vb::SaveFile);
    // must outlive the runner's printing.
    void setTemporaryFiles(vb::TemporaryFiles* files);

    GDIScreen& screen() { return m_screen; }

private:
    // What each copy drew, by page and 0-based position on it: light copies become
    // other objects when read as report objects, so their addresses do not last.
    QHash<QPair<int, int>, QString> drawPages(VorPages& pages);

    std::unique_ptr<gdi::PictureBox> m_box;
    GDIScreen m_screen;
    std::unique_ptr<Vorbook> m_report;
    std::shared_ptr<const gdi::PrinterCatalogue> m_pdfPrinters;
};

// Sets a named parameter's Value for a run without a prompt.
void addParameter(Vorbook::ParameterValues& values, const QString& name, const vb::Variant& value);

// "{...}" JSON text of one copy, in UTF-8.
QByteArray copyJson(const PageCopy& copy);

} // namespace vortest
