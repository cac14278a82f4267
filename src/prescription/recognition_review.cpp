#include "prescription/recognition_review.h"

#include <algorithm>
#include <cmath>

namespace hc {

bool needsReview(const RecognizedMedicine& row) {
    return row.name.trimmed().isEmpty() || !(row.dosage > 0) ||
           row.reason.value_or(QString()).contains(u"匹配");
}

bool isBlankRow(const RecognizedMedicine& row) {
    return row.name.trimmed().isEmpty() && !(row.dosage > 0);
}

QList<RecognizedMedicine> withoutBlankRows(const QList<RecognizedMedicine>& rows) {
    QList<RecognizedMedicine> kept;
    for (const RecognizedMedicine& row : rows)
        if (!isBlankRow(row))
            kept.append(row);
    return kept;
}

QList<RowHint> rowHints(const RecognizedMedicine& row) {
    QList<RowHint> hints;
    if (row.name.trimmed().isEmpty())
        hints.append({QStringLiteral("药名缺失，导入后保留待处理"), RowHint::Tone::Warning});
    else if (!(row.dosage > 0))
        hints.append({QStringLiteral("用量待核对，导入后保留待处理"), RowHint::Tone::Warning});
    if (row.reason && !row.reason->isEmpty())
        hints.append(
            {*row.reason, needsReview(row) ? RowHint::Tone::Warning : RowHint::Tone::Muted});
    if (row.note && !row.note->isEmpty())
        hints.append({QStringLiteral("煎法：%1").arg(*row.note), RowHint::Tone::Muted});
    return hints;
}

QStringList recognitionSummary(const QList<RecognizedMedicine>& rows, std::optional<double> doses) {
    QStringList parts{QStringLiteral("识别到 %1 味药材").arg(rows.size())};
    if (doses)
        parts.append(*doses > 0 ? QStringLiteral("原方 %1 剂").arg(QString::number(*doses, 'g', 12))
                                : QStringLiteral("剂数未识别"));
    if (!rows.isEmpty()) {
        const auto review = std::count_if(rows.begin(), rows.end(), needsReview);
        parts.append(review > 0 ? QStringLiteral("%1 味待核对").arg(review)
                                : QStringLiteral("药名用量完整"));
    }
    return parts;
}

QString totalGramsText(const QList<RecognizedMedicine>& rows) {
    double sum = 0;
    for (const RecognizedMedicine& row : rows)
        if (row.dosage > 0 && std::isfinite(row.dosage))
            sum += row.dosage;
    QString text = QString::number(std::round(sum * 10) / 10, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString herbDisplayName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("未命名药材") : trimmed;
}

QString recognitionWaitHint(qint64 seconds) {
    if (seconds >= 60)
        return QStringLiteral("等待时间较长，仍在等待处理结果，请勿重复提交。");
    if (seconds >= 20)
        return QStringLiteral("图片内容较多或服务繁忙时可能需要更久，请稍候。");
    return QStringLiteral("结果返回后立即展示，请稍候。");
}

ConfirmOptions discardReviewConfirmation() {
    ConfirmOptions options;
    options.title = QStringLiteral("放弃本次修改？");
    options.content = QStringLiteral("已修改的识别结果不会保存，也不会填入处方。");
    options.confirmText = QStringLiteral("放弃");
    options.cancelText = QStringLiteral("继续核对");
    options.tone = ConfirmTone::Danger;
    options.icon = ConfirmIcon::Warning;
    return options;
}

ReviewSnapshot::ReviewSnapshot(const QList<RecognizedMedicine>& rows) {
    for (const RecognizedMedicine& row : rows)
        m_rows.append({row.name, row.dosage});
}

bool ReviewSnapshot::differsFrom(const QList<RecognizedMedicine>& rows) const {
    if (rows.size() != m_rows.size())
        return true;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).name != m_rows.at(i).first || rows.at(i).dosage != m_rows.at(i).second)
            return true;
    return false;
}

} // namespace hc
