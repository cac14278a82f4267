#pragma once

#include "prescription/herb_matcher.h"
#include "prescription/template_records.h"

namespace hc {

// A template's items as herbs to match: the catalogue id each was saved with is the preferred one.
QList<TemplateHerb> templateHerbs(const QList<TemplateItem>& items);

} // namespace hc
