#include "prescription/views/signature_card.h"

#include "app/app_context.h"
#include "core/image_fetch.h"
#include "core/image_url.h"
#include "prescription/draft_store.h"
#include "prescription/signature_drawing.h"
#include "prescription/signature_points.h"
#include "prescription/views/signature_pad.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace hc {

namespace {

constexpr int previewTipMs = 400;
constexpr int entryTipMs = 300;
constexpr int thumbColumns = 3;
const QSize thumbSize(132, 48);

// Shows a widget's tip after the pointer has rested on it for a while.
class HoverTip : public QObject {
public:
    HoverTip(QWidget* widget, int delayMs, std::function<QString()> text)
        : QObject(widget), m_widget(widget), m_text(std::move(text)) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(delayMs);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { QToolTip::showText(QCursor::pos(), m_text(), m_widget); });
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            m_timer.start();
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) {
            m_timer.stop();
            QToolTip::hideText();
        } else if (event->type() == QEvent::ToolTip) {
            return true; // only the delayed tip
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::function<QString()> m_text;
    QTimer m_timer;
};

QImage fitted(const QImage& picture, QSize box, qreal dpr) {
    QImage scaled = picture.scaled(box * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

// A stored signature is drawn at three times the size the card shows; the card, kept all day,
// holds its pictures only as large as it can show them.
std::optional<QImage> keptPicture(const std::optional<QImage>& picture, qreal dpr) {
    const QSize largest = signatureLogicalSize * dpr;
    if (!picture || (picture->width() <= largest.width() && picture->height() <= largest.height()))
        return picture;
    return fitted(*picture, signatureLogicalSize, dpr);
}

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

SignaturePreview::SignaturePreview(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("signaturePreview"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SignaturePreview::sizeHint() const {
    return {420, 150};
}

void SignaturePreview::setPoints(const SignaturePoints& points) {
    m_points = points;
    update();
}

void SignaturePreview::setPicture(std::optional<QImage> picture) {
    m_picture = std::move(picture);
    update();
}

QString SignaturePreview::showing() const {
    if (hasInk(m_points))
        return QStringLiteral("ink");
    return m_picture ? QStringLiteral("picture") : QStringLiteral("prompt");
}

void SignaturePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (hasInk(m_points)) {
        drawSignature(painter, m_points, size());
        return;
    }
    if (m_picture) {
        const QRect box = rect().adjusted(8, 8, -8, -8);
        const QImage image = fitted(*m_picture, box.size(), devicePixelRatioF());
        const QSize shown = image.deviceIndependentSize().toSize();
        painter.drawImage(QPoint(box.x() + (box.width() - shown.width()) / 2,
                                 box.y() + (box.height() - shown.height()) / 2),
                          image);
        return;
    }
    painter.setPen(theme::textTertiary);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("点击手写签名"));
}

SignatureCard::SignatureCard(AppContext& app, QWidget* parent)
    : QFrame(parent), m_app(app), m_store(app.prescription()), m_tag(new QLabel),
      m_rewrite(new QPushButton(QStringLiteral("重写"))), m_preview(new SignaturePreview),
      m_history(new QStackedWidget), m_historyLoading(new QWidget),
      m_historyEmpty(new QLabel(QStringLiteral("暂无历史签名"))), m_historyList(new QWidget),
      m_thumbs(new QGridLayout(m_historyList)) {
    setObjectName(QStringLiteral("editorCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(14);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("医生签名"));
    title->setObjectName(QStringLiteral("editorCardTitle"));
    m_tag->setObjectName(QStringLiteral("signatureTag"));
    m_rewrite->setProperty("variant", QStringLiteral("text"));
    m_rewrite->setCursor(Qt::PointingHandCursor);
    head->addWidget(title);
    head->addWidget(m_tag);
    head->addStretch(1);
    head->addWidget(m_rewrite);
    column->addLayout(head);

    column->addWidget(m_preview);
    new HoverTip(m_preview, previewTipMs, [this] {
        return hasInk(m_store.state().signaturePoints) ? QStringLiteral("继续书写")
                                                       : QStringLiteral("手写签名");
    });

    auto* heading = new QLabel(QStringLiteral("历史签名"));
    heading->setObjectName(QStringLiteral("historyHeading"));
    column->addWidget(heading);
    auto* loadingRow = new QHBoxLayout(m_historyLoading);
    loadingRow->addWidget(new Spinner(22), 0, Qt::AlignCenter);
    m_historyEmpty->setObjectName(QStringLiteral("emptyHint"));
    static_cast<QLabel*>(m_historyEmpty)->setAlignment(Qt::AlignCenter);
    m_thumbs->setContentsMargins(0, 0, 0, 0);
    m_thumbs->setSpacing(10);
    m_thumbs->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_history->addWidget(m_historyLoading);
    m_history->addWidget(m_historyEmpty);
    m_history->addWidget(m_historyList);
    column->addWidget(m_history);

    connect(m_preview, &QAbstractButton::clicked, this, [this] { openPad(true); });
    connect(m_rewrite, &QPushButton::clicked, this, [this] { openPad(false); });
    connect(&m_store, &DraftStore::changed, this, [this](DraftStore::Aspects aspects) {
        if (aspects.testFlag(DraftStore::Aspect::Signature))
            render();
    });
    render();
}

void SignatureCard::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!m_historyRequested) {
        m_historyRequested = true;
        m_store.loadDoctorSignatureHistory(); // reports through the store's changed()
    }
}

SignaturePadDialog* SignatureCard::pad() {
    return m_dialogs.forOneOpening(m_pad, [this] {
        auto* pad = new SignaturePadDialog(window());
        connect(pad, &SignaturePadDialog::confirmed, this, [this](const SignaturePoints& points) {
            // A new handwritten signature replaces a chosen stored one.
            m_store.setSignaturePoints(points);
            m_store.selectStoredSignature(std::nullopt, std::nullopt);
        });
        return pad;
    });
}

void SignatureCard::openPad(bool continueWriting) {
    pad()->openWith(continueWriting ? m_store.state().signaturePoints : SignaturePoints{});
}

void SignatureCard::choose(const StoredSignature& signature) {
    m_store.setSignaturePoints({});
    m_store.selectStoredSignature(signature.id, signature.imageUrl);
}

void SignatureCard::render() {
    const DraftState& state = m_store.state();
    const bool inked = hasInk(state.signaturePoints);
    const bool signed_ = state.selectedSignatureId.has_value() || inked;
    m_tag->setText(signed_ ? QStringLiteral("已签名") : QStringLiteral("待签名"));
    m_tag->setProperty("signed", signed_);
    repolish(m_tag);
    m_rewrite->setVisible(signed_);
    m_preview->setAccessibleName(inked ? QStringLiteral("继续手写签名")
                                       : QStringLiteral("打开手写签名"));
    m_preview->setPoints(state.signaturePoints);
    const QString selectedUrl = state.selectedSignatureImageUrl.value_or(QString()).trimmed();
    if (state.selectedSignatureId && !selectedUrl.isEmpty()) {
        m_preview->setAccessibleDescription(QStringLiteral("医生签名"));
        requestPicture(selectedUrl);
        m_preview->setPicture(m_pictures.value(selectedUrl, std::nullopt));
    } else {
        m_preview->setAccessibleDescription({});
        m_preview->setPicture(std::nullopt);
    }
    renderHistory();
}

void SignatureCard::renderHistory() {
    const DraftState& state = m_store.state();
    const QList<StoredSignature> entries = storedSignatures(state.signatureHistory);
    if (entries.isEmpty()) {
        m_history->setCurrentWidget(state.isLoadingSignatures ? m_historyLoading : m_historyEmpty);
        return;
    }
    m_history->setCurrentWidget(m_historyList);
    while (QLayoutItem* item = m_thumbs->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_shown = entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const StoredSignature entry = entries.at(i);
        auto* thumb = new QPushButton(m_historyList);
        thumb->setObjectName(QStringLiteral("signatureThumb"));
        thumb->setCheckable(true);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->setFixedSize(thumbSize + QSize(12, 12));
        thumb->setIconSize(thumbSize);
        thumb->setAccessibleName(QStringLiteral("医生签名"));
        const bool selected = state.selectedSignatureId == entry.id;
        thumb->setChecked(selected);
        requestPicture(entry.imageUrl);
        if (const auto picture = m_pictures.value(entry.imageUrl, std::nullopt))
            thumb->setIcon(QPixmap::fromImage(fitted(*picture, thumbSize, devicePixelRatioF())));
        else
            thumb->setText(QStringLiteral("医生签名"));
        new HoverTip(thumb, entryTipMs, [selected] {
            return selected ? QStringLiteral("当前使用") : QStringLiteral("使用此签名");
        });
        connect(thumb, &QPushButton::clicked, this, [this, entry] { choose(entry); });
        m_thumbs->addWidget(thumb, static_cast<int>(i / thumbColumns),
                            static_cast<int>(i % thumbColumns));
    }
    m_thumbs->setColumnStretch(thumbColumns, 1);
}

QList<QAbstractButton*> SignatureCard::historyEntries() const {
    QList<QAbstractButton*> entries;
    for (int i = 0; i < m_thumbs->count(); ++i)
        if (auto* button = qobject_cast<QAbstractButton*>(m_thumbs->itemAt(i)->widget()))
            entries.append(button);
    return entries;
}

QWidget* SignatureCard::historyState() const {
    return m_history->currentWidget();
}

void SignatureCard::requestPicture(const QString& address) {
    if (m_pictures.contains(address) || m_loading.contains(address))
        return;
    if (isDataAddress(address)) { // the picture itself: read here, no fetch
        const auto bytes = decodeDataAddress(address);
        m_pictures.insert(address, keptPicture(bytes ? pictureFromBytes(*bytes) : std::nullopt,
                                               devicePixelRatioF()));
        return;
    }
    m_loading.insert(address);
    QPointer<SignatureCard> self(this);
    QCoro::connect(loadPicture(m_app.requests(), address, m_app.settings().apiHost), this,
                   [self, address](const std::optional<QImage>& picture) {
                       if (self) // after the render that asked for it has finished
                           QMetaObject::invokeMethod(
                               self,
                               [self, address, picture] {
                                   if (self)
                                       self->pictureArrived(address, picture);
                               },
                               Qt::QueuedConnection);
                   });
}

void SignatureCard::pictureArrived(const QString& address, const std::optional<QImage>& picture) {
    m_loading.remove(address);
    m_pictures.insert(address, keptPicture(picture, devicePixelRatioF()));
    render();
}

} // namespace hc
