// Saving a record: pattern and uniqueness checks, attached files, automatic numbers from the
// server, then one write request; and the values a record starts with: the main record it
// belongs to, the caller's preset values and the link form's presets.
#include "formModal.h"

#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "control/Ui_formModal.h"
#include "control/ctrlDateEdit.h"
#include "control/ctrlFile.h"
#include "control/time/ctrlTime.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>

using namespace Enums;

namespace {

// Checks the typed values and turns the dialog's state into one write request, and also sets the
// values a record starts with. saveClicked runs the checks that need no server and calls
// saveRecord, which works in stages: it leaves after starting a file transfer or a server check
// and is run again later, passing finished stages by their flags filesStored, uniqueChecked and
// autoNumberChecked. prepareFValList gathers the values in fieldValues, from which writeRequest is
// built. The preset methods must run before loading reaches step 3, because they fill the request
// tables that LoadNext sends there.
const char *const Where = "(form/formModal)";

// Values of write requests, uniqueness checks and preset lookups travel with every double
// quote written twice; the dialog keeps them as typed.
QString doubled(QString value)
{
    return value.replace(QLatin1Char('"'), QLatin1String("\"\""));
}

} // namespace

void formModal::saveClicked()
{
    // A second click during a pass is ignored, since saveRecord would otherwise send its requests
    // twice.
    if (saving || !usable)
        return;
    if (!checkInputPatterns() || !checkTypedDates())
        return;
    // Must come before saveRecord, which starts storing the files under the names the editors
    // hold.
    if (host.project->isFileAccessDirect())
        dropDuplicateFileNames();
    saveRecord();
}

// Stops at the first editor whose text does not match, marks it and brings it to the front.
// Sorting makes that the one with the lowest number and not a random one from the hash.
bool formModal::checkInputPatterns()
{
    QList<int> ctrls = ctrlFields.keys();
    std::sort(ctrls.begin(), ctrls.end());
    for (int ctrlNo : ctrls) {
        const int fieldId = ctrlFields.value(ctrlNo);
        const int tab = fieldTab(fieldId);
        if (tab == -1)
            continue;
        const auto field = object->fieldById(fieldId);
        if (!field || field->kind != FFT_String)
            continue;
        const auto text = static_cast<const omStringField *>(field);
        if (text->regex.isEmpty() || text->subtype == 2)
            continue;
        auto line = qobject_cast<QLineEdit *>(findControl(tab, QString::number(ctrlNo)));
        // An editor without validator has a pattern that is no valid expression: no pattern.
        if (!line || !line->validator())
            continue;
        // validate() takes its text by reference and may change it, so it works on a copy. A text
        // that is merely the beginning of a match is refused too, because nothing less than
        // Acceptable passes.
        QString value = line->text();
        int position = 0;
        if (line->validator()->validate(value, position) == QValidator::Acceptable)
            continue;
        line->setStyleSheet(Str::styleInvalid());
        showEditor(line);
        return false;
    }
    return true;
}

// The page that holds the editor is selected first, as focus on a hidden page would show the user
// nothing.
void formModal::showEditor(QWidget *editor)
{
    for (int page = 0; page < ui->tabWidget->count(); ++page) {
        if (ui->tabWidget->widget(page)->isAncestorOf(editor))
            ui->tabWidget->setCurrentIndex(page);
    }
    editor->setFocus(Qt::OtherFocusReason);
}

bool formModal::checkTypedDates()
{
    const auto refuse = [this](QWidget *editor) {
        showEditor(editor);
        return false;
    };
    // A calendar editor whose typed text is no date still holds its earlier date: the record is
    // not saved with it.
    for (ctrlDateEdit *editor : findChildren<ctrlDateEdit *>()) {
        if (!editor->finishTyping())
            return refuse(editor);
    }
    // A typed time that is no time is not saved as no time either.
    for (ctrlTime *editor : findChildren<ctrlTime *>()) {
        if (editor->isRefused()) {
            // The focus goes to the text field inside the time editor, where the user can type at
            // once, or to the editor itself if it has no such field.
            auto line = editor->findChild<QLineEdit *>();
            return refuse(line ? static_cast<QWidget *>(line) : editor);
        }
    }
    // A date typed as text that cannot be read would be saved as no date: the record waits for
    // a date, or for an empty text.
    for (QLineEdit *line : findChildren<QLineEdit *>()) {
        // Date texts are recognised by the "date_" prefix of their object name. Read-only and
        // empty ones pass; an empty text is a valid way to save no date.
        if (line->isReadOnly() || !line->objectName().startsWith(QLatin1String("date_")) || line->text().isEmpty())
            continue;
        // The answer "?" marks a text that cannot be read as a date. Without an instance of
        // usefulFunctions this check is passed over.
        if (usefulFunctions::instance && usefulFunctions::instance->normalizeDate(line->text()) == QLatin1String("?")) {
            line->setStyleSheet(Str::styleInvalid());
            return refuse(line);
        }
    }
    return true;
}

