#include "core/feedback.h"
#include "core/image_url.h"
#include "prescription/draft_fixture.h"
#include "prescription/prescription_service.h"
#include "prescription/signature_drawing.h"
#include "prescription/signature_history.h"
#include "prescription/signature_points.h"
#include "prescription/signature_submission.h"
#include "support/demo_context.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

const QString signaturesPath = QStringLiteral("/prescription/signatures");
const QSizeF pad(600, 200);

int breaks(const SignaturePoints& points) {
    return static_cast<int>(std::count(points.cbegin(), points.cend(), std::nullopt));
}

// The rectangle of every pixel that is not white.
QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage decoded(const QString& dataAddress) {
    const auto bytes = decodeDataAddress(dataAddress);
    return bytes ? QImage::fromData(*bytes, "PNG") : QImage();
}

struct Signing {
    DraftFixture draft;
    Feedback feedback;
    QObject host;
    QList<Notice> notices;

    Signing() {
        feedback.attachHost(&host);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        draft.transport().on("GET", signaturesPath, FakeTransport::envelope(QJsonArray{}));
    }
    QCoro::Task<std::optional<qint64>> resolve() {
        return resolveSignatureId(draft.store, draft.ctx.app().prescriptionService(), feedback);
    }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
    void sign() {
        draft.store.setSignaturePoints({QPointF(0.1, 0.5), QPointF(0.4, 0.5), std::nullopt});
    }
};

} // namespace

class TestSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneClickIsOneInkedDot() {
        SignatureRecorder recorder;
        QVERIFY(!hasInk(recorder.points()));
        QVERIFY(recorder.press(-1, QPointF(300, 100), pad));
        QVERIFY(recorder.release(-1));
        QVERIFY(!recorder.release(-1)); // lifting twice
        QCOMPARE(recorder.points().size(), 2);
        QCOMPARE(*recorder.points().first(), QPointF(0.5, 0.5));
        QVERIFY(hasInk(recorder.points()));
        QCOMPARE(breaks(recorder.points()), 1);

        QImage image(600, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawSignature(painter, recorder.points(), pad);
        painter.end();
        const QRect dot = inkBox(image);
        QVERIFY2(!dot.isEmpty(), "a single click leaves ink");
        QVERIFY(qAbs(dot.center().x() - 300) <= 1 && qAbs(dot.center().y() - 100) <= 1);
        QVERIFY(dot.width() <= 5 && dot.height() <= 5); // a dot of the 2.5 px line width
    }

    void strokesAreSeparatedByOneBreak() {
        SignatureRecorder recorder;
        recorder.press(-1, QPointF(10, 10), pad);
        recorder.move(-1, QPointF(50, 10), pad);
        QVERIFY(!recorder.move(-1, QPointF(50.3, 10.1), pad)); // under 0.001 of the pad
        QVERIFY(!recorder.press(7, QPointF(90, 90), pad));     // another pointer waits
        recorder.release(-1);
        recorder.release(-1);
        recorder.press(7, QPointF(-40, 900), pad); // clamped to the pad
        recorder.move(7, QPointF(100, 100), pad);
        recorder.release(7);
        const SignaturePoints& points = recorder.points();
        QCOMPARE(points.size(), 6);
        QVERIFY(!points.at(2).has_value());
        QCOMPARE(*points.at(3), QPointF(0, 1));
        QVERIFY(!points.last().has_value());
        QCOMPARE(breaks(points), 2);
        QVERIFY(recorder.clear());
        QVERIFY(!recorder.clear());
    }

