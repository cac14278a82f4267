#pragma once

#include "prescription/medicine_item.h"

#include <QList>
#include <QString>

#include <optional>

// The usage choice lives inside the medical advice as the lines "服用方式：{method}" and
// "服用次数：{frequency}"; these routines read and rewrite them.
namespace hc {

struct UsageLines {
    std::optional<QString> decoctionMethod;
    std::optional<QString> usageFrequency;
};

UsageLines parseUsageLines(const QString& advice);
// The advice without its usage lines and without a leading "服用方法" label.
QString stripUsageLines(const QString& advice);
// The advice with its usage lines replaced by the given (non-blank) method and frequency.
QString withUsageLines(const QString& advice, const QString& method, const QString& frequency);
// The advice followed by a line "{name}：{note}" per herb with a note, each line at most once.
QString appendHerbNotes(const QString& advice, const QList<MedicineItem>& items);
// The advice without the lines "{name}：{note}" (also behind "服用方法：") that repeat a herb's
// note: the note is kept on its line and joins the advice only when sent.
QString withoutHerbNotes(const QString& advice, const QList<MedicineItem>& items);

} // namespace hc
