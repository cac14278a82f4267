#pragma once

#include <QToolButton>

class QVariantAnimation;

namespace hc {

// The round "刷新" button of a page header; its icon turns while a load runs.
class RefreshButton : public QToolButton {
    Q_OBJECT
public:
    explicit RefreshButton(QWidget* parent = nullptr);

    void setLoading(bool loading);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
    int m_angle = 0;
};

} // namespace hc
