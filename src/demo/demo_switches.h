#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace hc {

class PreferenceStore;

namespace demo {

// Preference keys only the demo backend reads.
namespace switchKeys {
inline constexpr QLatin1String slow("mock_slow");
inline constexpr QLatin1String fail("mock_fail");
inline constexpr QLatin1String unauthorized("mock_401");
// Same form as mock_fail, but the request is carried out before the 500 goes back: the answer
// is lost after the service acted.
inline constexpr QLatin1String lost("mock_lost");
inline constexpr QLatin1String empty("mock_empty");
inline constexpr QLatin1String corporate("mock_corporate");
inline constexpr QLatin1String patientPayment("mock_patient_payment");
inline constexpr QLatin1String update("mock_update");
// "1": the model proxy answers the assistant's chats with 503 "尚未配置".
inline constexpr QLatin1String aiUnconfigured("mock_ai_unconfigured");
} // namespace switchKeys

// The demo switches as they stand at one request.
struct DemoSwitches {
    bool slow = false;
    QStringList failFragments;
    QStringList unauthorizedFragments;
    QStringList lostFragments;
    bool emptyLists = false;
    bool corporateDoctor = false;
    bool patientPaymentDoctor = true;
    bool offerUpdate = false; // the version check offers a newer version
    bool aiUnconfigured = false;

    static DemoSwitches read(const PreferenceStore& preferences);
    // A comma-separated list of path fragments, trimmed, empty items dropped.
    static QStringList fragments(const QString& text);
    static bool anyIn(const QStringList& fragments, const QString& path);
};

} // namespace demo
} // namespace hc
