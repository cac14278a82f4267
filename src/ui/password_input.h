#pragma once

#include <QLineEdit>

class QToolButton;

namespace hc {

// A password field whose characters stay hidden until the eye button beside them is pressed.
// The button never takes the focus, so the doctor keeps typing where they were.
class PasswordInput : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordInput(QWidget* parent = nullptr);

    bool revealed() const { return echoMode() == QLineEdit::Normal; }
    void setRevealed(bool revealed);
    QToolButton* toggleButton() const { return m_toggle; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToggle();

    QToolButton* m_toggle;
};

} // namespace hc
