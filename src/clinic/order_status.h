#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// The words, tones and colours that name an order's state on every screen, and the predicates
// that decide what may be done with it.
namespace hc {

class Clock;

enum class StatusTone { Success, Warning, Error, Info, Primary, Secondary };
enum class TagStyle { Success, Warning, Danger, Info, Primary, Neutral };

// What the vocabulary reads of an order or a record.
struct OrderStatusFacts {
    int status = 0;
    QString statusText;
    std::optional<qint64> shippingStatus;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> currentProcessStatus;
    std::optional<QString> songlingStatus;
    std::optional<QDateTime> refundDeadline;
    bool isCorporateOrder = false;
    std::optional<QString> paymentMethod;
    std::optional<QString> offlinePaymentStatus;
    std::optional<qint64> refundReviewStatus;
    std::optional<QString> refundReviewStatusText;
    std::optional<QString> refundReviewRemark;
    QString dosageForm;
};

struct StatusBadge {
    QString label;
    StatusTone tone = StatusTone::Secondary;
    QColor colour;
};

TagStyle tagStyleOf(StatusTone tone);

// The label, tone and colour of a status code; "未知" for a code outside 1–9.
StatusBadge statusCodeBadge(int status);
// A service status text mapped to its label; a text not in the table comes back unchanged.
QString statusTextLabel(const QString& statusText);
// The colour of an order label; a label without its own colour takes the status code's.
QColor orderLabelColour(const QString& label, int status);

bool isCompleted(const OrderStatusFacts& order);
// The pharmacy has received the prescription.
bool isAtReceivingStage(const OrderStatusFacts& order);

// Record list and dashboard.
StatusBadge recordStatusBadge(const OrderStatusFacts& record);
// Order detail: also reads the service's status text.
StatusBadge orderStatusBadge(const OrderStatusFacts& order);

// Empty text for a status outside 1–5.
QString refundReviewLabel(std::optional<qint64> status);
// "{reviewText}（{remark}）" when a remark is given.
QString refundReviewText(const OrderStatusFacts& order);

bool hasRefundReview(const OrderStatusFacts& order);
// Paid by the company, never online.
bool isCorporateOrder(const OrderStatusFacts& order);
// Settled by the finance staff, never online.
bool isOfflineOrder(const OrderStatusFacts& order);
// Decided against the clock at the moment of asking.
bool canApplyRefund(const OrderStatusFacts& order, const Clock& clock);
bool isPillDosageForm(const QString& dosageForm);

} // namespace hc
