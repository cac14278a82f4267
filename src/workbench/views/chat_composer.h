#pragma once

#include <QFrame>

class QPlainTextEdit;
class QToolButton;

namespace hc {

class CompositionWatch;

// Where the doctor writes: a field that grows from one to five rows. Enter alone sends unless an
// input-method composition is under way; Enter with a modifier starts a new line.
class ChatComposer : public QFrame {
    Q_OBJECT
public:
    static constexpr int minRows = 1;
    static constexpr int maxRows = 5;

    explicit ChatComposer(QWidget* parent = nullptr);

    QPlainTextEdit* input() const { return m_input; }
    QToolButton* sendButton() const { return m_send; }
    void setSending(bool sending);
    void clear();
    QString text() const;

Q_SIGNALS:
    void sendRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestSend();
    void refresh();
    void fitRows();

    QPlainTextEdit* m_input;
    QToolButton* m_send;
    CompositionWatch* m_composition;
    bool m_sending = false;
};

} // namespace hc
