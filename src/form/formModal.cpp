// The record dialog's construction, its tab pages with one row per field, the record lock of
// remote edits, Cancel, and the dialog's own progress overlay.
#include "host/RequestHub.h"
#include "formModal.h"

#include "OM/CompositeEvaluator.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "control/Ui_formModal.h"
#include "control/panelProgress.h"
#include "data/dbHelper.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "storage/Yandex.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTimer>

using namespace Enums;

// Sets up the dialog's frame: which tabs remain, the fields of each tab, the auto-number requests
// and the cloud connection. Editors are left to initForm, which learns the mode and the record.
// For an object without a table it returns early with usable false, so whatever is set further
// down, cloud included, keeps its default.
formModal::formModal(const WindowHost &host, int formId, int objectId, const QList<int> &editableTabs, int startTab,
                     bool startTransparent, bool returnValuesOnly)
    : sizeSavingDialog(host.window)
    , ui(new Ui_formModal)
    , host(host)
    , m_objectId(objectId)
    , startTransparent(startTransparent)
    , returnValuesOnly(returnValuesOnly)
    , editableTabs(editableTabs)
    , startTab(startTab)
    , transfers(host.files)
{
    ui->setupUi(this);
    // Closing deletes the dialog, so it has to be created with new, and a plain pointer to it is
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("formModal_%1").arg(objectId));
    if (startTransparent)
        setWindowOpacity(0);
    restoreSize(host.project->projectIniPath(), false, false);
    ui->ctrl_Save->setText(trc(ui->ctrl_Save->text()));
    ui->ctrl_Cancel->setText(trc(ui->ctrl_Cancel->text()));

    form = formId != -1 ? host.structure->getForm(formId) : nullptr;
    object = host.structure->getObject(objectId);
    setWindowTitle(form ? form->name : object ? object->name : QString());

    // The lambda captures host by copy, because the name means the constructor's reference
    // parameter here, which need not outlive the call, while the tree does.
    linkTree = new omLinkTree([host](int id) { return host.structure->getObject(id); });
    progress = new panelProgress(this);
    progress->hide();
    connect(progress, &panelProgress::Cancel, this, &formModal::stopFileTransfer);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &formModal::saveClicked);
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &formModal::cancelClicked);
    ui->ctrl_Save->setShortcut(QKeySequence::Save);

    tableName = DB::TableName(object);
    if (!object || tableName.isEmpty()) {
        // An equal-link object names its table after its two in-link fields; without them there
        // is no table to edit, and nothing of the dialog is built.
        usable = false;
        return;
    }

    const QStringList titles = object->tabNames();
    for (int i = 0; i < titles.size() && i < Ui_formModal::pageCount; ++i) {
        if (!titles.at(i).isEmpty())
            ui->tabWidget->setTabText(i, titles.at(i));
    }
    prepareAutoNumbers();

    for (omField *field : object->fields) {
        fieldIdsByTab.insert(field->tab, field->id);
        fieldsByTab[field->tab].append(field);
        // Fields that pass parameters are gathered in paramFields: a switch or an object link with
        // either an in or an out parameter, a linked field with an out parameter.
        bool param = false;
        if (field->kind == FFT_Switch) {
            auto radio = static_cast<omRadioField *>(field);
            param = !radio->paramIn.isEmpty() || !radio->paramOut.isEmpty();
        } else if (field->kind == FFT_Object) {
            auto link = static_cast<omObjField *>(field);
            param = !link->paramIn.isEmpty() || !link->paramOut.isEmpty();
        } else if (field->kind == FFT_LinkToField) {
            param = !static_cast<omFLinkField *>(field)->paramOut.isEmpty();
        }
        if (param)
            paramFields.append(field);
    }

    for (int i = 0; i < ui->tabWidget->count(); ++i)
        shownTabs.append(i);
    // Goes from the last page to the first, since removing a page shifts those behind it. Page i
    // holds the fields of tab i + 1, and a tab without fields, or with only fields of display 3,
    // goes too. shownTabs keeps the original indexes: without page 1 of three it holds 0 and 2,
    // while the widget now counts 0 and 1.
    for (int i = ui->tabWidget->count() - 1; i >= 0; --i) {
        const QList<omField *> fields = fieldsByTab.value(i + 1);
        const bool anyShown = std::any_of(fields.cbegin(), fields.cend(), [](const omField *f) { return f->display != 3; });
        if (!editableTabs.contains(i + 1) || !anyShown) {
            ui->tabWidget->removeTab(i);
            shownTabs.removeAll(i);
        }
    }
    if (!editableTabs.isEmpty()) {
        // Turns the 1-based start tab into the present position: with 0 and 2 left, startTab 3
        // looks up 2 and finds position 1. A removed start tab gives -1, and the first page is
        // shown.
        const int current = shownTabs.indexOf(startTab - 1);
        ui->tabWidget->setCurrentIndex(current < 0 ? 0 : current);
    }

    // Other storage types leave cloud and cloudTimer null.
    if (host.project->storage.type == 2) {
        cloud = new Yandex(host.project->storage.url, host.project->storage.authorization, host.project->storage.folder,
                           this);
        connect(cloud, &Yandex::Finished, this, &formModal::yandexReady);
        cloudTimer = new QTimer(this);
        cloudTimer->setSingleShot(true);
        connect(cloudTimer, &QTimer::timeout, this, &formModal::yandexTimeout);
    }

    // Centred on the primary screen, then shifted 20 pixels right and 20 up. An area of 1024 by
    // 768 at the origin has its centre at 511, 383, so a dialog of 600 by 400 is moved to 231,
    // 163.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QPoint centre = available.center();
    move(centre.x() - width() / 2 + 20, centre.y() - height() / 2 - 20);
}

