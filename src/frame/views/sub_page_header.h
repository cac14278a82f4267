#pragma once

#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace hc {

class Router;

// The header of a full-screen sub-page: "返回", icon, title and description, a middle area and an
// action area. Without a back action of its own, "返回" goes one step back in the history.
// Pressing and moving on the header drags the window.
class SubPageHeader : public QFrame {
    Q_OBJECT
public:
    SubPageHeader(const QString& title, const QString& description, const QString& iconName,
                  Router& router, QWidget* parent = nullptr);

    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    QHBoxLayout* middleLayout() const { return m_middle; }
    QHBoxLayout* actionsLayout() const { return m_actions; }
    QPushButton* backButton() const { return m_back; }

private:
    void goBack();

    Router& m_router;
    std::function<void()> m_backAction;
    QPushButton* m_back;
    QLabel* m_title;
    QLabel* m_description;
    QHBoxLayout* m_middle;
    QHBoxLayout* m_actions;
};

} // namespace hc
