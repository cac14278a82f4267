#pragma once

#include <QWidget>

class QVariantAnimation;

namespace hc {

// A turning arc that shows work under way; it turns only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_turn;
    int m_angle = 0;
};

} // namespace hc
