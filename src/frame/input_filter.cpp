#include "frame/input_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace hc {

bool isSuppressedKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrlOrSystem = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool alt = modifiers & Qt::AltModifier;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        return alt && !ctrlOrSystem;
    case Qt::Key_F5:
        return !alt;
    case Qt::Key_F7:
        return !ctrlOrSystem;
    case Qt::Key_R:
    case Qt::Key_P:
        return ctrlOrSystem;
    default:
        return false;
    }
}

bool isSuppressedButton(Qt::MouseButton button) {
    return button == Qt::BackButton || button == Qt::ForwardButton;
}

InputFilter::InputFilter(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputFilter::~InputFilter() {
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool InputFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isSuppressedKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (isSuppressedButton(static_cast<QMouseEvent*>(event)->button())) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hc
