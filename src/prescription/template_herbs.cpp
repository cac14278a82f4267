#include "prescription/template_herbs.h"

namespace hc {

QList<TemplateHerb> templateHerbs(const QList<TemplateItem>& items) {
    QList<TemplateHerb> herbs;
    for (const TemplateItem& item : items) {
        TemplateHerb herb;
        herb.name = item.herb_name;
        herb.dosage = item.quantity;
        herb.unit = item.unit;
        // A decoction note (先煎, 后下) is part of the prescription, not decoration.
        if (item.note.isString())
            herb.note = item.note.toString();
        if (item.herb_id > 0)
            herb.matchedId = item.herb_id;
        herbs.append(herb);
    }
    return herbs;
}

} // namespace hc
