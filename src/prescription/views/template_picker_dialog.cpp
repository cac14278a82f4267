#include "prescription/views/template_picker_dialog.h"

#include "core/async.h"
#include "core/feedback.h"
#include "prescription/views/template_card.h"
#include "prescription/views/template_style.h"
#include "ui/plain_tooltip.h"
#include "ui/search_field.h"
#include "ui/spinner.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace hc {

namespace {

QWidget* centred(QWidget* part) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(part, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QPushButton* entryButton(const PrescriptionTemplate& tpl) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("tplOption"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(templateTitle(tpl));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* title = plainLabel(templateTitle(tpl), QStringLiteral("tplRowTitle"), button);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    if (tpl.isSystem)
        top->addWidget(makeTag(QStringLiteral("系统"), QStringLiteral("system"), button));
    top->addWidget(plainLabel(QStringLiteral("%1 味药材").arg(templateHerbCount(tpl)),
                              QStringLiteral("tplMeta"), button));
    column->addLayout(top);
    const QString description =
        tpl.description.trimmed().isEmpty() ? QStringLiteral("暂无描述") : tpl.description;
    auto* text = plainLabel(QString(), QStringLiteral("tplRowText"), button);
    text->setText(text->fontMetrics().elidedText(QString(description).replace(u'\n', u' '),
                                                 Qt::ElideRight, 540));
    setPlainToolTip(text, description);
    column->addWidget(text);
    button->setMinimumHeight(column->sizeHint().height());
    return button;
}

} // namespace

TemplatePickerDialog::TemplatePickerDialog(TemplateService& templates, Feedback& feedback,
                                           QWidget* host)
    : BaseModal(host), m_model(templates), m_feedback(feedback),
      m_search(new SearchField(QStringLiteral("搜索模板名称"))), m_tabs(new QButtonGroup(this)),
      m_chips(new QWidget), m_chipsLayout(new QHBoxLayout(m_chips)), m_states(new QStackedWidget),
      m_firstSpinner(new Spinner(28)),
      m_failure(plainLabel(QString(), QStringLiteral("emptyTitle"))),
      m_empty(plainLabel(QString(), QStringLiteral("emptyTitle"))), m_scroll(new QScrollArea),
      m_list(new QWidget), m_entries(new QVBoxLayout), m_moreSpinner(new Spinner(20)),
      m_footer(plainLabel(QString(), QStringLiteral("tplFooterText"))),
      m_moreRetry(new QPushButton(QStringLiteral("重试"))) {
    applyTemplateStyle(this);
    setTitle(QStringLiteral("选择处方模板"));

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(20);
    for (const auto& [text, id] :
         {std::pair{QStringLiteral("系统模板"), 1}, std::pair{QStringLiteral("我的模板"), 0}}) {
        auto* tab = new QPushButton(text);
        tab->setObjectName(QStringLiteral("tplTab"));
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        m_tabs->addButton(tab, id);
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    bodyLayout()->addLayout(tabs);
    bodyLayout()->addWidget(m_search);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(8);
    bodyLayout()->addWidget(m_chips);

    // Failure: the reason and "重试".
    auto* failed = new QWidget;
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(m_failure);
    auto* retry = new QPushButton(QStringLiteral("重试"));
    retry->setCursor(Qt::PointingHandCursor);
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);

    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 6, 0);
    listColumn->setSpacing(8);
    m_entries->setSpacing(8);
    listColumn->addLayout(m_entries);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(m_moreSpinner);
    footer->addWidget(m_footer);
    m_moreRetry->setObjectName(QStringLiteral("tplActionLink"));
    m_moreRetry->setCursor(Qt::PointingHandCursor);
    m_moreRetry->hide();
    footer->addWidget(m_moreRetry);
    footer->addStretch(1);
    listColumn->addLayout(footer);
    listColumn->addStretch(1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_scroll->setObjectName(QStringLiteral("addressScroll"));
    m_list->setObjectName(QStringLiteral("addressList"));

    m_states->addWidget(centred(m_firstSpinner));
    m_states->addWidget(failed);
    m_states->addWidget(centred(m_empty));
    m_states->addWidget(m_scroll);
    m_states->setFixedHeight(420);
    bodyLayout()->addWidget(m_states);

    connect(m_tabs, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setSystemTab(id == 1); });
    connect(m_search, &SearchField::typed, this, [this](const QString& text) {
        if (text.isEmpty())
            m_model.applyKeyword(text);
        else
            m_model.typeKeyword(text);
    });
    connect(m_search, &SearchField::submitted, this,
            [this] { m_model.applyKeyword(m_search->text()); });
    connect(retry, &QPushButton::clicked, &m_model, &TemplatePickerModel::retry);
    connect(m_moreRetry, &QPushButton::clicked, &m_model, &TemplatePickerModel::retryMore);
    connect(&m_model, &TemplatePickerModel::changed, this, &TemplatePickerDialog::render);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TemplatePickerDialog::maybeLoadMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TemplatePickerDialog::maybeLoadMore);
    connect(this, &BaseModal::closed, this, &TemplatePickerDialog::pickFinished);
    setPanelWidth(640);
}

