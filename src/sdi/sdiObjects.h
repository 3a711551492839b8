#pragma once

#include "OM/omObject.h"
#include "host/RecordDialog.h"
#include "host/WindowHost.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDialog;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAbstractItemView;
class QAction;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class StructureOwner;
class Ui_sdiObjects;
class omField;
class omForm;
class omFormBal;
class omFormBalField;
class omFormBalObj;
class omFormLink;
class omFormLinkChild;
class omFormLinkField;
class omFormRes;
class omFormResField;
class omFormResPostCalc;
class omFormResResField;
class omFormResResFieldCalc;

// The Constructor panel: the face of the open project's structure, which the structure owner
// holds. On the left the objects and forms in their display order with a filter by prefix; on
// the right the page of the selected one: the object page (settings, fields with the settings
// of the selected field, initial records) or the page of a link, result or balance form. The
// pages only show; every change is made in a dialog that the panel opens and that hands the
// edited item back to one of the save slots below. Each command changes the structure in
// memory, makes the matching change to the project base and saves the structure; a command
// whose save fails is undone, so memory, lists, base and file stay in agreement.
//
// Its code is split by concern: construction, the list, menus and splitters (sdiObjects.cpp);
// the object page and the property panels (sdiObjectsPages.cpp); the form pages
// (sdiObjectsForms.cpp); the commands that change the structure (sdiObjectsCommands.cpp);
// opening the dialogs (sdiObjectsEditors.cpp).
class sdiObjects : public QWidget, public RecordValuesTaker
{
    Q_OBJECT
public:
    explicit sdiObjects(const WindowHost &host);
    ~sdiObjects() override;

    // The dialogs the panel opens, made by the classes that provide them; a test puts stand-ins
    // in. Each maker gets the panel as parent and returns a new modal dialog, which the panel
    // runs with exec() and then releases. A command whose maker is not set is disabled.
    // What each dialog emits, connected by its signature:
    // - objectEditor: stores the edited object and the full name of the field selected in it
    //   through the function it is given, which says whether the structure was saved (the editor
    //   stays open with its changes when not); its arguments: object type, taken names, the
    //   object to edit (null for a new one) and the full name of the field to select.
    // - formEditors, by form type (1 link, 2 result, 3 balance): SaveForm(omForm*,QString); taken
    //   names, the form to edit (null for a new one), the field to select.
    // - linkChild: SaveFormChild(omFormLinkChild*,bool), handing the entry over; the form's
    //   object id, the names and object ids the other entries take, the entry to edit and its
    //   object (null for a new one).
    // - resultField: SaveResultField(omFormResResField*,bool), handing the field over; the
    //   operand names of the form, its result kind, the field to edit (null for a new one).
    // - resultCalc: SaveResultCalc(int,omFormResResFieldCalc*,int); the form's object id, the
    //   result field id, whether a date condition is allowed, the source to edit (null for a new
    //   one) and its row.
    // - resultPostCalc: SaveResultPostCalc(omFormResPostCalc*,int); the operand names, the
    //   post-calculation to edit (null for a new one) and its row.
    // - balanceSource: SaveBalObj(omFormBalObj*,bool); the settings file that keeps its size, the
    //   balance form, the source to edit (null for a new one).
    // - templates: the templates manager of an object or (object null) a form.
    // - recalcDate: SetToday(QDate), the day "~today" stands for in a recalculation.
    // Each maker makes its dialog with the panel as parent and ties the dialog's save signal
    // (SaveForm, SaveFormChild, SaveResultField, SaveResultCalc, SaveResultPostCalc, SaveBalObj,
    // SetToday), or the object editor's store, to the function it is given last, for as long as
    // the dialog lives.
    struct DialogMakers
    {
        using ObjectSaved = std::function<bool(omObject object, QString fieldName)>;
        using FormSaved = std::function<void(omForm *form, QString fieldName)>;
        using ChildSaved = std::function<void(omFormLinkChild *child, bool edit)>;
        using ResultFieldSaved = std::function<void(omFormResResField *field, bool edit)>;
        using ResultCalcSaved = std::function<void(int fieldId, omFormResResFieldCalc *source, int row)>;
        using PostCalcSaved = std::function<void(omFormResPostCalc *postCalc, int row)>;
        using BalanceSourceSaved = std::function<void(omFormBalObj *source, bool edit)>;
        using DateChosen = std::function<void(QDate day)>;

