// The record dialog's loading: a chain of RC_ReadModal batches, each started by the answer to the
// one before, and the reading of every answer the dialog gets.
#include "formModal.h"

#include "OM/field/omDateField.h"
#include "OM/field/omField.h"
#include "OM/field/omRadioField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "control/Ui_formModal.h"
#include "data/requestText.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"

#include <QDebug>
#include <QTabWidget>

using namespace Enums;

namespace {

// Fills the dialog's editors from the answers of the data side, and fieldValues for fields without
// an editor. LoadData sends the first batch; handleBatch passes the parts of an answer to
// handleSubAnswer and then calls LoadNext, which moves loadStep to the next step that has
// requests. After the last step finalLoadStep fills the depValues tables, computes dependent
// fields and asks for values reached through links. Answers of a save pass take the same way, so
// LoadNext also runs after loading; loadFinished and the step flags keep it from loading twice.
const char *const Where = "(form/formModal)";

// Loaded values are being put into editors: their change handlers recompute nothing meanwhile.
class SettingValues
{
public:
    // The state before is kept, not assumed to be false, so scopes may nest: an inner one that
    // ends leaves the flag true for the outer one.
    explicit SettingValues(bool *flag) : m_flag(flag), m_before(*flag) { *flag = true; }
    ~SettingValues() { *m_flag = m_before; }

private:
    // Not owned: the flag must outlive the scope, because the destructor writes to it.
    bool *m_flag;
    bool m_before;
};

// The keys are sorted as numbers before they become texts, so 2 stands before 10, and the result
// does not depend on the arbitrary order of QHash.
QStringList sortedKeys(const QHash<int, int> &table)
{
    QList<int> keys = table.keys();
    std::sort(keys.begin(), keys.end());
    QStringList texts;
    for (int key : keys)
        texts << QString::number(key);
    return texts;
}

// Puts prepared requests in the order of their keys, so that equal tables give equal batches.
QStringList valuesInKeyOrder(const QHash<int, QString> &table)
{
    QList<int> keys = table.keys();
    std::sort(keys.begin(), keys.end());
    QStringList values;
    for (int key : keys)
        values << table.value(key);
    return values;
}

} // namespace

void formModal::LoadData()
{
    // Step 1 is the batch sent here. LoadNext counts up before it looks, so its first call works
    // on step 2.
    loadStep = 1;
    if (!usable)
        return;
    // Field editors and link editors are merged into one table, then listed after the record id as
    // editor number and field id. Record 12 with editor 3 for field 7 gives the items "12" and
    // "3", SubValue, "7". The answer is read by editor number, not by field id.
    const auto recordValues = [this](int record, const QList<int> &skipFields, bool skipPeriods) {
        QHash<int, int> editors = ctrlFields;
        for (auto it = ctrlObjFields.cbegin(); it != ctrlObjFields.cend(); ++it)
            editors.insert(it.key(), it.value());
        QStringList items{QString::number(record)};
        for (const QString &key : sortedKeys(editors)) {
            const int ctrlNo = key.toInt();
            const int fieldId = editors.value(ctrlNo);
            if ((skipPeriods && periodCtrls.contains(ctrlNo)) || skipFields.contains(fieldId))
                continue;
            items << key + Req::SubValue + QString::number(fieldId);
        }
        return QStringList{QString::number(m_objectId), tableName, QString::number(RSC_RecordValues), items.join(Req::Item)}
            .join(Req::Part);
    };
    // Hidden fields have no editor number, so the items after the record id are bare field ids;
    // handleSubAnswer puts the answered values into fieldValues.
    const auto hiddenValues = [this](int record) {
        QList<int> ids = hiddenFields.keys();
        std::sort(ids.begin(), ids.end());
        QStringList items{QString::number(record)};
        for (int id : ids)
            items << QString::number(id);
        return QStringList{QString::number(m_objectId), tableName, QString::number(RSC_HiddenValues), items.join(Req::Item)}
            .join(Req::Part);
    };

    QStringList batch;
    if (mode == FM_New) {
        batch = valuesInKeyOrder(autoNumberRequests);
    } else if (mode == FM_Edit) {
        batch << recordValues(recordId, {}, true) << hiddenValues(recordId);
    } else {
        // The copy asks for automatic numbers of its own two lines below, so those of the source
        // record are not read, and neither are the computed fields.
        QList<int> skip = autoNumberRequests.keys() + formComputedFields;
        batch << recordValues(copySourceId, skip, false) << hiddenValues(copySourceId);
        batch << valuesInKeyOrder(autoNumberRequests);
    }
    // Without a request no answer would come to continue the chain, so the next step is started
    // directly.
    if (batch.isEmpty())
        LoadNext();
    else
        sendRequest(RC_ReadModal, batch.join(Req::Batch));
}

