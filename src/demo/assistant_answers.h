#pragma once

#include <QJsonObject>
#include <QString>

namespace hc::demo {

// What the demo's language model says to one of the assistant's chat-completion requests: a
// structured formula for a prescribing request (JSON wanted), else a consultation answer.
QString assistantModelAnswer(const QJsonObject& request);

} // namespace hc::demo
