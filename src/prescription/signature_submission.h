#pragma once

#include <QCoroTask>

#include <optional>

namespace hc {

class DraftStore;
class Feedback;
class PrescriptionService;

// The signature id a submission goes out with: the chosen stored signature, or the handwritten
// one rendered and uploaded now (then chosen for the draft). Nothing, after a notice, when there
// is no signature or the upload fails; nothing without a notice when the doctor changed the
// signature while it was uploading, so the next submission uploads the new one.
QCoro::Task<std::optional<qint64>>
resolveSignatureId(DraftStore& store, PrescriptionService& service, Feedback& feedback);

} // namespace hc
