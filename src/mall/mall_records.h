#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What the points mall reads from the service.
namespace hc {

struct MallCategory {
    qint64 id = 0;
    QString name;
};

enum class MallPaymentMode { Points, Cash };

struct MallProduct {
    qint64 id = 0;
    QString name;
    QString subtitle;
    QString description;
    QString imageUrl;
    std::optional<QString> proxyImageUrl;
    qint64 pointsPrice = 0; // points per piece
    double cashPrice = 0;   // yuan per piece
    qint64 stock = 0;       // negative: unlimited
    QString paymentModes;   // "points,cash" when the service names none
    bool isFeatured = false;
    bool isHot = false;

    static MallProduct fromJson(const QJsonValue& value);
    bool offers(MallPaymentMode mode) const;
    // Offered for points, for cash, or both; a product offering neither cannot be ordered.
    bool purchasable() const;
    // Points first whenever they are offered.
    MallPaymentMode firstMode() const;
};

struct MallSummary {
    std::optional<QJsonObject> pointSummary;
    QList<MallCategory> categories;

    static MallSummary fromJson(const QJsonObject& data);
    // The header figures, with their defaults when the service gave none.
    qint64 currentPoints() const;
    QString levelName() const;
    QString discountText() const;
};

struct MallOrder {
    qint64 id = 0;
    QString orderNo;
    MallPaymentMode paymentMode = MallPaymentMode::Points;
    double totalAmount = 0;

    // An answer without a known payment mode keeps the mode the order was placed in.
    static MallOrder fromJson(const QJsonObject& data, MallPaymentMode sentMode);
};

QString paymentModeName(MallPaymentMode mode);

// The address a product's picture is fetched from; empty when it has none.
QString productImageAddress(const MallProduct& product, const QString& apiHost);

// The quantity stepper: at least one piece, at most the stock when the stock is above 0.
bool canDecreaseQuantity(int quantity);
bool canIncreaseQuantity(int quantity, qint64 stock);
// Paying in points, one more piece must still be covered by the points at hand (when known).
bool pointsCoverOneMore(int quantity, qint64 pointsPrice, std::optional<qint64> available);

// "合计 120 积分" or "合计 ¥59.80" for a quantity.
QString mallTotalText(const MallProduct& product, MallPaymentMode mode, int quantity);
// "库存充足" for an unlimited stock, else "库存 {stock}".
QString stockText(qint64 stock);

} // namespace hc
