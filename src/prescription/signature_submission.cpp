#include "prescription/signature_submission.h"

#include "core/async.h"
#include "core/coerce.h"
#include "core/feedback.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_service.h"
#include "prescription/signature_drawing.h"
#include "prescription/signature_points.h"

#include <cmath>

namespace hc {

namespace {

// The history as it stands after a save: a load that began before the save cannot know the new
// signature, so it is waited for and the history is loaded once more.
QCoro::Task<> reloadAfterSave(DraftStore& store) {
    while (store.state().isLoadingSignatures)
        co_await nextEmission(&store, &DraftStore::changed);
    co_await store.loadDoctorSignatureHistory();
}

} // namespace

QCoro::Task<std::optional<qint64>>
resolveSignatureId(DraftStore& store, PrescriptionService& service, Feedback& feedback) {
    const DraftState& state = store.state();
    if (state.selectedSignatureId)
        co_return state.selectedSignatureId;
    if (!hasInk(state.signaturePoints)) {
        feedback.warning(QStringLiteral("请手写签名或手动选择一张历史签名"));
        co_return std::nullopt;
    }
    const auto picture = renderSignaturePng(state.signaturePoints);
    if (!picture) {
        feedback.error(QStringLiteral("签名图片生成失败"));
        co_return std::nullopt;
    }
    const quint64 revision = store.signatureRevision();
    const PrescriptionService::SignatureSave saved =
        co_await service.createDoctorSignature(*picture);
    if (!saved.success || saved.data.isEmpty()) {
        feedback.error(saved.success || saved.message.isEmpty() ? QStringLiteral("保存签名失败")
                                                                : saved.message);
        co_return std::nullopt;
    }
    const auto whole = toWholeOrNull(saved.data.value(u"id"));
    if (!whole) {
        feedback.error(QStringLiteral("签名保存成功但未返回签名ID"));
        co_return std::nullopt;
    }
    const qint64 id = *whole;
    co_await reloadAfterSave(store);
    if (store.signatureRevision() != revision)
        co_return std::nullopt;
    const QJsonValue url = saved.data.value(u"image_url");
    store.selectStoredSignature(id, url.isUndefined() || url.isNull() ? std::nullopt
                                                                      : std::optional(toText(url)));
    co_return id;
}

} // namespace hc
