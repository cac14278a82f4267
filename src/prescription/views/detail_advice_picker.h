#pragma once

#include "ui/base_modal.h"

namespace hc {

class DetailEditor;

// "选择医嘱模板": the doctor's advice templates; choosing one hands its text on and closes.
class DetailAdvicePicker : public BaseModal {
    Q_OBJECT
public:
    DetailAdvicePicker(DetailEditor& editor, QWidget* host);

Q_SIGNALS:
    void chosen(const QString& description);

private:
    void render();

    DetailEditor& m_editor;
    QWidget* m_content = nullptr;
};

} // namespace hc
