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

// The bytes of a picture read as an image; nothing when they are not one.
std::optional<QImage> pictureFromBytes(const QByteArray& bytes);

} // namespace hc
