#pragma once

#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class CompositeApplier;
class QDropEvent;
class QListWidgetItem;
class QMenu;
class StructureOwner;
class Ui_modalObjList;
class omField;
class panelProgress;
class propField;

// The object editor: the dialog in which a new object is made or an existing one edited: its
// name, prefix, group, menu flag, tab titles, two sort fields and its ordered fields of fifteen
// kinds, added from a toolbox, moved by drag and drop, deleted while nothing uses them and given
// their properties in the field-properties pane.
//
// It works on its own copy of the object: Save checks the object and hands the copy to the
// structure designer through its store, and closes once the structure is saved; a save that
// fails leaves the editor open with its changes. Cancel, Escape and the window's close button
// discard them, so the structure never sees an edit that was not saved. Applying a changed
// composite formula saves the object first and then rewrites the stored records under the
// editor's progress overlay; while that runs the editor cannot be saved, cancelled or closed.
class modalObjList : public sizeSavingDialog
{
    Q_OBJECT
public:
    // A new object (newObject) of the type, or an existing one given by SetObject. takenNames
    // holds the full names of every object and form of the structure.
    modalObjList(QWidget *parent, const WindowHost &window, int objectType, const QStringList &takenNames, bool newObject);
    ~modalObjList() override;

    // Loads an existing object for editing and selects the field whose full name is
    // lastFieldName.
    void SetObject(const omObject *object, const QString &lastFieldName);

    // Whether a composite formula is being applied to the stored records.
    bool isApplying() const { return m_applier != nullptr; }

    // Where Save hands the checked object and the full name of the field selected in the list
    // (null when none): true once the structure holds it.
    using Store = std::function<bool(omObject object, QString lastFieldName)>;
    void setStore(Store store) { m_store = std::move(store); }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The widget a drop comes from; tests stand in for the drag of a real mouse.
    virtual QObject *dropSource(const QDropEvent *event) const;

private slots:
    void objectNameEdited(const QString &name);
    void objectPrefixChanged(const QString &prefix);
    void objectPrefixEdited(const QString &prefix);
    void objectTabsEdited(const QString &tabs);
    void appendField();
    void insertField(int row);
    void moveField(int newRow);
    void moveFieldToEnd();
    void deleteField();
    void fieldContextMenu(const QPoint &pos);
    void sortField1Changed(int index);
    void selectedToolFieldChanged();
    void selectedFieldChanged();
    void fieldNameEdited(int fieldId, const QString &oldName, const QString &newName);
    void saveAndClose();
    void applyCompositeFormula(int fieldId);
    void compositeStep();
    void progressTimeout();

private:
    void fillToolbox();
    void translateUi();
    QListWidgetItem *fieldEntry(const omField *field) const;
    void addSortEntries(const omField *field);
    // A new field of the selected toolbox kind at row (-1 at the end).
    void addField(int row);
    // Whether a field to delete may take the values the stored records hold in it with it: none
    // do, or the user says so.
    bool valuesMayGo(const omField *field);
    // The dialog's values into the working object after every check passed, then the store:
    // true when the structure holds the object.
    bool checkAndSaveObject();
    bool checkCalcFields();
    // Marks a control refused and gives it the focus.
    // Marks the control, says why in a box, and gives it the focus.
    void markInvalid(QWidget *control, const QString &reason);
    void showProgress(bool showCancel);
    // Input for the editor's controls under the overlay, which a running application swallows.
    bool blocksInput(QObject *watched, QEvent *event) const;
    void setProgressText(const QString &text);
    void hideProgress();
    void finishApplication();

    Ui_modalObjList *ui;
    WindowHost m_host;
    StructureOwner *m_structure;
    omObject m_object;
    QStringList m_taken;
    QString m_previousName;
    QString m_previousPrefix;
    int m_toolKind = -1;
    bool m_edit = false;
    // A new object's id is taken from the structure once, by its first save.
    bool m_idTaken = false;
    Store m_store;
    propField *m_pane = nullptr;
    QMenu *m_fieldMenu;
    panelProgress *m_progress;
    omLinkTree m_linkTree;

    std::unique_ptr<CompositeApplier> m_applier;
    QTimer m_stepTimer;
    QTimer m_progressTimer;
    QString m_progressText;
};
