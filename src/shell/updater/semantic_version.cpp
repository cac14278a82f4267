#include "shell/updater/semantic_version.h"

namespace hc {

namespace {

bool isIdentifierChar(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c == u'-';
}

bool isDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A numeric part: digits without a leading zero, within 64 bits.
std::optional<quint64> numericPart(const QString& text) {
    if (!isDigits(text) || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

std::optional<QStringList> identifiers(const QString& text, bool numericMayNotLeadWithZero) {
    const QStringList parts = text.split(u'.');
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part)
            if (!isIdentifierChar(c))
                return std::nullopt;
        if (numericMayNotLeadWithZero && isDigits(part) && part.size() > 1 && part.front() == u'0')
            return std::nullopt;
    }
    return parts;
}

int compareNumbers(quint64 a, quint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Numeric identifiers compare as numbers and rank below alphanumeric ones, which compare in
// ASCII order; with an equal common part the longer list ranks higher.
int compareIdentifiers(const QStringList& a, const QStringList& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const bool aNumeric = isDigits(a[i]);
        const bool bNumeric = isDigits(b[i]);
        int order = 0;
        if (aNumeric && bNumeric)
            order = a[i].size() != b[i].size() ? compareNumbers(a[i].size(), b[i].size())
                                               : a[i].compare(b[i]);
        else if (aNumeric != bNumeric)
            order = aNumeric ? -1 : 1;
        else
            order = a[i].compare(b[i]);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return compareNumbers(a.size(), b.size());
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
    QString core = text;
    SemanticVersion version;
    if (const qsizetype plus = core.indexOf(u'+'); plus >= 0) {
        const auto build = identifiers(core.mid(plus + 1), false);
        if (!build)
            return std::nullopt;
        version.build = *build;
        core.truncate(plus);
    }
    if (const qsizetype dash = core.indexOf(u'-'); dash >= 0) {
        const auto pre = identifiers(core.mid(dash + 1), true);
        if (!pre)
            return std::nullopt;
        version.preRelease = *pre;
        core.truncate(dash);
    }
    const QStringList numbers = core.split(u'.');
    if (numbers.size() != 3)
        return std::nullopt;
    const auto major = numericPart(numbers[0]);
    const auto minor = numericPart(numbers[1]);
    const auto patch = numericPart(numbers[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
    if (const int c = compareNumbers(a.major, b.major))
        return c;
    if (const int c = compareNumbers(a.minor, b.minor))
        return c;
    if (const int c = compareNumbers(a.patch, b.patch))
        return c;
    // A pre-release ranks below its release.
    if (a.preRelease.isEmpty() != b.preRelease.isEmpty())
        return a.preRelease.isEmpty() ? 1 : -1;
    if (const int c = compareIdentifiers(a.preRelease, b.preRelease))
        return c;
    if (a.build.isEmpty() != b.build.isEmpty())
        return a.build.isEmpty() ? -1 : 1;
    return compareIdentifiers(a.build, b.build);
}

QString cleanVersionName(const QString& text) {
    QString cleaned = text.trimmed();
    qsizetype lead = 0;
    while (lead < cleaned.size() && cleaned[lead] == u'v')
        ++lead;
    return cleaned.mid(lead);
}

} // namespace hc
