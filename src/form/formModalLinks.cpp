// What the record dialog does when the user changes an editor: the dependent values follow at
// once. Object links open the record picker and, once a record is chosen or cleared, bring the
// values shown through the link, the values read from the linked record and the numbers counted
// per linked record up to date.
#include "formModal.h"

#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/omObject.h"
#include "aFilter/filterParam.h"
#include "classes/Str.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlObjSet.h"
#include "data/requestText.h"
#include "form/formSelect.h"
#include "host/RequestHub.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "host/WorkArea.h"

#include <QDate>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QWidget>

using namespace Enums;

// A value set by the program is marked as changed too, but the dependants follow only while
// settingValues is off. Code that sets values under that flag has to update them itself, as
// linkObjSelect does.
void formModal::ctrlValueChanged()
{
    const int ctrlNo = ctrlNoOfSender(sender());
    if (ctrlNo == -1)
        return;
    markChanged(ctrlNo);
    if (settingValues)
        return;
    updateCopiesOf(ctrlNo);
    updateCalcsOf(ctrlNo);
    updateCompositesOf(ctrlNo, -1);
    if (auto widget = qobject_cast<QWidget *>(sender()))
        widget->setStyleSheet(QString());
}

void formModal::switchValueChanged()
{
    const int ctrlNo = ctrlNoOfSender(sender());
    if (ctrlNo != -1)
        updateCompositesOf(ctrlNo, -1);
}

void formModal::timeChanged(int ctrlNo)
{
    updateCalcsOf(ctrlNo);
    updateCompositesOf(ctrlNo, -1);
}

// The new text comes with the signal and is put under the control's caption before the composites
// that hold this control are rebuilt.
void formModal::combiChanged(QString text)
{
    const int ctrlNo = ctrlNoOfSender(sender());
    const int fieldId = ctrlFields.value(ctrlNo, -1);
    if (fieldId == -1 || fieldTab(fieldId) == -1)
        return;
    for (int composite : keysHolding(deps[Comp].depCtrls, ctrlNo)) {
        depValuesCompPeriod.insert(ctrlCaptions.value(ctrlNo), text);
        updateComposite(composite);
    }
}

// Records the date for the dependants under the control's caption. Copies take it as a Julian day
// number, the others as text: 1 January 2000 reaches a copy as "2451545".
void formModal::dateCalendarChanged(QDate date)
{
    const int ctrlNo = ctrlNoOfSender(sender());
    if (ctrlFields.value(ctrlNo, -1) == -1)
        return;
    const QString caption = ctrlCaptions.value(ctrlNo);
    // No date is an empty value, as an emptied typed date is.
    const QString text = date.isValid() ? dateText(date.toJulianDay()) : QString();
    if (loadStep != 1) {
        for (int copy : keysHolding(deps[Copy].depCtrls, ctrlNo)) {
            depValuesCopy.insert(caption, date.isValid() ? QString::number(date.toJulianDay()) : QString());
            updateCopy(copy);
        }
    }
    // While settingValues is on, the value is still recorded though nothing is worked out, so a
    // later update finds the current date.
    for (int calc : keysHolding(deps[Calc].depCtrls, ctrlNo)) {
        depValuesCalc.insert(caption, text);
        if (!settingValues)
            updateCalc(calc);
    }
    for (int composite : keysHolding(deps[Comp].depCtrls, ctrlNo)) {
        depValuesCompPeriod.insert(caption, text);
        if (!settingValues)
            updateComposite(composite);
    }
    for (int period : keysHolding(periodDepCtrls, ctrlNo)) {
        depValuesCompPeriod.insert(caption, text);
        if (!settingValues)
            updatePeriod(period);
    }
}