// These two have no QObject parent to delete them; progress and cloudTimer were created with the
// dialog as parent and go with it.
formModal::~formModal()
{
    delete linkTree;
    delete ui;
}

int formModal::objectId() const
{
    return m_objectId;
}

// Builds the next-number request of each number field whose initialMode is not 0. A field of mode
// 1 that depends on another field gets a template with #depFieldRecId# still in it, kept apart in
// depAutoNumberRequests. The others are complete: field 12 with mode 2 ends in the pair 12 and 2,
// after the object id, the table name and the sub-code.
void formModal::prepareAutoNumbers()
{
    for (omField *field : object->fieldsOfType(FFT_Number)) {
        auto number = static_cast<omNumberField *>(field);
        if (number->initialMode == 0)
            continue;
        QStringList parts{QString::number(m_objectId), tableName, QString::number(RSC_NextNumber)};
        if (number->initialMode == 1 && number->dependsField != -1) {
            parts << QStringList{QString::number(number->id), QStringLiteral("1"), QString::number(number->dependsField),
                                 QStringLiteral("#depFieldRecId#")}
                         .join(Req::Pair);
            depAutoNumberRequests.insert(number->id, parts.join(Req::Part));
            // Keyed by the field depended on, in a multi-hash, because several numbers may depend
            // on the same field.
            autoNumberByDepField.insert(number->dependsField, number->id);
            autoNumberFields.append(number->id);
            continue;
        }
        parts << QString::number(number->id) + Req::Pair + QString::number(number->initialMode);
        autoNumberRequests.insert(number->id, parts.join(Req::Part));
        // autoNumberFields lists the mode 1 fields, dependent or not; a field of another mode has
        // a request but is not listed.
        if (number->initialMode == 1)
            autoNumberFields.append(number->id);
    }
}

void formModal::connectHub(RequestHub *hub)
{
    hub->connectRequests(this);
}

// The connection is bound to context: once that object is destroyed, Qt drops it and the callback
// is not run any more. The same holds for onCancel and onReturnValues.
void formModal::onUpdateCaller(QObject *context, Saved saved)
{
    connect(this, &formModal::UpdateCaller, context, std::move(saved));
}