// A step without requests sets loadStep to the next one, which a later block of the same call
// picks up; a step with requests leaves the batch filled, and that blocks the blocks below until
// the answer arrives. A new record without presets, completers or dependent numbers runs through
// 3, 4, 5 and 6 in one call and reaches finalLoadStep.
void formModal::LoadNext()
{
    if (!usable)
        return;
    ++loadStep;
    QStringList batch;
    if (loadStep == 2) {
        if (mode == FM_New) {
            loadStep = 3;
        } else {
            QList<int> links = ctrlObjFields.keys();
            std::sort(links.begin(), links.end());
            for (int ctrlNo : links) {
                // -1 stands for a link editor without a linked record; there is nothing to ask for
                // then.
                const int record = linkRecordIds.value(ctrlNo, -1);
                if (record != -1)
                    batch << fLinkValueRequest(ctrlNo, record);
            }
            if (batch.isEmpty())
                loadStep = 3;
        }
    }
    if (loadStep == 3 && batch.isEmpty() && !presetStepDone) {
        presetStepDone = true;
        // The two tables are not merged: the requests for the main record go out when there are no
        // preset requests at all.
        if (!presetRequests.isEmpty())
            batch = valuesInKeyOrder(presetRequests);
        else if (!mainRecordRequests.isEmpty())
            batch = valuesInKeyOrder(mainRecordRequests);
        if (batch.isEmpty())
            loadStep = 4;
    }
    if (loadStep == 4 && batch.isEmpty() && !completerStepDone) {
        completerStepDone = true;
        batch = valuesInKeyOrder(completerRequests);
        if (batch.isEmpty())
            loadStep = 5;
    }
    if (loadStep == 5 && batch.isEmpty() && !autoNumberStepDone) {
        autoNumberStepDone = true;
        // Numbers that depend on a linked record wait until this step because the link may have
        // been filled by the record values or by the presets of step 3.
        if (!depAutoNumberRequests.isEmpty() && (mode == FM_New || mode == FM_Copy)) {
            for (auto it = autoNumberByDepField.cbegin(); it != autoNumberByDepField.cend(); ++it) {
                const int depField = it.key();
                const int numberField = it.value();
                if (!depAutoNumberRequests.contains(numberField))
                    continue;
                // The linked record comes from the link's editor or, if the field has none but is
                // the link to the main object, from mainRecordId. A dependency with neither source
                // gets no request.
                QString record;
                const int ctrlNo = ctrlOfObjField(depField);
                if (ctrlNo != -1) {
                    record = getControlValue(ctrlNo, depField, true, true, false, false);
                } else if (const omField *in = object->inLinkFieldTo(mainObjectId); in && in->id == depField) {
                    record = QString::number(mainRecordId);
                } else {
                    continue;
                }
                // An empty link is sent as -1, so the placeholder is still replaced by a number.
                if (record.isEmpty())
                    record = QStringLiteral("-1");
                batch << QString(depAutoNumberRequests.value(numberField)).replace(QLatin1String("#depFieldRecId#"), record);
            }
        }
        if (batch.isEmpty())
            loadStep = 6;
    }
    if (!batch.isEmpty()) {
        sendRequest(RC_ReadModal, batch.join(Req::Batch));
        return;
    }
    // Answers that arrive after loading end here: those to finalLoadStep's last batch and those of
    // a save pass.
    if (loadFinished) {
        saveByItself();
        return;
    }
    finalLoadStep();
}

