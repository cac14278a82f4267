#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

// One processing field that the doctor fills in for a dosage form.
struct DosageFormField {
    enum class Type { Select, Dropdown, Number };
    QString key;
    QString label;
    Type type = Type::Number;
    QStringList options;
    QString unit; // shown after each option
    QString hint; // placeholder
    bool optional = false;
    std::optional<QString> defaultValue;
};

// A dosage form the client knows by a stable key.
struct DosageFormEntry {
    QString key;
    QString name;
    QList<DosageFormField> fields;
};

// The eleven dosage forms in the order the detail editor shows them.
const QList<DosageFormEntry>& dosageFormCatalogue();
const DosageFormEntry* findDosageForm(const QString& key);
// What the doctor reads for a form the service or an order names: the catalogue's name of a
// known key; any other text, a key the catalogue does not know included, as sent.
QString dosageFormName(const QString& keyOrName);
// A form name turned into its key; a key maps to itself, any other text comes back unchanged.
QString formKeyOf(const QString& name);
// Words that find the service's own dosage form for a key when the names differ.
QStringList dosageFormKeywords(const QString& key);

} // namespace hc