        std::function<QDialog *(sdiObjects *, int, const QStringList &, const omObject *, const QString &,
                                ObjectSaved)>
            objectEditor;
        QHash<int, std::function<QDialog *(sdiObjects *, const QStringList &, const omForm *, const QString &,
                                           FormSaved)>>
            formEditors;
        std::function<QDialog *(sdiObjects *, int, const QStringList &, const QList<int> &, const omFormLinkChild *,
                                const omObject *, ChildSaved)>
            linkChild;
        std::function<QDialog *(sdiObjects *, const QStringList &, int, const omFormResResField *, ResultFieldSaved)>
            resultField;
        std::function<QDialog *(sdiObjects *, int, int, bool, const omFormResResFieldCalc *, int, ResultCalcSaved)>
            resultCalc;
        std::function<QDialog *(sdiObjects *, const QStringList &, const omFormResPostCalc *, int, PostCalcSaved)>
            resultPostCalc;
        std::function<QDialog *(sdiObjects *, const QString &, const omFormBal *, const omFormBalObj *,
                                BalanceSourceSaved)>
            balanceSource;
        std::function<QDialog *(sdiObjects *, const omObject *, const omForm *)> templates;
        std::function<QDialog *(sdiObjects *, DateChosen)> recalcDate;
    };
    const DialogMakers &dialogMakers() const { return m_makers; }
    // Replaces the makers and enables the commands that have their dialog.
    void setDialogMakers(const DialogMakers &makers);

    StructureOwner *structure() const { return m_structure; }
    const WindowHost &host() const { return m_host; }
    // The object or form whose page is shown; -1 for none.
    int selectedId() const { return m_selectedId; }
    // The full name of the field shown last in a property panel or named by an editor's save.
    QString selectedFieldName() const { return m_selectedFieldName; }
    // The full names of every object, then of every form: what a new name must not repeat.
    QStringList takenNames() const;

    // Refills the list of objects and forms in display order under the prefix filter and selects
    // the entry of selectId (the first entry when it is not shown).
    void fillObjFormList(int selectId);
    // The list entry of an object or form; null for -1 or when it is not shown.
    QListWidgetItem *findObjFormItem(int id) const;
    // Brings the prefix filter in line with the structure's prefixes; a changed list of prefixes
    // resets the filter, which refills the list.
    void refreshPrefixFilter();

    // The object page; resetTab makes "Field list" its current tab.
    void showObjectPage(const omObject *object, bool resetTab);
    // The page of a form by its type.
    void showFormPage(const omForm *form);
    // Empties the object page's boxes, its field list and the field's property panel.
    void clearPropertyPanel();
    // Empties the field list and the boxes of the object page when it is the page shown.
    void clearObjectPage();
    void fillFormLinkFieldsList(int objectId, const QList<omFormLinkField *> &fields);
    void fillFormResultFieldsList(int objectId, const QList<omFormResField *> &fields);
    // The child table; selects the row of the child object selectObjectId, the first for -1.
    void fillFormLinkChildren(const omFormLink *form, int selectObjectId);
    // The result-field table (the calculation table emptied); selects the row of that full name,
    // the first for an empty text.
    void fillFormResultFieldsRes(const omFormRes *form, const QString &selectFullName);
    void fillFormResultFieldsCalc(int resultKind, const omFormResResField *field, int selectRow);
    void fillFormResultPostCalcs(const omFormRes *form, int selectRow);
    // The balance page's lists, keeping each list's current row.
    void fillFormBalanceLists(const omFormBal *form, bool resetTab);

    // The items of every column of a table row, taken out of the table.
    static QList<QTableWidgetItem *> takeTableRow(QTableWidget *table, int row);
    // Puts the items into the columns of a row, selecting each when asked.
    static void setTableRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items, bool select);

    // The splitter positions of the panel live in the ini of the open project, group
    // "Splitters": read when a project is loaded, written when it is closed.
    void restoreSplitters(const QString &project);
    void saveSplitters();

    // The selected list entry dropped at a point of the list's viewport: before the entry under
    // the point, or after it when the point lies in its lower half. The event filter calls it
    // for drops that come from the list itself.
    void dropOnList(const QPoint &position);

