#pragma once

#include "core/feedback.h"
#include "prescription/prescription_records.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// How recognised herbs are checked by the doctor before they are imported.
namespace hc {

// The name is blank, the dosage is not above 0, or the reason speaks of matching.
bool needsReview(const RecognizedMedicine& row);
// Neither a name nor a dosage: nothing to keep.
bool isBlankRow(const RecognizedMedicine& row);
QList<RecognizedMedicine> withoutBlankRows(const QList<RecognizedMedicine>& rows);

struct RowHint {
    enum class Tone { Warning, Muted };
    QString text;
    Tone tone = Tone::Muted;
};
// The lines shown under a row, in order.
QList<RowHint> rowHints(const RecognizedMedicine& row);

// "识别到 N 味药材", the doses part when doses are given, and the review part when there are rows.
QStringList recognitionSummary(const QList<RecognizedMedicine>& rows, std::optional<double> doses);
// The sum of the positive dosages, one decimal, without a trailing ".0".
QString totalGramsText(const QList<RecognizedMedicine>& rows);
// What the remove button and the undo bar call a row.
QString herbDisplayName(const QString& name);

// The line under the waiting time of the recognition progress, by whole seconds waited.
QString recognitionWaitHint(qint64 seconds);

// "放弃本次修改？": asked before a corrected recognition result is closed unused.
ConfirmOptions discardReviewConfirmation();

// The names and dosages the confirmation dialog started from, to tell whether anything changed.
class ReviewSnapshot {
public:
    ReviewSnapshot() = default;
    explicit ReviewSnapshot(const QList<RecognizedMedicine>& rows);

    bool differsFrom(const QList<RecognizedMedicine>& rows) const;

private:
    QList<QPair<QString, double>> m_rows;
};

} // namespace hc
