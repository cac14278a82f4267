#include "prescription/detail_editor_forms.h"

#include "prescription/dosage_form_catalogue.h"

#include <QHash>

namespace hc {

namespace {

// Every word that names a form: the catalogue names, the other known names and the keywords.
const QHash<QString, QString>& formWords() {
    static const QHash<QString, QString> words = [] {
        QHash<QString, QString> all;
        for (const DosageFormEntry& entry : dosageFormCatalogue()) {
            all.insert(entry.name, entry.key);
            for (const QString& keyword : dosageFormKeywords(entry.key))
                all.insert(keyword, entry.key);
        }
        for (const QString& name :
             {QStringLiteral("煎剂"), QStringLiteral("膏剂"), QStringLiteral("原药材")})
            all.insert(name, formKeyOf(name));
        return all;
    }();
    return words;
}

bool overlaps(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && (a.contains(b) || b.contains(a));
}

} // namespace

std::optional<QString> spokenFormKey(const QString& name) {
    const QString text = name.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (findDosageForm(formKeyOf(text)))
        return formKeyOf(text);
    qsizetype longest = 0;
    std::optional<QString> key;
    bool tied = false;
    const QHash<QString, QString>& words = formWords();
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        if (!text.contains(it.key()) || it.key().size() < longest)
            continue;
        if (it.key().size() > longest) {
            longest = it.key().size();
            key = it.value();
            tied = false;
        } else if (key != it.value()) {
            tied = true;
        }
    }
    return tied ? std::nullopt : key;
}

std::optional<qsizetype> matchServiceDosageForm(const QString& key,
                                                const QList<DosageForm>& forms) {
    const DosageFormEntry* entry = findDosageForm(key);
    const QString wanted = entry ? entry->name : key;
    const auto firstWhere = [&](auto fits) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < forms.size(); ++i)
            if (fits(forms.at(i)))
                return i;
        return std::nullopt;
    };
    // A loose match must not name another form.
    const auto mayBe = [&](const DosageForm& form) {
        auto own = spokenFormKey(form.name);
        if (!own)
            own = spokenFormKey(form.displayName);
        return !own || *own == key;
    };
    if (auto i = firstWhere([&](const DosageForm& f) { return f.name == wanted; }))
        return i;
    if (auto i = firstWhere([&](const DosageForm& f) { return f.displayName == wanted; }))
        return i;
    if (auto i = firstWhere([&](const DosageForm& f) {
            return mayBe(f) && (overlaps(f.name, wanted) || overlaps(f.displayName, wanted));
        }))
        return i;
    for (const QString& keyword : dosageFormKeywords(key)) {
        if (auto i = firstWhere([&](const DosageForm& f) {
                return mayBe(f) && (f.displayName.contains(keyword) || f.name.contains(keyword));
            }))
            return i;
    }
    return std::nullopt;
}

} // namespace hc
