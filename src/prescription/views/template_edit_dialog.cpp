#include "prescription/views/template_edit_dialog.h"

#include "core/feedback.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/template_service.h"
#include "prescription/templates_store.h"
#include "prescription/views/template_style.h"
#include "ui/search_field.h"
#include "ui/spinner.h"
#include "ui/state_page.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QLabel* caption(const QString& text, bool required) {
    auto* label = new QLabel(required ? QStringLiteral("<span style=\"color:#D93F3F\">*</span> ") +
                                            text.toHtmlEscaped()
                                      : text.toHtmlEscaped());
    label->setTextFormat(Qt::RichText);
    label->setObjectName(QStringLiteral("fieldCaption"));
    return label;
}

QLabel* errorLine() {
    auto* label = plainLabel(QString(), QStringLiteral("fieldError"));
    label->hide();
    return label;
}

void showError(QLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

QString hitLine(const TemplateHerbHit& hit) {
    QStringList parts{hit.name};
    if (!hit.category.isEmpty())
        parts.append(hit.category);
    parts.append(hit.unit);
    return parts.join(QStringLiteral("  ·  "));
}

} // namespace

TemplateEditDialog::TemplateEditDialog(TemplatesStore& store, TemplateService& templates,
                                       PrescriptionService& prescriptions, Feedback& feedback,
                                       QWidget* host)
    : BaseModal(host), m_store(store), m_templates(templates), m_feedback(feedback),
      m_search(templates, prescriptions), m_pages(new QStackedWidget), m_name(new QLineEdit),
      m_nameError(errorLine()), m_formButton(new QPushButton), m_description(new QPlainTextEdit),
      m_descriptionError(errorLine()), m_itemsBox(new QWidget),
      m_itemsLayout(new QVBoxLayout(m_itemsBox)),
      m_herbField(new SearchField(QStringLiteral("输入药材名称搜索..."))),
      m_results(new QListWidget), m_searchSpinner(new Spinner(22)),
      m_searchEmpty(plainLabel(QString(), QStringLiteral("emptyHint"))),
      m_failed(
          new StatePage(QStringLiteral("error"), theme::danger, QString(), QStringLiteral("重试"))),
      m_cancel(new QPushButton(QStringLiteral("取消"))), m_save(new QPushButton) {
    applyTemplateStyle(this);
    setMaskClosable(false); // a stray click must not lose the herb list

    // The form.
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(16);
    fields->setVerticalSpacing(6);
    m_name->setPlaceholderText(QStringLiteral("请输入模板名称"));
    m_name->setAccessibleName(QStringLiteral("模板名称"));
    m_formButton->setObjectName(QStringLiteral("tplPickButton"));
    m_formButton->setAccessibleName(QStringLiteral("剂型"));
    m_formButton->setCursor(Qt::PointingHandCursor);
    fields->addWidget(caption(QStringLiteral("模板名称"), true), 0, 0);
    fields->addWidget(caption(QStringLiteral("剂型"), true), 0, 1);
    fields->addWidget(m_name, 1, 0);
    fields->addWidget(m_formButton, 1, 1);
    fields->addWidget(m_nameError, 2, 0);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);
    column->addLayout(fields);
    column->addSpacing(6);
    column->addWidget(caption(QStringLiteral("模板描述"), true));
    m_description->setPlaceholderText(QStringLiteral("请输入模板描述"));
    m_description->setAccessibleName(QStringLiteral("模板描述"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 18);
    column->addWidget(m_description);
    column->addWidget(m_descriptionError);
    column->addSpacing(8);

    auto* herbHead = new QHBoxLayout;
    herbHead->addWidget(plainLabel(QStringLiteral("药材配方"), QStringLiteral("tplSectionTitle")));
    herbHead->addStretch(1);
    auto* add = new QPushButton(QStringLiteral("添加药材"));
    add->setIcon(svgIcon(QStringLiteral("prescription"), theme::primary));
    add->setCursor(Qt::PointingHandCursor);
    herbHead->addWidget(add);
    column->addLayout(herbHead);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_itemsLayout->setSpacing(0);
    column->addWidget(m_itemsBox);
    column->addStretch(1);
    m_pages->addWidget(form);

    // The herb-picking mode.
    auto* picking = new QWidget;
    auto* pickColumn = new QVBoxLayout(picking);
    pickColumn->setContentsMargins(0, 0, 0, 0);
    pickColumn->setSpacing(10);
    auto* back = new QPushButton(QStringLiteral("返回"));
    back->setIcon(svgIcon(QStringLiteral("back"), theme::textSecondary));
    back->setCursor(Qt::PointingHandCursor);
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(back);
    backRow->addStretch(1);
    pickColumn->addLayout(backRow);
    pickColumn->addWidget(m_herbField);
    auto* spinnerRow = new QHBoxLayout;
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(m_searchSpinner);
    spinnerRow->addStretch(1);
    pickColumn->addLayout(spinnerRow);
    m_results->setMinimumHeight(320);
    m_results->setAccessibleName(QStringLiteral("药材搜索结果"));
    pickColumn->addWidget(m_results);
    m_searchEmpty->setAlignment(Qt::AlignCenter);
    m_searchEmpty->setMinimumHeight(120);
    pickColumn->addWidget(m_searchEmpty);
    m_pages->addWidget(picking);

    // The detail of a template being loaded, or why it could not be.
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, 40, 0, 40);
    auto* loadingSpinner = new Spinner(28);
    auto* spinnerLine = new QHBoxLayout;
    spinnerLine->addStretch(1);
    spinnerLine->addWidget(loadingSpinner);
    spinnerLine->addStretch(1);
    loadingColumn->addLayout(spinnerLine);
    auto* loadingText =
        plainLabel(QStringLiteral("正在加载模板详情..."), QStringLiteral("emptyHint"));
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    m_pages->addWidget(loading);
    m_failed->setMinimumHeight(200);
    m_pages->addWidget(m_failed);
    bodyLayout()->addWidget(m_pages);

    m_save->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addWidget(m_save);

    connect(add, &QPushButton::clicked, this, &TemplateEditDialog::startPicking);
    connect(back, &QPushButton::clicked, this, &TemplateEditDialog::endPicking);
    connect(m_cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_failed->button(), &QPushButton::clicked, this, [this] {
        if (m_original)
            openForEditEntry(*m_original);
    });
    // Closing ends the opening: what it still waits for no longer touches the dialog.
    connect(this, &BaseModal::closed, this, [this] { beginOpening(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_formButton, &QPushButton::clicked, this,
            [this] { formPicker()->showOptions(m_forms, m_formCode); });
    connect(m_herbField, &SearchField::typed, &m_search, &TemplateHerbSearch::setText);
    connect(&m_search, &TemplateHerbSearch::changed, this, &TemplateEditDialog::renderSearch);
    connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const qsizetype index = m_results->row(item);
        if (index >= 0 && index < m_search.results().size())
            chooseHerb(m_search.results().at(index));
    });
    connect(m_results, &QListWidget::itemClicked, m_results, &QListWidget::itemActivated);
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameError->hide(); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_description->toPlainText().trimmed().isEmpty())
            m_descriptionError->hide();
    });
    setPanelWidth(860);
}

