#pragma once

#include <QWidget>

namespace hc {

// Loading placeholder for card lists: cards of a fixed height in a grid, each with an optional
// picture block and three grey bars of 62, 90 and 44 per cent of the card width.
class SkeletonCards : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCards(int count = 6, int cardHeight = 150, bool withPicture = false,
                           QWidget* parent = nullptr);

    void setColumns(int columns);
    static constexpr int barPercents[3] = {62, 90, 44};

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rows() const { return (m_count + m_columns - 1) / m_columns; }

    int m_count;
    int m_cardHeight;
    bool m_withPicture;
    int m_columns = 3;
};

} // namespace hc
