#pragma once

#include <QColor>
#include <QString>

// How severe a herb safety finding is, and the one look each severity has wherever a finding is
// shown: the tags of a line, the confirmation sheet and the printed sheet.
namespace hc {

enum class SafetySeverity {
    Forbidden, // a pair that must not be combined, or a herb forbidden in pregnancy
    Excess,    // above the usual range per dose
    Caution,   // to be used with care in pregnancy
    Unchecked, // a check that could not be made
};

struct SafetyLook {
    QString
        word; // "禁忌", "超量", "慎用", "未核对": the severity named, for readers without colour
    QColor text;
    QColor fill;
    QColor ink; // the severity's colour for text on white paper
    QColor edge;
    bool dashedEdge = false;
    bool bold = false;
};

const SafetyLook& safetyLook(SafetySeverity severity);

// "【禁忌】": how a printed line names its severity.
QString safetyMark(SafetySeverity severity);

// The style sheet of a small label in the severity's look.
QString safetyLabelStyle(SafetySeverity severity);

} // namespace hc
