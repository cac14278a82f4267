#pragma once

#include <QList>
#include <QWidget>

namespace hc {

// Loading placeholder for tables: rows of cells laid out in the caller's columns. The bar of
// cell c in row r (both from 1) takes the width at (c + r) mod 7 of 58, 46, 70, 38, 54, 42,
// 30 per cent. Announced to assistive technology as a status "加载中".
class SkeletonRows : public QWidget {
    Q_OBJECT
public:
    // `columns` are relative widths of the cells; empty means equal columns.
    explicit SkeletonRows(int rows = 7, int cells = 7, QList<int> columns = {},
                          QWidget* parent = nullptr);

    static int barPercent(int row, int cell);
    // The cells' rectangles in a row of the given width, as laid out.
    QList<QRect> cellRects(int width, int top) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rows;
    int m_cells;
    QList<int> m_columns;
};

} // namespace hc
