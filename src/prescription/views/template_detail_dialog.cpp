#include "prescription/views/template_detail_dialog.h"

#include "core/clock.h"
#include "core/formats.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/views/template_card.h"
#include "prescription/views/template_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

QString templateCreatedDate(const QString& createdAt, const Clock& clock) {
    const auto parsed = parseDateTime(QJsonValue(createdAt));
    return formatDate(parsed ? parsed : std::optional<QDateTime>(clock.now()));
}

namespace {

QWidget* fact(const QString& label, const QString& value) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(plainLabel(label, QStringLiteral("tplFieldLabel"), box));
    auto* shown = plainLabel(value, QStringLiteral("tplFieldValue"), box);
    shown->setWordWrap(true);
    column->addWidget(shown);
    return box;
}

QWidget* section(const QString& title, QVBoxLayout** inner, QLabel** side = nullptr) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("tplSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(plainLabel(title, QStringLiteral("tplSectionTitle"), box));
    head->addStretch(1);
    if (side) {
        *side = plainLabel(QString(), QStringLiteral("tplMeta"), box);
        head->addWidget(*side);
    }
    column->addLayout(head);
    *inner = column;
    return box;
}

QWidget* herbTable(const QList<TemplateItem>& items) {
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    const QStringList heads{QStringLiteral("药材名称"), QStringLiteral("用量"),
                            QStringLiteral("单位")};
    auto cell = [](const QString& text, const QString& name) {
        auto* label = plainLabel(text, name);
        label->setContentsMargins(10, 7, 10, 7);
        return label;
    };
    auto* head = new QFrame;
    head->setObjectName(QStringLiteral("tplTableHead"));
    grid->addWidget(head, 0, 0, 1, 3);
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(cell(heads.at(c), QStringLiteral("tplRowText")), 0, c);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TemplateItem& item = items.at(i);
        const int row = int(i) + 1;
        grid->addWidget(cell(item.herb_name, QStringLiteral("tplRowTitle")), row, 0);
        grid->addWidget(cell(item.dosage, QStringLiteral("tplRowText")), row, 1);
        grid->addWidget(cell(item.unit.trimmed().isEmpty() ? QStringLiteral("g") : item.unit,
                             QStringLiteral("tplRowText")),
                        row, 2);
    }
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    return table;
}

} // namespace

TemplateDetailDialog::TemplateDetailDialog(const Clock& clock, QWidget* host)
    : BaseModal(host), m_clock(clock) {
    applyTemplateStyle(this);
    auto* edit = new QPushButton(QStringLiteral("编辑模板"));
    auto* remove = new QPushButton(QStringLiteral("删除模板"));
    remove->setProperty("tone", QStringLiteral("danger"));
    auto* apply = new QPushButton(QStringLiteral("应用模板"));
    apply->setProperty("variant", QStringLiteral("primary"));
    edit->setObjectName(QStringLiteral("detailEdit"));
    remove->setObjectName(QStringLiteral("detailDelete"));
    apply->setObjectName(QStringLiteral("detailApply"));
    connect(edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_template); });
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_template); });
    connect(apply, &QPushButton::clicked, this, [this] { Q_EMIT applyRequested(m_template); });
    footerLayout()->addWidget(edit);
    footerLayout()->addWidget(remove);
    footerLayout()->addWidget(apply);
    setPanelWidth(620);
}

void TemplateDetailDialog::showTemplate(const PrescriptionTemplate& tpl) {
    m_template = tpl;
    rebuild();
    for (auto* button : findChildren<QPushButton*>()) {
        if (button->objectName() == u"detailEdit" || button->objectName() == u"detailDelete")
            button->setVisible(!tpl.isSystem);
    }
    open();
}

void TemplateDetailDialog::rebuild() {
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const PrescriptionTemplate& tpl = m_template;
    setTitle(templateTitle(tpl));
    setSubtitle(tpl.description);
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(
        makeTag(tpl.isSystem ? QStringLiteral("系统模板") : QStringLiteral("个人模板"),
                tpl.isSystem ? QStringLiteral("system") : QStringLiteral("personal")));
    tagRow->addStretch(1);
    column->addLayout(tagRow);

    QVBoxLayout* basics = nullptr;
    column->addWidget(section(QStringLiteral("基本信息"), &basics));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    QList<QWidget*> facts{
        fact(QStringLiteral("模板名称"), tpl.name.isEmpty() ? tpl.title : tpl.name),
        fact(QStringLiteral("剂型"), dosageFormName(tpl.dosageForm)),
        fact(QStringLiteral("药材数量"), QStringLiteral("%1味").arg(templateHerbCount(tpl))),
        fact(QStringLiteral("使用次数"), QStringLiteral("%1次").arg(tpl.useCount)),
        fact(QStringLiteral("创建时间"), templateCreatedDate(tpl.createdAt, m_clock))};
    if (tpl.doctorName && !tpl.doctorName->isEmpty())
        facts.append(fact(QStringLiteral("创建医生"), *tpl.doctorName));
    for (qsizetype i = 0; i < facts.size(); ++i)
        grid->addWidget(facts.at(i), int(i / 3), int(i % 3));
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    basics->addLayout(grid);

    QVBoxLayout* herbs = nullptr;
    QLabel* count = nullptr;
    column->addWidget(section(QStringLiteral("药材配方"), &herbs, &count));
    count->setText(QStringLiteral("共 %1 味").arg(templateHerbCount(tpl)));
    if (tpl.items.isEmpty()) {
        auto* none = plainLabel(QStringLiteral("暂无药材信息"), QStringLiteral("emptyHint"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(60);
        herbs->addWidget(none);
    } else {
        herbs->addWidget(herbTable(tpl.items));
    }
    bodyLayout()->addWidget(m_content);
}

} // namespace hc
