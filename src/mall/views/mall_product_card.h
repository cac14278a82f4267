#pragma once

#include "mall/mall_records.h"
#include "ui/activatable_row.h"

namespace hc {

class ProductPicture;
class RequestLayer;

// One product in the grid: picture, flag, name, subtitle and prices. Opens with a click, Enter or
// Space.
class MallProductCard : public ActivatableRow {
    Q_OBJECT
public:
    static constexpr int cardHeight = 286;

    MallProductCard(const MallProduct& product, QWidget* parent = nullptr);

    const MallProduct& product() const { return m_product; }
    ProductPicture* picture() const { return m_picture; }
    void loadPicture(RequestLayer& requests, const QString& apiHost);

private:
    MallProduct m_product;
    ProductPicture* m_picture;
};

// "{points}积分" when points are offered; "或 ¥{cash}" beside it, or "¥{cash}" alone.
QString productPointsText(const MallProduct& product);
QString productCashText(const MallProduct& product);

} // namespace hc
