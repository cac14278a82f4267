#include "core/strict_reply.h"

#include "core/coerce.h"

namespace hc {

QJsonObject replyBody(const RawOutcome& outcome) {
    return outcome.isReply() && outcome.reply.json ? asRecord(*outcome.reply.json) : QJsonObject();
}

bool isStrictSuccess(const RawOutcome& outcome, int httpStatus) {
    return outcome.isReply() && outcome.reply.status == httpStatus &&
           toNumberOrNull(replyBody(outcome).value(u"code")) == 200.0;
}

std::optional<QString> replyMessage(const RawOutcome& outcome) {
    return toTextOrNull(replyBody(outcome).value(u"message"));
}

} // namespace hc