void TemplatePickerDialog::openPicker() {
    m_chosen.reset();
    m_choosing = false;
    {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_model.open();
    open();
}

QCoro::Task<std::optional<PrescriptionTemplate>> TemplatePickerDialog::pick() {
    QPointer<TemplatePickerDialog> self(this);
    openPicker();
    co_await nextEmission(this, &TemplatePickerDialog::pickFinished);
    if (!self)
        co_return std::nullopt;
    co_return m_chosen;
}

QCoro::Task<> TemplatePickerDialog::choose(PrescriptionTemplate entry) {
    if (m_choosing)
        co_return;
    QPointer<TemplatePickerDialog> self(this);
    m_choosing = true;
    BusyScope busy(m_feedback, QStringLiteral("正在加载模板详情..."), this);
    const PrescriptionTemplate chosen = co_await m_model.chosenTemplate(entry);
    if (!self)
        co_return;
    busy.release();
    m_choosing = false;
    m_chosen = chosen;
    Q_EMIT templateChosen(chosen);
    closeModal();
}

QList<QPushButton*> TemplatePickerDialog::entryButtons() const {
    QList<QPushButton*> buttons;
    for (int i = 0; i < m_entries->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(m_entries->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

QList<QPushButton*> TemplatePickerDialog::chipButtons() const {
    QList<QPushButton*> buttons;
    for (int i = 0; i < m_chipsLayout->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(m_chipsLayout->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

void TemplatePickerDialog::renderChips() {
    while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    auto addChip = [this](const QString& text, std::optional<qint64> id) {
        auto* chip = new QPushButton(text);
        chip->setObjectName(QStringLiteral("tplChip"));
        chip->setCheckable(true);
        chip->setChecked(m_model.category() == id);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, id] { m_model.setCategory(id); });
        m_chipsLayout->addWidget(chip);
    };
    addChip(QStringLiteral("全部"), std::nullopt);
    for (const TemplateCategory& category : m_model.categories())
        addChip(category.name, category.id);
    m_chipsLayout->addStretch(1);
}

void TemplatePickerDialog::render() {
    setSubtitle(QStringLiteral("%1 个").arg(m_model.total()));
    if (QAbstractButton* tab = m_tabs->button(m_model.systemTab() ? 1 : 0))
        tab->setChecked(true);
    renderChips();
    while (QLayoutItem* item = m_entries->takeAt(0)) {
        if (QWidget* entry = item->widget()) {
            entry->hide();
            entry->deleteLater();
        }
        delete item;
    }
    if (m_model.loading()) {
        m_states->setCurrentIndex(0);
        return;
    }
    if (m_model.failure()) {
        m_failure->setText(QStringLiteral("加载模板失败：%1").arg(*m_model.failure()));
        m_states->setCurrentIndex(1);
        return;
    }
    if (m_model.items().isEmpty()) {
        m_empty->setText(m_model.emptyText());
        m_states->setCurrentIndex(2);
        return;
    }
    for (const PrescriptionTemplate& tpl : m_model.items()) {
        auto* button = entryButton(tpl);
        connect(button, &QPushButton::clicked, this, [this, tpl] { choose(tpl); });
        m_entries->addWidget(button);
    }
    const std::optional<QString>& moreFailure = m_model.moreFailure();
    m_moreSpinner->setVisible(m_model.loadingMore());
    m_footer->setVisible(!m_model.loadingMore());
    m_moreRetry->setVisible(!m_model.loadingMore() && moreFailure.has_value());
    if (moreFailure)
        m_footer->setText(moreFailure->isEmpty()
                              ? QStringLiteral("加载失败")
                              : QStringLiteral("加载失败：%1").arg(*moreFailure));
    else
        m_footer->setText(
            QStringLiteral("已加载 %1 / %2").arg(m_model.items().size()).arg(m_model.total()));
    m_states->setCurrentIndex(3);
    QTimer::singleShot(0, this, &TemplatePickerDialog::maybeLoadMore);
}

void TemplatePickerDialog::maybeLoadMore() {
    if (!isOpen() || m_states->currentIndex() != 3)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() <= loadMoreDistance)
        m_model.loadMore();
}

} // namespace hc
