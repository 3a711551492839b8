#pragma once

#include "classes/Enums.h"
#include "classes/TextFunc.h"
#include "host/RecordDialog.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FileTransfers;
class QDate;
class QGridLayout;
class QHBoxLayout;
class QTimer;
class QWidget;
class Ui_formModal;
class Yandex;
class ctrlFile;
class ctrlObjSet;
class omField;
class omForm;
class omLinkTree;
class omObject;
class panelProgress;

// What a record dialog is opened for.
enum formModalMode { FM_New = 1, FM_Edit = 2, FM_Copy = 3 };

// The record dialog: creates, edits or copies one record of an object with one editor per field
// on up to eight tab pages. It never touches the base: everything it shows comes through
// RC_ReadModal requests, and it saves through RC_Add_Copy (new record, copy) and RC_Edit. Every
// request leaves through RequestData and every answer comes back to HandleAnswer; for a project
// served by this program the answer arrives inside the emission, for a remote one later, so the
// dialog sets its state before it emits and assumes nothing unchanged after.
//
// Use (the main window's openModal, openModalSub, openModalSubBatch and openModalConstructor do
// this): construct, connect RequestData to the hub, optionally setMainRecord, initForm, optionally
// setPresetValues / applyFormPresets, then LoadData (or lockRecord for a remote edit), then exec.
// The saved record's id comes back through UpdateCaller; a return-values dialog emits
// ReturnValues instead of writing.
//
// Its code is split by concern: construction, tabs, lock and cancel (formModal.cpp); editors
// (formModalEditors.cpp); reading and setting editor values (formModalValues.cpp); loading and
// answers (formModalLoad.cpp); composite, calculated, period and copied values
// (formModalDependents.cpp); editor changes and object links (formModalLinks.cpp); saving and
// presets (formModalSave.cpp); attached files (formModalFiles.cpp).
class formModal : public sizeSavingDialog, public RecordDialog
{
    Q_OBJECT
public:
    // formId -1: no form. editableTabs: 1-based tabs the dialog may show. startTransparent: the
    // dialog stays invisible and saves itself once loaded. returnValuesOnly: Save emits
    // ReturnValues instead of writing, and the dialog never locks.
    formModal(const WindowHost &host, int formId, int objectId, const QList<int> &editableTabs, int startTab,
              bool startTransparent, bool returnValuesOnly);
    ~formModal() override;

    int objectId() const;
    int currentMode() const { return mode; }
    // True while a save pass waits for an answer (Save is disabled meanwhile).
    bool isSaving() const { return saving; }
    // The record's write request went out and no answer has come yet.
    bool isWriteUnanswered() const { return writeSent; }
    // The values the user typed or chose in this dialog, one "caption: value" line each, as
    // shown; empty when nothing was changed.
    QStringList typedValues() const;

    // Editor lookup and values.
    QWidget *findControl(int tab, const QString &ctrlNo) const;
    QString getControlValue(const QString &ctrlNo, int fieldId, bool linkRecordId, bool dateDayNumber,
                            bool timeDisplay, bool combinationText) const;
    QString getControlValue(int ctrlNo, int fieldId, bool linkRecordId, bool dateDayNumber, bool timeDisplay,
                            bool combinationText) const;
    void findControlSetValue(int ctrlNo, const QString &value, bool storedForm);
    QString keyFieldText() const;
    QMap<QString, int> dateParts() const;
    // The value store of the record: field id -> value text (raw, as it is saved).
    const QHash<int, QString> &values() const { return fieldValues; }

    // The days of the configured date format, and the reverse.
    static QString dateText(qint64 julianDay);

    // The dialog's side of the work area (RecordDialog).
    QDialog *dialog() override { return this; }
    void connectHub(RequestHub *hub) override;
    void onUpdateCaller(QObject *context, Saved saved) override;
    void onCancel(QObject *context, Cancelled cancelled) override;
    void onReturnValues(QObject *context, ValuesReturned returned) override;

