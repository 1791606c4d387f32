/*
 * Wraps one vertical QScrollBar as an up-down number control whose value runs opposite to the
 * bar's position; every bar move, including one made by setValue, emits Change.
 */
#include "widgets/VorSpin.h"

#include "platform/vb/Error.h"

#include <QScrollBar>

VorSpin::VorSpin(QWidget* parent) : QWidget(parent), m_bar(new QScrollBar(Qt::Vertical, this))
{
    // Until setMin and setMax are called, positions run 0..32767.
    m_bar->setRange(0, 32767);
    m_bar->setValue(0);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(1);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] { Q_EMIT Change(); });
    m_bar->setGeometry(rect());
}

// Bounds and positions are stored as 16-bit values, as the bar holds them.
static int as16(int v)
{
    return qint16(quint16(v));
}

int VorSpin::Min() const
{
    return m_bar->minimum();
}

void VorSpin::setMin(int ipMin)
{
    m_bar->setMinimum(as16(ipMin));
}

int VorSpin::Max() const
{
    return m_bar->maximum();
}

void VorSpin::setMax(int ipMax)
{
    m_bar->setMaximum(as16(ipMax));
}

int VorSpin::Increment() const
{
    return m_bar->singleStep();
}

void VorSpin::setIncrement(int ipIncrement)
{
    m_bar->setSingleStep(ipIncrement);
    m_bar->setPageStep(ipIncrement);
}

int VorSpin::Value() const
{
    // With Max 10, a bar at position 3 reads as value 8, and position 10 reads as 1.
    return Max() - m_bar->value() + 1;
}

void VorSpin::setValue(int ipValue)
{
    // With Min 0 and Max 10, values 1..11 map to positions 10..0; value 12 maps to -1 and throws.
    const int position = as16(Max() - ipValue + 1);
    if (position < Min() || position > Max())
        throw vb::Error(380, QStringLiteral("VorSpin.Value"),
                        QStringLiteral("Invalid property value"));
    m_bar->setValue(position);
}

void VorSpin::resizeEvent(QResizeEvent*)
{
    m_bar->setGeometry(0, 0, width(), height());
}
