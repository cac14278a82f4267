#include "prescription/views/phrase_templates_view.h"

#include "app/app_context.h"
#include "core/feedback.h"
#include "frame/views/page_header.h"
#include "prescription/templates_store.h"
#include "prescription/views/template_style.h"
#include "ui/busy_button.h"
#include "ui/clamped_label.h"
#include "ui/search_field.h"
#include "ui/skeleton_rows.h"
#include "ui/view_context.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

const QList<int> columnStretch{3, 6, 2};

QPushButton* link(const QString& text, bool danger = false) {
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("tplActionLink"));
    if (danger)
        button->setProperty("tone", QStringLiteral("danger"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout* rowLayout(QWidget* row) {
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(20, 12, 20, 12);
    line->setSpacing(16);
    return line;
}

bool containsKeyword(const PhraseTemplate& phrase, const QString& keyword) {
    const QString wanted = keyword.trimmed().toLower();
    return wanted.isEmpty() || phrase.title.toLower().contains(wanted) ||
           phrase.description.toLower().contains(wanted);
}

} // namespace

PhraseTexts PhraseTemplatesView::texts(Kind kind) {
    if (kind == Kind::Symptom)
        return {QStringLiteral("症状模板"),
                QStringLiteral("管理常见症状描述模板"),
                QStringLiteral("搜索症状模板..."),
                QStringLiteral("症状描述"),
                QStringLiteral("症状名称"),
                QStringLiteral("请输入症状名称"),
                QStringLiteral("请输入详细的症状描述"),
                QStringLiteral("暂无症状模板"),
                QStringLiteral("创建症状模板"),
                QStringLiteral("编辑症状模板"),
                QStringLiteral("症状模板"),
                QStringLiteral("tpl-symptom")};
    return {QStringLiteral("医嘱模板"),
            QStringLiteral("管理常用医嘱和用药指导模板"),
            QStringLiteral("搜索医嘱模板..."),
            QStringLiteral("医嘱内容"),
            QStringLiteral("医嘱名称"),
            QStringLiteral("请输入医嘱名称"),
            QStringLiteral("请输入详细的医嘱内容"),
            QStringLiteral("暂无医嘱模板"),
            QStringLiteral("创建医嘱模板"),
            QStringLiteral("编辑医嘱模板"),
            QStringLiteral("医嘱模板"),
            QStringLiteral("tpl-advice")};
}

PhraseEditDialog::PhraseEditDialog(TemplatesStore& store, Feedback& feedback, bool symptom,
                                   QWidget* host)
    : BaseModal(host), m_store(store), m_feedback(feedback), m_symptom(symptom),
      m_texts(PhraseTemplatesView::texts(symptom ? PhraseTemplatesView::Kind::Symptom
                                                 : PhraseTemplatesView::Kind::Advice)),
      m_name(new QLineEdit), m_content(new QPlainTextEdit),
      m_cancel(new QPushButton(QStringLiteral("取消"))),
      m_confirm(new BusyButton(QStringLiteral("确定"))) {
    applyTemplateStyle(this);
    auto* nameCaption = plainLabel(m_texts.nameLabel, QStringLiteral("fieldCaption"));
    m_name->setPlaceholderText(m_texts.nameHint);
    m_name->setAccessibleName(m_texts.nameLabel);
    auto* contentCaption = plainLabel(m_texts.contentLabel, QStringLiteral("fieldCaption"));
    m_content->setPlaceholderText(m_texts.contentHint);
    m_content->setAccessibleName(m_texts.contentLabel);
    m_content->setTabChangesFocus(true);
    const int line = m_content->fontMetrics().lineSpacing();
    m_content->setMinimumHeight(line * 4 + 18);
    m_content->setMaximumHeight(line * 6 + 18);
    bodyLayout()->addWidget(nameCaption);
    bodyLayout()->addWidget(m_name);
    bodyLayout()->addSpacing(4);
    bodyLayout()->addWidget(contentCaption);
    bodyLayout()->addWidget(m_content);

    connect(m_cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { save(); });
    // Closing ends the opening: a save still under way no longer touches the dialog.
    connect(this, &BaseModal::closed, this, [this] {
        ++m_openGeneration;
        m_saving = false;
    });
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addWidget(m_confirm);
    setPanelWidth(460);
}

void PhraseEditDialog::openFor(std::optional<PhraseTemplate> phrase) {
    ++m_openGeneration;
    m_phrase = std::move(phrase);
    setTitle(m_phrase ? m_texts.editTitle : m_texts.createTitle);
    m_name->setText(m_phrase ? m_phrase->title : QString());
    m_content->setPlainText(m_phrase ? m_phrase->description : QString());
    setSaving(false);
    open();
}

void PhraseEditDialog::setSaving(bool saving) {
    m_saving = saving;
    setClosable(!saving);
    m_cancel->setEnabled(!saving);
    m_confirm->setBusy(saving);
}

QCoro::Task<> PhraseEditDialog::save() {
    if (m_saving)
        co_return;
    const QString title = m_name->text().trimmed();
    const QString content = m_content->toPlainText().trimmed();
    if (title.isEmpty() || content.isEmpty()) {
        m_feedback.warning(QStringLiteral("请填写完整信息"));
        co_return;
    }
    QPointer<PhraseEditDialog> self(this);
    const quint64 generation = m_openGeneration;
    setSaving(true);
    const bool updating = m_phrase.has_value();
    bool saved = false;
    if (updating && m_symptom)
        saved = co_await m_store.updateSymptomTemplate(m_phrase->id, title, content);
    else if (updating)
        saved = co_await m_store.updateMedicalAdviceTemplate(m_phrase->id, title, content);
    else if (m_symptom)
        saved = co_await m_store.createSymptomTemplate(title, content);
    else
        saved = co_await m_store.createMedicalAdviceTemplate(title, content);
    if (!self)
        co_return;
    const QString outcome = updating
                                ? (saved ? QStringLiteral("更新成功") : QStringLiteral("更新失败"))
                                : (saved ? QStringLiteral("创建成功") : QStringLiteral("创建失败"));
    if (saved)
        m_feedback.success(m_texts.word + outcome);
    else
        m_feedback.error(m_texts.word + outcome);
    if (generation != m_openGeneration)
        co_return;
    setSaving(false);
    if (saved)
        closeModal();
}

PhraseTemplatesView::PhraseTemplatesView(const ViewContext& context, Kind kind, QWidget* parent)
    : QWidget(parent), m_context(context), m_kind(kind), m_texts(texts(kind)),
      m_store(context.app.templates()), m_feedback(context.feedback),
      m_search(new SearchField(m_texts.searchPlaceholder)), m_tabs(new QButtonGroup(this)),
      m_states(new QStackedWidget), m_rows(new QWidget), m_rowsLayout(new QVBoxLayout(m_rows)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    applyTemplateStyle(this);

    auto* header = new PageHeader(m_texts.title, m_texts.description, m_texts.icon, this);
    auto* create = new QPushButton(QStringLiteral("新建模板"), header);
    create->setProperty("variant", QStringLiteral("primary"));
    create->setCursor(Qt::PointingHandCursor);
    connect(create, &QPushButton::clicked, this, [this] { editDialog()->openFor(std::nullopt); });
    header->actionsLayout()->addWidget(create);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("tplSection"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 6, 0, 0);
    cardColumn->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 16, 6);
    bar->setSpacing(20);
    for (const auto& [text, id] :
         {std::pair{QStringLiteral("系统模板"), 1}, std::pair{QStringLiteral("个人模板"), 0}}) {
        auto* tab = new QPushButton(text);
        tab->setObjectName(QStringLiteral("tplTab"));
        tab->setCheckable(true);
        tab->setChecked(id == 1);
        tab->setCursor(Qt::PointingHandCursor);
        m_tabs->addButton(tab, id);
        bar->addWidget(tab);
    }
    bar->addStretch(1);
    m_search->setFixedWidth(300);
    bar->addWidget(m_search);
    cardColumn->addLayout(bar);

    auto* head = new QFrame;
    head->setObjectName(QStringLiteral("tplTableHead"));
    auto* headLine = rowLayout(head);
    headLine->setContentsMargins(20, 9, 20, 9);
    const QStringList heads{QStringLiteral("模板名称"), m_texts.contentLabel,
                            QStringLiteral("操作")};
    for (int c = 0; c < heads.size(); ++c)
        headLine->addWidget(plainLabel(heads.at(c), QStringLiteral("tplRowText")),
                            columnStretch.at(c));
    cardColumn->addWidget(head);

    auto* skeleton = new SkeletonRows(6, 3, columnStretch);
    auto* skeletonPage = new QWidget;
    auto* skeletonColumn = new QVBoxLayout(skeletonPage);
    skeletonColumn->setContentsMargins(20, 8, 20, 8);
    skeletonColumn->addWidget(skeleton);
    skeletonColumn->addStretch(1);
    m_states->addWidget(skeletonPage);
    m_states->addWidget(makeEmptyState(m_texts.icon, m_texts.empty, QString()));
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("addressScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_rows);
    m_rows->setObjectName(QStringLiteral("addressList"));
    m_states->addWidget(scroll);
    cardColumn->addWidget(m_states, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 24);
    body->addWidget(card, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addLayout(body, 1);

    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id == 1); });
    connect(m_search, &SearchField::typed, this, [this] { reload(); });
    connect(&m_store,
            kind == Kind::Symptom ? &TemplatesStore::symptomTemplatesChanged
                                  : &TemplatesStore::adviceTemplatesChanged,
            this, &PhraseTemplatesView::render);
    reload();
}

