#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

namespace hc {

class RequestLayer;

// A picture the service points at: a data address is decoded here, any other address is resolved
// against the service host and fetched without the access token. Nothing when the address is
// empty, the fetch fails or the bytes are not a picture.
QCoro::Task<std::optional<QImage>> loadPicture(RequestLayer& requests, QString address,
                                               QString apiHost);

// The most memory one decoded picture may take: a 32-megapixel photo in 32-bit colour.
inline constexpr int maxPictureMegabytes = 128;

// The bytes of a picture read as an image; nothing when they are not one, are in a format other
// than JPEG, PNG, WEBP, BMP or GIF, or would take more than maxPictureMegabytes decoded.
std::optional<QImage> pictureFromBytes(const QByteArray& bytes);

} // namespace hc