// Keeps the list free of repeats. prepareFValList reads the values of listed editors, so a value
// set by code has to be marked here to be saved.
void formModal::markChanged(int ctrlNo)
{
    if (!changedCtrls.contains(ctrlNo))
        changedCtrls.append(ctrlNo);
}

// The first editor in the table's order keeps a name and later ones with the same name are
// emptied: a.pdf, b.pdf, a.pdf becomes a.pdf, b.pdf and nothing. The emptied editor is marked as
// changed so that the missing name is written too.
void formModal::dropDuplicateFileNames()
{
    QStringList seen;
    for (auto it = fileCtrls.cbegin(); it != fileCtrls.cend(); ++it) {
        const QString name = it.value()->currentName();
        if (seen.contains(name)) {
            it.value()->setFileName(QString(), false);
            markChanged(it.key());
        } else {
            seen << name;
        }
    }
}

void formModal::saveRecord()
{
    if (!usable)
        return;
    // Set again on every run, because the method is also entered from the answers and from
    // saveByItself, not just from the button.
    saving = true;
    ui->ctrl_Save->setEnabled(false);
    const bool direct = host.project->isFileAccessDirect();
    // The lists are emptied first, since an earlier pass that failed may have left its files in
    // them. The record waits until the files are stored, because the outcome decides which names
    // prepareFValList may write.
    if (direct && hasFileFields && !filesStored) {
        newFilePaths.clear();
        newFileNames.clear();
        newFileCtrls.clear();
        filesCollected = false;
        // Files that travel to a server or a cloud storage may be stopped from the overlay.
        showProgress(!(host.project->storage.type == 1 && host.project->isLocal()));
        storeFiles();
        return;
    }
    if (direct && hasFileFields)
        setProgressText(trc(QStringLiteral("Saving record")));
    // Runs ahead of both server checks: autoNumberRequest reads fieldValues, and changes made
    // since the last run must be in it.
    prepareFValList();
    if (!uniqueChecked) {
        if (uniqueCtrls.isEmpty()) {
            uniqueChecked = true;
        } else {
            sendRequest(RC_ReadModal, uniquenessRequest());
            return;
        }
    }
    if (!autoNumberChecked) {
        // Automatic numbers are confirmed by the server for records that are being added there;
        // local projects, edits and objects without such fields go straight on.
        if (host.project->isLocal() || mode == FM_Edit || autoNumberFields.isEmpty()) {
            autoNumberChecked = true;
        } else {
            sendRequest(RC_ReadModal, autoNumberRequest());
            return;
        }
    }
    // With nothing to write the dialog closes as accepted and no request is sent.
    if (fieldValues.isEmpty()) {
        saving = false;
        accept();
        return;
    }
    // Sorted so that the request lists the fields by id and not in the hash's order.
    QList<int> ids = fieldValues.keys();
    std::sort(ids.begin(), ids.end());
    QStringList items;
    for (int id : ids)
        items << QString::number(id) + Req::Pair + fieldValues.value(id);
    // The caller wants the values instead of a stored record: it gets them as they are, without
    // doubled quotes, and nothing is written.
    if (returnValuesOnly) {
        saving = false;
        emit ReturnValues(recordId, items);
        accept();
        return;
    }
    // Set before sending, since handleSaveAnswer clears it: set afterwards, it would stay true if
    // the answer came during the call.
    writeSent = true;
    sendRequest(mode == FM_Edit ? RC_Edit : RC_Add_Copy, writeRequest(items));
}

