#include "ui/busy_button.h"

#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hc {

BusyButton::BusyButton(const QString& label, QWidget* parent)
    : QPushButton(parent), m_label(new QLabel(this)), m_spinner(new Spinner(16, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(m_spinner);
    row->addWidget(m_label);
    row->addStretch(1);
    m_label->setObjectName(QStringLiteral("buttonLabel"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    setLabel(label);
}

void BusyButton::setLabel(const QString& label) {
    m_label->setText(label);
    setAccessibleName(label);
}

QString BusyButton::label() const {
    return m_label->text();
}

void BusyButton::setBusy(bool busy) {
    m_spinner->setVisible(busy);
}

bool BusyButton::isBusy() const {
    return !m_spinner->isHidden();
}

} // namespace hc
