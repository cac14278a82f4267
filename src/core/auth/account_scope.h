#pragma once

#include <QList>

#include <functional>

namespace hc {

// The resets of every store that holds one doctor's data. Each store registers its reset once,
// keyed by itself; a second registration under the same key is ignored. They run in the order
// they were registered whenever the signed-in doctor changes.
class AccountScope {
public:
    using Callback = std::function<void()>;

    void onAccountChange(const void* owner, Callback callback);
    void removeAccountChange(const void* owner);
    void runAccountChange() const;

private:
    struct Entry {
        const void* owner;
        Callback callback;
    };
    QList<Entry> m_entries;
};

} // namespace hc
