#pragma once

#include <QWidget>

class QScrollBar;

// A numeric up-down control made of one vertical scroll bar. The bar is inverted:
// its position grows downwards while the value grows upwards, so
// Value = Max - position + 1.
class VorSpin : public QWidget
{
    Q_OBJECT
public:
    explicit VorSpin(QWidget* parent = nullptr);

    int Min() const;
    void setMin(int ipMin);
    int Max() const;
    void setMax(int ipMax);
    int Increment() const;
    void setIncrement(int ipIncrement);
    int Value() const;
    // Raises 380 ("Invalid property value") for a value outside 1..Max-Min+1.
    void setValue(int ipValue);

    QScrollBar* scrollBar() const { return m_bar; }

Q_SIGNALS:
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollBar* m_bar;
};
