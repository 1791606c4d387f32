#include "viewer/Viewer.h"

#include "platform/vb/Error.h"
#include "preview/frmPreview.h"
#include "report/ReportFile.h"
#include "report/Vorbook.h"

#include <QFileInfo>
#include <optional>

Viewer::Viewer(QWidget* parent, ViewerServices services)
    : QWidget(parent), m_services(std::move(services))
{
    // The control tells what went wrong in words: a failed print as well.
    m_services.preview.printErrorNumber = false;
    newPreview();
}

Viewer::~Viewer()
{
    closePreview();
    if (m_report)
        m_report->ClearReport();
}

void Viewer::closePreview()
{
    // The preview clears the report's pages when it goes, so it goes first.
    delete m_preview;
    m_preview = nullptr;
}

void Viewer::newPreview()
{
    // Until a run is shown in it the preview is empty, its toolbar's buttons off: the
    // control never turns into a bare grey area.
    closePreview();
    m_preview = new frmPreview(this, m_services.printers, m_services.preview);
    m_preview->setWindowFlags(Qt::Widget);
    connect(m_preview, &QWidget::windowTitleChanged, this, &Viewer::captionChanged);
    m_preview->setGeometry(rect());
    m_preview->show();
}

void Viewer::Move(float left, float top, float width, float height)
{
    const float tpp = 1440.0f / float(qMax(1, logicalDpiX()));
    const float tppY = 1440.0f / float(qMax(1, logicalDpiY()));
    setGeometry(int(std::lround(left / tpp)), int(std::lround(top / tppY)),
                int(std::lround(width / tpp)), int(std::lround(height / tppY)));
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_preview)
        m_preview->setGeometry(rect());
}

void Viewer::OpenReportFile(QString& path)
{
    // The old preview goes before its report, as it clears the report's pages.
    newPreview();
    if (m_report) {
        m_report->ClearReport();
        m_report.reset();
    }
    if (!QFileInfo(path).isFile())
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Viewer.OpenReportFile"),
                        QStringLiteral("Report file not found: ") + path);
    auto report = std::make_unique<Vorbook>();
    report->setServices(m_services.reports);
    report->setPrinterCatalogue(m_services.printers);
    QString error;
    if (!LoadReportFile(*report, path, &error))
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("Viewer.OpenReportFile"),
                        QStringLiteral("Can't open ") + path + QStringLiteral(":\n") + error);
    m_report = std::move(report);

    // The run's failure goes to our caller, who shows it; a cancelled parameter
    // prompt leaves the control empty without one.
    std::optional<vb::Error> failure;
    m_preview->setErrorHandler([&failure](const vb::Error& e) { failure = e; });
    bool ok = false;
    m_preview->Init(m_report.get(), true, ok);
    m_preview->setErrorHandler({});
    if (ok)
        return;
    newPreview();
    if (failure)
        throw failure->reraisedFrom(QStringLiteral("Viewer.OpenReportFile->"));
}