// Handles a date while it is typed. The result of normalizeDate is shown as a hint where it
// differs from the text; a "?" also marks the field invalid and reaches copies, composites and
// periods as an empty value.
void formModal::dateTextChanged(QString text)
{
    const int ctrlNo = ctrlNoOfSender(sender());
    const int fieldId = ctrlFields.value(ctrlNo, -1);
    if (ctrlFields.isEmpty() || fieldId == -1)
        return;
    const int tab = fieldTab(fieldId);
    if (tab == -1)
        return;
    const QString normal = usefulFunctions::instance->normalizeDate(text);
    if (QWidget *frame = findControl(tab, QString::number(ctrlNo))) {
        for (QLabel *hint : frame->findChildren<QLabel *>()) {
            if (!hint->objectName().startsWith(QLatin1String("hintDate_")))
                continue;
            if (normal == text)
                hint->clear();
            else
                hint->setText(normal);
            break;
        }
    }
    if (auto line = qobject_cast<QWidget *>(sender()))
        line->setStyleSheet(normal == QLatin1String("?") ? Str::styleInvalid()
                                                         : QString());
    const QString value = normal == QLatin1String("?") ? QString() : normal;
    const QString caption = ctrlCaptions.value(ctrlNo);
    const QList<int> periods = keysHolding(periodDepCtrls, ctrlNo);
    // Stands before the settingValues test, so the first period also follows a date set by the
    // program; the remaining dependants wait until the flag is off.
    if (!periods.isEmpty()) {
        depValuesCompPeriod.insert(caption, value);
        updatePeriod(periods.first());
    }
    if (settingValues)
        return;
    // Every dependant follows a typed date, as it follows a date chosen in the calendar.
    const QList<int> copies = keysHolding(deps[Copy].depCtrls, ctrlNo);
    if (!copies.isEmpty()) {
        // Copies need the Julian day number, so the text is read back in the program's date
        // format; what does not parse is passed on as empty.
        const QDate date = QDate::fromString(value, usefulFunctions::instance->dateFormat());
        depValuesCopy.insert(caption, value.isEmpty() || !date.isValid() ? QString()
                                                                          : QString::number(date.toJulianDay()));
        for (int copy : copies)
            updateCopy(copy);
    }
    const QList<int> calcs = keysHolding(deps[Calc].depCtrls, ctrlNo);
    if (!calcs.isEmpty()) {
        depValuesCalc.insert(caption, normal);
        for (int calc : calcs)
            updateCalc(calc);
    }
    for (int composite : keysHolding(deps[Comp].depCtrls, ctrlNo)) {
        depValuesCompPeriod.insert(caption, value);
        updateComposite(composite);
    }
    for (int period : periods) {
        depValuesCompPeriod.insert(caption, value);
        updatePeriod(period);
    }
}

// Opens the picker for the object the link points to, with the linked record preselected, -1
// standing for none. The choice comes back through the Select signal to linkObjSelect.
void formModal::linkObjClicked()
{
    auto control = qobject_cast<ctrlObjSet *>(sender());
    if (!control)
        return;
    // The control's fieldId is used as a control number here; ctrlObjFields gives the field that
    // belongs to it.
    const int ctrlNo = control->fieldId;
    const omField *field = object->fieldById(ctrlObjFields.value(ctrlNo, -1));
    if (!field)
        return;
    omObject *linked = host.structure->getObject(static_cast<const omObjField *>(field)->linkedObjectId);
    if (!linked)
        return;
    filterParams params;
    // The picker gets the record's current values under the paramOut names. What is neither an
    // object nor a switch is cast to omFLinkField, so paramFields must hold just these three
    // kinds.
    for (const omField *param : qAsConst(paramFields)) {
        QString name;
        if (param->kind == FFT_Object)
            name = static_cast<const omObjField *>(param)->paramOut;
        else if (param->kind == FFT_Switch)
            name = static_cast<const omRadioField *>(param)->paramOut;
        else
            name = static_cast<const omFLinkField *>(param)->paramOut;
        // Plain editors, links and values shown through a link have a map each, from control to
        // field; key() searches it backwards and gives -1 if the field has no such control.
        int editor = ctrlFields.key(param->id, -1);
        if (editor == -1)
            editor = ctrlObjFields.key(param->id, -1);
        if (editor == -1)
            editor = ctrlFLinkFields.key(param->id, -1);
        QString value;
        // An editor comes first, since it has what the user entered and has not saved yet, then
        // the values held without one. A field found nowhere is left out rather than passed as
        // empty.
        if (editor != -1)
            value = getControlValue(editor, param->id, false, true, false, false);
        else if (fieldValues.contains(param->id))
            value = fieldValues.value(param->id);
        else if (fLinkValues.contains(param->id))
            value = fLinkValues.value(param->id);
        else
            continue;
        params.append(filterParam{name, param->kind, value});
    }
    const int preselect = linkRecordIds.value(ctrlNo, -1);
    auto picker = new formSelect(host, ctrlNo, linked, preselect, params);
    host.workArea->registerDialog(picker);
    // The connections are made before LoadData, so that what it sends and receives finds them in
    // place.
    host.hub->connectRequests(picker);
    connect(picker, &formSelect::Select, this, &formModal::linkObjSelect);
    picker->LoadData(preselect);
    // exec runs its own event loop, in which the button may be destroyed; the QPointer is null
    // then, where a plain pointer would dangle.
    const QPointer<ctrlObjSet> pressed(control);
    picker->exec();
    // The focus is back where the user was, on the link's button, which leaves Return to the
    // dialog's default button.
    if (pressed)
        pressed->setFocus(Qt::OtherFocusReason);
}

