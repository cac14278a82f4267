#pragma once

#include "prescription/recognition.h"

#include <QString>
#include <QStringList>

// The whole recognised prescription as the doctor corrects it before it replaces the draft.
namespace hc {

// The patient, the doses and the advice as the result dialog's fields hold them: texts, as typed.
struct RecognitionFields {
    QString name;
    QString gender; // "男", "女" or empty
    QString age;
    QString phone;
    QString symptoms;
    QString syndrome;
    QString doses;
    QString advice;

    friend bool operator==(const RecognitionFields&, const RecognitionFields&) = default;

    // The six patient fields, in the order the dialog shows them.
    QStringList patientValues() const;
    // Doses and advice.
    QStringList otherValues() const;
};

// The fields as the result gives them: age and doses empty when 0.
RecognitionFields recognitionFields(const RecognitionResult& result);
// "男" or "女" when the text names exactly one of them, else empty.
QString genderChoice(const QString& text);
// A whole number of 0 or more written in the text, else 0.
int wholeNumberOrZero(const QString& text);
// "已识别 {filled}/{total}", counting the values that are not blank.
QString filledBadge(const QStringList& values);
int filledCount(const QStringList& values);

// What the doctor confirmed: trimmed texts, age and doses as whole numbers (0 when not), the rows
// without entirely empty ones, and the raw text and confidence of the original.
RecognitionResult confirmedRecognition(const RecognitionResult& original,
                                       const RecognitionFields& fields,
                                       const QList<RecognizedMedicine>& rows);

} // namespace hc
