#pragma once

#include "prescription/draft_state.h"
#include "prescription/signature_history.h"
#include "ui/screen_dialogs.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class AppContext;
class DraftStore;
class SignaturePadDialog;

// The card's preview: the handwritten points scaled to it, else the chosen stored picture,
// else the prompt "点击手写签名". Pressing it opens the pad.
class SignaturePreview : public QAbstractButton {
    Q_OBJECT
public:
    explicit SignaturePreview(QWidget* parent = nullptr);

    void setPoints(const SignaturePoints& points);
    void setPicture(std::optional<QImage> picture);
    const std::optional<QImage>& picture() const { return m_picture; }
    // What the preview shows now: "ink", "picture" or "prompt".
    QString showing() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SignaturePoints m_points;
    std::optional<QImage> m_picture;
};

// "医生签名": whether the draft is signed, the preview that opens the pad, "重写", and the
// stored signatures to choose from. A reusable card: it reads and changes only the draft.
class SignatureCard : public QFrame {
    Q_OBJECT
public:
    SignatureCard(AppContext& app, QWidget* parent = nullptr);

    SignaturePreview* preview() const { return m_preview; }
    QPushButton* rewriteButton() const { return m_rewrite; }
    QLabel* tag() const { return m_tag; }
    // Built on first use over the window.
    SignaturePadDialog* pad();
    // The history entries as shown, in order.
    QList<QAbstractButton*> historyEntries() const;
    QWidget* historyState() const;

    void openPad(bool continueWriting);
    void choose(const StoredSignature& signature);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderHistory();
    void requestPicture(const QString& address);
    void pictureArrived(const QString& address, const std::optional<QImage>& picture);

    AppContext& m_app;
    DraftStore& m_store;
    QLabel* m_tag;
    QPushButton* m_rewrite;
    SignaturePreview* m_preview;
    QStackedWidget* m_history;
    QWidget* m_historyLoading;
    QWidget* m_historyEmpty;
    QWidget* m_historyList;
    QGridLayout* m_thumbs;
    QPointer<SignaturePadDialog> m_pad;
    QHash<QString, std::optional<QImage>> m_pictures; // by address; none: could not be read
    QSet<QString> m_loading;
    QList<StoredSignature> m_shown;
    bool m_historyRequested = false;
    ScreenDialogs m_dialogs; // last: the pad goes with the card
};

} // namespace hc