// Lists what was entered as "name: value" lines, in the order of the editor numbers. Empty values
// and editors whose field is not found are left out.
QStringList formModal::typedValues() const
{
    QList<int> ctrls = changedCtrls;
    std::sort(ctrls.begin(), ctrls.end());
    QStringList lines;
    for (int ctrlNo : qAsConst(ctrls)) {
        int fieldId = ctrlFields.value(ctrlNo, -1);
        if (fieldId == -1)
            fieldId = ctrlObjFields.value(ctrlNo, -1);
        const omField *field = object ? object->fieldById(fieldId) : nullptr;
        if (!field)
            continue;
        const QString value = getControlValue(ctrlNo, fieldId, false, false, true, true);
        if (!value.isEmpty())
            lines << field->name + QStringLiteral(": ") + value;
    }
    return lines;
}

// First drops the values of fields whose editor was not touched, so that an edit writes changes
// alone. With editor 3 for field 7 unchanged, the entry of field 7 goes; hidden fields and fields
// without an editor stay. Then the current values of the changed editors are read over the
// remaining entries.
void formModal::prepareFValList()
{
    for (auto it = fieldValues.begin(); it != fieldValues.end();) {
        const int fieldId = it.key();
        bool keep = hiddenFields.contains(fieldId);
        if (!keep) {
            const int ctrlNo = ctrlOfObjField(fieldId);
            keep = ctrlNo == -1 || changedCtrls.contains(ctrlNo);
        }
        if (keep)
            ++it;
        else
            it = fieldValues.erase(it);
    }
    if (fieldValues.isEmpty())
        return;
    for (int ctrlNo : qAsConst(changedCtrls)) {
        // An editor belongs to a plain field or to a link, so both tables are tried. One that
        // shows a value from a linked record is in neither and has nothing to save.
        int fieldId = ctrlFields.value(ctrlNo, -1);
        if (fieldId == -1)
            fieldId = ctrlObjFields.value(ctrlNo, -1);
        if (fieldId == -1) {
            if (!ctrlFLinkFields.contains(ctrlNo))
                qDebug().noquote() << "SAVE: field not found, sn=" << ctrlNo << Where;
            continue;
        }
        QString value = getControlValue(ctrlNo, fieldId, !returnValuesOnly, !returnValuesOnly, false, false);
        // The name of a file that failed to upload is replaced by nothing, so the record does not
        // refer to a file that was not stored.
        if (fileCtrls.contains(ctrlNo) && !value.isNull() && uploadErrors.contains(value))
            value = QString();
        fieldValues.insert(fieldId, value);
    }
}

// The items are the record's id and then, for each unique editor, its number, its field id and its
// value with doubled quotes. Editor 3 for field 7 holding 5" sends 3, 7 and 5"". The editor number
// lets the answer name the editor in conflict.
QString formModal::uniquenessRequest() const
{
    QStringList items{QString::number(recordId)};
    for (int ctrlNo : uniqueCtrls) {
        const int fieldId = ctrlFields.value(ctrlNo, -1);
        if (fieldId == -1)
            continue;
        items << QStringList{QString::number(ctrlNo), QString::number(fieldId),
                             doubled(getControlValue(ctrlNo, fieldId, false, true, false, false))}
                     .join(Req::Pair);
    }
    return QStringList{QString::number(m_objectId), tableName, QString::number(RSC_Unique), items.join(Req::Item)}
        .join(Req::Part);
}

// Sends each number field with its present value, the field it depends on and that field's value.
// Without a dependency the id is -1. The cast requires that autoNumberFields lists number fields
// alone.
QString formModal::autoNumberRequest() const
{
    QStringList items;
    for (int fieldId : autoNumberFields) {
        const auto number = static_cast<const omNumberField *>(object->fieldById(fieldId));
        const int dependency = number ? number->dependsField : -1;
        items << QStringList{QString::number(fieldId), fieldValues.value(fieldId), QString::number(dependency),
                             fieldValues.value(dependency)}
                     .join(Req::Pair);
    }
    return QStringList{QString::number(m_objectId), tableName, QStringLiteral("14"), items.join(Req::Item)}.join(Req::Part);
}