public slots:
    // The object editor's save of a new object: its table and columns, then the structure; true
    // once the structure is saved.
    bool saveObj(omObject obj, QString lastFieldName);
    // The object editor's save of an edited object: its template folder renamed, new columns
    // added, the structure saved, the columns of removed fields dropped; true once it is saved.
    bool saveEditedObj(omObject obj, QString lastFieldName);
    // A form editor's save of a new form and of an edited one; the form stays the editor's.
    void saveForm(omForm *form, QString lastFieldName);
    void saveEditedForm(omForm *form, QString lastFieldName);
    // Deletes the selected object or form after the user confirms and, for an object, after the
    // check that nothing uses it.
    void deleteOF();

    // The parts of the selected object or form. The save slots take the child entry and the
    // result field over, and store copies of the others.
    void objInitialRecord_ModalResult(int idx, QStringList fieldsList) override;
    void deleteObjInitialRecord();
    void moveObjInitialRecordUp();
    void moveObjInitialRecordDown();
    void saveFormLinkChild(omFormLinkChild *child, bool edit);
    void deleteFormLinkChild();
    void moveFormLinkChildUp();
    void moveFormLinkChildDown();
    void saveFormResultField(omFormResResField *field, bool edit);
    void deleteFormResultField();
    void moveFormResultFieldUp();
    void moveFormResultFieldDown();
    void saveFormResultCalc(int resFieldId, omFormResResFieldCalc *calc, int editIdx);
    void deleteFormResultCalc();
    void saveFormResultPostCalc(omFormResPostCalc *calc, int editIdx);
    void deleteFormResultPostCalc();
    void moveFormResultPostCalcUp();
    void moveFormResultPostCalcDown();
    void saveFormBalObject(omFormBalObj *bobj, bool edit);
    void deleteFormBalanceObj();

    // The openings of the dialogs.
    void createObjList();
    void createLinkForm();
    void createResultForm();
    void createBalanceForm();
    void editOF();
    void openTemplates();
    void addObjInitialRecord();
    void editObjInitialRecord();
    void addFormLinkChild();
    void editFormLinkChild();
    void addFormResultField();
    void editFormResultField();
    void addFormResultCalc();
    void editFormResultCalc();
    void addFormResultPostCalc();
    void editFormResultPostCalc();
    void addFormBalanceObj();
    void editFormBalanceObj();

    // Recalculation of the selected object's computed fields.
    void recalcObj_Full();
    void recalcObj_Today();
    void doRecalcForToday(QDate day);

