#pragma once

#include <QLineEdit>

namespace hc {

// A clearable search box that reports every change of what the doctor sees in it, including the
// uncommitted text of an input-method composition, and an Enter that does not belong to one.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);

    // The committed text with the composition's text at the cursor.
    QString typedText() const;
    bool composing() const { return !m_preedit.isEmpty(); }
    // Empties the field without reporting it as typed. The field itself still follows (its
    // clear button goes), which blocking its signals would prevent.
    void clearQuietly();

Q_SIGNALS:
    void typed(const QString& text);
    void submitted(const QString& text);

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_preedit;
    bool m_quiet = false;
};

} // namespace hc
