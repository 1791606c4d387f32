/*
 * Builds a fixed-size frameless window with the program's title, a subtitle and a version line,
 * all placed at absolute pixel positions. Its Close button starts hidden and accepts the dialog
 * when pressed. DrawPage writes versionText into LabelName and processes pending events, so the
 * text can show before other work goes on.
 */
#include "designer/frmSplash.h"

#include "widgets/DialogKit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVersionNumber>

frmSplash::frmSplash(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    // 7830 x 4950 twips at 96 dpi.
    setFixedSize(522, 330);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
    setAutoFillBackground(true);
    auto* title = dialogkit::label(QStringLiteral("Vorlane"), this);
    QFont big(QStringLiteral("Verdana"), 28, QFont::Bold);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 24, width(), 70);
    auto* sub = dialogkit::label(QStringLiteral("Banded report designer"), this);
    sub->setAlignment(Qt::AlignCenter);
    sub->setGeometry(0, 92, width(), 20);
    LabelName = dialogkit::label(QString(), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setFont(QFont(QStringLiteral("Verdana"), 12, QFont::Bold));
    LabelName->setAlignment(Qt::AlignCenter);
    LabelName->setGeometry(170, 102, 179, 30);
    // Moved down to y 128 after its geometry is set, keeping x 170, width 179 and height 30.
    LabelName->move(LabelName->x(), 128);
    cmdClose = dialogkit::button(QStringLiteral("Close"), this, "cmdClose");
    cmdClose->setGeometry(410, 220, 79, 27);
    // Close serves as both the Enter button and the Esc button.
    dialogkit::dialogKeys(this, cmdClose, cmdClose);
    cmdClose->hide();
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    DrawPage();
}

QString frmSplash::versionText()
{
    // Only major and minor are shown: an application version "2.7.13" gives "Vorlane Version 2.7".
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("Vorlane Version ") + QString::number(v.majorVersion()) +
           QStringLiteral(".") + QString::number(v.minorVersion());
}

void frmSplash::DrawPage()
{
    LabelName->setText(versionText());
    // Pending events are processed so the new text is painted at once.
    QCoreApplication::processEvents();
}
