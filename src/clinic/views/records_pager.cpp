#include "clinic/views/records_pager.h"

#include "clinic/records_presentation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hc {

namespace {

QPushButton* pagerButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("pagerButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 32);
    return button;
}

} // namespace

RecordsPager::RecordsPager(QWidget* parent)
    : QWidget(parent), m_summary(new QLabel(this)),
      m_previous(pagerButton(QStringLiteral("‹"), this)),
      m_next(pagerButton(QStringLiteral("›"), this)), m_pages(new QHBoxLayout) {
    setObjectName(QStringLiteral("recordsPager"));
    m_summary->setObjectName(QStringLiteral("pagerSummary"));
    m_previous->setToolTip(QStringLiteral("上一页"));
    m_previous->setAccessibleName(QStringLiteral("上一页"));
    m_next->setToolTip(QStringLiteral("下一页"));
    m_next->setAccessibleName(QStringLiteral("下一页"));
    connect(m_previous, &QPushButton::clicked, this, &RecordsPager::previousRequested);
    connect(m_next, &QPushButton::clicked, this, &RecordsPager::nextRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 14);
    row->setSpacing(6);
    row->addWidget(m_summary);
    row->addStretch(1);
    row->addWidget(m_previous);
    m_pages->setSpacing(6);
    row->addLayout(m_pages);
    row->addWidget(m_next);
}

void RecordsPager::setPages(qint64 total, int currentPage, int totalPages) {
    m_summary->setText(pagerSummary(total, currentPage, totalPages));
    m_previous->setEnabled(currentPage > 1);
    m_next->setEnabled(currentPage < totalPages);
    while (QLayoutItem* item = m_pages->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the clicked button may be the one being replaced.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const int page : pagerItems(currentPage, totalPages)) {
        if (page == 0) {
            auto* gap = new QLabel(QStringLiteral("…"), this);
            gap->setObjectName(QStringLiteral("pagerGap"));
            gap->setAlignment(Qt::AlignCenter);
            gap->setFixedWidth(24);
            m_pages->addWidget(gap);
            continue;
        }
        QPushButton* button = pagerButton(QString::number(page), this);
        button->setProperty("current", page == currentPage);
        button->setAccessibleName(QStringLiteral("第 %1 页").arg(page));
        connect(button, &QPushButton::clicked, this, [this, page] { Q_EMIT pageRequested(page); });
        m_pages->addWidget(button);
    }
}

QString RecordsPager::summary() const {
    return m_summary->text();
}

QStringList RecordsPager::items() const {
    QStringList items;
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* widget = m_pages->itemAt(i)->widget();
        if (auto* button = qobject_cast<QPushButton*>(widget))
            items.append(button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget))
            items.append(label->text());
    }
    return items;
}

QPushButton* RecordsPager::pageButton(int page) const {
    for (int i = 0; i < m_pages->count(); ++i) {
        auto* button = qobject_cast<QPushButton*>(m_pages->itemAt(i)->widget());
        if (button && button->text() == QString::number(page))
            return button;
    }
    return nullptr;
}

} // namespace hc
