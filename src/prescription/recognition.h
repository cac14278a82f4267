#pragma once

#include "core/result.h"
#include "prescription/prescription_records.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace hc {

class RequestLayer;
struct RawOutcome;

// The patient as the model read it; each text empty when it was not written.
struct RecognizedPatient {
    QString name;
    QString phone;
    double age = 0; // 0 when the answer gave no number
    QString gender;
    QString symptoms;
    QString syndrome;
};

// A photographed prescription as the model read it, herbs normalised to grams.
struct RecognitionResult {
    RecognizedPatient patientInfo;
    QList<RecognizedMedicine> medicines;
    double doses = 0; // 0 when the answer gave no number
    QString medicalAdvice;
    QString rawText;
    double confidence = 0.85;
};

// One herb of the answer in grams: an amount that cannot be used becomes 0 with a reason, a
// missing unit is read as grams with a reason asking to check.
RecognizedMedicine normalizeRecognizedHerb(const QJsonValue& herb);

// The model's answer text: choices[0].message.content, or none when absent or blank.
std::optional<QString> chatReplyContent(const QJsonValue& body);

// The message of a recognition whose request got no answer at all.
QString recognitionUnreachableText();

// The reply of the recognition proxy read into a result, or the one message to show.
Result<RecognitionResult> readRecognitionReply(const RawOutcome& outcome);

// Sends a photographed prescription through the service's model proxy.
class PrescriptionOcrService {
public:
    static constexpr int timeoutMs = 120000;
    using Progress = std::function<void(const QString& stage, double fraction)>;

    explicit PrescriptionOcrService(RequestLayer& requests) : m_requests(requests) {}

    QCoro::Task<Result<RecognitionResult>> recognizePrescription(QString imageBase64,
                                                                 Progress progress = {});
    QCoro::Task<Result<RecognitionResult>> extractFromImage(QString imageBase64);

    // The request body, for the demo backend and the tests.
    static QJsonObject requestBody(const QString& imageBase64);

private:
    RequestLayer& m_requests;
};

} // namespace hc
