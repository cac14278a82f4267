#pragma once

#include <optional>

#include "mall/mall_records.h"
#include "ui/base_modal.h"

class QLabel;
class QPushButton;

namespace hc {

class ActivatableRow;
class BusyButton;
class ProductPicture;
class RequestLayer;

// A product's detail with its payment choices, the quantity stepper, the total and the order
// button. The page places the order; the dialog only asks for it.
class MallProductDialog : public BaseModal {
    Q_OBJECT
public:
    explicit MallProductDialog(QWidget* host);

    void showProduct(const MallProduct& product, RequestLayer& requests, const QString& apiHost);
    // The doctor's points at hand, which bound the pieces exchanged for points.
    void setAvailablePoints(std::optional<qint64> points);
    const MallProduct& product() const { return m_product; }
    MallPaymentMode mode() const { return m_mode; }
    int quantity() const { return m_quantity; }
    void setBusy(bool busy);

    void chooseMode(MallPaymentMode mode);
    QPushButton* minusButton() const { return m_minus; }
    QPushButton* plusButton() const { return m_plus; }
    BusyButton* orderButton() const { return m_order; }
    ActivatableRow* modeChoice(MallPaymentMode mode) const;
    QLabel* totalLabel() const { return m_total; }

Q_SIGNALS:
    void orderRequested(hc::MallPaymentMode mode, int quantity);

private:
    bool canAddOne() const;
    ActivatableRow* makeChoice(const QString& title, QLabel** line);
    void step(int by);
    void render();

    MallProduct m_product;
    MallPaymentMode m_mode = MallPaymentMode::Points;
    int m_quantity = 1;
    std::optional<qint64> m_availablePoints;
    bool m_busy = false;
    ProductPicture* m_picture;
    QLabel* m_name;
    QLabel* m_subtitle;
    QLabel* m_pointsTag;
    QLabel* m_stockTag;
    QLabel* m_description;
    ActivatableRow* m_pointsChoice;
    QLabel* m_pointsLine = nullptr;
    ActivatableRow* m_cashChoice;
    QLabel* m_cashLine = nullptr;
    QPushButton* m_minus;
    QLabel* m_quantityLabel;
    QPushButton* m_plus;
    QLabel* m_total;
    BusyButton* m_order;
};

} // namespace hc
