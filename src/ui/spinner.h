#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace hc {

// A turning arc that shows work under way; it turns only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size, QWidget* parent = nullptr);

    // The arc's colour; the track is a pale tint of it. The theme's primary colour by default.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_turn;
    int m_angle = 0;
    QColor m_color;
    QColor m_track;
};

} // namespace hc