// Adds the requests for values of the records chosen in link editors. The table maps a dependent
// field to its link editor, so an editor with several dependants adds the same request several
// times; finalLoadStep removes the repeats. The stored request is copied before its placeholder is
// replaced, because it is needed again for another record.
void formModal::addLinkedRequests(QStringList *batch, const QMultiHash<int, int> &depObjCtrls,
                                  const QHash<int, QString> &requests)
{
    for (auto it = depObjCtrls.cbegin(); it != depObjCtrls.cend(); ++it) {
        const int ctrlNo = it.value();
        if (!requests.contains(ctrlNo) || !ctrlObjFields.contains(ctrlNo))
            continue;
        const QString record = getControlValue(ctrlNo, ctrlObjFields.value(ctrlNo), true, true, false, false);
        // Both texts mean that no record is linked, so there is nothing to read from.
        if (record != QLatin1String("-1") && !record.isEmpty())
            *batch << QString(requests.value(ctrlNo)).replace(QLatin1String("#objLinkRecId#"), record);
    }
}

// The counterpart for links without an editor: the record id comes from fieldValues and the key is
// the link's field id. A link with no entry there is logged and skipped, an empty one is skipped
// silently.
void formModal::addHiddenLinkedRequests(QStringList *batch, const QMultiHash<int, int> &depHiddenLinks,
                                        const QHash<int, QString> &requests, const char *what)
{
    for (auto it = depHiddenLinks.cbegin(); it != depHiddenLinks.cend(); ++it) {
        const int linkField = it.value();
        if (!requests.contains(linkField))
            continue;
        if (!fieldValues.contains(linkField)) {
            qDebug().noquote() << what << linkField << Where;
            continue;
        }
        const QString record = fieldValues.value(linkField);
        if (!record.isEmpty())
            *batch << QString(requests.value(linkField)).replace(QLatin1String("#objLinkRecId#"), record);
    }
}

