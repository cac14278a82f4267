#pragma once

#include "clinic/order_detail.h"
#include "clinic/order_process.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QSet>
#include <QToolButton>

#include <functional>
#include <optional>

class QVBoxLayout;

// The cards of the order detail screen, each built from what the order holds.
namespace hc {

// A white card with its heading; its content goes into body().
class DetailCard : public QFrame {
    Q_OBJECT
public:
    explicit DetailCard(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    // "label  value" rows, two to a line when asked.
    void addFields(const QList<std::pair<QString, QString>>& fields, int columns = 2,
                   const QSet<QString>& selectable = {});
    // A heading with a text under it, wrapped.
    void addBlock(const QString& label, const QString& text);

private:
    QVBoxLayout* m_body;
};

// A rounded tag in a colour: the status pill, the badge and the delivery tag.
class ColourTag : public QLabel {
    Q_OBJECT
public:
    explicit ColourTag(QWidget* parent = nullptr, int fontSize = 12);
    void setTag(const QString& text, const QColor& colour);
    QColor colour() const { return m_colour; }

private:
    QColor m_colour;
    int m_fontSize;
};

// A decoction photo: opens the viewer by pointer, Enter or Space.
class ProcessThumb : public QToolButton {
    Q_OBJECT
public:
    ProcessThumb(const QString& address, QWidget* parent = nullptr);
    const QString& address() const { return m_address; }
    void setPicture(const QImage& image);
    void setFailed();
    bool failed() const { return m_failed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_address;
    QImage m_image;
    bool m_failed = false;
};

DetailCard* makeOrderCard(const OrderDetail& order);
DetailCard* makePatientCard(const OrderDetail& order);
DetailCard* makePrescriptionCard(const OrderDetail& order);
DetailCard* makeFeeCard(const OrderDetail& order);
// The steps with their photos; `thumbs` receives every photo button for the screen to fill.
DetailCard* makeProcessCard(const QList<ProcessStep>& steps, QList<ProcessThumb*>& thumbs);
DetailCard* makeLogisticsCard(const LogisticsInfo& logistics);

} // namespace hc
