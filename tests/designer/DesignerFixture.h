#pragma once

#include "designer/DesignerServices.h"
#include "designer/VorGroupSection.h"
#include "designer/frmDesigner.h"
#include "designer/frmVorlane.h"
#include "objects/ObjectClipboard.h"
#include "platform/settings/Settings.h"
#include "report/ReportServices.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A main window with answers ready for its dialogs: the message boxes (by button
// caption, "Yes", "No", "Cancel", "OK" by default), the file dialogs and the input
// box. Every box shown is recorded as "title|text".
struct DesignerFixture
{
    QStringList messages;
    QStringList answers; // the next boxes' buttons, in order; OK/first otherwise
    QString openAnswer;  // the Open dialog's file; empty: cancelled
    QString saveAnswer;  // the Save As dialog's file; empty: cancelled
    QString inputAnswer; // the input box's text (refused: the box is cancelled)
    int saveDialogs = 0;
    QString saveStart; // the file the last Save As dialog was to start at
    QTimer closer;
    std::unique_ptr<frmVorlane> main;

    // `adjust` changes the services before the main window gets them.
    explicit DesignerFixture(const std::function<void(DesignerServices&)>& adjust = {})
    {
        QObject::connect(&closer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<frmMesajBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            messages << box->windowTitle() + QLatin1Char('|') + box->messageLabel()->text();
            const QString want = answers.isEmpty() ? QString() : answers.takeFirst();
            for (QPushButton* b : box->buttons())
                if (want.isEmpty() || b->text().remove(QLatin1Char('&')) == want) {
                    b->click();
                    return;
                }
        });
        closer.start(5);
        DesignerServices s = services();
        if (adjust)
            adjust(s);
        main = std::make_unique<frmVorlane>(std::move(s));
        main->resize(900, 700);
        main->show();
        main->activateWindow();
        // A wait, not a check: the cases that need the focus check it themselves.
        (void)QTest::qWaitForWindowActive(main.get());
    }

    ~DesignerFixture()
    {
        // Whatever is still open goes without questions.
        for (frmDesigner* d : main->children())
            if (d->Vorlane())
                d->Vorlane()->setIsDirty(false);
        main->close();
    }

    DesignerServices services()
    {
        DesignerServices s;
        s.messageBox->playSound = [](const QString&) {};
        s.preview.messageBox = s.messageBox;
        auto reports = std::make_shared<ReportServices>();
        reports->messagePresenter = MessageBoxPresenter(s.messageBox);
        reports->newFieldTextFormat = [this] { return main->defaults().Get(0).Format; };
        s.reports = reports;
        s.clipboard = std::make_shared<ObjectClipboard>();
        s.openFileName = [this](QWidget*, const QString&) { return openAnswer; };
        s.saveFileName = [this](QWidget*, const QString& initial) {
            ++saveDialogs;
            saveStart = initial;
            return saveAnswer;
        };
        // The answer typed and OK pressed; one the command's check refuses is followed
        // by Cancel, as a user leaves the box.
        s.inputBox = [this](QWidget*, const QString&, const QString&,
                            const DesignerServices::InputCheck& accepts) {
            if (accepts && !accepts(main.get(), inputAnswer))
                return QString();
            return inputAnswer;
        };
        return s;
    }

    frmDesigner* active() const { return main->activeDesigner(); }

    // Gives a band the focus the way a click does; a message box that just closed may
    // have left no window active.
    void focus(QWidget* band)
    {
        main->activateWindow();
        (void)QTest::qWaitForWindowActive(main.get());
        band->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
};
