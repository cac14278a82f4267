#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>

#include <initializer_list>

namespace hc {

// The first member that is present (neither absent nor null); undefined when none is.
QJsonValue firstPresent(const QJsonObject& record, std::initializer_list<QStringView> keys);

} // namespace hc
