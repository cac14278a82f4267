#include "ui/overlay_widget.h"

#include <QEvent>

#include <algorithm>

namespace hc {

namespace {
quint64 nextShowSerial() {
    static quint64 serial = 0;
    return ++serial;
}
} // namespace

OverlayWidget::OverlayWidget(QWidget* host, int layer) : QWidget(host), m_layer(layer) {
    hide();
    host->installEventFilter(this);
    setGeometry(host->rect());
}

void OverlayWidget::showLayer() {
    m_shownAt = nextShowSerial();
    fitToHost();
    show();
    restack(parentWidget());
}

void OverlayWidget::restack(QWidget* host) {
    if (!host)
        return;
    QList<OverlayWidget*> layers = host->findChildren<OverlayWidget*>(Qt::FindDirectChildrenOnly);
    layers.removeIf([](OverlayWidget* w) { return w->isHidden(); });
    std::stable_sort(layers.begin(), layers.end(), [](OverlayWidget* a, OverlayWidget* b) {
        return a->m_layer != b->m_layer ? a->m_layer < b->m_layer : a->m_shownAt < b->m_shownAt;
    });
    for (OverlayWidget* w : layers)
        w->raise();
}

bool OverlayWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToHost();
    return QWidget::eventFilter(watched, event);
}

void OverlayWidget::fitToHost() {
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

} // namespace hc
