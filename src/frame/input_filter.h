#pragma once

#include <QObject>

namespace hc {

// The keys and buttons by which a browser-like surface would reload, print, walk its history or
// turn on caret browsing. They are swallowed everywhere in the window so that no screen ever
// reacts to them.
bool isSuppressedKey(int key, Qt::KeyboardModifiers modifiers);
bool isSuppressedButton(Qt::MouseButton button);

// Applies the two rules to every key press and mouse button of the application while it lives.
class InputFilter : public QObject {
    Q_OBJECT
public:
    explicit InputFilter(QObject* parent = nullptr);
    ~InputFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace hc