signals:
    // Asks the main window for the record dialog of an initial record of an object: the preset
    // values by field id and the record's row, -1 for a new one.
    void OpenModal(int objectId, QHash<int, QString> values, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void selectedOFChanged();
    void boxFilterPrefixChanged();
    void selectedFieldChanged();
    void selectedFormLinkFieldChanged();
    void selectedFormResultFieldChanged();
    void selectedResultFieldChanged();
    void selectedResultCalcChanged();
    void selectedFormBalObjChanged();
    void selectedFormBalFilterChanged();
    void showFormMenu();
    void showRecalcObjMenu();
    void OFContextMenu(const QPoint &pos);
    void objInitialRecordContextMenu(const QPoint &pos);
    void formLinkChildContextMenu(const QPoint &pos);
    void formResultFieldContextMenu(const QPoint &pos);
    void formResultCalcContextMenu(const QPoint &pos);
    void formResultPostCalcContextMenu(const QPoint &pos);
    void formBalanceObjContextMenu(const QPoint &pos);

private:
    // Construction.
    void translateUi();
    void createMenus();
    void setupTables();
    void connectSignals();
    QList<QSplitter *> splitters() const;
    // Enables the buttons and menu entries whose dialogs exist.
    void updateCommandStates();
    void setEditButtonsEnabled(bool enabled);
    void addObjectItem(const omObject *object, bool select);
    void addFormItem(int id, const QString &text, bool select);
    // Refills the list selecting the entry of id; a prefix filter that hides it is reset.
    void revealInList(int id);
    // Pops up a delete menu at a point of a list's or table's viewport when an entry lies there.
    void popUpMenu(QAbstractItemView *view, const QPoint &pos, QMenu *menu, bool enabled = true);

    // Property panels.
    QLineEdit *propertyLine(const QString &text);
    QPlainTextEdit *propertyText(const QString &text);
    void clearPropertyLayout(QGridLayout *layout);
    // Append to a property panel, each in the row below *row, which then names it: a label
    // (already translated) with a value box, a label with a multi-line box, a heading over both
    // columns. The spacer closes a panel in the given row.
    QLineEdit *addPropertyRow(QGridLayout *grid, int *row, const QString &label, const QString &value);
    void addPropertyTextRow(QGridLayout *grid, int *row, const QString &label, const QString &value);
    void addPropertyHeader(QGridLayout *grid, int *row, const QString &heading);
    void addPropertySpacer(QGridLayout *grid, int row);
    // The rows of an object field after its three common rows; *spacer false when the panel
    // ends in a multi-line box.
    void addFieldKindRows(const omObject *object, const omField *field, int *row, bool *spacer);
    // The kind rows of a form's field below the given row; each returns the last row used.
    int addFormLinkFieldRows(int row, omFormLinkField *field);
    int addFormResultFieldRows(int row, omFormResField *field);
    int addFormBalFilterRows(int row, const omFormBalField *field);
    // The object field of the entry selected in a form's field list; null when none is selected,
    // and, with the remembered field name emptied, when the form's object has no such field.
    const omField *selectedFormField(const QListWidget *list, const omForm *form);
    // Empties the panel of a form's field and starts it with the field's name, which becomes the
    // remembered field name; returns the row.
    int startFieldPanel(QGridLayout *grid, const omField *field);
    // The rows link-form and result-form fields share: in-filter, total, conditions, go to.
    void addFilterRow(QGridLayout *grid, int *row, int mode);
    void addTotalRow(QGridLayout *grid, int *row, bool total);
    void addConditionRows(QGridLayout *grid, int *row, int op1, int value1, int op2, int value2);
    void addGoToRow(QGridLayout *grid, int *row, int gotoId);
    // Fills a form's field list with the fields its object still has.
    template <class Field> void fillFormFieldsList(QListWidget *list, int objectId, const QList<Field *> &fields);
    // The common header of a form page; returns the form's object (null when it is gone).
    const omObject *showFormHeader(const omForm *form);
    void showLinkFormPage(const omFormLink *form);
    void showResultFormPage(const omFormRes *form);
    // Selects the fields list entry named text (the first when none is) after an editor's save.
    void reselectField(QListWidget *list, const QString &text);

    // Commands.
    omFormLink *selectedLinkForm() const;
    omFormRes *selectedResultForm() const;
    omFormBal *selectedBalanceForm() const;
    omObject *selectedObject() const;
    // Stores changed copies of objects and forms, which the owner takes over; "Error save
    // structure" when the save fails (the owner has undone the change then).
    bool store(const QList<omObject *> &objects, const QList<omForm *> &forms);
    // "Error save structure", with the cause the structure owner names on a line of its own.
    void reportSaveFailure();
    // Renames the template folder of an object or form from one full name to the other; false,
    // after telling the user, when an existing folder cannot be renamed. *renamed tells whether
    // a folder moved, so that a failed save can move it back.
    bool renameTemplateFolder(const QString &from, const QString &to, const QString &failureText, bool *renamed);
    void renameTemplateFolderBack(const QString &from, const QString &to, bool renamed);
    bool validateObjDeletion(const omObject *object);
    // A question with "Yes" and "No", "No" the default; true for Yes.
    bool confirm(const QString &titleKey, const QString &text);
    // The moves of the Up and Down buttons: the selected row of the table and its neighbour
    // swapped in the container, which swap does on a copy of the owner and stores; the table
    // follows when that succeeded.
    void moveTableRow(QTableWidget *table, int delta, int count, const std::function<bool(int, int)> &swap);
    void moveObjInitialRecord(int delta);
    template <class Form, class Part>
    void moveFormPart(QTableWidget *table, int delta, const Form *form, QList<Part *> Form::*parts);
    // The first selected row of a table; -1 when none.
    static int selectedRow(const QTableWidget *table);
    // The equal-link object of two objects, a new copy with the next id.
    omObject *makeEqualLinkObject(int a, int b);

    // Dialogs.
    // Runs a dialog the makers made, its save signal connected to a save slot, then releases it.
    void runDialog(QDialog *dialog);
    // The save slots as the dialog makers take them.
    DialogMakers::ChildSaved childSaved();
    DialogMakers::ResultFieldSaved resultFieldSaved();
    DialogMakers::ResultCalcSaved resultCalcSaved();
    DialogMakers::PostCalcSaved postCalcSaved();
    DialogMakers::BalanceSourceSaved balanceSourceSaved();
    void createForm(int type);
    // The selected id's result form and the result field of the table's selected row.
    omFormResResField *selectedResultField(omFormRes *form) const;

    Ui_sdiObjects *ui;
    WindowHost m_host;
    StructureOwner *m_structure;
    DialogMakers m_makers;

    int m_selectedId = -1;
    QString m_selectedFieldName;
    bool m_updateGuard = false;
    // The project whose ini holds the splitter positions; empty when none was read.
    QString m_splitterProject;
    bool m_shownSinceRestore = false;

    QMenu *m_formMenu = nullptr;
    QAction *m_createLinkForm = nullptr;
    QAction *m_createResultForm = nullptr;
    QAction *m_createBalanceForm = nullptr;
    QMenu *m_recalcMenu = nullptr;
    QAction *m_recalcToday = nullptr;
    QMenu *m_menuDeleteOF = nullptr;
    QMenu *m_menuDeleteInitialRecord = nullptr;
    QMenu *m_menuDeleteChild = nullptr;
    QMenu *m_menuDeleteResultField = nullptr;
    QMenu *m_menuDeleteResultCalc = nullptr;
    QMenu *m_menuDeletePostCalc = nullptr;
    QMenu *m_menuDeleteBalanceObj = nullptr;
};