void formModal::linkObjSelect(int ctrlNo, int recId, QString text)
{
    // The change chain below brings the dependants up to date once; setting the record must
    // not do it a first time.
    const bool before = settingValues;
    settingValues = true;
    // With true the call sets the record number, with false the text shown for it, so both are
    // needed.
    findControlSetValue(ctrlNo, QString::number(recId), true);
    findControlSetValue(ctrlNo, text, false);
    // The former state comes back, not simply false, so a caller that is itself setting values
    // keeps its flag.
    settingValues = before;
    markChanged(ctrlNo);
    linkChanged = true;
    linkChangeChain(ctrlNo);
}

void formModal::linkObjCleared(int ctrlNo)
{
    // A link without a record is held as -1, which linkObjClicked also uses for no preselection.
    // It is set before the chain starts, so that the dependants do not work with the former
    // record.
    linkRecordIds.insert(ctrlNo, -1);
    markChanged(ctrlNo);
    linkChanged = true;
    linkChangeChain(ctrlNo);
}

// Linked values go first: for a cleared link they are emptied before composites and calculations
// are worked out. For a chosen record they are only requested here, so the later steps cannot
// count on them yet.
void formModal::linkChangeChain(int ctrlNo)
{
    updateLinkedFieldValues(ctrlNo);
    updateCompositesOf(ctrlNo, -1);
    updateCalcsOf(ctrlNo);
    updateCopiesOf(ctrlNo);
    requestDepAutoNumbers(ctrlNo);
}

// Finds the fields shown through this link by searching the field-to-control map backwards. A link
// without a record empties their editors at once; a chosen record has its values requested in one
// batch.
void formModal::updateLinkedFieldValues(int ctrlNo)
{
    QList<int> fields;
    for (auto it = fLinkCtrlOfField.cbegin(); it != fLinkCtrlOfField.cend(); ++it) {
        if (it.value() == ctrlNo)
            fields << it.key();
    }
    const int linkField = ctrlObjFields.value(ctrlNo, -1);
    if (fields.isEmpty() || linkField == -1)
        return;
    const int record = getControlValue(ctrlNo, linkField, true, true, false, false).toInt();
    if (record == -1) {
        for (int fieldId : fields) {
            const int editor = ctrlFLinkFields.key(fieldId, -1);
            if (editor != -1)
                findControlSetValue(editor, QString(), false);
        }
        return;
    }
    QStringList requests = fLinkRequestsByCtrl.values(ctrlNo);
    if (requests.isEmpty())
        return;
    // Sorting gives the batch a fixed order that does not depend on the container.
    std::sort(requests.begin(), requests.end());
    // The list is a copy, so the templates keep their marker for the next choice: for record 57,
    // "#objLinkRecId#" becomes "57" just in what is sent.
    for (QString &request : requests)
        request.replace(QLatin1String("#objLinkRecId#"), QString::number(record));
    sendRequest(RC_ReadModal, requests.join(Req::Batch));
}

void formModal::requestDepAutoNumbers(int ctrlNo)
{
    // The control may be a plain editor or an object link, so both maps are tried for its field.
    int fieldId = ctrlFields.value(ctrlNo, -1);
    if (fieldId == -1)
        fieldId = ctrlObjFields.value(ctrlNo, -1);
    if (fieldId == -1)
        return;
    QList<int> numbers = autoNumberByDepField.values(fieldId);
    if (numbers.isEmpty())
        return;
    std::sort(numbers.begin(), numbers.end());
    QStringList requests;
    const QString value = getControlValue(ctrlNo, fieldId, true, true, false, false);
    // A number without a prepared request is passed over, and the marker is replaced in a copy, so
    // the template serves again for the next value.
    for (int number : numbers) {
        if (depAutoNumberRequests.contains(number))
            requests << QString(depAutoNumberRequests.value(number)).replace(QLatin1String("#depFieldRecId#"), value);
    }
    if (requests.isEmpty())
        return;
    // Set just when a request goes out, and before it is sent.
    depAutoNumberRequested = true;
    sendRequest(RC_ReadModal, requests.join(Req::Batch));
}