void formModal::onCancel(QObject *context, Cancelled cancelled)
{
    connect(this, &formModal::Cancel, context, std::move(cancelled));
}

void formModal::onReturnValues(QObject *context, ValuesReturned returned)
{
    connect(this, &formModal::ReturnValues, context, std::move(returned));
}

// The reject is queued because initForm runs before the caller's exec: rejected directly, the
// dialog would be opened by that exec all the same. Queued, it ends once events are processed.
void formModal::refuse()
{
    host.messages->showMessage(
        trc(QStringLiteral("Records of this object cannot be edited: it needs exactly two in-link fields.")), 1,
        this);
    QMetaObject::invokeMethod(this, &formModal::reject, Qt::QueuedConnection);
}

// Fixes the mode, then builds the editors and the dependencies between them. For a copy only
// copySourceId names the original and recordId is left alone, so the original is not taken for the
// record being written. Without copy, a recordId of -1 means a new record.
void formModal::initForm(int recordId, bool copy, bool inLinksEditable, bool applyPresets)
{
    if (copy) {
        mode = FM_Copy;
        copySourceId = recordId;
    } else {
        mode = recordId == -1 ? FM_New : FM_Edit;
        this->recordId = recordId;
    }
    if (!usable) {
        refuse();
        return;
    }
    // A repeated call must not add a second set of editors to the pages.
    if (fieldsByTab.isEmpty() || formsBuilt)
        return;
    formsBuilt = true;
    // Numbers the link form computes as sums have to be known before buildTabs, which makes their
    // editors read-only.
    if (form && form->formType == FT_Link) {
        const auto link = static_cast<omFormLink *>(form);
        for (omFormLinkField *field : link->fieldsOfType(FFT_Number)) {
            if (static_cast<omFormLinkNumberField *>(field)->sumObjectId != -1)
                formComputedFields.append(field->id);
        }
    }
    buildTabs(inLinksEditable);

    // Can be asked only now, as buildTabs sets hasFileFields on the way. mkpath accepts folders
    // that exist already.
    if (hasFileFields) {
        QDir folder = host.project->projectSubDir(host.project->projectName, true);
        folder.mkpath(QStringLiteral("_files"));
        folder.mkpath(QStringLiteral("_cache/_thumbs"));
    }
    buildHiddenLinkPaths();

    initDependentFields();
    // Only a new record takes the form's presets here, so values of an edited or copied record are
    // not overwritten.
    if (mode == FM_New && applyPresets)
        applyFormPresets(false);
    initCopyFields();
    initFLinkRequests();
    initObjLinkFields();
}