void formModal::finalLoadStep()
{
    // Set before anything is sent, so that the answer to the batch below leads LoadNext to
    // saveByItself and not back into this method.
    loadFinished = true;
    Dependencies &comp = deps[Comp];
    Dependencies &calc = deps[Calc];
    Dependencies &copy = deps[Copy];
    // Copied values belong to a new record; when editing or copying a record they would replace
    // what was just loaded.
    if (mode == FM_New) {
        for (auto it = copy.depCtrls.cbegin(); it != copy.depCtrls.cend(); ++it) {
            depValuesCopy.insert(ctrlCaptions.value(it.value()),
                                 getControlValue(it.value(), ctrlFields.value(it.value(), -1), false, true, false, false));
            updateCopy(it.key());
        }
    }
    // A field is updated once for each editor it depends on. With editors A and B the first update
    // may lack B's value, but the second finds both in depValuesCalc, so the order of the hash
    // does not matter.
    for (auto it = calc.depCtrls.cbegin(); it != calc.depCtrls.cend(); ++it) {
        depValuesCalc.insert(ctrlCaptions.value(it.value()),
                             getControlValue(it.value(), ctrlFields.value(it.value(), -1), false, false, true, false));
        updateCalc(it.key());
    }
    // Hidden fields are known by the caption in hiddenFields. If a value has not been loaded, no
    // entry is made, but the dependent field is updated all the same.
    for (auto it = calc.depHidden.cbegin(); it != calc.depHidden.cend(); ++it) {
        if (hiddenFields.contains(it.value()) && fieldValues.contains(it.value()))
            depValuesCalc.insert(hiddenFields.value(it.value()), fieldValues.value(it.value()));
        updateCalc(it.key());
    }
    for (auto it = comp.depCtrls.cbegin(); it != comp.depCtrls.cend(); ++it) {
        depValuesCompPeriod.insert(ctrlCaptions.value(it.value()),
                                   getControlValue(it.value(), ctrlFields.value(it.value(), -1), false, false, false, true));
        updateComposite(it.key());
    }
    for (auto it = comp.depHidden.cbegin(); it != comp.depHidden.cend(); ++it) {
        const omField *field = object->fieldById(it.value());
        QString value = fieldValues.value(it.value());
        // Stored dates are day numbers and must become text before they are put into a composite.
        // 0 means no date and gives an empty text; a value that is no number is used as it stands.
        if (field && field->kind == FFT_Date) {
            bool ok = false;
            const qint64 day = value.toLongLong(&ok);
            if (ok)
                value = day != 0 ? dateText(day) : QString();
        } else if (field && field->kind == FFT_Combination && !value.isEmpty()) {
            // A combination such as "#A##B#" is cut at "##" into "#A" and "B#", joined to "#A, B#"
            // and freed of the remaining signs: "A, B".
            value = Req::splitDrop(value, QStringLiteral("##")).join(QStringLiteral(", ")).remove(QLatin1Char('#'));
        }
        depValuesCompPeriod.insert(field ? field->fullName() : QString(), value);
        updateComposite(it.key());
    }
    for (auto it = periodExprs.cbegin(); it != periodExprs.cend(); ++it)
        updatePeriod(it.key());

    // The updates above could use values of this record alone. The requests collected from here on
    // fetch values of linked records, and their answers update the dependent fields again.
    QStringList batch;
    if (mode == FM_New)
        addLinkedRequests(&batch, copy.depObjCtrls, copy.linkRequests);
    addLinkedRequests(&batch, calc.depObjCtrls, calc.linkRequests);
    addLinkedRequests(&batch, comp.depObjCtrls, comp.linkRequests);
    // One link editor can have several requests, which is why values() is used; they are repeated
    // for each field that shows something through that link.
    for (auto it = fLinkCtrlOfField.cbegin(); it != fLinkCtrlOfField.cend(); ++it) {
        const int ctrlNo = it.value();
        if (!fLinkRequestsByCtrl.contains(ctrlNo))
            continue;
        const QString record = getControlValue(ctrlNo, ctrlObjFields.value(ctrlNo, -1), true, true, false, false);
        if (record == QLatin1String("-1") || record.isEmpty())
            continue;
        for (const QString &request : fLinkRequestsByCtrl.values(ctrlNo))
            batch << QString(request).replace(QLatin1String("#objLinkRecId#"), record);
    }
    if (mode == FM_New)
        addHiddenLinkedRequests(&batch, copy.depHiddenLinks, copy.hiddenLinkRequests, "copy: fValList not contains fid");
    addHiddenLinkedRequests(&batch, calc.depHiddenLinks, calc.hiddenLinkRequests, "calc: fValList not contains fid");
    addHiddenLinkedRequests(&batch, comp.depHiddenLinks, comp.hiddenLinkRequests,
                            "composite: fValList not contains fid");
    // The same for links without an editor, with the record id taken from fieldValues.
    for (auto it = fLinkFieldOfField.cbegin(); it != fLinkFieldOfField.cend(); ++it) {
        const int linkField = it.value();
        if (!fLinkRequestsByField.contains(linkField))
            continue;
        if (!fieldValues.contains(linkField)) {
            qDebug().noquote() << "flink: fValList not contains olFid" << linkField << Where;
            continue;
        }
        const QString record = fieldValues.value(linkField);
        if (record.isEmpty())
            continue;
        for (const QString &request : fLinkRequestsByField.values(linkField))
            batch << QString(request).replace(QLatin1String("#objLinkRecId#"), record);
    }
    // Several fields may depend on one link and have added identical requests; one answer serves
    // them all.
    batch.removeDuplicates();
    // With a batch under way, LoadNext calls saveByItself once the answer has been read. Without
    // one no answer would come, so it is called here.
    if (!batch.isEmpty())
        sendRequest(RC_ReadModal, batch.join(Req::Batch));
    else
        saveByItself();
}

void formModal::saveByItself()
{
    // An invisible dialog saves once; nobody could correct what a failed pass found.
    if (!startTransparent || autoSaveStarted)
        return;
    // Set before saving, because the answers of the save pass run through LoadNext and reach this
    // method again; without the flag a refused save would start over without end.
    autoSaveStarted = true;
    saveRecord();
}

void formModal::HandleAnswer(int code, QByteArray data)
{
    const QString text = Req::payloadText(data);
    switch (code) {
    case RC_LockRecord:
        // An empty answer means that the lock was granted, and loading starts now. Any other text
        // is the reason for the refusal, shown after the dialog has been closed.
        if (text.isEmpty()) {
            recordLocked = true;
            LoadData();
            setWindowOpacity(1);
        } else {
            recordLocked = false;
            reject();
            host.messages->showMessage(text, 1);
        }
        return;
    case RC_ReadModal:
        handleBatch(text);
        return;
    case RC_Add_Copy:
    case RC_Edit:
        handleSaveAnswer(text);
        return;
    default:
        qDebug().noquote() << "formModal::HandleAnswer: unknown code" << code << Where;
    }
}

