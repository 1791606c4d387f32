#include "tests/support/ReportRunner.h"

#include "objects/VorField.h"
#include "objects/VorRTF.h"
#include "output/VorPages.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Printers.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/ReportFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace vortest {

ReportRunner::ReportRunner(int w, int h, int dpi)
    : m_box(std::make_unique<gdi::PictureBox>(w, h, dpi)), m_report(std::make_unique<Vorbook>())
{
    m_screen.setSurface(m_box.get());
}

ReportRunner::~ReportRunner()
{
    m_report->ClearPages();
    m_report->ClearReport();
}

void ReportRunner::load(const QString& path)
{
    QString error;
    if (!LoadReportFile(*m_report, path, &error))
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("ReportRunner.load"), error);
}

void ReportRunner::connect(const QString& connectionString)
{
    m_report->setConnectionString(connectionString);
}

bool ReportRunner::connect()
{
    return m_report->dbData(true) != nullptr;
}

bool ReportRunner::run(bool saveState, const Vorbook::ParameterValues* parameters)
{
    return m_report->PrintToPages(nullptr, &m_screen, saveState, parameters);
}

int ReportRunner::pageCount() const
{
    return m_report->Pages() ? m_report->Pages()->Count() : 0;
}

QHash<QPair<int, int>, QString> ReportRunner::drawPages(VorPages& pages)
{
    QHash<QPair<int, int>, QString> shown;
    QString drawn;
    int page = 0;
    int position = 0;
    gdi::HDC dc = m_screen.hdc();
    dc->textDrawn = [&drawn](const QString& text) { drawn += text; };
    pages.setItemDrawn([&](VorPageItem& item) {
        // A picture field shows its picture: the file it is read from stands for it.
        if (auto* field = dynamic_cast<VorField*>(&item);
            field && field->FieldType == fieldtype::Picture)
            drawn = field->FormattedValue();
        shown.insert({page, position++}, drawn);
        drawn.clear();
    });
    struct Unhook
    {
        gdi::HDC dc;
        VorPages& pages;
        ~Unhook()
        {
            dc->textDrawn = nullptr;
            pages.setItemDrawn(nullptr);
        }
    } unhook{dc, pages};
    for (page = 1; page <= pages.Count(); ++page) {
        position = 0;
        m_screen.Cls();
        m_report->PrintPages(&m_screen, nullptr, page, page, 1, 0);
    }
    return shown;
}

QList<PageCopy> ReportRunner::copies()
{
    QList<PageCopy> out;
    VorPages* pages = m_report->Pages();
    if (!pages)
        return out;
    const QHash<QPair<int, int>, QString> shown = drawPages(*pages);
    for (int i = 1; i <= pages->Count(); ++i) {
        VorPage* page = pages->Item(i);
        int position = 0;
        // Each copy is read as an object made for the moment: the pages stay stored as
        // they are, light copies in a few bytes, however many there are.
        page->forEachObject([&](VorPageItem& item) {
            const int at = position++;
            auto* obj = dynamic_cast<IVorObject*>(&item);
            if (!obj)
                return;
            PageCopy c;
            c.page = i;
            const VorObject& o = obj->VorObj();
            c.name = o.Name;
            c.x1 = o.X1;
            c.y1 = o.Y1;
            c.x2 = o.X2;
            c.y2 = o.Y2;
            switch (obj->kind()) {
            case IVorObject::Kind::Field:
                c.kind = QStringLiteral("Field");
                c.text = shown.value({i, at});
                break;
            case IVorObject::Kind::RTF:
                c.kind = QStringLiteral("RTF");
                c.text = static_cast<VorRTF*>(obj)->CalculateValue();
                break;
            case IVorObject::Kind::Shape:
                c.kind = QStringLiteral("Shape");
                break;
            }
            out.append(c);
        });
    }
    return out;
}

bool ReportRunner::renderPng(int page, const QString& path)
{
    m_screen.Cls();
    m_report->PrintPages(&m_screen, nullptr, page, page, 1, 0);
    return m_box->image().save(path, "PNG");
}

void ReportRunner::setTemporaryFiles(vb::TemporaryFiles* files)
{
    m_pdfPrinters = std::make_shared<const gdi::PdfPrinterCatalogue>(files);
}

void ReportRunner::checkPdf(const QString& path)
{
    GDIPrinter printer(m_pdfPrinters);
    printer.setDeviceName(gdi::pdfPrinterName());
    printer.setOutputFile(path);
    printer.CheckOutputFile();
}

void ReportRunner::printPdf(const QString& path)
{
    // The file is named to the printer itself: the user's PDF output setting is left as
    // it was, and nothing is written to the settings store.
    GDIPrinter printer(m_pdfPrinters);
    printer.setDeviceName(gdi::pdfPrinterName());
    printer.setOutputFile(path);
    m_report->PrintPages(&printer, nullptr, 1, pageCount(), 1, 0);
}

void addParameter(Vorbook::ParameterValues& values, const QString& name, const vb::Variant& value)
{
    auto cache = std::make_shared<PropertyCache>();
    cache->Add(QStringLiteral("Value"), value);
    values.add(cache, name);
}

namespace {

// The JSON text of a string without its quotes, escaped as QJsonDocument escapes it: a
// long text piece by piece, so that no more than a piece is held twice. Each character
// (a surrogate pair as one) is escaped on its own, so the pieces add up to the whole.
void appendEscaped(QByteArray& out, const QString& text)
{
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(text.size(), at + Piece);
        if (end < text.size() && text.at(end).isLowSurrogate())
            ++end;
        const QByteArray quoted =
            QJsonDocument(QJsonArray{text.mid(at, end - at)}).toJson(QJsonDocument::Compact);
        out.append(QByteArrayView(quoted).sliced(2, quoted.size() - 4)); // ["..."]
        at = end;
    }
}

} // namespace

QByteArray copyJson(const PageCopy& c)
{
    QJsonObject o;
    o.insert(QStringLiteral("page"), c.page);
    o.insert(QStringLiteral("kind"), c.kind);
    o.insert(QStringLiteral("name"), c.name);
    o.insert(QStringLiteral("X1"), c.x1);
    o.insert(QStringLiteral("Y1"), c.y1);
    o.insert(QStringLiteral("X2"), c.x2);
    o.insert(QStringLiteral("Y2"), c.y2);
    QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (c.kind == QStringLiteral("Shape"))
        return json;
    // "text" is the last key in the object's order; a text of megabytes is written into
    // the line directly instead of through the document, which holds it three times over.
    json.chop(1);
    json.reserve(json.size() + c.text.size() + 11);
    json.append(",\"text\":\"");
    appendEscaped(json, c.text);
    json.append("\"}");
    return json;
}

} // namespace vortest