    // Diagnostic lines with an answer part name its sub-code and length, never its text (the text
    // may hold a password).
    static QString describePart(const QString &part);

public slots:
    void initForm(int recordId, bool copy, bool inLinksEditable, bool applyPresets) override;
    void setMainRecord(int mainObjectId, int mainRecordId) override;
    void setPresetValues(QHash<int, QString> values) override;
    void applyFormPresets(bool fromEditors) override;
    void LoadData() override;
    void LoadNext();
    void HandleAnswer(int code, QByteArray data) override;
    void lockRecord() override;
    void unlockRecord();
    // The hub reports an error answer, or no answer, to the last request.
    void requestFailed(int code) override;
    void CheckFilesExistReady(QStringList existing) override;
    void UploadFileReady(QStringList uploaded, QStringList failed) override;
    // The main window's file connection gave up on a check or an upload.
    void fileTransferFailed() override;
    // The progress of the files it sends is shown over the dialog.
    bool showsTransferProgress() const override { return true; }
    void setTransferProgress(const QString &text) override { setProgressText(text); }
    void saveRecord();
    // Leaves without saving, however the dialog is closed.
    void reject() override;

signals:
    void RequestData(Enums::RCode code, QByteArray data, bool wait = true);
    void UpdateCaller(bool afterAdd, int objId, int recId, int subRecId = -1);
    void ReturnValues(int recordId, QStringList values);
    void Cancel(int objId, int recId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void saveClicked();
    void cancelClicked();
    void unlockIfNeeded();
    void stringDirFileEdited(int ctrlNo);
    void combiChanged(QString text);
    void dateCalendarChanged(QDate date);
    void dateTextChanged(QString text);
    void timeChanged(int ctrlNo);
    void linkObjClicked();
    void linkObjCleared(int ctrlNo);
    void linkObjSelect(int ctrlNo, int recId, QString text);
    void addFile();
    void fileNameEdited();
    void ctrlValueChanged();
    void switchValueChanged();
    void yandexReady(int status, QString verb, QString name);
    void yandexTimeout();
    // The overlay's Cancel, or the dialog closed, while its files travel: the transfer stops, the
    // dialog keeps its values and the connection stays.
    void stopFileTransfer();

private:
    // --- construction and tabs
    void prepareAutoNumbers();
    void buildTabs(bool inLinksEditable);
    void buildHiddenLinkPaths();
    QGridLayout *tabGridLayout(int page) const;
    int fieldTab(int fieldId) const;
    void refuse();
    void sendRequest(Enums::RCode code, const QString &text, bool wait = true);
    void showProgress(bool showCancel);
    void hideProgress();
    void setProgressText(const QString &text);
    void endSavePass();

    // --- editors
    int addFieldControl(QHBoxLayout *row, omField *field, bool readOnly);
    QWidget *createControl(omField *field, int ctrlNo, bool readOnly);
    QWidget *createStringControl(int ctrlNo, bool readOnly, const QString &def, const QString &regex, bool password,
                                 bool autoFill, const QString &placeholder);
    QWidget *createTextControl(int ctrlNo, bool readOnly, const QString &def);
    QWidget *createNumberControl(int ctrlNo, int decimals, double value, const QString &suffix, bool readOnly);
    QWidget *createDateControl(int ctrlNo, bool calendar, bool readOnly);
    QWidget *createTimeControl(omField *field, int ctrlNo);
    QWidget *createSwitchControl(omField *field, int ctrlNo);
    QWidget *createCalcControl(omField *field, int ctrlNo);
    QWidget *createFileControl(int ctrlNo);
    QWidget *createLabelControl(const QString &text, const QString &colour);
    QWidget *createLinkTargetControl(omField *field, int ctrlNo);
    void setCompleterValues(int fieldId, const QStringList &values);
    void takeFocusLater(QWidget *widget, bool selectAll);
    int dateWidth() const;
    // A number or value editor as wide as the editors of its kind, or as its text needs in the
    // editor's own font.
    void fitToText(QWidget *editor, const QString &text) const;

    // --- values
    QString readNumber(const QWidget *frame, int decimals) const;
    QString readTextDate(const QWidget *frame, bool dateDayNumber) const;
    QString readCalc(const QWidget *frame, int decimals, bool dateDayNumber) const;
    static int ctrlNoOfSender(const QObject *sender);

    // --- loading and answers
    void finalLoadStep();
    void saveByItself();
    void handleBatch(const QString &text);
    void handleSubAnswer(int subCode, const QStringList &pieces, const QString &part);
    void handleSaveAnswer(const QString &text);
    void addLinkedRequests(QStringList *batch, const QMultiHash<int, int> &depObjCtrls,
                           const QHash<int, QString> &requests);
    void addHiddenLinkedRequests(QStringList *batch, const QMultiHash<int, int> &depHiddenLinks,
                                 const QHash<int, QString> &requests, const char *what);

    // --- dependent values
    void initDependentFields();
    void initCalcFields();
    void initCompositeFields();
    void initPeriodFields();
    void initCopyFields();
    void initFLinkRequests();
    void initObjLinkFields();
    void registerDependency(int fieldId, const QString &reference, int seq, QMultiHash<int, int> *depCtrls,
                            QMultiHash<int, int> *depHidden, QMultiHash<int, int> *depObjCtrls,
                            QMultiHash<int, int> *depHiddenLinks);
    void buildLinkRequests(const QStringList &references, const QMultiHash<int, int> &depObjCtrls,
                           const QMultiHash<int, int> &depHiddenLinks, QMultiHash<int, int> *linkSeqs,
                           QMultiHash<int, int> *hiddenLinkSeqs, QHash<int, QString> *linkRequests,
                           QHash<int, QString> *hiddenLinkRequests);
    QString linkRequestTemplate(int linkedObjectId, bool editor, int key, const QList<int> &seqs) const;
    QString startingValue(const QString &reference, omField *field, bool displayForm) const;
    omField *resolveFLinkTarget(const omObject *start, int *objectId, const omField *field) const;
    QString fLinkValueRequest(int ctrlNo, int recId) const;
    int ctrlOfObjField(int fieldId) const;
    int firstCtrlOf(const QHash<int, int> &table, int fieldId) const;

    void updateComposite(int fieldId);
    void updateCompositesOf(int ctrlNo, int hiddenFieldId);
    void updateCalc(int fieldId);
    void updateCalcsOf(int ctrlNo);
    void updatePeriod(int fieldId);
    void updateCopy(int fieldId);
    void updateCopiesOf(int ctrlNo);
    void updateFamilyOf(int family, int ctrlNo);
    QHash<QString, QString> &valueTable(int family);
    // The keys whose entries hold the value, in ascending order.
    static QList<int> keysHolding(const QMultiHash<int, int> &table, int value);
    void refreshLinks(int family, const QList<int> &fieldIds, int ctrlNo);
    void recompute(int family, int fieldId);

    // --- links
    void linkChangeChain(int ctrlNo);
    void updateLinkedFieldValues(int ctrlNo);
    void requestDepAutoNumbers(int ctrlNo);

    // --- saving
    // The control's value goes with the record (and is told among the values lost when the
    // dialog must close); a control counts once however often it is set.
    void markChanged(int ctrlNo);
    bool checkInputPatterns();
    // Shows the tab that holds the editor, and focuses it.
    void showEditor(QWidget *editor);
    bool checkTypedDates();
    void dropDuplicateFileNames();
    void prepareFValList();
    QString uniquenessRequest() const;
    QString autoNumberRequest() const;
    QString writeRequest(const QStringList &valueItems) const;

    // --- files
    void storeFiles();
    // The files of this pass are stored, or have failed: the save goes on.
    void filesStoredGoOn();
    // A file editor's file must be stored by the next pass.
    void fileChanged(int ctrlNo);
    // The file a file editor stores: the one chosen, or the stored file given another name
    // (the project's own files only); empty when there is nothing to store.
    QString fileSource(const ctrlFile *file) const;
    void checkAddFiles();
    void addFilesToStorage();
    void startCloudUpload(const QStringList &paths);
    void uploadToYandexNextFile();
    void renewCloud();
    bool askReplace(const QStringList &names);
    // The new files whose names the storage holds: the record's own file (the name its editor
    // loaded, in an edit) is replaced once the user says so; another record's file never is: the
    // new file takes a free name, which its editor shows and the record stores.
    void settleExistingFiles(const QStringList &existing);
    // Free names for the new files of other records' names, from the storage's answer on the
    // names asked for them.
    void takeFreeNames(const QStringList &existing);
    // The question about the record's own files that exist; then the files are stored.
    void askForOwnFiles();
    // Asks the server's file store or the cloud storage which of the names it holds.
    void askStorageAbout(const QStringList &names);
    void renameNewFile(int index, const QString &name);
    // A name of the project's own "_files" for a file of that name: the name, or the first of
    // "name (2)", "name (3)" and so on that no file has and taken does not hold.
    QString freeLocalName(const QString &name, const QStringList &taken) const;
    // A copy's file editor: the original's file is copied under a free name, which it shows;
    // where the dialog cannot copy it (a server's or the cloud's files), the copy shows none.
    void copyOriginalsFile(int ctrlNo, ctrlFile *file, const QString &name);
    bool filesAreHere() const;
    QString filesFolder() const;
    QString thumbsFolder() const;

    Ui_formModal *ui = nullptr;
    WindowHost host;
    panelProgress *progress = nullptr;
    omForm *form = nullptr;
    omObject *object = nullptr;
    int m_objectId = -1;
    QString tableName;
    bool usable = true;
    int recordId = -1;
    int copySourceId = -1;
    bool startTransparent = false;
    bool returnValuesOnly = false;
    bool recordLocked = false;
    int mode = FM_New;
    int loadStep = 0;
    bool loadFinished = false;
    bool linkChanged = false;
    bool focusPending = false;
    bool settingValues = false;
    bool presetStepDone = false;
    bool completerStepDone = false;
    bool autoNumberStepDone = false;
    bool depAutoNumberRequested = false;
    bool filesStored = false;
    bool uniqueChecked = false;
    bool autoNumberChecked = false;
    bool saving = false;
    bool writeSent = false;
    bool autoSaveStarted = false;
    bool hasFileFields = false;
    bool formsBuilt = false;
    QList<int> editableTabs;
    QList<int> shownTabs;
    int startTab = 1;
    int mainObjectId = -1;
    int mainRecordId = -1;

    QHash<int, int> ctrlFields;
    QHash<int, int> ctrlObjFields;
    QHash<int, int> ctrlFLinkFields;
    QList<int> periodCtrls;
    QHash<int, QString> hiddenFields;
    QHash<int, QString> hiddenLinkPaths;
    QHash<int, QString> ctrlCaptions;
    QList<int> uniqueCtrls;
    QHash<int, int> linkRecordIds;
    QHash<int, QString> loadedLinkIds;
    QHash<int, QString> fieldValues;
    QHash<int, QString> fLinkValues;
    QList<int> changedCtrls;
    QMap<int, ctrlObjSet *> objSetCtrls;
    QMap<int, ctrlFile *> fileCtrls;
    QHash<int, QString> autoNumberRequests;
    QHash<int, QString> depAutoNumberRequests;
    QList<int> autoNumberFields;
    QMultiHash<int, int> autoNumberByDepField;
    QHash<int, QString> fLinkValueKeys;
    QHash<int, QString> completerRequests;
    QMultiHash<int, QString> fLinkRequestsByCtrl;
    QMultiHash<int, QString> fLinkRequestsByField;
    QHash<int, int> fLinkCtrlOfField;
    QHash<int, int> fLinkFieldOfField;
    QHash<int, QString> presetRequests;
    QHash<int, QString> mainRecordRequests;
    QMultiHash<int, int> fieldIdsByTab;
    QMap<int, QList<omField *>> fieldsByTab;
    QList<int> formComputedFields;
    QList<omField *> paramFields;
    omLinkTree *linkTree = nullptr;
    TextFunc textFunc;

    // Dependent values: reference -> value, and who depends on whom.
    QHash<QString, QString> depValuesCompPeriod;
    QHash<QString, QString> depValuesCalc;
    QHash<QString, int> depKindsCalc;
    QHash<QString, QString> depValuesCopy;
    QHash<int, QStringList> compRefs;
    QHash<int, QStringList> calcRefs;
    QHash<int, QString> periodExprs;
    QHash<int, QString> copyPaths;
    // One set of dependency tables per family: composites, calculations, copied values.
    enum Family { Comp = 0, Calc = 1, Copy = 2 };
    struct Dependencies
    {
        QMultiHash<int, int> depCtrls;
        QMultiHash<int, int> depHidden;
        QMultiHash<int, int> depObjCtrls;
        QMultiHash<int, int> depHiddenLinks;
        QMultiHash<int, int> linkSeqs;
        QMultiHash<int, int> hiddenLinkSeqs;
        QHash<int, QString> linkRequests;
        QHash<int, QString> hiddenLinkRequests;
    };
    Dependencies deps[3];
    QMultiHash<int, int> periodDepCtrls;
    QMultiHash<int, int> periodDepHidden;
    // Fields being recomputed at the moment: a formula that reaches itself stops there.
    QSet<int> recomputing;
    // Prepared composite evaluators by field id.
    QHash<int, QSharedPointer<class CompositeEvaluator>> compEvaluators;

    // Attached files.
    QStringList newFilePaths;
    QStringList newFileNames;
    // The file editors of newFilePaths, same order.
    QList<int> newFileCtrls;
    bool filesCollected = false;
    // What an earlier pass stored for each file editor: its local path and the name it was
    // stored under. A pass stores only the files chosen or renamed since.
    QHash<int, QPair<QString, QString>> storedFiles;
    QStringList existingFiles;
    // The record's own files among existingFiles, which the question is about.
    QStringList ownExistingFiles;
    // New file (its place in newFileNames) -> the free names asked of the storage for it.
    QHash<int, QStringList> freeNameCandidates;
    QStringList uploadErrors;
    // Pictures stored as files without a thumbnail, too large to show; told once the record is written.
    QStringList tooLargePictures;
    Yandex *cloud = nullptr;
    QTimer *cloudTimer = nullptr;
    QStringList cloudQueue;
    QStringList cloudUploaded;
    QStringList cloudFailed;
    QString cloudCurrentFile;
    int cloudPending = 0;
    QStringList cloudExisting;
    // What carries the files of a project served elsewhere to its server.
    FileTransfers *transfers;
    // Copies of picked files under the names the record saves, for a transfer that sends a file
    // under its own name.
    std::unique_ptr<QTemporaryDir> renamedCopies;
};
