#include "viewer/Viewer.h"

#include "output/frmPreview.h"
#include "platform/vb/Error.h"
#include "report/ReportFile.h"
#include "report/Vorbook.h"

#include <QFileInfo>

namespace {
constexpr int VbErrorObject = int(0x80040000);
}

Viewer::Viewer(QWidget* parent) : QWidget(parent) {}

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
    closePreview();
    if (m_report) {
        m_report->ClearReport();
        m_report.reset();
    }
    auto report = std::make_unique<Vorbook>();
    report->InitNewReport();
    QString error;
    if (!QFileInfo(path).isFile())
        throw vb::Error(VbErrorObject, QStringLiteral("Viewer.OpenReportFile"),
                        QStringLiteral("Report file not found: ") + path);
    if (!LoadReportFile(*report, path, &error)) {
        report->ClearReport();
        throw vb::Error(VbErrorObject, QStringLiteral("Viewer.OpenReportFile"),
                        error.isEmpty() ? QString(QStringLiteral("Not a report file: ") + path)
                                        : QString(QStringLiteral("Can't read ") + path +
                                                  QStringLiteral(": ") + error));
    }
    report->setFileName(path);
    m_report = std::move(report);

    m_preview = new frmPreview(this);
    m_preview->setWindowFlags(Qt::Widget);
    connect(m_preview, &QWidget::windowTitleChanged, this, &Viewer::captionChanged);
    m_preview->setGeometry(rect());
    m_preview->show();
    bool ok = false;
    // The run's failures are shown by the preview itself; a cancelled parameter
    // prompt leaves the control empty.
    m_preview->Init(m_report.get(), true, ok);
    if (!ok)
        closePreview();
}