// Reads an answer part by part; a part consists of a message and data. A malformed part is logged
// and skipped while the others still count. A message ends the work on the whole answer, and
// LoadNext is not called, so the chain stops.
void formModal::handleBatch(const QString &text)
{
    for (const QString &part : Req::splitDrop(text, Req::Batch)) {
        const QStringList halves = Req::splitKeep(part, Req::Message);
        if (halves.size() != 2) {
            qDebug().noquote() << "wrong format, must be data+messages:" << describePart(part) << Where;
            continue;
        }
        if (!halves.first().isEmpty()) {
            // Loading stops here; a save pass in flight ends and Save may be pressed again.
            if (saving)
                endSavePass();
            host.messages->showMessage(halves.first(), 0, this);
            return;
        }
        const QStringList pieces = Req::splitKeep(halves.at(1), Req::Part);
        if (pieces.size() < 2) {
            qDebug().noquote() << "(partsCount < 2)" << describePart(part) << Where;
            continue;
        }
        bool ok = false;
        const int subCode = pieces.first().toInt(&ok);
        handleSubAnswer(ok ? subCode : 0, pieces, part);
        // A uniqueness conflict or a finished save may have ended the dialog's work.
        if (result() == QDialog::Accepted)
            return;
    }
    // Called once for the whole answer, not once for each part, because a call moves loadStep on
    // by at least one.
    LoadNext();
}

