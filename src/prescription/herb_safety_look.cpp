#include "prescription/herb_safety_look.h"

#include "ui/theme.h"

namespace hc {

const SafetyLook& safetyLook(SafetySeverity severity) {
    // A solid red block for what must not be given, orange for an excess, the soft amber of a
    // caution, and a grey dashed outline for what could not be checked: told apart in colour, in
    // weight and in outline, so they stay apart on a grey-scale print too.
    static const QColor excessInk(0xB4, 0x46, 0x0F);
    static const QColor cautionInk(0x95, 0x66, 0x00);
    static const SafetyLook forbidden{
        QStringLiteral("禁忌"), theme::surface, theme::danger, theme::danger,
        theme::danger,          false,          true};
    static const SafetyLook excess{QStringLiteral("超量"),
                                   excessInk,
                                   QColor(0xFF, 0xEF, 0xE3),
                                   excessInk,
                                   QColor(0xF0, 0x9A, 0x62),
                                   false,
                                   true};
    static const SafetyLook caution{QStringLiteral("慎用"),
                                    cautionInk,
                                    theme::warningSoft,
                                    cautionInk,
                                    theme::warningSoft,
                                    false,
                                    false};
    static const SafetyLook unchecked{QStringLiteral("未核对"),
                                      theme::textSecondary,
                                      theme::surfaceMuted,
                                      theme::textSecondary,
                                      QColor(0xA8, 0xAF, 0xB8),
                                      true,
                                      false};
    switch (severity) {
    case SafetySeverity::Forbidden:
        return forbidden;
    case SafetySeverity::Excess:
        return excess;
    case SafetySeverity::Caution:
        return caution;
    case SafetySeverity::Unchecked:
        break;
    }
    return unchecked;
}

QString safetyMark(SafetySeverity severity) {
    return u'【' + safetyLook(severity).word + u'】';
}

QString safetyLabelStyle(SafetySeverity severity) {
    const SafetyLook& look = safetyLook(severity);
    return QStringLiteral("QLabel { color: %1; background: %2; border: 1px %3 %4; "
                          "border-radius: 4px; padding: 0px 6px; font-size: 12px; "
                          "font-weight: %5; }")
        .arg(look.text.name(), look.fill.name(),
             look.dashedEdge ? QStringLiteral("dashed") : QStringLiteral("solid"), look.edge.name(),
             look.bold ? QStringLiteral("600") : QStringLiteral("400"));
}

} // namespace hc
