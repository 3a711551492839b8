#pragma once

#include <QWidget>

class Ui_propFormBal;
class omFormBalField;

// The properties pane of the balance-form editor: whether the selected filter field's control
// is visible or hidden, its initial value and, for String and Object filters, the field of the
// Users object that gives the initial value. Every change goes into the field at once.
class propFormBal : public QWidget
{
    Q_OBJECT
public:
    explicit propFormBal(QWidget *parent);
    ~propFormBal() override;

    void SetField(omFormBalField *field);
    void ShowEmptyPage();

private slots:
    void fieldSetVisibleFilter();
    void fieldSetHiddenFilter();
    void stringFilterInitialValueEdited(const QString &text);
    void stringFilterInitialFieldEdited(const QString &text);
    void radioFilterInitialValueEdited(const QString &text);
    void compositeFilterInitialValueEdited(const QString &text);
    void objFilterInitialValueEdited(const QString &text);
    void objFilterInitialFieldEdited(const QString &text);

private:
    // The field shown, only while its page is: the empty page reaches no field.
    omFormBalField *shown() const;
    void setUserField(const QString &text);

    Ui_propFormBal *ui;
    omFormBalField *m_field = nullptr;
};
