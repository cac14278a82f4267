#pragma once

#include "core/service_client.h"
#include "prescription/prescription_requests.h"
#include "prescription/region_codes.h"
#include "prescription/submit_result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The request and reply rules of a submission, apart from the waiting.
namespace hc {

// A submission checked and with its advice settled, ready to be sent.
struct PreparedSubmission {
    Submission submission; // medicines merged
    QString advice;        // with the herb notes appended
    QString decoctionMethod;
    QString usageFrequency;
    bool isPatent() const { return submission.middlePatentId.has_value(); }
};

// Merges the lines and settles advice, method and frequency; fails with the text for the doctor
// when a line is unmatched or without dosage, or when a herbal prescription lacks its usage.
Outcome<PreparedSubmission> prepareSubmission(Submission submission);
QString submissionPath(const PreparedSubmission& prepared);
QJsonObject submissionBody(const PreparedSubmission& prepared, const RegionCodes& region);
// What the service's reply means for the doctor. Every reply that may have created the order
// without saying so is an unknown outcome, never an invitation to submit again.
SubmitResult readSubmitReply(const ServiceResult& reply);

} // namespace hc
