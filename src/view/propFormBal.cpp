/*
 * Shows the filter settings of one balance form field and writes each edit straight into that
 * field, with no save step. SetField picks the page for the field's kind and loads its values; the
 * edit slots then reach the field through shown(), which gives null while the empty page is up.
 * The field is held by plain pointer and is not freed here, so it must outlive its display: switch
 * to another field or to the empty page before deleting it.
 */
#include "propFormBal.h"
#include "ui_propFormBal.h"

#include "OM/formBalField/omFormBalField.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formBalField/omFormBalStringField.h"
#include "classes/Enums.h"
#include "classes/Translator.h"

using namespace Enums;

propFormBal::propFormBal(QWidget *parent) : QWidget(parent), ui(new Ui_propFormBal)
{
    ui->setupUi(this);
    // With the empty page up, shown() returns null without reading m_field, so no edit can be
    // written before the first SetField.
    ui->stackedWidget->setCurrentWidget(ui->pageEmpty);
    for (QLabel *label : findChildren<QLabel *>())
        label->setText(trc(label->text()));
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setText(trc(button->text()));
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        edit->setPlaceholderText(trc(edit->placeholderText()));
        // Reuses the placeholder, so it must follow its translation.
        edit->setToolTip(edit->placeholderText());
    }
    // clicked comes from the user and not from setChecked, so loading a field in SetField does not
    // write the mode back.
    for (QToolButton *button : {ui->radio_StringInFilterVisible, ui->radio_RadioInFilterVisible,
                                ui->radio_ObjInFilterVisible, ui->radio_CompositeInFilterVisible})
        connect(button, &QToolButton::clicked, this, &propFormBal::fieldSetVisibleFilter);
    for (QToolButton *button : {ui->radio_StringInFilterHidden, ui->radio_RadioInFilterHidden,
                                ui->radio_ObjInFilterHidden, ui->radio_CompositeInFilterHidden})
        connect(button, &QToolButton::clicked, this, &propFormBal::fieldSetHiddenFilter);
    connect(ui->editStringFilterInitValue, &QLineEdit::textEdited, this, &propFormBal::stringFilterInitialValueEdited);
    connect(ui->editStringFilterInitField, &QLineEdit::textEdited, this, &propFormBal::stringFilterInitialFieldEdited);
    connect(ui->editRadioFilterInitValue, &QLineEdit::textEdited, this, &propFormBal::radioFilterInitialValueEdited);
    connect(ui->editCompositeFilterInitValue, &QLineEdit::textEdited, this,
            &propFormBal::compositeFilterInitialValueEdited);
    connect(ui->editObjFilterInitValue, &QLineEdit::textEdited, this, &propFormBal::objFilterInitialValueEdited);
    connect(ui->editObjFilterInitField, &QLineEdit::textEdited, this, &propFormBal::objFilterInitialFieldEdited);
}

propFormBal::~propFormBal()
{
    delete ui;
}

void propFormBal::SetField(omFormBalField *field)
{
    m_field = field;
    QWidget *page = ui->pageEmpty;
    QToolButton *visible = nullptr;
    QToolButton *hidden = nullptr;
    QLineEdit *value = nullptr;
    QLineEdit *userField = nullptr;
    // A null field is switched as -1, which must match none of these kinds. It and any kind
    // without a page end at the empty page with value still null.
    switch (field ? field->kind : -1) {
    case FFT_String:
        page = ui->pageString;
        visible = ui->radio_StringInFilterVisible;
        hidden = ui->radio_StringInFilterHidden;
        value = ui->editStringFilterInitValue;
        userField = ui->editStringFilterInitField;
        break;
    case FFT_Switch:
        page = ui->pageRadio;
        visible = ui->radio_RadioInFilterVisible;
        hidden = ui->radio_RadioInFilterHidden;
        value = ui->editRadioFilterInitValue;
        break;
    case FFT_Composite:
        page = ui->pageComposite;
        visible = ui->radio_CompositeInFilterVisible;
        hidden = ui->radio_CompositeInFilterHidden;
        value = ui->editCompositeFilterInitValue;
        break;
    case FFT_Object:
        page = ui->pageObjLink;
        visible = ui->radio_ObjInFilterVisible;
        hidden = ui->radio_ObjInFilterHidden;
        value = ui->editObjFilterInitValue;
        userField = ui->editObjFilterInitField;
        break;
    default:
        break;
    }
    ui->stackedWidget->setCurrentWidget(page);
    // value is set only in the cases with a page, so past this point field is not null and both
    // buttons are set.
    if (!value)
        return;
    if (field->filterMode == 1)
        visible->setChecked(true);
    else if (field->filterMode == 2)
        hidden->setChecked(true);
    value->setText(field->filterInitial);
    // userField is set only for the string and object kinds. The class of the field must therefore
    // agree with its kind, or the pointer used here would be null.
    if (auto string = dynamic_cast<omFormBalStringField *>(field))
        userField->setText(string->filterUserField);
    else if (auto object = dynamic_cast<omFormBalObjField *>(field))
        userField->setText(object->filterUserField);
}

void propFormBal::ShowEmptyPage()
{
    // m_field keeps its old value; the page alone makes shown() return null and stops further
    // writes.
    ui->stackedWidget->setCurrentWidget(ui->pageEmpty);
}

omFormBalField *propFormBal::shown() const
{
    return ui->stackedWidget->currentWidget() == ui->pageEmpty ? nullptr : m_field;
}

void propFormBal::fieldSetVisibleFilter()
{
    // Mode 1 is the visible filter and 2 the hidden one, the same numbers SetField reads.
    if (omFormBalField *field = shown())
        field->filterMode = 1;
}

void propFormBal::fieldSetHiddenFilter()
{
    if (omFormBalField *field = shown())
        field->filterMode = 2;
}

void propFormBal::setUserField(const QString &text)
{
    // dynamic_cast of null gives null, so with the empty page up, or for a field of another class,
    // both tests fail and nothing is written.
    if (auto string = dynamic_cast<omFormBalStringField *>(shown()))
        string->filterUserField = text;
    else if (auto object = dynamic_cast<omFormBalObjField *>(shown()))
        object->filterUserField = text;
}

void propFormBal::stringFilterInitialValueEdited(const QString &text)
{
    // filterInitial is reached through the base class, so the switch, composite and object
    // handlers can all call this slot whatever the kind shown.
    if (omFormBalField *field = shown())
        field->filterInitial = text;
}

void propFormBal::stringFilterInitialFieldEdited(const QString &text)
{
    setUserField(text);
}

void propFormBal::radioFilterInitialValueEdited(const QString &text)
{
    stringFilterInitialValueEdited(text);
}

void propFormBal::compositeFilterInitialValueEdited(const QString &text)
{
    stringFilterInitialValueEdited(text);
}

void propFormBal::objFilterInitialValueEdited(const QString &text)
{
    stringFilterInitialValueEdited(text);
}

void propFormBal::objFilterInitialFieldEdited(const QString &text)
{
    // Shares setUserField with the string page; the class of the shown field, not the sending
    // editor, decides where the text goes.
    setUserField(text);
}
