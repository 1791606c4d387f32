#include "widgets/MessageBox.h"

#include "common/ErrorReport.h"
#include "widgets/DialogKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// Design values of the box, in twips.
constexpr int IconLeft = 180;
constexpr int IconTop = 180;
constexpr int LabelLeft = 945;
constexpr int ButtonWidth = 1155;
constexpr int ButtonHeight = 330;
constexpr int MaxTextPixels = 500;

double twipsPerPixel(const QWidget* w)
{
    const double dpi = w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    return 1440.0 / dpi;
}

// The icon of a style; a box without one shows its owner's icon.
QIcon iconFor(int number, const QIcon& ownerIcon)
{
    QStyle* style = QApplication::style();
    switch (number) {
    case 16:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 32:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 48:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 64:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        return ownerIcon.isNull() ? style->standardIcon(QStyle::SP_DesktopIcon) : ownerIcon;
    }
}

bool hasBits(int options, int bits)
{
    return (options & bits) == bits;
}

} // namespace

frmMesajBox::frmMesajBox(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Message"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    m_icon = dialogkit::label(QString(), this);
    m_icon->setObjectName(QStringLiteral("imgIcon"));
    m_label = dialogkit::label(QString(), this);
    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setTextFormat(Qt::PlainText);
    auto* first = dialogkit::button(QString(), this, "cmdCommand0");
    m_buttons.append(first);
    m_results.append(0);
    m_keys.append(QChar());
    connect(first, &QPushButton::clicked, this, [this] { buttonClicked(0); });
}

