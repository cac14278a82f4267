#pragma once

#include "prescription/prescription_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace hc {

// The catalogue key a dosage-form name speaks of: its key by name, else the key of the longest
// catalogue word it contains ("大蜜丸" in "制丸(大蜜丸)" outweighs "蜜丸"); nothing when the name
// names no form or two forms equally.
std::optional<QString> spokenFormKey(const QString& name);

// The service's dosage form for a catalogue key: by equal name, by equal display name, by one
// name containing the other, then by the key's keywords. A form whose own name speaks of another
// key is never taken by the loose steps, so "不代煎" is not a decoction and "大蜜丸" is not
// "蜜丸". Nothing when no form fits.
std::optional<qsizetype> matchServiceDosageForm(const QString& key, const QList<DosageForm>& forms);

} // namespace hc
