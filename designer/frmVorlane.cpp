#include "designer/frmVorlane.h"

#include "designer/frmDesigner.h"
#include "designer/frmOptions.h"
#include "designer/frmSplash.h"
#include "platform/help/HelpViewer.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "report/Vorbook.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace {
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("AppSettings");

double twipsPerPixel(const QWidget* w)
{
    return 1440.0 / double(qMax(1, w->logicalDpiX()));
}
} // namespace

frmVorlane::frmVorlane(DesignerServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Vorlane"));
    m_defaults.Load();
    // The program's message boxes belong to this window.
    m_services.messageBox->owner = this;
    m_services.messageBox->ownerIcon = windowIcon();
    m_childCounter = 0;
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    // A report window that lies partly outside the workspace (the main window was made
    // smaller) stays within reach, its title bar's buttons too: the workspace scrolls.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // After the workspace: its designer windows go before the actions they use.
    m_actions = new DesignerActions(this);
    connect(m_actions, &DesignerActions::triggered, this, &frmVorlane::runCommand);
    buildToolbar();
    buildMenus();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        auto* child = sub ? qobject_cast<frmDesigner*>(sub->widget()) : nullptr;
        showMenusOf(child);
        if (child)
            child->Activated();
        else
            DisableToolbar();
    });
    // Before the stored placement, and on the first start, the window takes most of the
    // screen's free area: nine tenths of its width and of its height.
    const QRect free = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    resize(free.width() * 9 / 10, free.height() * 9 / 10);
    loadPlacement();
    m_recent.Load();
    refreshRecentMenu();
    DisableToolbar();
}

frmVorlane::~frmVorlane()
{
    // The workspace reports its windows going while it is taken down; nothing is
    // left to show their menus in.
    m_mdi->disconnect(this);
    // Windows still open when the program ends go without being asked again.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (auto* child = qobject_cast<frmDesigner*>(sub->widget()))
            child->disconnect(this);
}

void frmVorlane::loadPlacement()
{
    const double tpp = twipsPerPixel(this);
    auto read = [](const char* key, int def) {
        return int(vb::roundHalfEven(
            settings::GetSetting(App, Section, QString::fromLatin1(key), QString::number(def))
                .toDouble()));
    };
    int left = read("WinLeft", 0);
    int top = read("WinTop", 0);
    const int w = read("WinWidth", int(vb::roundHalfEven(width() * tpp)));
    const int h = read("WinHeight", int(vb::roundHalfEven(height() * tpp)));
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Centred on the window's initial size, also for a window stored at exactly 0.
    if (left == 0)
        left = int(vb::roundHalfEven((screen.x() + (screen.width() - width()) / 2.0) * tpp));
    if (top == 0)
        top = int(vb::roundHalfEven((screen.y() + (screen.height() - height()) / 2.0) * tpp));
    m_placement = QRect(left, top, w, h);
    move(int(left / tpp), int(top / tpp));
    if (w != 0 && h != 0)
        resize(int(w / tpp), int(h / tpp));
}

void frmVorlane::savePlacement()
{
    if (isMinimized() || isMaximized())
        return;
    const double tpp = twipsPerPixel(this);
    // What loadPlacement sets: the frame's corner (move) and the window's own size
    // (resize). The corner of the window's own area would put the next start lower by
    // the title bar, and further right by the border, every time.
    const QPoint corner = pos();
    const QRect g = geometry();
    settings::SaveSetting(App, Section, QStringLiteral("WinLeft"),
                          QString::number(qint64(vb::roundHalfEven(corner.x() * tpp))));
    settings::SaveSetting(App, Section, QStringLiteral("WinTop"),
                          QString::number(qint64(vb::roundHalfEven(corner.y() * tpp))));
    settings::SaveSetting(App, Section, QStringLiteral("WinWidth"),
                          QString::number(qint64(vb::roundHalfEven(g.width() * tpp))));
    settings::SaveSetting(App, Section, QStringLiteral("WinHeight"),
                          QString::number(qint64(vb::roundHalfEven(g.height() * tpp))));
}

void frmVorlane::buildToolbar()
{
    m_tbMain = addToolBar(QStringLiteral("tbMain"));
    m_tbMain->setObjectName(QStringLiteral("tbMain"));
    m_tbMain->setIconSize(QSize(22, 22));
    m_actions->fillToolbar(m_tbMain);
}

void frmVorlane::buildMenus()
{
    m_ownMenus = m_actions->mainMenus();
    QMenu* windows = m_actions->windowsMenu();
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { listWindows(windows); });
    showMenusOf(nullptr);
}

// Below the commands of the Windows menu, one item per open report window, the active
// one checked.
void frmVorlane::listWindows(QMenu* windows)
{
    for (QAction* old : windows->actions())
        if (old->property("window").isValid() || old->objectName() == u"mnuWinListSep")
            delete old;
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList();
    if (!subs.isEmpty())
        windows->addSeparator()->setObjectName(QStringLiteral("mnuWinListSep"));
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow* sub = subs[i];
        // The first nine take their digit as access key; a title's own "&" is shown.
        const QString number =
            i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        QAction* a = windows->addAction(
            number + QString(sub->windowTitle()).replace(u'&', QLatin1String("&&")));
        a->setProperty("window", i);
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { showChosenWindow(sub); });
    }
}