void TemplateEditDialog::openForNew() {
    openWith(std::nullopt);
}

void TemplateEditDialog::openForEdit(const PrescriptionTemplate& tpl) {
    openWith(tpl);
}

quint64 TemplateEditDialog::beginOpening() {
    m_loadingDetail = false;
    m_saving = false;
    return ++m_openGeneration;
}

void TemplateEditDialog::openWith(std::optional<PrescriptionTemplate> tpl) {
    beginOpening();
    m_original = std::move(tpl);
    fill(m_original ? &*m_original : nullptr);
    open();
}

void TemplateEditDialog::fill(const PrescriptionTemplate* tpl) {
    m_name->setText(tpl ? tpl->name.isEmpty() ? tpl->title : tpl->name : QString());
    m_description->setPlainText(tpl ? tpl->description : QString());
    m_formCode = tpl ? tpl->dosageForm : QString();
    m_formName = dosageFormName(m_formCode);
    m_items = tpl ? tpl->items : QList<TemplateItem>();
    m_nameError->hide();
    m_descriptionError->hide();
    showPage(FormPage);
    setTitle(editing() ? QStringLiteral("编辑处方模板") : QStringLiteral("创建处方模板"));
    footerLayout()->parentWidget()->show();
    renderItems();
    loadForms();
}

