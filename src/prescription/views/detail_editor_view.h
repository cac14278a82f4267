#pragma once

#include "ui/screen_dialogs.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace hc {

class DetailAdviceCard;
class DetailAdvicePicker;
class DetailEditor;
class DetailProcessingCard;
class SubPageHeader;
class ViewRegistry;
struct RouteLocation;
struct ViewContext;

// "处方详情设置": doses, dosage form with its processing parameters, usage and advice. It edits
// copies; "保存" writes them to the draft and goes back, the header's back button leaves them.
class DetailEditorView : public QWidget {
    Q_OBJECT
public:
    DetailEditorView(const ViewContext& context, const RouteLocation& location,
                     QWidget* parent = nullptr);

    DetailEditor& editor() const { return *m_editor; }
    SubPageHeader* header() const { return m_header; }
    QPushButton* saveButton() const { return m_save; }
    DetailProcessingCard* processingCard() const { return m_processing; }
    DetailAdviceCard* adviceCard() const { return m_advice; }
    // Built on first use over the window.
    DetailAdvicePicker* picker();
    void save();

private:
    const ViewContext& m_context;
    DetailEditor* m_editor;
    SubPageHeader* m_header;
    QPushButton* m_save;
    DetailProcessingCard* m_processing;
    DetailAdviceCard* m_advice;
    QPointer<DetailAdvicePicker> m_picker;
    bool m_saved = false;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

// Puts the editor under its route name.
void registerDetailEditorView(ViewRegistry& registry);

} // namespace hc