void frmVorlane::showChosenWindow(QMdiSubWindow* sub)
{
    // Activating a minimised window leaves it an icon, and one already active is not
    // activated again: it is restored first.
    if (sub->isMinimized())
        sub->showNormal();
    m_mdi->setActiveSubWindow(sub);
    // The workspace gives the keys back to whatever last had them in the window, which
    // may be nothing yet: the designer window hands them to its band.
    if (QWidget* child = sub->widget())
        child->setFocus(Qt::OtherFocusReason);
}

void frmVorlane::showMenusOf(frmDesigner* child)
{
    menuBar()->clear();
    for (QMenu* m : child ? m_actions->designerMenus() : m_ownMenus)
        menuBar()->addMenu(m);
}

QAction* frmVorlane::button(const QString& key) const
{
    return m_actions->toolbarButton(key);
}

void frmVorlane::DisableToolbar()
{
    m_actions->updateActions(DesignerState{});
}

void frmVorlane::clickButton(const QString& key)
{
    QAction* a = button(key);
    if (!a || !a->isEnabled())
        return;
    a->trigger(); // a toggle flips before the command runs
}

void frmVorlane::clickButtonMenu(const QString& buttonKey, const QString& itemKey)
{
    // The button's face becomes the item, which then runs.
    m_actions->chooseDropDownItem(buttonKey, itemKey);
}

void frmVorlane::runCommand(DesignerCommand command)
{
    using C = DesignerCommand;
    switch (command) {
    case C::New:
        NewReport();
        return;
    case C::Open:
        OpenReport(QString());
        return;
    case C::SaveAll:
        SaveAll();
        return;
    case C::CloseAll:
        CloseAll();
        return;
    case C::Options:
        ShowOptions();
        return;
    case C::Exit:
        close();
        return;
    case C::HelpContents:
        mnuHelpContents_Click();
        return;
    case C::About:
        mnuAbout_Click();
        return;
    case C::TileHorizontally:
        tile(true);
        return;
    case C::TileVertically:
        tile(false);
        return;
    case C::Cascade:
        cascade();
        return;
    case C::ArrangeIcons:
        arrangeIcons();
        return;
    default:
        break;
    }
    if (frmDesigner* child = activeDesigner())
        child->runCommand(command);
}

frmDesigner* frmVorlane::activeDesigner() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    return sub ? qobject_cast<frmDesigner*>(sub->widget()) : nullptr;
}

QList<frmDesigner*> frmVorlane::children() const
{
    QList<frmDesigner*> out;
    for (const auto& c : m_children)
        out << c.second;
    return out;
}

frmDesigner* frmVorlane::createChild()
{
    return new frmDesigner(this, m_services, &m_defaults);
}

bool frmVorlane::registerChild(frmDesigner* child)
{
    AdoptChild(child);
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    showNewWindow(sub);
    child->setFocus();
    child->Activated();
    return true;
}

int frmVorlane::cascadeStep(const QMdiSubWindow* sub) const
{
    return qMax(8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
}

void frmVorlane::showNewWindow(QMdiSubWindow* sub)
{
    // Nine tenths of the workspace, one title bar further down and right than the
    // windows already open, and never past the workspace's edges: the workspace would
    // place it for the size it had before, partly outside.
    const QRect area = m_mdi->viewport()->rect();
    const QSize size(qMax(1, area.width() * 9 / 10), qMax(1, area.height() * 9 / 10));
    int others = 0;
    for (QMdiSubWindow* s : m_mdi->subWindowList())
        if (s != sub && s->isVisible() && !s->isMinimized())
            ++others;
    const int offset = others * cascadeStep(sub);
    sub->setGeometry(offset % qMax(1, area.width() - size.width() + 1),
                     offset % qMax(1, area.height() - size.height() + 1), size.width(),
                     size.height());
    sub->show();
    sub->raise();
    m_mdi->setActiveSubWindow(sub);
}

bool frmVorlane::NewReport()
{
    frmDesigner* child = createChild();
    if (!child->NewReport(QString(), QString(), false)) {
        delete child;
        return false;
    }
    return registerChild(child);
}

bool frmVorlane::OpenReport(const QString& spFileName)
{
    if (!spFileName.isEmpty()) {
        for (frmDesigner* child : children()) {
            if (child->Vorlane() && SamePath(child->Vorlane()->FileName(), spFileName)) {
                for (QMdiSubWindow* sub : m_mdi->subWindowList())
                    if (sub->widget() == child)
                        m_mdi->setActiveSubWindow(sub);
                child->setFocus();
                return true;
            }
        }
    }
    frmDesigner* child = createChild();
    QString file = spFileName;
    QString xml;
    if (!child->OpenReport(file, xml, false)) {
        delete child;
        return false;
    }
    return registerChild(child);
}

void frmVorlane::RemoveChild(qint32 ipChildIndex)
{
    const QString key = QStringLiteral("c") + QString::number(ipChildIndex);
    for (qsizetype i = 0; i < m_children.size(); ++i)
        if (m_children[i].first == key) {
            m_children.removeAt(i);
            return;
        }
}

void frmVorlane::RemoveChild(frmDesigner* child)
{
    // A window the automation service made is not among the children; it removes
    // nothing, whatever its number.
    for (qsizetype i = 0; i < m_children.size(); ++i)
        if (m_children[i].second == child) {
            m_children.removeAt(i);
            return;
        }
}

void frmVorlane::AdoptChild(frmDesigner* child)
{
    if (!child || children().contains(child))
        return;
    child->iChildIndex = m_childCounter;
    m_children.append({QStringLiteral("c") + QString::number(m_childCounter), child});
    ++m_childCounter;
}

bool frmVorlane::CloseAll()
{
    // Every designer window in the workspace, those the automation service made
    // included; each asks to save and may refuse.
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* sub : subs) {
        if (!qobject_cast<frmDesigner*>(sub->widget()))
            continue;
        m_mdi->setActiveSubWindow(sub);
        if (!sub->close())
            return false;
    }
    return true;
}