QString formModal::writeRequest(const QStringList &valueItems) const
{
    QStringList items;
    for (const QString &item : valueItems) {
        // The item is cut at the first separator, because the value may contain the same sign. The
        // field id stays as it is and quotes are doubled in the value: say "x" becomes say ""x"".
        const int pair = item.indexOf(Req::Pair);
        items << item.left(pair + Req::Pair.size()) + doubled(item.mid(pair + Req::Pair.size()));
    }
    const QMap<QString, int> parts = dateParts();
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        items << it.key() + Req::Pair + QString::number(it.value());
    QStringList backLinks;
    for (const omField *field : object->fieldsOfType(FFT_Object)) {
        const auto link = static_cast<const omObjField *>(field);
        // A link matters here if the linked object has a field that points back and the link
        // itself is part of this write.
        if (link->backLinkFieldId == -1 || !fieldValues.contains(link->id))
            continue;
        const QString value = fieldValues.value(link->id);
        QString record = value;
        QString flag = QStringLiteral("0");
        // -1 means that the link was cleared, so the record to release is the one that was loaded.
        // With object 4, back link field 9 and record 25, a set link gives "4:9:25:0" and a
        // cleared one "4:9:25:1".
        if (value == QLatin1String("-1")) {
            record = loadedLinkIds.value(ctrlObjFields.key(link->id, -1));
            flag = QStringLiteral("1");
        }
        backLinks << QStringList{QString::number(link->linkedObjectId), QString::number(link->backLinkFieldId), record,
                                 flag}
                         .join(QLatin1Char(':'));
    }
    QStringList request{QString::number(m_objectId), tableName, items.join(Req::Item),
                        backLinks.join(QLatin1Char(';')), Req::cleanTyped(keyFieldText())};
    // The id of the record comes last and is left out for a new record, which gets its id from the
    // answer.
    if (mode == FM_Edit)
        request << QString::number(recordId);
    return request.join(Req::Part);
}

void formModal::setMainRecord(int mainObjectId, int mainRecordId)
{
    this->mainObjectId = mainObjectId;
    this->mainRecordId = mainRecordId;
    if (!object)
        return;
    const auto link = static_cast<const omObjField *>(object->inLinkFieldTo(mainObjectId));
    if (!link)
        return;
    // Stored even if the link has no editor, so that the new record still belongs to its main
    // record.
    fieldValues.insert(link->id, QString::number(mainRecordId));
    const int ctrlNo = ctrlObjFields.key(link->id, -1);
    if (ctrlNo != -1)
        findControlSetValue(ctrlNo, QString::number(mainRecordId), true);
    const omObject *main = host.structure->getObject(link->linkedObjectId);
    const omField *key = omObject::keyField(main);
    if (!key)
        return;
    const QString table = QStringLiteral("t%1").arg(link->linkedObjectId);
    // The main record's key is a link itself, so its text lies further along the link tree. If the
    // tree has no such path, the plain lookup below is used.
    if (key->kind == FFT_Object) {
        const QString path = link->fullName() + QLatin1Char('.') + host.structure->linkFieldCaption(key, QString());
        const int seq = linkTree->indexOfPath(path);
        QStringList pieces = Req::splitDrop(linkTree->keyPaths.value(seq), Req::Element);
        if (seq >= 0 && pieces.size() > 1) {
            // The first element leads from this record to the main record; the request starts at
            // the main record's table, so that step is already taken.
            pieces.removeFirst();
            const QStringList items{pieces.join(Req::Pair), QString::number(mainRecordId), QString::number(link->id),
                                    QStringLiteral("0")};
            mainRecordRequests.insert(link->id, QStringList{QString::number(link->linkedObjectId), table,
                                                            QStringLiteral("13"), items.join(Req::Item)}
                                                    .join(Req::Part));
            return;
        }
    }
    // The key field's id stands third and the value is a record id. applyFormPresets has the key
    // field's id fourth and sends a key value instead, so the two lookups run in opposite
    // directions.
    const QStringList items{QString::number(link->id), QString::number(link->linkedObjectId), QString::number(key->id),
                            QStringLiteral("0"), QString::number(mainRecordId), QStringLiteral("0")};
    presetRequests.insert(link->id, QStringList{QString::number(link->linkedObjectId), table,
                                                QString::number(RSC_LinkLookup), items.join(Req::Item)}
                                        .join(Req::Part));
}

