#include "prescription/usage_vocabulary.h"

namespace hc {

bool isTruthyChoice(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return false;
    static const QStringList yesWords{QStringLiteral("true"), QStringLiteral("1"),
                                      QStringLiteral("yes"),  QStringLiteral("y"),
                                      QStringLiteral("需要"), QStringLiteral("是"),
                                      QStringLiteral("要"),   QStringLiteral("需要手提袋")};
    return yesWords.contains(value.toString().trimmed().toLower());
}

QString choiceFlag(const QJsonValue& value) {
    return isTruthyChoice(value) ? QStringLiteral("true") : QStringLiteral("false");
}

QString serviceModeLabel(const QString& mode) {
    if (mode == u"decoction")
        return QStringLiteral("代煎");
    if (mode == u"granule")
        return QStringLiteral("颗粒");
    return QStringLiteral("汤剂");
}

const QStringList& usageMethods() {
    static const QStringList methods{QStringLiteral("内服"), QStringLiteral("外用"),
                                     QStringLiteral("熏洗"), QStringLiteral("清洗"),
                                     QStringLiteral("灌肠")};
    return methods;
}

const QStringList& usageFrequencies() {
    static const QStringList frequencies{QStringLiteral("1天1次"), QStringLiteral("1天2次"),
                                         QStringLiteral("1天3次"), QStringLiteral("1天4次")};
    return frequencies;
}

} // namespace hc
