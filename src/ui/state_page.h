#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace hc {

// A centred icon with a text and, when given, one button below ("重试").
class StatePage : public QWidget {
    Q_OBJECT
public:
    StatePage(const QString& iconName, const QColor& iconColour, const QString& text,
              const QString& buttonText = QString(), QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // A smaller line under the text; hidden while empty.
    void setHint(const QString& hint);
    QString hint() const;
    QPushButton* button() const { return m_button; }

private:
    QLabel* m_text;
    QLabel* m_hint;
    QPushButton* m_button = nullptr;
};

} // namespace hc
