#pragma once

#include "core/result.h"
#include "mall/mall_records.h"

#include <QCoroTask>

namespace hc {

class ServiceClient;

// Who receives an order: the doctor's default address, or a recipient typed by hand.
struct MallRecipient {
    QString name;
    QString phone;
    QString address;
};

struct MallOrderRequest {
    qint64 productId = 0;
    int quantity = 1;
    MallPaymentMode paymentMode = MallPaymentMode::Points;
    std::optional<qint64> addressId;
    MallRecipient recipient; // when there is no address id

    QJsonObject toJson() const;
};

// The points mall's service calls.
class PointMallService {
public:
    static constexpr int productPageSize = 80;

    explicit PointMallService(ServiceClient& client) : m_client(client) {}

    // Nothing when the call failed or its data is not an object.
    QCoro::Task<std::optional<MallSummary>> getPointMallSummary();
    // The products of a category (all without one) whose text matches the keyword. A failed call
    // is a failure, not an empty shelf.
    QCoro::Task<Result<QList<MallProduct>>> getPointMallProducts(std::optional<qint64> categoryId,
                                                                 QString keyword);
    QCoro::Task<std::optional<MallProduct>> getPointMallProductDetail(qint64 id);
    QCoro::Task<Result<MallOrder>> createPointMallOrder(MallOrderRequest order);

private:
    ServiceClient& m_client;
};

} // namespace hc
