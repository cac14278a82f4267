#include "core/image_fetch.h"

#include "core/image_url.h"
#include "core/request_layer.h"

namespace hc {

std::optional<QImage> pictureFromBytes(const QByteArray& bytes) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull())
        return std::nullopt;
    return image;
}

QCoro::Task<std::optional<QImage>> loadPicture(RequestLayer& requests, QString address,
                                               QString apiHost) {
    if (isDataAddress(address)) {
        const auto bytes = decodeDataAddress(address);
        co_return bytes ? pictureFromBytes(*bytes) : std::nullopt;
    }
    const QString resolved = resolveImageUrl(address, apiHost);
    if (resolved.isEmpty())
        co_return std::nullopt;
    const auto fetched = co_await requests.fetchImage(resolved);
    if (!fetched)
        co_return std::nullopt;
    co_return pictureFromBytes(fetched->bytes);
}

} // namespace hc