    void lineWidth_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("width");
        QTest::newRow("picture") << QSizeF(420, 150) << 2.5;
        QTest::newRow("middle") << QSizeF(800, 300) << 3.6;
        QTest::newRow("large") << QSizeF(1200, 600) << 4.5;
    }
    void lineWidth() {
        QFETCH(QSizeF, size);
        QFETCH(double, width);
        QCOMPARE(signatureLineWidth(size), width);
    }

    // Compared by where the ink lies, not pixel for pixel: a line across the middle half and a
    // dot at the lower right, drawn 2.5 logical pixels wide at three times the resolution.
    void rendersThePicture() {
        const SignaturePoints points{QPointF(0.25, 0.5), QPointF(0.75, 0.5), std::nullopt,
                                     QPointF(0.9, 0.8), std::nullopt};
        const auto address = renderSignaturePng(points);
        QVERIFY(address);
        QVERIFY(address->startsWith(u"data:image/png;base64,"));
        const QImage image = decoded(*address);
        QCOMPARE(image.size(), QSize(1260, 450));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        const QRect box = inkBox(image);
        const double half = 2.5 * 3 / 2; // 3.75 px
        QVERIFY2(qAbs(box.left() - (315 - half)) <= 2, qPrintable(QString::number(box.left())));
        QVERIFY2(qAbs(box.right() - (1134 + half)) <= 2, qPrintable(QString::number(box.right())));
        QVERIFY2(qAbs(box.top() - (225 - half)) <= 2, qPrintable(QString::number(box.top())));
        QVERIFY2(qAbs(box.bottom() - (360 + half)) <= 2, qPrintable(QString::number(box.bottom())));
        const QRect line = inkBox(image.copy(0, 0, 1260, 300));
        QVERIFY(line.height() >= 6 && line.height() <= 9); // 7.5 px thick
    }

    void historyKeepsUsableEntries() {
        const QList<StoredSignature> entries = storedSignatures(
            {QJsonObject{{QStringLiteral("id"), 3},
                         {QStringLiteral("image_url"), QStringLiteral(" /s/3.png ")}},
             QJsonObject{{QStringLiteral("id"), QStringLiteral("4")},
                         {QStringLiteral("image_url"), QStringLiteral("/s/4.png")}},
             QJsonObject{{QStringLiteral("id"), 0},
                         {QStringLiteral("image_url"), QStringLiteral("/s/0.png")}},
             QJsonObject{{QStringLiteral("id"), 5},
                         {QStringLiteral("image_url"), QStringLiteral("  ")}},
             QJsonObject{{QStringLiteral("image_url"), QStringLiteral("/s/x.png")}}});
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).id, 3);
        QCOMPARE(entries.at(0).imageUrl, QStringLiteral("/s/3.png"));
        QCOMPARE(entries.at(1).id, 4);
    }

    void storedSignatureGoesOutAsItIs() {
        Signing s;
        s.draft.store.selectStoredSignature(12, QStringLiteral("/s/12.png"));
        QCOMPARE(waitForValue(s.resolve()), std::optional<qint64>(12));
        QCOMPARE(s.draft.transport().count("POST", signaturesPath), 0);
    }

    void withoutInkNothingGoesOut() {
        Signing s;
        s.draft.store.setSignaturePoints({std::nullopt});
        QVERIFY(!waitForValue(s.resolve()));
        QCOMPARE(s.lastNotice(), QStringLiteral("请手写签名或手动选择一张历史签名"));
        QCOMPARE(s.notices.last().kind, NoticeKind::Warning);
    }

    void uploadsAndChoosesTheNewSignature() {
        Signing s;
        s.sign();
        s.draft.transport().on("POST", signaturesPath,
                               FakeTransport::envelope(QJsonObject{
                                   {QStringLiteral("id"), 41.7},
                                   {QStringLiteral("image_url"), QStringLiteral("/s/41.png")}}));
        QCOMPARE(waitForValue(s.resolve()), std::optional<qint64>(41));
        const QJsonObject sent =
            QJsonDocument::fromJson(*s.draft.transport().last("POST", signaturesPath)->body)
                .object();
        QCOMPARE(decoded(sent.value(u"image_data").toString()).size(), QSize(1260, 450));
        QCOMPARE(s.draft.store.state().selectedSignatureId, std::optional<qint64>(41));
        QCOMPARE(s.draft.store.state().selectedSignatureImageUrl,
                 std::optional<QString>(QStringLiteral("/s/41.png")));
        QCOMPARE(s.draft.transport().count("GET", signaturesPath), 1);
        QVERIFY(s.notices.isEmpty());
    }

    void failedUploadsSayWhy_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << QJsonValue() << 500 << QStringLiteral("图片过大")
                                 << QStringLiteral("图片过大");
        QTest::newRow("no data") << QJsonValue(QJsonObject()) << 200 << QString()
                                 << QStringLiteral("保存签名失败");
        QTest::newRow("no id") << QJsonValue(
                                      QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}})
                               << 200 << QString() << QStringLiteral("签名保存成功但未返回签名ID");
        QTest::newRow("no answer")
            << QJsonValue() << -1 << QString() << QStringLiteral("保存签名失败，请重试");
    }
    void failedUploadsSayWhy() {
        QFETCH(QJsonValue, data);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, notice);
        Signing s;
        s.sign();
        s.draft.transport().on("POST", signaturesPath,
                               code < 0 ? FakeTransport::failure()
                                        : FakeTransport::envelope(data, code, message));
        QVERIFY(!waitForValue(s.resolve()));
        QCOMPARE(s.lastNotice(), notice);
        QCOMPARE(s.notices.last().kind, NoticeKind::Error);
        QVERIFY(hasInk(s.draft.store.state().signaturePoints)); // kept for another try
        QVERIFY(!s.draft.store.state().selectedSignatureId);
    }

    // The doctor rewrites while the picture uploads: that submission stops without a word and the
    // next one uploads the new signature.
    void changedDuringUploadStopsSilently() {
        Signing s;
        s.sign();
        auto gate = std::make_shared<Notifier>();
        s.draft.transport().on(
            "POST", signaturesPath,
            held(FakeTransport::envelope(QJsonObject{{QStringLiteral("id"), 7}}), gate));
        s.draft.transport().on("POST", signaturesPath,
                               FakeTransport::envelope(QJsonObject{{QStringLiteral("id"), 8}}));
        std::optional<std::optional<qint64>> first;
        auto running = storeInto(s.resolve(), first);
        QVERIFY(s.draft.requested("POST", signaturesPath));
        s.draft.store.setSignaturePoints({QPointF(0.2, 0.2), QPointF(0.6, 0.3), std::nullopt});
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(running));
        QVERIFY(first && !first->has_value());
        QVERIFY(s.notices.isEmpty());
        QVERIFY(!s.draft.store.state().selectedSignatureId);

        QCOMPARE(waitForValue(s.resolve()), std::optional<qint64>(8));
        QCOMPARE(s.draft.transport().count("POST", signaturesPath), 2);
    }

    // A history load that began before the save cannot hold the new signature: it is waited
    // for and the history loaded again, so "历史签名" shows the new one at once.
    void historyAfterASaveHoldsTheNewSignature() {
        Signing s;
        s.sign();
        auto gate = std::make_shared<Notifier>();
        s.draft.transport().replace("GET", signaturesPath,
                                    held(FakeTransport::envelope(QJsonArray{}), gate));
        const QJsonObject created{{QStringLiteral("id"), 41},
                                  {QStringLiteral("image_url"), QStringLiteral("/s/41.png")}};
        s.draft.transport().on("GET", signaturesPath, FakeTransport::envelope(QJsonArray{created}));
        s.draft.transport().on("POST", signaturesPath, FakeTransport::envelope(created));
        auto earlier = s.draft.store.loadDoctorSignatureHistory();
        QVERIFY(s.draft.store.state().isLoadingSignatures);
        std::optional<std::optional<qint64>> id;
        auto running = storeInto(s.resolve(), id);
        for (int pass = 0; pass < 20; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(s.draft.transport().count("POST", signaturesPath), 1);
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(running));
        QVERIFY(id && *id == 41);
        const QList<StoredSignature> history =
            storedSignatures(s.draft.store.state().signatureHistory);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().id, 41);
        QCOMPARE(s.draft.transport().count("GET", signaturesPath), 2);
        QCoro::waitFor(std::move(earlier));
    }

    // The demo keeps every upload for the run and answers it back first, picture and all.
    void demoKeepsUploads() {
        DemoContext ctx;
        Feedback feedback;
        DraftStore& store = ctx.app().prescription();
        QCoro::waitFor(store.loadDoctorSignatureHistory());
        const QList<StoredSignature> samples = storedSignatures(store.state().signatureHistory);
        QCOMPARE(samples.size(), 2);
        for (const StoredSignature& sample : samples)
            QCOMPARE(decoded(sample.imageUrl).size(), QSize(1260, 450));

        store.setSignaturePoints({QPointF(0.3, 0.3), QPointF(0.6, 0.6), std::nullopt});
        const auto id =
            waitForValue(resolveSignatureId(store, ctx.app().prescriptionService(), feedback));
        QVERIFY(id);
        const QList<StoredSignature> after = storedSignatures(store.state().signatureHistory);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.first().id, *id);
        QVERIFY(*id > samples.first().id);
        QVERIFY(qAbs(inkBox(decoded(after.first().imageUrl)).center().x() - 567) <= 2);
    }
};

QTEST_MAIN(TestSignature)
#include "tst_signature.moc"
