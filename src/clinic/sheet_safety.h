#pragma once

#include "clinic/order_detail.h"
#include "prescription/herb_safety_look.h"

#include <QList>
#include <QString>

namespace hc {

// One herb safety finding as the printed sheet lists it, for the pharmacy's dispensing check.
struct SheetSafetyLine {
    QString mark; // "【禁忌】"
    QString text; // the finding in one sentence
    SafetySeverity severity = SafetySeverity::Unchecked;
};

// The findings of the order's herbs for its patient and dosage form, in the checks' order.
QList<SheetSafetyLine> sheetSafetyLines(const OrderDetail& order);

} // namespace hc
