#pragma once

#include "core/request_layer.h"

#include <QJsonObject>

#include <optional>

// The strict test of callers that read the raw reply themselves: the HTTP status (200 unless
// given) and the body's code 200.
namespace hc {

bool isStrictSuccess(const RawOutcome& outcome, int httpStatus = 200);
// The reply body as an object; empty without a reply or when it is not an object.
QJsonObject replyBody(const RawOutcome& outcome);
// The body's message when there is one (an empty text counts as one).
std::optional<QString> replyMessage(const RawOutcome& outcome);

} // namespace hc
