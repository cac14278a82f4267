#pragma once

#include <QCoroTask>
#include <QImage>
#include <QWidget>

namespace hc {

class RequestLayer;

// A product's picture: a package outline on a quiet ground while the picture loads, or for good
// when it cannot be loaded; the picture fills the area once it arrives.
class ProductPicture : public QWidget {
    Q_OBJECT
public:
    ProductPicture(int radius, QWidget* parent = nullptr);

    // Loads the picture at the address (nothing for an empty one); a later call wins.
    void load(RequestLayer& requests, const QString& address, const QString& apiHost);
    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> fetch(RequestLayer* requests, QString address, QString apiHost, int generation);

    int m_radius;
    QImage m_image;
    int m_generation = 0;
};

} // namespace hc
