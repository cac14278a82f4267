#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace hc {

// The header card of a top-level screen: icon, title and description, the screen's action
// buttons on the right and an optional area below.
class PageHeader : public QFrame {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& description, const QString& iconName,
               QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    QString title() const;
    QHBoxLayout* actionsLayout() const { return m_actions; }
    QVBoxLayout* belowLayout() const { return m_below; }

private:
    QLabel* m_title;
    QLabel* m_description;
    QHBoxLayout* m_actions;
    QVBoxLayout* m_below;
};

// The tinted square that holds a header's icon.
QLabel* makeHeaderIcon(const QString& iconName, int size, QWidget* parent);

} // namespace hc
