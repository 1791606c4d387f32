#include "viewer/frmViewer.h"

#include "platform/vb/Error.h"
#include "platform/vb/Units.h"
#include "widgets/DialogKit.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

#include <cmath>

frmViewer::frmViewer(QWidget* parent, ViewerServices services)
    : QWidget(parent), Viewer1(new Viewer(this, std::move(services))), m_menuBar(new QMenuBar(this))
{
    setWindowTitle(QString());
    // The menu stays whatever the viewer shows, so another report can always be opened.
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    QAction* open =
        file->addAction(QStringLiteral("&Open..."), this, [this] { OpenFile(QString()); });
    open->setObjectName(QStringLiteral("mnuOpen"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    exit->setObjectName(QStringLiteral("mnuExit"));

    // Large enough for an A4 page at actual size with the preview's scroll bar and a
    // margin around the page, and for the menu and the toolbar above it, as far as the
    // screen's free area allows; centred on it.
    const QScreen* screen = this->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const auto pixels = [](double mm, int dpi) {
        return int(std::ceil(mm / vb::MillimetresPerInch * qMax(1, dpi)));
    };
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int margin = 20;
    const int menu = m_menuBar->sizeHint().height();
    const int toolbar = 2 * menu; // not built yet; about twice the menu's height
    const QSize wanted(pixels(210, logicalDpiX()) + bar + 2 * margin,
                       menu + toolbar + pixels(297, logicalDpiY()) + 2 * margin);
    const QSize size = wanted.boundedTo(free.size());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, free));
    // The embedded preview has no title bar of its own: its caption follows the path.
    connect(Viewer1, &Viewer::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(m_path + QStringLiteral(" - ") + caption);
    });
}

QString frmViewer::commandLine(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

void frmViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const float tppX = 1440.0f / float(qMax(1, logicalDpiX()));
    const float tppY = 1440.0f / float(qMax(1, logicalDpiY()));
    const int menu = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), menu);
    Viewer1->Move(0, menu * tppY, width() * tppX, qMax(0, height() - menu) * tppY);
}

void frmViewer::OpenFile(QString path)
{
    if (!path.isEmpty()) {
        if (path.startsWith(QLatin1Char('"')))
            path.remove(0, 1);
        if (path.endsWith(QLatin1Char('"')))
            path.chop(1);
    } else {
        // The filter shows the reports ("*.vor"); the name box starts empty.
        dialogkit::FileDialog dlg(this, dialogkit::FileDialog::Open);
        dlg.setNameFilters(
            {QStringLiteral("Report Files (*.vor)"), QStringLiteral("XML Files (*.xml)")});
        dlg.setDefaultSuffix(QStringLiteral("vor"));
        path = dlg.run();
        if (path.isEmpty())
            return;
    }
    dialogkit::WaitCursor wait;
    m_path = path;
    setWindowTitle(path);
    try {
        Viewer1->OpenReportFile(path);
        wait.restore();
    } catch (const vb::Error& err) {
        wait.restore();
        ShowMessage(err.description(), MsgStyle::Exclamation, programName());
    } catch (const std::exception& ex) {
        wait.restore();
        ShowMessage(QString::fromLocal8Bit(ex.what()), MsgStyle::Exclamation, programName());
    }
}
