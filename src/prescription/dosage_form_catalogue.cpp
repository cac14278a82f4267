#include "prescription/dosage_form_catalogue.h"

#include <QHash>

namespace hc {

namespace {

using Type = DosageFormField::Type;

QStringList packageVolumes() {
    QStringList volumes;
    for (int ml = 50; ml <= 280; ml += 10)
        volumes.append(QString::number(ml));
    return volumes;
}

DosageFormField packageVolume() {
    return {QStringLiteral("package_volume"),
            QStringLiteral("包装量"),
            Type::Dropdown,
            packageVolumes(),
            QStringLiteral("ml"),
            QStringLiteral("请选择包装量"),
            false,
            std::nullopt};
}

DosageFormField selectField(const QString& key, const QString& label, const QStringList& options,
                            bool optional = false,
                            std::optional<QString> defaultValue = std::nullopt) {
    return {key, label, Type::Select, options, {}, {}, optional, std::move(defaultValue)};
}

DosageFormField numberField(const QString& key, const QString& label, const QString& hint,
                            bool optional) {
    return {key, label, Type::Number, {}, {}, hint, optional, std::nullopt};
}

DosageFormField packageWeight(bool optional) {
    return numberField(QStringLiteral("package_weight"), QStringLiteral("分装克数"),
                       optional ? QStringLiteral("如不需要分装请勿填写")
                                : QStringLiteral("请输入分装克数"),
                       optional);
}

DosageFormField carryBag() {
    return selectField(QStringLiteral("need_carry_bag"), QStringLiteral("是否需要手提袋"),
                       {QStringLiteral("不需要"), QStringLiteral("需要")}, true,
                       QStringLiteral("不需要"));
}

QList<DosageFormField> pasteFields() {
    return {
        selectField(QStringLiteral("auxiliary_type"), QStringLiteral("辅料类型"),
                    {QStringLiteral("木糖醇"), QStringLiteral("麦芽糖"), QStringLiteral("蜂蜜")}),
        selectField(QStringLiteral("packaging"), QStringLiteral("包装类型"),
                    {QStringLiteral("袋装"), QStringLiteral("瓶装")}),
        numberField(QStringLiteral("package_count"), QStringLiteral("包装袋数"),
                    QStringLiteral("请输入袋数或瓶数"), false)};
}

QList<DosageFormField> pillFields() {
    return {packageWeight(true), carryBag()};
}

QList<DosageFormField> concentratedPillFields() {
    return {packageWeight(false),
            numberField(QStringLiteral("package_count"), QStringLiteral("包装袋数"),
                        QStringLiteral("请输入包装袋数"), false),
            carryBag()};
}

QList<DosageFormEntry> buildCatalogue() {
    return {
        {QStringLiteral("raw"), QStringLiteral("不代煎"), {}},
        {QStringLiteral("decoction"), QStringLiteral("汤剂"), {packageVolume()}},
        {QStringLiteral("paste"), QStringLiteral("膏方"), pasteFields()},
        {QStringLiteral("powder"), QStringLiteral("制散"), {packageWeight(true)}},
        {QStringLiteral("brew"), QStringLiteral("冲泡方"), {}},
        {QStringLiteral("pill-water"), QStringLiteral("制丸(水泛丸)"), pillFields()},
        {QStringLiteral("pill-honey"), QStringLiteral("制丸(水蜜丸)"), pillFields()},
        {QStringLiteral("pill-big-honey"), QStringLiteral("制丸(大蜜丸)"), pillFields()},
        {QStringLiteral("pill-concentrated"), QStringLiteral("制丸(浓缩丸)"),
         concentratedPillFields()},
        {QStringLiteral("pill-concentrated-honey"), QStringLiteral("制丸(浓缩水蜜丸)"),
         concentratedPillFields()},
        {QStringLiteral("pill-concentrated-big-honey"), QStringLiteral("制丸(浓缩大蜜丸)"),
         concentratedPillFields()},
    };
}

QHash<QString, QString> buildFormKeys() {
    QHash<QString, QString> keys{
        {QStringLiteral("汤剂"), QStringLiteral("decoction")},
        {QStringLiteral("煎剂"), QStringLiteral("decoction")},
        {QStringLiteral("冲泡方"), QStringLiteral("brew")},
        {QStringLiteral("膏剂"), QStringLiteral("paste")},
        {QStringLiteral("膏方"), QStringLiteral("paste")},
        {QStringLiteral("制散"), QStringLiteral("powder")},
        {QStringLiteral("不代煎"), QStringLiteral("raw")},
        {QStringLiteral("原药材"), QStringLiteral("raw")},
    };
    for (const DosageFormEntry& entry : dosageFormCatalogue()) {
        keys.insert(entry.key, entry.key);
        if (entry.key.startsWith(u"pill-"))
            keys.insert(entry.name, entry.key);
    }
    return keys;
}

} // namespace

const QList<DosageFormEntry>& dosageFormCatalogue() {
    static const QList<DosageFormEntry> catalogue = buildCatalogue();
    return catalogue;
}

const DosageFormEntry* findDosageForm(const QString& key) {
    for (const DosageFormEntry& entry : dosageFormCatalogue())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

QString dosageFormName(const QString& keyOrName) {
    const DosageFormEntry* entry = findDosageForm(keyOrName.trimmed());
    return entry ? entry->name : keyOrName;
}

QString formKeyOf(const QString& name) {
    static const QHash<QString, QString> keys = buildFormKeys();
    return keys.value(name, name);
}

QStringList dosageFormKeywords(const QString& key) {
    static const QHash<QString, QStringList> keywords{
        {QStringLiteral("raw"),
         {QStringLiteral("不代煎"), QStringLiteral("原药"), QStringLiteral("药材")}},
        {QStringLiteral("decoction"),
         {QStringLiteral("汤剂"), QStringLiteral("代煎"), QStringLiteral("煎药")}},
        {QStringLiteral("paste"), {QStringLiteral("膏方"), QStringLiteral("膏剂")}},
        {QStringLiteral("powder"),
         {QStringLiteral("制散"), QStringLiteral("散剂"), QStringLiteral("粉")}},
        {QStringLiteral("brew"), {QStringLiteral("冲泡"), QStringLiteral("冲剂")}},
        {QStringLiteral("pill-water"), {QStringLiteral("水泛丸"), QStringLiteral("水丸")}},
        {QStringLiteral("pill-honey"), {QStringLiteral("水蜜丸"), QStringLiteral("蜜丸")}},
        {QStringLiteral("pill-big-honey"), {QStringLiteral("大蜜丸")}},
        {QStringLiteral("pill-concentrated"), {QStringLiteral("浓缩丸")}},
        {QStringLiteral("pill-concentrated-honey"), {QStringLiteral("浓缩水蜜丸")}},
        {QStringLiteral("pill-concentrated-big-honey"), {QStringLiteral("浓缩大蜜丸")}},
    };
    return keywords.value(key);
}

} // namespace hc