void formModal::handleSubAnswer(int subCode, const QStringList &pieces, const QString &part)
{
    switch (subCode) {
    case RSC_RecordValues: {
        // The handlers stay quiet while editors are filled one after another; finalLoadStep
        // computes the dependent fields when all values are there.
        SettingValues scope(&settingValues);
        for (const QString &item : Req::splitDrop(pieces.at(1), Req::Item)) {
            const QStringList pair = Req::splitKeep(item, Req::SubValue);
            if (pair.size() != 2)
                continue;
            bool ok = false;
            const int ctrlNo = pair.first().toInt(&ok);
            if (!ok)
                continue;
            findControlSetValue(ctrlNo, pair.at(1), true);
            // The id of the linked record as loaded is kept, because writeRequest needs it when
            // the user clears a link that has a back link.
            if (ctrlObjFields.contains(ctrlNo))
                loadedLinkIds.insert(ctrlNo, pair.at(1));
        }
        return;
    }
    case RSC_NextNumber: {
        if (pieces.size() < 3) {
            qDebug().noquote() << "next number answer without its value:" << describePart(part) << Where;
            return;
        }
        const int fieldId = pieces.at(1).toInt();
        const QString value = pieces.at(2);
        SettingValues scope(&settingValues);
        // A number asked for because of its dependency arrives while the dialog is in use, so the
        // change handlers must run for it. The scope still restores the earlier state at the end.
        if (depAutoNumberRequested)
            settingValues = false;
        // A number field without an editor keeps its number in fieldValues; no change handler runs
        // there, so the composites that use the field are updated by hand.
        const int ctrlNo = ctrlFields.key(fieldId, -1);
        if (ctrlNo != -1) {
            findControlSetValue(ctrlNo, value, false);
        } else {
            fieldValues.insert(fieldId, value);
            updateCompositesOf(-1, fieldId);
        }
        return;
    }
    case RSC_EditorValue:
    case RSC_LinkText: {
        if (pieces.size() < 3) {
            qDebug().noquote() << "editor value answer without its value:" << describePart(part) << Where;
            return;
        }
        bool ok = false;
        const int ctrlNo = pieces.at(1).toInt(&ok);
        if (!ok)
            return;
        SettingValues scope(&settingValues);
        findControlSetValue(ctrlNo, pieces.at(2), false);
        return;
    }
    case RSC_HiddenValues:
        for (const QString &item : Req::splitDrop(pieces.at(1), Req::Item)) {
            const QStringList pair = Req::splitKeep(item, Req::SubValue);
            if (pair.size() != 2)
                continue;
            const int fieldId = pair.first().toInt();
            QString value = pair.at(1);
            // A switch has to hold one of its variants. With the variants "yes" and "no", a stored
            // value that is empty or unknown becomes "yes", and that is what a later save writes.
            if (const omField *field = object->fieldById(fieldId); field && field->kind == FFT_Switch) {
                const QStringList variants = static_cast<const omRadioField *>(field)->variants;
                if (!variants.isEmpty() && !variants.contains(value))
                    value = variants.first();
            }
            // Values of fields that are not listed as hidden are ignored, so the answer cannot
            // overwrite what another source has put into fieldValues.
            if (hiddenFields.contains(fieldId))
                fieldValues.insert(fieldId, value);
        }
        return;
    case RSC_LinkLookup:
    case 13: {
        // The items are the link's field id, the value and a flag that is passed on to
        // findControlSetValue. Sub code 13 is the one setMainRecord uses when the main record's
        // key is itself a link.
        const QStringList items = Req::splitKeep(pieces.at(1), Req::Item);
        if (items.size() != 3)
            return;
        const int fieldId = items.at(0).toInt();
        const QString value = items.at(1);
        const bool stored = items.at(2).toInt() != 0;
        const int ctrlNo = ctrlObjFields.key(fieldId, -1);
        // Without an editor the value is kept if the flag is set; otherwise there is no place to
        // show it and it is dropped.
        if (ctrlNo != -1) {
            SettingValues scope(&settingValues);
            findControlSetValue(ctrlNo, value, stored);
            if (value.isEmpty())
                findControlSetValue(ctrlNo, QString(), false);
        } else if (stored) {
            fieldValues.insert(fieldId, value);
        }
        return;
    }
    case RSC_DistinctValues: {
        const QStringList items = Req::splitDrop(pieces.at(1), Req::Item);
        if (items.size() == 2)
            setCompleterValues(items.first().toInt(), Req::splitDrop(items.at(1), Req::Pair));
        return;
    }
    case RSC_Unique: {
        qDebug().noquote() << "HandleAnswer (Unique):" << uniqueChecked << autoNumberChecked << Where;
        // An empty piece means that no other record holds the values; otherwise it is the number
        // of the conflicting editor.
        if (!pieces.at(1).isEmpty()) {
            const int ctrlNo = pieces.at(1).toInt();
            const int fieldId = ctrlFields.value(ctrlNo, -1);
            const int tab = fieldTab(fieldId);
            QWidget *editor = findControl(tab, QString::number(ctrlNo));
            // The editor is marked, and the user is told why the record waits.
            const QString reason = trc(QStringLiteral("The field %1 takes each value once: another record already "
                                                      "holds \"%2\"."))
                                       .arg(ctrlCaptions.value(ctrlNo),
                                            getControlValue(ctrlNo, fieldId, false, false, false, true));
            if (editor)
                editor->setStyleSheet(Str::styleInvalid());
            // The pass ends before the message is shown, so that the user finds a dialog that can
            // be saved again. uniqueChecked is not set here.
            endSavePass();
            if (isVisible()) {
                host.messages->showMessage(reason, 1, this);
                if (editor)
                    showEditor(editor);
            }
            return;
        }
        // saveRecord starts again from its top and passes the uniqueness stage because of this
        // flag.
        uniqueChecked = true;
        saveRecord();
        return;
    }
    case RSC_LinkedValues: {
        const QStringList items = Req::splitDrop(pieces.at(1), Req::Item);
        if (items.size() < 2)
            return;
        // The first item tells whether the next one is the number of a link editor or the field id
        // of a hidden link; the dependants are looked up in the matching table below. Values start
        // at the third item.
        const bool editor = items.at(0).toInt() != 0;
        const int key = items.at(1).toInt();
        for (int i = 2; i < items.size(); ++i) {
            const QStringList pair = Req::splitKeep(items.at(i), Req::Pair);
            if (pair.size() != 2)
                continue;
            const int seq = pair.first().toInt();
            if (!linkTree->displayPaths.contains(seq))
                continue;
            const QString path = linkTree->displayPaths.value(seq);
            QString value = pair.at(1);
            // Copied values get the date as the raw day number, so this entry is made before the
            // value is turned into text for the other two tables.
            depValuesCopy.insert(path, value);
            const omField *field = linkTree->fields.value(seq);
            bool ok = false;
            const qint64 day = value.toLongLong(&ok);
            if (field && field->kind == FFT_Date && ok)
                value = day != 0 ? dateText(day) : QString();
            depValuesCalc.insert(path, value);
            depValuesCompPeriod.insert(path, value);
        }
        // The tables lead from a dependent field to its links, so the way back is a search through
        // all entries. A field found twice is listed once and updated once.
        const auto dependants = [&](Family family) {
            const Dependencies &d = deps[family];
            const QMultiHash<int, int> &table = editor ? d.depObjCtrls : d.depHiddenLinks;
            QList<int> fields;
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                if (it.value() == key && !fields.contains(it.key()))
                    fields << it.key();
            }
            return fields;
        };
        // On an existing record, copied fields are refreshed when the user has changed the link,
        // not while it is being loaded.
        if (mode == FM_New || linkChanged) {
            for (int field : dependants(Copy))
                updateCopy(field);
        }
        for (int field : dependants(Calc))
            updateCalc(field);
        for (int field : dependants(Comp))
            updateComposite(field);
        return;
    }
    case RSC_LinkFieldValues: {
        const QStringList items = Req::splitDrop(pieces.at(1), Req::Item);
        // The first two items carry no value and are passed over. Each value is formatted by its
        // field and goes to the editor that shows it, or to fLinkValues if there is none.
        for (int i = 2; i < items.size(); ++i) {
            const QStringList pair = Req::splitKeep(items.at(i), Req::Pair);
            if (pair.size() != 2)
                continue;
            const int fieldId = pair.first().toInt();
            const omField *field = object->fieldById(fieldId);
            if (!field)
                continue;
            const QString shown = host.structure->formatFieldValue(pair.at(1), object, field, true, false);
            const int ctrlNo = ctrlFLinkFields.key(fieldId, -1);
            if (ctrlNo != -1)
                findControlSetValue(ctrlNo, shown, false);
            else
                fLinkValues.insert(fieldId, shown);
        }
        return;
    }
    case 14: {
        qDebug().noquote() << "HandleAnswer (AutogenCheck):" << uniqueChecked << autoNumberChecked << Where;
        // The numbers must be in fieldValues before saveRecord runs again, because that run builds
        // the write request from this table.
        autoNumberChecked = true;
        for (const QString &item : Req::splitDrop(pieces.at(1), Req::Item)) {
            const QStringList pair = Req::splitDrop(item, Req::Pair);
            if (pair.size() == 2)
                fieldValues.insert(pair.first().toInt(), pair.at(1));
        }
        saveRecord();
        return;
    }
    default:
        qDebug().noquote() << "unknown RC_ReadModal subcode" << describePart(part) << Where;
    }
}

