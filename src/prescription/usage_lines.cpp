#include "prescription/usage_lines.h"

#include <QRegularExpression>
#include <QStringList>

namespace hc {

namespace {

const QString methodLabel = QStringLiteral("服用方式");
const QString frequencyLabel = QStringLiteral("服用次数");

QRegularExpression pattern(const QString& text) {
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

// A label line: optional blanks, the label, optional blanks, an ASCII or full-width colon.
bool isLabelLine(const QString& line, const QString& label) {
    static const QRegularExpression method = pattern(QStringLiteral("^\\s*服用方式\\s*[:：]"));
    static const QRegularExpression frequency = pattern(QStringLiteral("^\\s*服用次数\\s*[:：]"));
    return (label == methodLabel ? method : frequency).match(line).hasMatch();
}

// Lines separated by a line break; a carriage return before it is tolerated.
QStringList splitLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

std::optional<QString> labelValue(const QStringList& lines, const QString& label) {
    const QRegularExpression value =
        pattern(QStringLiteral("^\\s*%1\\s*[:：]\\s*(.*\\S.*)$").arg(label));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = value.match(line);
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return std::nullopt;
}

QString joinTrimmed(const QStringList& lines) {
    return lines.join(u'\n').trimmed();
}

} // namespace

UsageLines parseUsageLines(const QString& advice) {
    const QStringList lines = splitLines(advice);
    return {labelValue(lines, methodLabel), labelValue(lines, frequencyLabel)};
}

QString stripUsageLines(const QString& advice) {
    static const QRegularExpression instructionLabel =
        pattern(QStringLiteral("^\\s*服用方法\\s*[:：]\\s*"));
    QStringList kept;
    for (QString line : splitLines(advice)) {
        if (isLabelLine(line, methodLabel) || isLabelLine(line, frequencyLabel))
            continue;
        kept.append(line.remove(instructionLabel));
    }
    return joinTrimmed(kept);
}

QString withUsageLines(const QString& advice, const QString& method, const QString& frequency) {
    const QString newMethod = method.trimmed();
    const QString newFrequency = frequency.trimmed();
    QStringList lines;
    if (!newMethod.isEmpty())
        lines.append(methodLabel + u'：' + newMethod);
    if (!newFrequency.isEmpty())
        lines.append(frequencyLabel + u'：' + newFrequency);
    for (const QString& line : splitLines(advice)) {
        if (line.trimmed().isEmpty())
            continue;
        if (!newMethod.isEmpty() && isLabelLine(line, methodLabel))
            continue;
        if (!newFrequency.isEmpty() && isLabelLine(line, frequencyLabel))
            continue;
        lines.append(line);
    }
    return joinTrimmed(lines);
}

QString appendHerbNotes(const QString& advice, const QList<MedicineItem>& items) {
    const QString base = advice.trimmed();
    QStringList parts;
    QStringList seen;
    if (!base.isEmpty()) {
        parts.append(base);
        seen = splitLines(base);
    }
    for (const MedicineItem& item : items) {
        const auto note = cleanNote(item.note);
        if (!note)
            continue;
        const QString line = item.name + u'：' + *note;
        if (seen.contains(line))
            continue;
        parts.append(line);
        seen.append(line);
    }
    return parts.join(u'\n');
}

QString withoutHerbNotes(const QString& advice, const QList<MedicineItem>& items) {
    QStringList noteLines;
    for (const MedicineItem& item : items)
        if (const auto note = cleanNote(item.note))
            noteLines.append(item.name + u'：' + *note);
    if (noteLines.isEmpty())
        return advice;
    QStringList kept;
    for (const QString& line : splitLines(advice)) {
        static const QRegularExpression instructionLabel =
            pattern(QStringLiteral("^\\s*服用方法\\s*[:：]\\s*"));
        const QString bare = QString(line).remove(instructionLabel).trimmed();
        if (!noteLines.contains(bare))
            kept.append(line);
    }
    return joinTrimmed(kept);
}

} // namespace hc
