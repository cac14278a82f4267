#pragma once

#include <QWidget>

namespace hc {

// The one frameless main window ("main"): created hidden at 1280 × 880, centred, painted in the
// page background from the start, resizable from its edges.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize startSize{1280, 880};
    static constexpr QSize smallestSize{1000, 680};

    explicit MainWindow(QWidget* parent = nullptr);

    // The window's content, below the edge grips.
    void setContent(QWidget* content);
    void centreOnScreen();

protected:
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_frameEffects = false;
};

} // namespace hc