// Fields without an editor are passed over. The rest are marked as changed, otherwise
// prepareFValList would not read a value the user never touched.
void formModal::setPresetValues(QHash<int, QString> values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int ctrlNo = ctrlOfObjField(it.key());
        if (ctrlNo == -1)
            continue;
        findControlSetValue(ctrlNo, it.value(), false);
        markChanged(ctrlNo);
    }
}

// Chooses a start value for each field: the editor's present content if fromEditors is set and the
// field has a value, else the link form's preset, else the field's own default. An empty result
// leaves the field alone. Plain fields are filled at once; links are shown and also get a lookup
// request, since their value is a key and not a record id.
void formModal::applyFormPresets(bool fromEditors)
{
    if (!object)
        return;
    QHash<int, QString> presets;
    if (form && form->formType == FT_Link) {
        for (const omFormLinkField *field : static_cast<omFormLink *>(form)->fields) {
            if (field->kind == FFT_String) {
                const auto text = static_cast<const omFormLinkStringField *>(field);
                if (!text->initialText.isEmpty())
                    presets.insert(field->id, text->initialText);
            } else if (field->kind == FFT_Object) {
                const auto link = static_cast<const omFormLinkObjField *>(field);
                if (link->initialValue.isEmpty())
                    continue;
                QString value = link->initialValue;
                // A user value that does not exist keeps the form's own preset.
                if (!link->initialUserField.isEmpty() && host.project->userData.contains(link->initialUserField))
                    value = host.project->userData.value(link->initialUserField);
                presets.insert(field->id, value);
            }
        }
    }
    bool recomputeAll = false;
    for (omField *field : object->fields) {
        const int ctrlNo = ctrlOfObjField(field->id);
        QString value;
        if (fromEditors && fieldValues.contains(field->id)) {
            if (ctrlNo == -1)
                continue;
            value = getControlValue(ctrlNo, field->id, false, true, false, false);
        } else {
            value = presets.contains(field->id) ? presets.value(field->id) : field->defaultValue(true, true);
        }
        if (value.isEmpty())
            continue;
        if (field->kind == FFT_Object) {
            const auto link = static_cast<const omObjField *>(field);
            if (ctrlObjFields.contains(ctrlNo))
                findControlSetValue(ctrlNo, value, false);
            const omObject *linked = host.structure->getObject(link->linkedObjectId);
            const int keyId = omObject::keyFieldId(linked);
            // An edited record keeps its stored links, and without a key field there is nothing to
            // look the value up by.
            if (mode == FM_Edit || !linked || keyId == -1)
                continue;
            // A link without an editor has no change handler, so its value is entered for the
            // dependent fields here and they are recomputed after the loop.
            if (hiddenLinkPaths.contains(field->id)) {
                depValuesCalc.insert(hiddenLinkPaths.value(field->id), value);
                depValuesCompPeriod.insert(hiddenLinkPaths.value(field->id), value);
                recomputeAll = true;
            }
            const QStringList items{QString::number(field->id), QString::number(link->linkedObjectId),
                                    QStringLiteral("0"), QString::number(keyId), doubled(value), QStringLiteral("1")};
            // The table holds one request for each field, so a lookup set earlier for the same
            // link, for instance by setMainRecord, is replaced.
            presetRequests.insert(field->id, QStringList{QString::number(link->linkedObjectId),
                                                         QStringLiteral("t%1").arg(link->linkedObjectId),
                                                         QString::number(RSC_LinkLookup), items.join(Req::Item)}
                                                 .join(Req::Part));
            continue;
        }
        if (ctrlFields.contains(ctrlNo)) {
            findControlSetValue(ctrlNo, value, false);
            markChanged(ctrlNo);
            fieldValues.insert(field->id, value);
        } else if (mode != FM_Edit) {
            // A field without an editor gets its start value directly; an edit leaves it out,
            // because the default would replace the stored value.
            fieldValues.insert(field->id, value);
        }
    }
    // Done once after the loop, when the values of all hidden links are in the tables, so that no
    // field is computed from half of them.
    if (!recomputeAll)
        return;
    for (auto it = compRefs.cbegin(); it != compRefs.cend(); ++it)
        updateComposite(it.key());
    for (auto it = calcRefs.cbegin(); it != calcRefs.cend(); ++it)
        updateCalc(it.key());
}
