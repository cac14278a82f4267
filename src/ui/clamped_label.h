#pragma once

#include <QWidget>

namespace hc {

// Plain text cut to at most a number of lines, the last one ending in "…" when the text is
// longer. The whole text stays available as the tooltip.
class ClampedLabel : public QWidget {
    Q_OBJECT
public:
    ClampedLabel(int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The lines as drawn at the given width.
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_maxLines;
};

} // namespace hc