QCoro::Task<> TemplateEditDialog::openForEditEntry(PrescriptionTemplate entry) {
    beginOpening();
    m_original = entry;
    m_items.clear();
    m_loadingDetail = true;
    setTitle(QStringLiteral("编辑处方模板"));
    showPage(LoadingPage);
    footerLayout()->parentWidget()->show();
    open();
    return loadDetail(std::move(entry));
}

QCoro::Task<> TemplateEditDialog::loadDetail(PrescriptionTemplate entry) {
    QPointer<TemplateEditDialog> self(this);
    const quint64 generation = m_openGeneration;
    const Result<PrescriptionTemplate> detail =
        co_await m_templates.readPrescriptionTemplateDetail(entry.id);
    if (!self || generation != m_openGeneration)
        co_return;
    m_loadingDetail = false;
    if (!detail) {
        m_failed->setText(templateDetailFailure(detail.error()));
        showPage(FailedPage);
        co_return;
    }
    m_original = detail.value();
    fill(&*m_original);
}

QString TemplateEditDialog::detailFailure() const {
    return m_pages->currentIndex() == FailedPage ? m_failed->text() : QString();
}

QCoro::Task<> TemplateEditDialog::loadForms() {
    QPointer<TemplateEditDialog> self(this);
    const quint64 generation = m_openGeneration;
    m_loadingForms = true;
    renderForm();
    const QList<DosageFormOption> forms = co_await m_templates.getDosageFormOptions();
    if (!self || generation != m_openGeneration)
        co_return;
    m_loadingForms = false;
    m_forms = forms;
    if (!m_formCode.isEmpty())
        m_formName = dosageFormLabel(m_forms, m_formCode);
    renderForm();
}

void TemplateEditDialog::renderForm() {
    if (m_loadingForms)
        m_formButton->setText(QStringLiteral("加载中..."));
    else
        m_formButton->setText(m_formName.isEmpty() ? QStringLiteral("请选择剂型") : m_formName);
    m_formButton->setEnabled(!m_loadingForms && !m_forms.isEmpty());
}

DosageFormPicker* TemplateEditDialog::formPicker() {
    if (!m_formPicker) {
        m_formPicker = m_dialogs.keep(new DosageFormPicker(parentWidget()));
        connect(m_formPicker, &DosageFormPicker::chosen, this, &TemplateEditDialog::chooseForm);
    }
    return m_formPicker;
}

void TemplateEditDialog::chooseForm(const DosageFormOption& option) {
    // An option without a code is known by its name, as the marking of the chosen one is.
    m_formCode = option.code.isEmpty() ? option.name : option.code;
    m_formName = dosageFormTitle(option);
    renderForm();
}

QLineEdit* TemplateEditDialog::dosageField(int row) const {
    return m_dosageFields.value(row);
}

