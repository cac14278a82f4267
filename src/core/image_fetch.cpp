#include "core/image_fetch.h"

#include "core/image_url.h"
#include "core/request_layer.h"

#include <QBuffer>
#include <QImageReader>

namespace hc {

std::optional<QImage> pictureFromBytes(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the picture formats the service uses, told by the content; no other plugin ever sees
    // the bytes.
    static const QList<QByteArray> allowed{"jpeg", "jpg", "png", "webp", "bmp", "gif"};
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!allowed.contains(format))
        return std::nullopt;
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(maxPictureMegabytes);
    QImage image;
    if (!reader.read(&image) || image.isNull())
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
