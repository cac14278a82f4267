#pragma once

#include "settings/address_record.h"
#include "ui/screen_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QStackedWidget;

namespace hc {

class AddressEditDialog;
class AddressStore;
class Feedback;
class StatePage;
class SubPageHeader;
class ViewRegistry;
struct ViewContext;

// "地址管理": the doctor's saved delivery addresses as cards, with adding, editing, deleting and
// choosing the default. A card action waits until nothing else runs.
class AddressManagementView : public QWidget {
    Q_OBJECT
public:
    AddressManagementView(const ViewContext& context, QWidget* parent = nullptr);

    SubPageHeader* header() const { return m_header; }
    // Built on first use over the window, and kept while the screen is shown.
    AddressEditDialog* dialog();
    // The list could not be loaded and none is kept: the reason and "重试".
    StatePage* failedPage() const { return m_failed; }
    void openNew();
    void openEdit(const Address& address);

private:
    void render();
    void makeDefault(qint64 id);
    void confirmRemove(qint64 id);
    void remove(qint64 id);
    void add(const Address& address);
    void edit(qint64 id, const Address& address);
    // Runs one store action, then shows its outcome.
    void run(QCoro::Task<bool> action, const QString& doneText, const QString& failedText);
    // The same for the dialog's save: it closes only once the save succeeded.
    void save(QCoro::Task<bool> action, const QString& doneText, const QString& failedText);

    const ViewContext& m_context;
    AddressStore& m_store;
    Feedback& m_feedback;
    SubPageHeader* m_header;
    QStackedWidget* m_states;
    QWidget* m_loading;
    QWidget* m_empty;
    StatePage* m_failed;
    QWidget* m_list;
    QGridLayout* m_cards;
    QPointer<AddressEditDialog> m_dialog;
    int m_running = 0; // store actions and confirmations under way
    // Last: the dialog goes before anything of the screen it shows.
    ScreenDialogs m_dialogs;
};

// Puts the screen under its route name.
void registerAddressViews(ViewRegistry& registry);

} // namespace hc
