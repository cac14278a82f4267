#pragma once

#include <QWidget>

namespace hc {

// A layer stacked over the main window: it follows the host's size and keeps its place among the
// other layers (dialogs below the busy overlay, notices on top).
class OverlayWidget : public QWidget {
    Q_OBJECT
public:
    enum Layer { ModalLayer = 2000, ConfirmLayer = 2200, BusyLayer = 3000, NoticeLayer = 4000 };

    OverlayWidget(QWidget* host, int layer);

    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }
    // Shows the layer and puts the host's visible layers in order; among equals, the one shown
    // last is on top.
    void showLayer();
    static void restack(QWidget* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Called when the host changes size; covers the whole host unless overridden.
    virtual void fitToHost();

private:
    int m_layer;
    quint64 m_shownAt = 0;
};

} // namespace hc
