#include "ui/composition_watch.h"

#include <QEvent>
#include <QInputMethodEvent>

namespace hc {

void CompositionWatch::watch(QObject* field) {
    field->installEventFilter(this);
}

bool CompositionWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod)
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    else if (event->type() == QEvent::FocusOut)
        m_composing = false;
    return QObject::eventFilter(watched, event);
}

} // namespace hc
