#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace hc {

// The price multiplier's slider from 1x to 10x in steps of 0.1, with the line that says what
// the current value means. The tooltip follows the handle in the same form as the value.
class MultiplierSlider : public QWidget {
    Q_OBJECT
public:
    explicit MultiplierSlider(QWidget* parent = nullptr);

    double value() const;
    // Shows a value without reporting it as the doctor's change.
    void setValue(double value);
    QSlider* slider() const { return m_slider; }
    QString currentText() const;

Q_SIGNALS:
    // The doctor moved the slider (pointer or keys).
    void moved(double value);

private:
    void display(double value);

    QSlider* m_slider;
    QLabel* m_current;
    bool m_setting = false;
};

} // namespace hc