void formModal::handleSaveAnswer(const QString &text)
{
    // The write has been answered, whatever the result, so the dialog no longer waits for it.
    writeSent = false;
    int id = -1;
    // A successful write answers with the id of the record; a text that is no number, or a
    // negative one, counts as a failure.
    if (!Req::readInt(text, &id) || id < 0) {
        // The data side has reported the failure; the dialog stays open with its values.
        if (saving)
            endSavePass();
        return;
    }
    saving = false;
    // The message below runs an event loop: the dialog must outlive it to report the record.
    setAttribute(Qt::WA_DeleteOnClose, false);
    accept();
    // The record is already written at this point: files that failed are reported but do not undo
    // the save.
    if (!uploadErrors.isEmpty()) {
        host.messages->showMessage(trc(QStringLiteral("Error when uploading files: %1"))
                                    .arg(QStringLiteral("\n- ") + uploadErrors.join(QStringLiteral("\n- "))),
                                0);
    }
    if (!tooLargePictures.isEmpty()) {
        host.messages->showMessage(trc(QStringLiteral("These pictures are too large to show; they are kept as files and "
                                                   "shown with a plain icon:%1"))
                                    .arg(QStringLiteral("\n- ") + tooLargePictures.join(QStringLiteral("\n- "))),
                                1);
    }
    // A record opened on its own is reported by its id in the third place, with the first argument
    // true unless it was edited. A record opened from a main record passes false and gives its id
    // in the last place.
    if (mainObjectId == -1)
        emit UpdateCaller(mode != FM_Edit, m_objectId, id, -1);
    else
        emit UpdateCaller(false, m_objectId, -1, id);
    // Takes over from WA_DeleteOnClose, which was switched off above; deletion waits until control
    // is back in the event loop.
    deleteLater();
}
