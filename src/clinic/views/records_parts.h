#pragma once

#include "clinic/record_list_item.h"
#include "ui/refresh_button.h"
#include "ui/stat_tiles.h"
#include "ui/state_page.h"

#include <QLabel>
#include <QList>
#include <QToolButton>
#include <QWidget>

#include <optional>

// Pieces of the record list screen.
namespace hc {

// The figures over the list: totals by state and this month's amount; "--" while unknown.
class RecordsStatisticsStrip : public StatTiles {
    Q_OBJECT
public:
    explicit RecordsStatisticsStrip(QWidget* parent = nullptr);

    void setStatistics(const std::optional<RecordsStatistics>& statistics);
};

} // namespace hc