void frmVorlane::SaveAll()
{
    for (frmDesigner* child : children())
        child->SaveReport(QString());
}

void frmVorlane::mnuHelpContents_Click()
{
    ShowHelpTopic(QString());
}

void frmVorlane::mnuAbout_Click()
{
    frmSplash about;
    about.cmdClose->show();
    about.exec();
}

void frmVorlane::ShowOptions()
{
    frmOptions dialog(m_defaults, this);
    dialog.exec();
}

void frmVorlane::AddToRecentList(const QString& spFileName, bool fpAppend)
{
    m_recent.Add(spFileName, fpAppend);
    refreshRecentMenu();
}

void frmVorlane::RemoveFromRecentlist(int index)
{
    m_recent.Remove(index);
    refreshRecentMenu();
}

// The one recent menu sits in the main window's File menu and in the designer windows'.
// Chosen from a designer window's, an entry opens as that window opens it.
void frmVorlane::refreshRecentMenu()
{
    QMenu* menu = m_actions->recentMenu();
    menu->clear();
    const QStringList captions = m_recent.captions();
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = menu->addAction(captions[i]);
        a->setObjectName(QStringLiteral("mnuRecentFile") + QString::number(i));
        const auto open = [this, i] {
            if (frmDesigner* child = activeDesigner())
                child->OpenRecent(i);
            else
                openRecent(i);
        };
        // Queued: opening rebuilds this menu, which deletes the action being triggered.
        connect(a, &QAction::triggered, this, open, Qt::QueuedConnection);
    }
    menu->setEnabled(m_recent.enabled());
}

void frmVorlane::openRecent(int index)
{
    const QString path = m_recent.tags().value(index);
    try {
        if (!OpenReport(path))
            RemoveFromRecentlist(index);
    } catch (const vb::Error& e) {
        ReportError(QString(), QStringLiteral("Open Error"), true, e,
                    MessageBoxPresenter(m_services.messageBox));
    }
}

void frmVorlane::tile(bool horizontally)
{
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized())
            subs << sub;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(subs.size());
    for (int i = 0; i < n; ++i) {
        subs[i]->showNormal();
        // Horizontally: one above the other, each as wide as the workspace.
        if (horizontally)
            subs[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            subs[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

void frmVorlane::arrangeIcons()
{
    // The workspace keeps its minimized windows in a row along its bottom by itself.
}

void frmVorlane::cascade()
{
    // One title bar apart, each window as large as the offsets of the others leave it,
    // but never less than two thirds of the workspace: the offsets start again at the
    // top left when they would push a window past the workspace's edges. The active
    // window goes last, on top.
    QList<QMdiSubWindow*> subs;
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized() && sub != active)
            subs << sub;
    if (active && active->isVisible() && !active->isMinimized())
        subs << active;
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int step = cascadeStep(subs.first());
    const int spread = int(subs.size() - 1) * step;
    const QSize size(qMax(area.width() * 2 / 3, area.width() - spread),
                     qMax(area.height() * 2 / 3, area.height() - spread));
    for (qsizetype i = 0; i < subs.size(); ++i) {
        const int offset = int(i) * step;
        subs[i]->showNormal();
        subs[i]->setGeometry(offset % qMax(1, area.width() - size.width() + 1),
                             offset % qMax(1, area.height() - size.height() + 1), size.width(),
                             size.height());
        subs[i]->raise();
    }
    if (active)
        m_mdi->setActiveSubWindow(active);
}

void frmVorlane::closeEvent(QCloseEvent* event)
{
    if (!CloseAll()) {
        event->ignore();
        return;
    }
    m_recent.Save();
    savePlacement();
    CloseHelp();
    event->accept();
}
