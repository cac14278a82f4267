#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace hc {

// The payment providers' colours, used for their icon, buttons and waiting line.
namespace paymentColours {
inline const QColor wechat{0x07, 0xC1, 0x60};
inline const QColor alipay{0x16, 0x77, 0xFF};
} // namespace paymentColours

// A rounded square in a colour with a white glyph or icon: the dialog's header mark.
class PaymentBadge : public QWidget {
    Q_OBJECT
public:
    explicit PaymentBadge(QWidget* parent = nullptr);

    void setGlyph(const QColor& colour, const QString& glyph);
    void setIcon(const QColor& colour, const QString& iconName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    QString m_glyph;
    QString m_iconName;
};

// A QR picture that fills its square box, kept crisp when enlarged.
class QrPicture : public QLabel {
    Q_OBJECT
public:
    QrPicture(int side, const QString& accessibleText, QWidget* parent = nullptr);

    // False when the bytes are no picture.
    bool setPicture(const QByteArray& bytes);
    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The bytes of a "data:image/…;base64," address; nothing for any other address.
std::optional<QByteArray> decodeImageDataAddress(const QString& address);

// Re-applies the style sheet after a property the sheet reads has changed.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

} // namespace hc
