#pragma once

#include "clinic/record_list_item.h"
#include "ui/stat_tiles.h"

#include <QLabel>
#include <QList>
#include <QToolButton>
#include <QWidget>

#include <optional>

class QPushButton;
class QVariantAnimation;

// Pieces of the record list screen.
namespace hc {

// The round "刷新" button of the page header; its icon turns while a load runs.
class RecordsRefreshButton : public QToolButton {
    Q_OBJECT
public:
    explicit RecordsRefreshButton(QWidget* parent = nullptr);

    void setLoading(bool loading);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
    int m_angle = 0;
};

// The figures over the list: totals by state and this month's amount; "--" while unknown.
class RecordsStatisticsStrip : public StatTiles {
    Q_OBJECT
public:
    explicit RecordsStatisticsStrip(QWidget* parent = nullptr);

    void setStatistics(const std::optional<RecordsStatistics>& statistics);
};

// A centred icon with a text and, when given, one button below ("重试").
class RecordsStatePage : public QWidget {
    Q_OBJECT
public:
    RecordsStatePage(const QString& iconName, const QColor& iconColour, const QString& text,
                     const QString& buttonText = QString(), QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // A smaller line under the text; hidden while empty.
    void setHint(const QString& hint);
    QString hint() const;
    QPushButton* button() const { return m_button; }

private:
    QLabel* m_text;
    QLabel* m_hint;
    QPushButton* m_button = nullptr;
};

} // namespace hc
