#pragma once

#include <QWidget>

namespace hc {

// The left half of the sign-in screen: the product and what it offers.
class LoginBrandPanel : public QWidget {
    Q_OBJECT
public:
    LoginBrandPanel(const QString& logoPath, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hc
