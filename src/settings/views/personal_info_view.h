#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace hc {

class BusyButton;
class MultiplierSlider;
class PersonalInfoEditor;
class SubPageHeader;
struct ViewContext;

// "个人信息": the doctor's professional title, introduction and price multiplier, beside the
// facts of the profile that cannot be changed here.
class PersonalInfoView : public QWidget {
    Q_OBJECT
public:
    explicit PersonalInfoView(const ViewContext& context, QWidget* parent = nullptr);

    PersonalInfoEditor& editor() const { return *m_editor; }
    SubPageHeader* header() const { return m_header; }
    BusyButton* saveButton() const { return m_save; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* hospitalField() const { return m_hospital; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* emailField() const { return m_email; }
    QPlainTextEdit* bioField() const { return m_bio; }
    QLabel* bioCounter() const { return m_counter; }
    MultiplierSlider* multiplierSlider() const { return m_slider; }
    bool showsLoading() const;

    void save();

private:
    QWidget* buildForm();
    QLineEdit* readOnlyField(const QString& placeholder, QWidget* parent);
    void fill();
    void syncState();
    void keepTitleShort();
    void keepBioShort();

    PersonalInfoEditor* m_editor;
    SubPageHeader* m_header;
    BusyButton* m_save;
    QStackedWidget* m_states;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_hospital = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_bio = nullptr;
    QLabel* m_counter = nullptr;
    MultiplierSlider* m_slider = nullptr;
    bool m_wasLoading = false;
};

} // namespace hc