void TemplateEditDialog::renderItems() {
    while (QLayoutItem* item = m_itemsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_dosageFields.clear();
    if (m_items.isEmpty()) {
        auto* none = new QWidget;
        auto* column = new QVBoxLayout(none);
        column->setContentsMargins(0, 18, 0, 18);
        auto* title = plainLabel(QStringLiteral("暂无药材"), QStringLiteral("emptyTitle"));
        auto* hint =
            plainLabel(QStringLiteral("点击\"添加药材\"按钮开始添加"), QStringLiteral("emptyHint"));
        column->addWidget(title, 0, Qt::AlignHCenter);
        column->addWidget(hint, 0, Qt::AlignHCenter);
        m_itemsLayout->addWidget(none);
        return;
    }
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const QStringList heads{QStringLiteral("#"), QStringLiteral("药材名称"), QStringLiteral("用量"),
                            QStringLiteral("单位"), QString()};
    auto* head = new QFrame;
    head->setObjectName(QStringLiteral("tplTableHead"));
    grid->addWidget(head, 0, 0, 1, int(heads.size()));
    for (int c = 0; c < heads.size(); ++c) {
        auto* label = plainLabel(heads.at(c), QStringLiteral("tplRowText"));
        label->setContentsMargins(8, 6, 8, 6);
        grid->addWidget(label, 0, c);
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TemplateItem& item = m_items.at(i);
        const int row = int(i) + 1;
        auto* number = plainLabel(QString::number(row), QStringLiteral("tplMeta"));
        number->setContentsMargins(8, 0, 0, 0);
        grid->addWidget(number, row, 0);
        auto* name = plainLabel(item.herb_name, QStringLiteral("tplRowTitle"));
        name->setContentsMargins(8, 0, 0, 0);
        grid->addWidget(name, row, 1);
        auto* dosage = new QLineEdit(item.dosage);
        dosage->setAccessibleName(QStringLiteral("%1 用量").arg(item.herb_name));
        dosage->setMaximumWidth(140);
        const qint64 herbId = item.herb_id;
        connect(dosage, &QLineEdit::textEdited, this,
                [this, dosage, i, herbId](const QString& text) {
                    const QString kept = leadingDosageText(text);
                    if (kept != text)
                        dosage->setText(kept);
                    if (i < m_items.size() && m_items.at(i).herb_id == herbId)
                        m_items[i].dosage = kept;
                });
        m_dosageFields.append(dosage);
        grid->addWidget(dosage, row, 2);
        grid->addWidget(plainLabel(item.unit.trimmed().isEmpty() ? QStringLiteral("g") : item.unit,
                                   QStringLiteral("tplRowText")),
                        row, 3);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("cardIconButton"));
        remove->setIcon(svgIcon(QStringLiteral("delete"), theme::danger));
        remove->setToolTip(QStringLiteral("删除"));
        remove->setAccessibleName(QStringLiteral("删除"));
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (i < m_items.size()) {
                m_items.removeAt(i);
                renderItems();
            }
        });
        grid->addWidget(remove, row, 4);
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 1);
    m_itemsLayout->addWidget(table);
}

