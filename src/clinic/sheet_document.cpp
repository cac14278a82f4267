#include "clinic/sheet_document.h"

#include "core/image_fetch.h"
#include "core/image_url.h"
#include "core/request_layer.h"

namespace hc {

namespace {

constexpr int fetchTimeoutMs = 5000;

QImage imageOf(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return QImage();
    return pictureFromBytes(*bytes).value_or(QImage());
}

} // namespace

bool isUsableSignatureData(const QString& address) {
    if (!address.startsWith(QStringLiteral("data:image/"), Qt::CaseInsensitive))
        return false;
    const qsizetype comma = address.indexOf(u',', 1);
    return comma > 0 && address.left(comma).contains(QStringLiteral(";base64"));
}

QCoro::Task<QImage> loadSheetSignature(RequestLayer& requests, QString address, QString apiHost) {
    const QString resolved = resolveImageUrl(address.trimmed(), apiHost);
    if (resolved.isEmpty())
        co_return QImage();
    if (resolved.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
        if (!isUsableSignatureData(resolved))
            co_return QImage();
        co_return imageOf(decodeDataAddress(resolved));
    }
    const auto fetched = co_await requests.fetchImage(resolved, fetchTimeoutMs);
    if (!fetched || fetched->bytes.isEmpty())
        co_return QImage();
    co_return imageOf(fetched->bytes);
}

QCoro::Task<std::shared_ptr<SheetLayout>> prepareSheet(RequestLayer& requests, QString apiHost,
                                                       OrderDetail order, SheetPaper paper,
                                                       QDate printDate) {
    const QImage signature = co_await loadSheetSignature(
        requests, order.doctorSignatureImageUrl.value_or(QString()), apiHost);
    co_return std::make_shared<SheetLayout>(buildSheetContent(order, printDate, signature), paper);
}

} // namespace hc