// Lays out one row per field on the remaining pages. Fields that have a column but no editor,
// because of display 3 or because their tab is not shown, are recorded in hiddenFields instead.
// In-links, linked fields and paint fields skipped on a shown page are not recorded there.
void formModal::buildTabs(bool inLinksEditable)
{
    for (int t : qAsConst(shownTabs)) {
        QGridLayout *grid = tabGridLayout(t);
        focusPending = t == 0;
        int row = 0;
        QHBoxLayout *previousRow = nullptr;
        const omField *previousField = nullptr;
        bool multiLine = false;
        // Narrow editors keep their size: a row whose field is not wide ends with a stretch.
        const auto closeRow = [this](QHBoxLayout *rowLayout, const omField *field) {
            if (!rowLayout || !field)
                return;
            bool wide = omField::isTextLike(field, true);
            // A linked field is as wide as the field it shows, so the target decides; one that
            // cannot be resolved counts as narrow.
            if (field->kind == FFT_LinkToField) {
                const omField *target = host.structure->resolveLinkedField(object, field);
                wide = target && omField::isTextLike(target, false);
            }
            if (!wide)
                rowLayout->addStretch(1);
        };
        for (omField *field : fieldsByTab.value(t + 1)) {
            if (field->kind == FFT_File)
                hasFileFields = true;
            bool readOnly = formComputedFields.contains(field->id);
            if (field->display == 3) {
                if (omField::hasColumn(field->kind))
                    hiddenFields.insert(field->id, field->fullName());
                continue;
            }
            if (field->kind == FFT_Paint)
                continue;
            // An in-link that may not be edited is read-only, and has no row at all when it points
            // to the dialog's own object. One to the main object never has a row, so setMainRecord
            // must come before initForm.
            if (omField::isInLink(field)) {
                const int linked = static_cast<omObjField *>(field)->linkedObjectId;
                if (!inLinksEditable) {
                    readOnly = true;
                    if (linked == m_objectId)
                        continue;
                }
                if (linked == mainObjectId)
                    continue;
            }
            // Shows another record's value, so it cannot be edited here, and it is left out when
            // this object lacks the link field it follows.
            if (field->kind == FFT_LinkToField) {
                readOnly = true;
                if (!object->fieldById(static_cast<omFLinkField *>(field)->linkFieldId))
                    continue;
            }
            if (omField::isTextString(field))
                multiLine = true;
            // Rows are closed one behind: the previous one here, the last one after the loop. A
            // label sets previousRow to null, so nothing is added for it.
            if (row > 0)
                closeRow(previousRow, previousField);
            if (field->kind == FFT_Label) {
                auto label = static_cast<omLabelField *>(field);
                grid->addWidget(createLabelControl(label->name, label->colour), row, 0, 1, 2);
                previousRow = nullptr;
                previousField = field;
                ++row;
                continue;
            }
            auto rowLayout = new QHBoxLayout;
            rowLayout->setObjectName(QStringLiteral("hl_%1").arg(row));
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(3);
            const int ctrlNo = addFieldControl(rowLayout, field, readOnly);
            auto caption = new QLabel(field->name, this);
            grid->addWidget(caption, row, 0);
            grid->addLayout(rowLayout, row, 1);
            // The value store starts out with what the fresh editor holds. A control number of -1
            // means there is no editor to read.
            if (ctrlNo != -1 && omField::hasColumn(field->kind))
                fieldValues.insert(field->id, getControlValue(ctrlNo, field->id, true, true, false, false));
            previousRow = rowLayout;
            previousField = field;
            ++row;
        }
        closeRow(previousRow, previousField);
        // With no multi-line editor to take up the spare height, an expanding spacer below the
        // last row keeps the rows at the top.
        if (!multiLine)
            grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row + 1, 0, 1, 2);
    }
    focusPending = false;
    for (auto it = fieldsByTab.cbegin(); it != fieldsByTab.cend(); ++it) {
        if (shownTabs.contains(it.key() - 1))
            continue;
        for (const omField *field : it.value()) {
            if (omField::hasColumn(field->kind))
                hiddenFields.insert(field->id, field->fullName());
        }
    }
}

// Records a display path for links the user cannot see: those on tabs not shown and, on shown
// tabs, object links of display 3 that are not in-links. linkTree is reused for each field, so it
// is cleared before every build, and only the path under its first key is kept.
void formModal::buildHiddenLinkPaths()
{
    for (auto it = fieldsByTab.cbegin(); it != fieldsByTab.cend(); ++it) {
        const bool shown = shownTabs.contains(it.key() - 1);
        for (omField *field : it.value()) {
            const bool hiddenLink = field->kind == FFT_Object && field->display == 3 && !omField::isInLink(field);
            if (shown && !hiddenLink)
                continue;
            linkTree->clear();
            linkTree->build(m_objectId, field, QString(), QString(), -1, false);
            if (!linkTree->displayPaths.isEmpty())
                hiddenLinkPaths.insert(field->id, linkTree->displayPaths.value(linkTree->displayPaths.keys().first()));
        }
    }
}

