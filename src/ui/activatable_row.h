#pragma once

#include <QFrame>

namespace hc {

// A row the doctor opens with a click, Enter or Space; it takes the focus like a button.
class ActivatableRow : public QFrame {
    Q_OBJECT
public:
    explicit ActivatableRow(QWidget* parent = nullptr);

Q_SIGNALS:
    void triggered();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace hc
