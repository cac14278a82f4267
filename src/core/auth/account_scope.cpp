#include "core/auth/account_scope.h"

#include <algorithm>

namespace hc {

void AccountScope::onAccountChange(const void* owner, Callback callback) {
    const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                   [owner](const Entry& entry) { return entry.owner == owner; });
    if (!known && callback)
        m_entries.append({owner, std::move(callback)});
}

void AccountScope::removeAccountChange(const void* owner) {
    m_entries.removeIf([owner](const Entry& entry) { return entry.owner == owner; });
}

void AccountScope::runAccountChange() const {
    // A callback may register or remove others; run over the list as it stood.
    const QList<Entry> entries = m_entries;
    for (const Entry& entry : entries)
        entry.callback();
}

} // namespace hc