// page counts the original pages, as shownTabs does, not the positions left after removal. An
// index out of range falls back to the first grid.
QGridLayout *formModal::tabGridLayout(int page) const
{
    const QList<QGridLayout *> grids = ui->grids();
    return page >= 0 && page < grids.size() ? grids.at(page) : grids.first();
}

// Returns the 1-based tab number, or -1 for a field the object does not have.
int formModal::fieldTab(int fieldId) const
{
    for (auto it = fieldIdsByTab.cbegin(); it != fieldIdsByTab.cend(); ++it) {
        if (it.value() == fieldId)
            return it.key();
    }
    return -1;
}

void formModal::sendRequest(RCode code, const QString &text, bool wait)
{
    emit RequestData(code, text.toUtf8(), wait);
}

// The dialog turns invisible before the request goes out, because the answer may be handled while
// the signal is still being emitted. The request carries the object id and the record id.
void formModal::lockRecord()
{
    if (returnValuesOnly || !usable)
        return;
    setWindowOpacity(0);
    sendRequest(RC_LockRecord, QString::number(m_objectId) + Req::Part + QString::number(recordId), true);
}

void formModal::unlockRecord()
{
    if (returnValuesOnly)
        return;
    sendRequest(RC_UnlockRecord, QString::number(m_objectId) + Req::Part + QString::number(recordId), false);
}

// Only an edit in a remote project that holds the lock has something to release. The flag is
// cleared before the request is sent, so a further call sends no second unlock.
void formModal::unlockIfNeeded()
{
    if (!host.project->isLocalBase(false) && mode == FM_Edit && recordLocked) {
        recordLocked = false;
        unlockRecord();
    }
}

void formModal::cancelClicked()
{
    reject();
}

void formModal::reject()
{
    // Cancel, Esc, the window's close box and a pass that cannot go on all end alike: the record
    // is unlocked and the caller hears that nothing was saved (a link row made for this dialog
    // goes again). A transfer of its files under way stops.
    stopFileTransfer();
    unlockIfNeeded();
    QDialog::reject();
    emit Cancel(m_objectId, recordId);
}

// Processing events at once lets the overlay appear before a long step, but other slots may run
// meanwhile, so callers must have their state in order first. setProgressText does the same.
void formModal::showProgress(bool showCancel)
{
    progress->coverParent(showCancel);
    UserMessages::processUiEvents();
}

void formModal::hideProgress()
{
    progress->uncoverParent();
}

void formModal::setProgressText(const QString &text)
{
    progress->SetLabelText(text);
    UserMessages::processUiEvents();
}

void formModal::endSavePass()
{
    // A pass ends with the saved id, a refusal, an error answer or a time-out: Save may be
    // pressed again and no overlay stays up.
    saving = false;
    writeSent = false;
    ui->ctrl_Save->setEnabled(true);
    hideProgress();
    // A dialog that started transparent and is not visible offers nobody a second try at Save, so
    // it ends through reject.
    if (startTransparent && !isVisible())
        reject();
}

// Ends a running save pass so that Save works again. Outside a pass, while loading for instance,
// the failure is only logged; fileTransferFailed follows the same rule.
void formModal::requestFailed(int code)
{
    qDebug() << "formModal::requestFailed" << code;
    if (saving)
        endSavePass();
}

void formModal::fileTransferFailed()
{
    qDebug() << "formModal::fileTransferFailed";
    if (saving)
        endSavePass();
}

// The sub-code is the first piece after the Message separator, while the length is that of the
// whole part: 20 characters with sub-code 5 read "sub-code 5, 20 characters". Without a separator
// value() yields an empty string, so the sub-code is simply blank.
QString formModal::describePart(const QString &part)
{
    const QStringList halves = Req::splitKeep(part, Req::Message);
    const QStringList pieces = Req::splitKeep(halves.value(1), Req::Part);
    return QStringLiteral("sub-code %1, %2 characters").arg(pieces.value(0)).arg(part.size());
}