void frmMesajBox::DisplayMessage(QWidget* frmpOwner, const QString& spMessage, int vbpOptions,
                                 const QString& spCaption, bool fpModeless)
{
    lResponse = 0;
    const double tpp = twipsPerPixel(this);
    auto px = [tpp](double twips) { return int(twips / tpp + 0.5); };

    // Icon and sound: the first of 48, 16, 32, 64 whose bits are all set.
    static const struct
    {
        int bits;
        const char* alias;
    } kinds[] = {{48, "SystemExclamation"},
                 {16, "SystemHand"},
                 {32, "SystemQuestion"},
                 {64, "SystemAsterisk"}};
    m_iconNumber = 15;
    m_soundAlias.clear();
    for (const auto& k : kinds) {
        if (hasBits(vbpOptions, k.bits)) {
            m_iconNumber = k.bits;
            m_soundAlias = QString::fromLatin1(k.alias);
            break;
        }
    }
    if (!m_soundAlias.isEmpty()) {
        if (m_playSound)
            m_playSound(m_soundAlias);
        else
            QApplication::beep();
    }
    const int iconPx = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // ShowMessage gives the box its owner's icon; an icon Qt falls back on is none.
    const QIcon ownerIcon = testAttribute(Qt::WA_SetWindowIcon) ? windowIcon() : QIcon();
    m_icon->setPixmap(iconFor(m_iconNumber, ownerIcon).pixmap(iconPx, iconPx));
    m_icon->setGeometry(px(IconLeft), px(IconTop), iconPx, iconPx);

    // Text width: the natural width of the unwrapped text, at most 500 pixels.
    m_label->setWordWrap(false);
    m_label->setText(withLineBreaks(spMessage));
    m_label->adjustSize();
    const int w = qMin(m_label->sizeHint().width(), MaxTextPixels);
    const int iconLeft = px(IconLeft);
    const int clientWidth = px(LabelLeft) + w + iconLeft;
    m_label->setWordWrap(true);
    m_label->setFixedWidth(w);
    const int labelHeight =
        m_label->heightForWidth(w) > 0 ? m_label->heightForWidth(w) : m_label->sizeHint().height();
    m_label->setFixedHeight(labelHeight);

    // Vertical centring of text and icon.
    int t, h;
    if (labelHeight > iconPx) {
        m_label->move(px(LabelLeft), px(IconTop));
        m_icon->move(iconLeft, px(IconTop) + (labelHeight - iconPx) / 2);
        t = m_label->y();
        h = labelHeight;
    } else {
        m_label->move(px(LabelLeft), px(IconTop) + (iconPx - labelHeight) / 2);
        t = px(IconTop);
        h = iconPx;
    }
    const int b = 2 * t + h;
    if (!spCaption.isEmpty())
        setWindowTitle(spCaption);
    // A short text under a long title: the box widens so the frame does not cut the title.
    const int titled = qMax(clientWidth, dialogkit::titleWidth(this));

    if (frmpOwner && parentWidget() != frmpOwner)
        setParent(frmpOwner, windowFlags());

    if (fpModeless) {
        m_buttons[0]->hide();
        setFixedSize(titled, b + t);
        setModal(false);
        show();
        return;
    }

    // Buttons of the set; the tests run in this order so 6 gives Yes/No and 7 Retry/Cancel.
    int count = 0;
    m_cancelIndex = -1;
    if (hasBits(vbpOptions, 5)) {
        AddButton(count, QStringLiteral("&Retry"), u'r', MsgResult::Retry, true, false);
        AddButton(count, QStringLiteral("&Cancel"), u'c', MsgResult::Cancel, false, true);
        lResponse = MsgResult::Cancel;
    } else if (hasBits(vbpOptions, 4)) {
        AddButton(count, QStringLiteral("&Yes"), u'y', MsgResult::Yes, true, false);
        if (vbpOptions & MsgStyle::YesToAll)
            AddButton(count, QStringLiteral("Ye&s to All"), u's', MsgResult::YesToAll, false,
                      false);
        AddButton(count, QStringLiteral("&No"), u'n', MsgResult::No, false, true);
        if (vbpOptions & MsgStyle::NoToAll)
            AddButton(count, QStringLiteral("N&o to All"), u'o', MsgResult::NoToAll, false, false);
        lResponse = MsgResult::No;
    } else if (hasBits(vbpOptions, 3)) {
        AddButton(count, QStringLiteral("&Yes"), u'y', MsgResult::Yes, true, false);
        if (vbpOptions & MsgStyle::YesToAll)
            AddButton(count, QStringLiteral("Ye&s to All"), u's', MsgResult::YesToAll, false,
                      false);
        AddButton(count, QStringLiteral("&No"), u'n', MsgResult::No, false, false);
        if (vbpOptions & MsgStyle::NoToAll)
            AddButton(count, QStringLiteral("N&o to All"), u'o', MsgResult::NoToAll, false, false);
        AddButton(count, QStringLiteral("&Cancel"), u'c', MsgResult::Cancel, false, true);
        lResponse = MsgResult::Cancel;
    } else if (vbpOptions & 2) {
        AddButton(count, QStringLiteral("&Abort"), u'a', MsgResult::Abort, false, true);
        AddButton(count, QStringLiteral("&Retry"), u'r', MsgResult::Retry, true, false);
        AddButton(count, QStringLiteral("&Ignore"), u'i', MsgResult::Ignore, false, false);
        lResponse = MsgResult::Abort;
    } else if (vbpOptions & 1) {
        AddButton(count, QStringLiteral("&OK"), u'o', MsgResult::OK, true, false);
        AddButton(count, QStringLiteral("&Cancel"), u'c', MsgResult::Cancel, false, true);
        lResponse = MsgResult::Cancel;
    } else {
        AddButton(count, QStringLiteral("&OK"), u'o', MsgResult::OK, true, true);
        lResponse = MsgResult::OK;
    }

    // Button row, centred; the box widens to hold five buttons with its side margins.
    const int g = iconLeft / 2;
    const int bw = px(ButtonWidth);
    const int bh = px(ButtonHeight);
    const int n = count;
    const int r = (n - 1) * g + n * bw;
    int width = titled;
    if (2 * iconLeft + r > width)
        width = r + 2 * iconLeft;
    const int height = b + bh + t;
    setFixedSize(width, height);
    for (int i = 0; i < n; ++i) {
        QPushButton* button = m_buttons[i];
        button->setGeometry((width - r) / 2 + i * (bw + g), b, bw, bh);
        button->setVisible(true);
    }
    setModal(true);
    exec();
}

