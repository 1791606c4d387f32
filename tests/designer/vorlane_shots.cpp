// Opens a report in the designer and saves pictures of what the user sees: the
// designer window with the report's bands and objects, the same with the objects of
// one band selected, the window's menus, the Object List, the window with each property
// dialog open over it, the first page of the preview, and the workspace with a second
// report after Windows › Cascade. Usage: vorlane_shots REPORT
// OUT-PREFIX; tests/designer-screenshots.sh runs it under a virtual X server.
#include "designer/DesignerServices.h"
#include "designer/VorGroupSection.h"
#include "designer/frmDesigner.h"
#include "designer/frmObjectsList.h"
#include "designer/frmVorlane.h"
#include "objects/VorObjects.h"
#include "preview/frmPreview.h"
#include "report/Vorbook.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {
bool save(QWidget* w, const QString& file)
{
    QTest::qWait(300);
    const bool ok = w->grab().save(file);
    std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
    return ok;
}

// Runs a designer command that opens a modal dialog, and pictures the screen with the
// dialog over the window (on its tab `tab` when it has tabs), then closes the dialog.
bool shootDialog(frmDesigner* d, const char* command, int tab, const QString& file)
{
    bool ok = false;
    QTimer::singleShot(800, [&ok, tab, file] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            std::fprintf(stderr, "vorlane_shots: no dialog for %s\n", qPrintable(file));
            return;
        }
        if (auto* tabs = dialog->findChild<QTabWidget*>())
            tabs->setCurrentIndex(tab);
        QTest::qWait(300);
        ok = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(file));
        dialog->close();
    });
    d->action(QString::fromLatin1(command))->trigger();
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorlane_shots REPORT OUT-PREFIX\n");
        return 2;
    }
    const QString report = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    frmVorlane* mainWindow = nullptr;
    frmVorlane window(designerServices([&mainWindow]() -> const DataTypeDefaults* {
        return mainWindow ? &mainWindow->defaults() : nullptr;
    }));
    mainWindow = &window;
    window.setGeometry(QRect(20, 20, 1200, 900));
    window.show();
    if (!window.OpenReport(report)) {
        std::fprintf(stderr, "vorlane_shots: %s did not open\n", qPrintable(report));
        return 1;
    }
    window.workspace()->activeSubWindow()->showMaximized();
    bool ok = save(&window, out + QStringLiteral("-designer.png"));

    // The objects of the body band selected, the first one as primary.
    frmDesigner* d = window.activeDesigner();
    VorGroupSection* body = d->band(0);
    body->setFocus();
    d->SelectAllCommand(0);
    ok = save(&window, out + QStringLiteral("-selected.png")) && ok;

    // The window's menus as they drop down, and the Object List on the body band.
    for (QMenu* menu : d->menus()) {
        menu->popup(window.mapToGlobal(QPoint(40, 40)));
        QString name = menu->title().remove(QLatin1Char('&')).remove(QLatin1Char(' '));
        ok = save(menu, out + QStringLiteral("-menu-") + name + QStringLiteral(".png")) && ok;
        menu->hide();
    }
    QTimer::singleShot(800, [&ok, out] {
        if (auto* list = qobject_cast<frmObjectsList*>(QApplication::activeModalWidget())) {
            ok = save(list, out + QStringLiteral("-objectlist.png")) && ok;
            list->reject();
        }
    });
    d->ObjectList();

    // The property dialogs over the window: the primary selected object's, the body
    // band's and its group's (their script tabs), the report's (its script tab).
    ok = shootDialog(d, "mnuObjectProperties", 0, out + QStringLiteral("-object.png")) && ok;
    ok = shootDialog(d, "mnuSectionProperties", 1, out + QStringLiteral("-section.png")) && ok;
    ok = shootDialog(d, "mnuGroupProperties", 2, out + QStringLiteral("-group.png")) && ok;
    ok = shootDialog(d, "mnuReportProperties", 2, out + QStringLiteral("-report.png")) && ok;

    // The preview's first page (F5), closed again once it has been pictured.
    QTimer::singleShot(1500, [&ok, out] {
        if (auto* preview = qobject_cast<frmPreview*>(QApplication::activeModalWidget())) {
            ok = save(preview, out + QStringLiteral("-preview.png")) && ok;
            preview->close();
        } else {
            std::fprintf(stderr, "vorlane_shots: no preview window\n");
            ok = false;
        }
    });
    d->Preview();

    // A second, new report (named in its properties dialog, then OK), then Windows ›
    // Cascade: the screen with both windows in the workspace.
    QTimer::singleShot(800, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtName")))
            name->setText(QStringLiteral("Second"));
        if (auto* connection = dialog->findChild<QLineEdit*>(QStringLiteral("txtConnection")))
            connection->setText(QStringLiteral("Provider=SQLite;Data Source=example.sqlite"));
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdUpdate")))
            ok->click();
    });
    if (window.NewReport()) {
        window.activeDesigner()->action(QStringLiteral("mnuWinCascade"))->trigger();
        QTest::qWait(300);
        const bool shot = QGuiApplication::primaryScreen()->grabWindow(0).save(
            out + QStringLiteral("-cascade.png"));
        std::printf("%s %s\n", shot ? "saved" : "could not save",
                    qPrintable(out + QStringLiteral("-cascade.png")));
        ok = shot && ok;
    } else {
        std::fprintf(stderr, "vorlane_shots: no new report\n");
        ok = false;
    }

    for (frmDesigner* child : window.children())
        if (child->Vorlane())
            child->Vorlane()->setIsDirty(false);
    return ok ? 0 : 1;
}
