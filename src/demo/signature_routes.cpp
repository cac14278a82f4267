#include "core/clock.h"
#include "core/coerce.h"
#include "core/image_fetch.h"
#include "core/image_url.h"
#include "demo/demo_backend.h"
#include "demo/demo_routes.h"
#include "prescription/signature_drawing.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <numbers>

namespace hc::demo {

namespace {

// A stroke along x from `from` to `to`, swinging around the line y = `middle`.
void addWave(SignaturePoints& points, double from, double to, double middle, double swing,
             double turns) {
    constexpr int steps = 36;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        points.append(QPointF(from + (to - from) * t,
                              middle + swing * std::sin(t * turns * 2 * std::numbers::pi)));
    }
    points.append(std::nullopt);
}

SignaturePoints sampleStrokes(int variant) {
    SignaturePoints points;
    const double lean = variant == 0 ? 0.0 : 0.06;
    addWave(points, 0.10, 0.30, 0.46 + lean, 0.16, variant == 0 ? 1.5 : 1.0);
    points.append(QPointF(0.22, 0.22 + lean));
    points.append(QPointF(0.26, 0.74 + lean));
    points.append(std::nullopt);
    addWave(points, 0.36, 0.62, 0.50 - lean, 0.12, variant == 0 ? 2.5 : 1.5);
    addWave(points, 0.66, 0.90, 0.44 + lean, 0.10 + lean, variant == 0 ? 1.0 : 2.0);
    addWave(points, 0.14, 0.86, 0.80, 0.02 + lean / 2, 0.5);
    return points;
}

// The doctor's stored signatures, newest first: two samples, then every upload of the run in
// front of them. Pictures are kept as data addresses, so the history shows them without a fetch.
struct DemoSignatures {
    explicit DemoSignatures(const Clock& clock) {
        for (int variant = 1; variant >= 0; --variant) {
            const QString picture = renderSignaturePng(sampleStrokes(variant)).value_or(QString());
            if (picture.isEmpty())
                continue;
            const QDateTime made = clock.now().addDays(-30 * (variant + 1));
            add(picture, QStringLiteral("pc"), made);
        }
    }

    QJsonObject add(const QString& picture, const QJsonValue& platform, const QDateTime& when) {
        const QJsonObject signature{{QStringLiteral("id"), static_cast<double>(++lastId)},
                                    {QStringLiteral("image_url"), picture},
                                    {QStringLiteral("source_platform"), platform},
                                    {QStringLiteral("created_at"), when.toString(Qt::ISODate)}};
        stored.prepend(signature);
        return signature;
    }

    QJsonArray stored;
    qint64 lastId = 0;
};

DemoReply signatures(DemoCall& call) {
    return DemoReply::ok(call.state.area<DemoSignatures>().stored);
}

DemoReply saveSignature(DemoCall& call) {
    const QJsonObject body = asRecord(call.body);
    const QString image = toText(body.value(u"image_data"));
    const auto bytes =
        image.startsWith(u"data:image/png;base64,") ? decodeDataAddress(image) : std::nullopt;
    if (!bytes || !pictureFromBytes(*bytes))
        return DemoReply::error(400, QStringLiteral("签名图片格式不正确"));
    return DemoReply::ok(call.state.area<DemoSignatures>().add(
        image, body.value(u"source_platform"), call.clock.now()));
}

} // namespace

void registerSignatureRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/prescription/signatures"), signatures);
    routes.add("POST", QStringLiteral("/prescription/signatures"), saveSignature);
}

} // namespace hc::demo
