#include "settings/views/region_picker.h"

#include "settings/region_data.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLineEdit>

namespace hc {

namespace {

QComboBox* searchableBox(const QString& placeholder, const QString& accessibleName,
                         QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("regionBox"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setAccessibleName(accessibleName);
    box->lineEdit()->setPlaceholderText(placeholder);
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->setMinimumWidth(120);
    box->setMaxVisibleItems(12);
    return box;
}

} // namespace

RegionPicker::RegionPicker(RegionData& regions, QWidget* parent)
    : QWidget(parent), m_regions(regions),
      m_provinceBox(
          searchableBox(QStringLiteral("省/直辖市"), QStringLiteral("省 / 直辖市"), this)),
      m_cityBox(searchableBox(QStringLiteral("市"), QStringLiteral("市"), this)),
      m_districtBox(searchableBox(QStringLiteral("区/县"), QStringLiteral("区 / 县"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const Level level : {Level::Province, Level::City, Level::District}) {
        QComboBox* box = boxOf(level);
        row->addWidget(box, 1);
        connect(box, &QComboBox::activated, this,
                [this, level, box](int index) { choose(level, box->itemText(index)); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this, level] { settleTyping(level); });
        box->lineEdit()->installEventFilter(this);
    }
    refill();
    QCoro::connect(m_regions.ready(), this, [this] { refill(); });
}

bool RegionPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::InputMethod)
        return QWidget::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const QString preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
    if (edit && !preedit.isEmpty()) {
        QString typing = edit->text();
        typing.insert(edit->cursorPosition(), preedit);
        edit->completer()->setCompletionPrefix(typing);
        edit->completer()->complete();
    }
    return QWidget::eventFilter(watched, event);
}

void RegionPicker::setValue(const QString& province, const QString& city, const QString& district) {
    m_province = province;
    m_city = city;
    m_district = district;
    refill();
}

void RegionPicker::refill() {
    fillBox(m_provinceBox, m_regions.provinces(), m_province);
    fillBox(m_cityBox, m_regions.cities(m_province), m_city);
    fillBox(m_districtBox, m_regions.districts(m_province, m_city), m_district);
    m_cityBox->setEnabled(!m_province.isEmpty());
    m_districtBox->setEnabled(!m_city.isEmpty());
}

void RegionPicker::fillBox(QComboBox* box, const QList<Region>& regions, const QString& chosen) {
    const QSignalBlocker quiet(box);
    box->clear();
    for (const Region& region : regions)
        box->addItem(region.name, region.name);
    box->setCurrentIndex(box->findData(chosen));
    box->setEditText(chosen);
}

void RegionPicker::choose(Level level, const QString& name) {
    if (name == chosenAt(level))
        return;
    switch (level) {
    case Level::Province:
        m_province = name;
        m_city.clear();
        m_district.clear();
        break;
    case Level::City:
        m_city = name;
        m_district.clear();
        break;
    case Level::District:
        m_district = name;
        break;
    }
    refill();
    Q_EMIT changed(m_province, m_city, m_district);
}

void RegionPicker::settleTyping(Level level) {
    QComboBox* box = boxOf(level);
    const int index = box->findText(box->currentText(), Qt::MatchExactly);
    if (index >= 0)
        choose(level, box->itemText(index));
    else
        box->setEditText(chosenAt(level));
}

QComboBox* RegionPicker::boxOf(Level level) const {
    switch (level) {
    case Level::Province:
        return m_provinceBox;
    case Level::City:
        return m_cityBox;
    case Level::District:
        break;
    }
    return m_districtBox;
}

QString RegionPicker::chosenAt(Level level) const {
    switch (level) {
    case Level::Province:
        return m_province;
    case Level::City:
        return m_city;
    case Level::District:
        break;
    }
    return m_district;
}

} // namespace hc
