#pragma once

class QCoreApplication;

namespace hc {

// Qt's own texts (the print, save and preview dialogs, the standard buttons) in Simplified
// Chinese, from Qt's translations folder or, where the program carries its own copy, from
// "translations" beside it. False when no catalogue was found: those texts stay in English.
bool installQtTranslations(QCoreApplication& app);

} // namespace hc
