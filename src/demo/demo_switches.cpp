#include "demo/demo_switches.h"

#include "core/preference_store.h"

namespace hc::demo {

DemoSwitches DemoSwitches::read(const PreferenceStore& preferences) {
    const auto text = [&](QLatin1String key) {
        return preferences.get(key).value_or(QString());
    };
    DemoSwitches switches;
    switches.slow = text(switchKeys::slow) == u"1";
    switches.failFragments = fragments(text(switchKeys::fail));
    switches.unauthorizedFragments = fragments(text(switchKeys::unauthorized));
    switches.lostFragments = fragments(text(switchKeys::lost));
    switches.emptyLists = text(switchKeys::empty) == u"1";
    switches.corporateDoctor = text(switchKeys::corporate) == u"1";
    switches.patientPaymentDoctor = text(switchKeys::patientPayment) != u"0";
    switches.offerUpdate = text(switchKeys::update) == u"1";
    switches.aiUnconfigured = text(switchKeys::aiUnconfigured) == u"1";
    return switches;
}

QStringList DemoSwitches::fragments(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(u',')) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

bool DemoSwitches::anyIn(const QStringList& fragments, const QString& path) {
    for (const QString& fragment : fragments) {
        if (path.contains(fragment))
            return true;
    }
    return false;
}

} // namespace hc::demo
