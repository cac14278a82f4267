#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace hc {

// A round badge with one character, such as a person's initial.
class AvatarBadge : public QWidget {
    Q_OBJECT
public:
    enum class Tone { Neutral, Male, Female };

    explicit AvatarBadge(int size, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QString m_text;
    Tone m_tone = Tone::Neutral;
};

} // namespace hc
