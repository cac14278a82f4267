#include "clinic/delegate_payment.h"

#include "core/coerce.h"
#include "core/formats.h"
#include "core/url.h"

#include <QUrl>

#include <cmath>

namespace hc {

namespace delegateTexts {
QString incomplete() {
    return QStringLiteral("患者支付信息不完整，请重新获取");
}
QString statusUnknown() {
    return QStringLiteral("支付状态暂未确认，请稍后继续查询");
}
QString createFailed() {
    return QStringLiteral("获取患者支付信息失败");
}
QString unconfirmed() {
    return QStringLiteral("暂时无法确认支付结果，正在继续查询，请勿重复付款");
}
} // namespace delegateTexts

Result<DelegateStatus> readDelegateStatus(const QJsonObject& data) {
    if (data.value(u"sync_pending") == QJsonValue(true))
        return Result<DelegateStatus>::ok(DelegateStatus::Pending);
    const QString status = toText(data.value(u"status"));
    if (status == u"pending")
        return Result<DelegateStatus>::ok(DelegateStatus::Pending);
    if (status == u"paid")
        return Result<DelegateStatus>::ok(DelegateStatus::Paid);
    if (status == u"refunded")
        return Result<DelegateStatus>::ok(DelegateStatus::Refunded);
    if (status == u"expired")
        return Result<DelegateStatus>::ok(DelegateStatus::Expired);
    if (status == u"cancelled")
        return Result<DelegateStatus>::ok(DelegateStatus::Cancelled);
    return Result<DelegateStatus>::fail(delegateTexts::statusUnknown());
}

Result<DelegatePaymentInfo> readDelegatePaymentInfo(const QJsonObject& data) {
    DelegatePaymentInfo info;
    info.token = toText(data.value(u"token"));
    info.sessionNo = toText(data.value(u"session_no"));
    info.prescriptionNo = toText(data.value(u"prescription_no"));
    info.qrCode = toText(data.value(u"qr_code"));
    const std::optional<QString> payUrl = httpsAddress(data.value(u"pay_url"));
    const std::optional<QDateTime> expiresAt = parseDateTime(data.value(u"expires_at"));
    const std::optional<double> amount = toNumberOrNull(data.value(u"amount"));
    if (info.token.isEmpty() || !payUrl || !expiresAt || !amount || !std::isfinite(*amount) ||
        *amount <= 0)
        return Result<DelegatePaymentInfo>::fail(delegateTexts::incomplete());
    info.payUrl = *payUrl;
    info.expiresAt = *expiresAt;
    info.amount = *amount;
    const Result<DelegateStatus> status = readDelegateStatus(data);
    if (!status)
        return Result<DelegatePaymentInfo>::fail(status.error());
    info.status = status.value();
    return Result<DelegatePaymentInfo>::ok(info);
}

std::optional<QByteArray> decodePngDataAddress(const QString& address) {
    static const QString prefix = QStringLiteral("data:image/png;base64,");
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!address.startsWith(prefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(address.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.startsWith(signature))
        return std::nullopt;
    return decoded.decoded;
}

QString patientPaymentFileName(const QString& sessionNo) {
    QString kept;
    for (const QChar c : sessionNo) {
        const char16_t u = c.unicode();
        const bool latin = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (latin || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-')
            kept.append(c);
    }
    return QStringLiteral("patient-payment-") + kept + QStringLiteral(".png");
}

QString delegateExpiryText(const QDateTime& expiresAt) {
    const QDateTime local = expiresAt.toLocalTime();
    return QStringLiteral("有效期至 %1/%2 %3")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.toString(QStringLiteral("HH:mm")));
}

std::optional<QString> patientPaymentRefusal(std::optional<bool> authorized) {
    if (!authorized)
        return QStringLiteral("暂时无法确认患者支付权限，请检查网络后重试");
    if (!*authorized)
        return QStringLiteral("当前未开通患者支付，请联系管理员授权");
    return std::nullopt;
}

} // namespace hc
