#pragma once

#include <QObject>

namespace hc {

// Tells whether an input-method composition is under way in any of the watched fields, so that
// an Enter that belongs to the composition never submits.
class CompositionWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void watch(QObject* field);
    bool composing() const { return m_composing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_composing = false;
};

} // namespace hc