bool PhraseTemplatesView::loading() const {
    return m_kind == Kind::Symptom ? m_store.loadingSymptom() : m_store.loadingAdvice();
}

void PhraseTemplatesView::selectTab(bool system) {
    m_system = system;
    if (QAbstractButton* tab = m_tabs->button(system ? 1 : 0))
        tab->setChecked(true);
    reload();
}

void PhraseTemplatesView::reload() {
    if (m_kind == Kind::Symptom)
        m_store.loadSymptomTemplates(m_search->typedText());
    else
        m_store.loadMedicalAdviceTemplates(m_search->typedText());
    render();
}

QList<PhraseTemplate> PhraseTemplatesView::shownPhrases() const {
    const bool symptom = m_kind == Kind::Symptom;
    const QList<PhraseTemplate>& all =
        m_system ? (symptom ? m_store.systemSymptom() : m_store.systemAdvice())
                 : (symptom ? m_store.personalSymptom() : m_store.personalAdvice());
    QList<PhraseTemplate> shown;
    for (const PhraseTemplate& phrase : all)
        if (containsKeyword(phrase, m_search->typedText()))
            shown.append(phrase);
    return shown;
}

void PhraseTemplatesView::render() {
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const QList<PhraseTemplate> shown = shownPhrases();
    if (shown.isEmpty()) {
        m_states->setCurrentIndex(loading() ? 0 : 1);
        return;
    }
    for (const PhraseTemplate& phrase : shown) {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("tplRow"));
        auto* line = rowLayout(row);
        auto* title = plainLabel(phrase.title, QStringLiteral("tplRowTitle"), row);
        title->setWordWrap(true);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(title, columnStretch.at(0));
        auto* text = new ClampedLabel(2, row);
        text->setObjectName(QStringLiteral("tplRowText"));
        text->setText(phrase.description);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(text, columnStretch.at(1));
        auto* actions = new QHBoxLayout;
        actions->setSpacing(4);
        if (phrase.isSystem) {
            auto* use = link(QStringLiteral("使用"));
            connect(use, &QPushButton::clicked, this, [this, phrase] { this->use(phrase); });
            actions->addWidget(use);
        } else {
            auto* edit = link(QStringLiteral("编辑"));
            auto* remove = link(QStringLiteral("删除"), true);
            connect(edit, &QPushButton::clicked, this,
                    [this, phrase] { editDialog()->openFor(phrase); });
            connect(remove, &QPushButton::clicked, this, [this, phrase] { confirmDelete(phrase); });
            actions->addWidget(edit);
            actions->addWidget(remove);
        }
        actions->addStretch(1);
        line->addLayout(actions, columnStretch.at(2));
        m_rowsLayout->addWidget(row);
    }
    m_rowsLayout->addStretch(1);
    m_states->setCurrentIndex(2);
}

