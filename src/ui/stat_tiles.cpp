#include "ui/stat_tiles.h"

#include "ui/spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

StatTiles::StatTiles(const QStringList& captions, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const QString& caption : captions) {
        auto* tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("statTile"));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(16, 10, 16, 10);
        column->setSpacing(2);
        auto* label = new QLabel(caption, tile);
        label->setObjectName(QStringLiteral("statCaption"));
        auto* value = new QLabel(QStringLiteral("--"), tile);
        value->setObjectName(QStringLiteral("statValue"));
        value->setTextFormat(Qt::PlainText);
        value->setAccessibleName(caption);
        // The spinner takes the value's place without moving the tile's edges.
        value->setMinimumHeight(28);
        auto* spinner = new Spinner(20, tile);
        spinner->hide();
        column->addWidget(label);
        column->addWidget(value);
        column->addWidget(spinner);
        row->addWidget(tile, 1);
        m_values.append(value);
        m_spinners.append(spinner);
    }
}

void StatTiles::setValues(const QStringList& values) {
    for (int i = 0; i < m_values.size() && i < values.size(); ++i)
        m_values[i]->setText(values.at(i));
}

QStringList StatTiles::values() const {
    QStringList texts;
    for (const QLabel* value : m_values)
        texts.append(value->text());
    return texts;
}

void StatTiles::setLoading(bool loading) {
    m_loading = loading;
    for (int i = 0; i < m_values.size(); ++i) {
        m_values[i]->setVisible(!loading);
        m_spinners[i]->setVisible(loading);
    }
}

} // namespace hc
