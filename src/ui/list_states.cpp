#include "ui/list_states.h"

#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

QWidget* centredSpinner(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 32, 0, 32);
    row->addStretch(1);
    row->addWidget(new Spinner(28, holder));
    row->addStretch(1);
    return holder;
}

ListStates::ListStates(const QString& emptyText, int rowSpacing, QWidget* parent)
    : QStackedWidget(parent), m_loading(centredSpinner(this)), m_empty(new QLabel(emptyText, this)),
      m_list(new QWidget(this)), m_column(new QVBoxLayout(m_list)) {
    m_empty->setObjectName(QStringLiteral("listEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(96);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(rowSpacing);
    addWidget(m_loading);
    addWidget(m_empty);
    addWidget(m_list);
}

void ListStates::showLoading() {
    setCurrentWidget(m_loading);
}

void ListStates::showEmpty() {
    setCurrentWidget(m_empty);
}

void ListStates::showList() {
    setCurrentWidget(m_list);
}

} // namespace hc