// The dialog is as tall as the page shown, not as the tallest of them.
void TemplateEditDialog::showPage(int index) {
    for (int i = 0; i < m_pages->count(); ++i) {
        const auto policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
    m_pages->setCurrentIndex(index);
    // The panel measures itself again: a page shown after a load changes nothing else in it.
    if (QLayout* frame = panel()->layout())
        frame->invalidate();
    setSaving(m_saving);
}

void TemplateEditDialog::startPicking() {
    m_search.start();
    m_herbField->clear();
    showPage(PickingPage);
    setTitle(QStringLiteral("选择药材"));
    footerLayout()->parentWidget()->hide();
    renderSearch();
    m_herbField->setFocus(Qt::OtherFocusReason);
}

void TemplateEditDialog::endPicking() {
    showPage(FormPage);
    setTitle(editing() ? QStringLiteral("编辑处方模板") : QStringLiteral("创建处方模板"));
    footerLayout()->parentWidget()->show();
}

bool TemplateEditDialog::picking() const {
    return m_pages->currentIndex() == PickingPage;
}

void TemplateEditDialog::renderSearch() {
    m_results->clear();
    for (const TemplateHerbHit& hit : m_search.results())
        m_results->addItem(hitLine(hit));
    const bool any = !m_search.results().isEmpty();
    m_searchSpinner->setVisible(m_search.searching());
    m_results->setVisible(any);
    m_searchEmpty->setVisible(!any && !m_search.searching());
    m_searchEmpty->setText(m_search.emptyText());
}

void TemplateEditDialog::chooseHerb(const TemplateHerbHit& hit) {
    m_items.append(newTemplateItem(hit));
    renderItems();
    endPicking();
}

void TemplateEditDialog::setSaving(bool saving) {
    m_saving = saving;
    // A save under way cannot be closed away: its end belongs to this opening.
    setClosable(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving && m_pages->currentIndex() == FormPage);
    m_save->setText(saving      ? QStringLiteral("处理中...")
                    : editing() ? QStringLiteral("保存修改")
                                : QStringLiteral("创建模板"));
}

void TemplateEditDialog::showProblems(const TemplateFormProblems& problems) {
    showError(m_nameError, problems.name);
    showError(m_descriptionError, problems.description);
    if (problems.warning)
        m_feedback.warning(*problems.warning);
    if (problems.herbRow)
        if (QLineEdit* field = dosageField(int(*problems.herbRow)))
            field->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> TemplateEditDialog::save() {
    if (m_saving || m_pages->currentIndex() != FormPage)
        co_return;
    const TemplateForm form{m_name->text(), m_description->toPlainText(), m_formCode, m_items};
    const TemplateFormProblems problems = checkTemplateForm(form);
    showProblems(problems);
    if (problems.any())
        co_return;
    QPointer<TemplateEditDialog> self(this);
    const quint64 generation = m_openGeneration;
    const bool updating = editing();
    const PrescriptionTemplate tpl = templateToSave(form, m_original);
    setSaving(true);
    bool saved = false;
    if (updating)
        saved = co_await m_store.updatePrescriptionTemplate(tpl.id, tpl);
    else
        saved = co_await m_store.createPrescriptionTemplate(tpl);
    if (!self)
        co_return;
    if (updating)
        saved ? m_feedback.success(QStringLiteral("处方模板更新成功"))
              : m_feedback.error(QStringLiteral("处方模板更新失败"));
    else
        saved ? m_feedback.success(QStringLiteral("处方模板创建成功"))
              : m_feedback.error(QStringLiteral("处方模板创建失败"));
    if (generation != m_openGeneration)
        co_return;
    setSaving(false);
    if (saved)
        closeModal();
}

DosageFormPicker::DosageFormPicker(QWidget* host) : BaseModal(host) {
    applyTemplateStyle(this);
    setTitle(QStringLiteral("选择剂型"));
    setStackOrder(ModalLayer + 50); // above the edit dialog
    setPanelWidth(420);
}

void DosageFormPicker::showOptions(const QList<DosageFormOption>& options,
                                   const QString& chosenCode) {
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = new QWidget;
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const DosageFormOption& option : options) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("tplOption"));
        button->setProperty("selected", dosageFormMatches(option, chosenCode));
        button->setCursor(Qt::PointingHandCursor);
        const QString title = dosageFormTitle(option);
        button->setAccessibleName(title);
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(12, 8, 12, 8);
        inner->setSpacing(2);
        const bool selected = dosageFormMatches(option, chosenCode);
        inner->addWidget(plainLabel(selected ? QStringLiteral("✓ ") + title : title,
                                    QStringLiteral("tplRowTitle"), button));
        if (!option.description.isEmpty())
            inner->addWidget(plainLabel(option.description, QStringLiteral("tplMeta"), button));
        button->setMinimumHeight(inner->sizeHint().height());
        connect(button, &QPushButton::clicked, this, [this, option] {
            closeModal();
            Q_EMIT chosen(option);
        });
        column->addWidget(button);
    }
    bodyLayout()->addWidget(m_list);
    open();
}

} // namespace hc