void frmMesajBox::AddButton(int& count, const QString& caption, QChar key, int result,
                            bool isDefault, bool isCancel)
{
    if (count >= 1 && count >= m_buttons.size()) {
        const int index = int(m_buttons.size());
        const QByteArray name = "cmdCommand" + QByteArray::number(index);
        auto* button = dialogkit::button(QString(), this, name.constData());
        button->hide();
        m_buttons.append(button);
        m_results.append(0);
        m_keys.append(QChar());
        connect(button, &QPushButton::clicked, this, [this, index] { buttonClicked(index); });
    }
    QPushButton* button = m_buttons[count];
    m_results[count] = result;
    m_keys[count] = key;
    button->setText(caption);
    button->setDefault(isDefault);
    if (isDefault)
        button->setFocus();
    if (isCancel)
        m_cancelIndex = count;
    ++count;
}

void frmMesajBox::buttonClicked(int index)
{
    lResponse = m_results.value(index);
    hide();
    if (isModal())
        done(lResponse);
}

void frmMesajBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_cancelIndex >= 0)
            buttonClicked(m_cancelIndex);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (int i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons[i]->isVisible() && m_buttons[i]->isDefault()) {
                buttonClicked(i);
                return;
            }
        }
        return;
    }
    QString text = event->text();
    if (text.isEmpty() && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        text = QChar(char16_t(event->key()));
    if (text.size() != 1) {
        QDialog::keyPressEvent(event);
        return;
    }
    QChar c = text.at(0);
    // On a Turkish keyboard both I keys (dotted and dotless) answer as "i".
    c = (c == QChar(0x0130) || c == QChar(0x0131)) ? QChar(u'i') : c.toLower();
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isVisible() && m_keys.value(i) == c) {
            buttonClicked(i);
            return;
        }
    }
}

void frmMesajBox::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar keeps the preset answer.
    event->accept();
    if (isModal())
        done(lResponse);
}

int ShowMessage(MessageBoxServices& services, const QString& spMessage, int vbpOptions,
                const QString& spCaption, bool fpModeless)
{
    QWidget* owner = services.owner.data();
    if (fpModeless) {
        UnloadModelessMessage(services);
        auto* box = new frmMesajBox(owner);
        services.modeless = box;
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setSoundPlayer(services.playSound);
        if (!services.ownerIcon.isNull())
            box->setWindowIcon(services.ownerIcon);
        box->DisplayMessage(owner, spMessage, vbpOptions, spCaption, true);
        return 0;
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    frmMesajBox box(owner);
    box.setSoundPlayer(services.playSound);
    if (!services.ownerIcon.isNull())
        box.setWindowIcon(services.ownerIcon);
    box.DisplayMessage(owner, spMessage, vbpOptions, spCaption, false);
    box.repaint();
    return box.lResponse;
}

int ShowMessage(const QString& spMessage, int vbpOptions, const QString& spCaption, QWidget* owner)
{
    MessageBoxServices services;
    services.owner = owner;
    return ShowMessage(services, spMessage, vbpOptions, spCaption, false);
}

void UnloadModelessMessage(MessageBoxServices& services)
{
    delete services.modeless.data();
    services.modeless = nullptr;
}

frmMesajBox* ModelessMessage(const MessageBoxServices& services)
{
    return services.modeless.data();
}

QString messageWithReason(const QString& message, const QString& reason)
{
    if (reason.isEmpty())
        return message;
    return message + QStringLiteral("\n\n") + reason;
}

MessagePresenter MessageBoxPresenter(std::shared_ptr<MessageBoxServices> services)
{
    if (!services)
        services = std::make_shared<MessageBoxServices>();
    return [services](const QString& text, int style, const QString& caption) {
        ShowMessage(*services, text, style, caption, false);
    };
}