PhraseEditDialog* PhraseTemplatesView::editDialog() {
    if (!m_dialog)
        m_dialog = m_dialogs.keep(
            new PhraseEditDialog(m_store, m_feedback, m_kind == Kind::Symptom, window()));
    return m_dialog;
}

// A system phrase is only shown as chosen; nothing changes.
void PhraseTemplatesView::use(const PhraseTemplate& phrase) {
    m_feedback.info(QStringLiteral("应用%1: %2").arg(m_texts.word, phrase.title));
}

QCoro::Task<> PhraseTemplatesView::confirmDelete(PhraseTemplate phrase) {
    if (m_busy)
        co_return;
    QPointer<PhraseTemplatesView> self(this);
    m_busy = true;
    const ConfirmOptions options = deleteConfirmation(
        QStringLiteral("确定要删除%1\"%2\"吗？").arg(m_texts.word, phrase.title));
    const bool confirmed = co_await m_feedback.askConfirm(options);
    if (!self)
        co_return;
    if (!confirmed) {
        m_busy = false;
        co_return;
    }
    bool deleted = false;
    if (m_kind == Kind::Symptom)
        deleted = co_await m_store.deleteSymptomTemplate(phrase.id);
    else
        deleted = co_await m_store.deleteMedicalAdviceTemplate(phrase.id);
    if (!self)
        co_return;
    m_busy = false;
    if (deleted)
        m_feedback.success(m_texts.word + QStringLiteral("删除成功"));
    else
        m_feedback.error(m_texts.word + QStringLiteral("删除失败"));
}

} // namespace hc
