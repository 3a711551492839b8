#pragma once

#include "OM/omStructureLookup.h"
#include "classes/projectInfo.h"
#include "structure/Recalculator.h"

#include <QDate>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <vector>

class QDomElement;
namespace DB {
struct ComposedStructure;
struct StructureParts;
}
class QSqlDatabase;
class omForm;
class omObject;
class StructureHost;

// The owner of the open project's structure: the project description, the next free id, the
// objects, the constants, the forms and the display order. It loads the structure from the
// project's structure container (or from the text a server sends), answers every lookup of
// objects and forms, writes the structure back behind a safety copy, makes the daily backup
// archive and recalculates the stored values of Calculation and Period fields.
//
// It holds no widgets: the Constructor panel shows and edits what it owns, and the main window
// reaches it for lookups. Everything runs in the GUI thread, which also owns the project base
// connection; a recalculation runs there in steps that keep the progress overlay painted.
//
// Objects and forms that leave the structure (replaced, removed, or dropped by a new load) are
// retired, not freed: windows built on them may still point at them. releaseRetired() frees
// them when the project is closed.
class StructureOwner : public QObject, public omStructureLookup
{
    Q_OBJECT
public:
    explicit StructureOwner(StructureHost *host, QObject *parent = nullptr);
    ~StructureOwner() override;

    // The file names of a project folder.
    static const QString ContainerName;
    static const QString IniName;

    // The system object every current structure holds first: id 0, the names in the current
    // interface language, one String field "Name2"; the caller owns it.
    static omObject *newSystemObject();

    // The project description, kept as the root element's attributes.
    projectInfo description;

    const QList<omObject *> &objects() const { return m_objects; }
    const QList<omForm *> &forms() const { return m_forms; }
    // The ids of objects and forms in the order the designer's list and the tool bar show them.
    const QList<int> &order() const { return m_order; }
    // The non-empty prefixes of objects and forms, each once, in structure order.
    const QStringList &prefixes() const { return m_prefixes; }
    // One hash object for the owner's whole life: the resources page keeps a pointer to it.
    QHash<QString, QString> *getConstants() { return &m_constants; }
    int nextId() const { return m_nextId; }
    // The next free id for a new object or form; the counter grows by one.
    int takeNextId() { return m_nextId++; }
    // The project whose structure file the owner holds and saves to; empty for a structure
    // received from a server and after a failed load.
    QString projectName() const { return m_project; }
    // What was found damaged and passed over while reading the structure: elements the model
    // skipped, repeated ids, bytes that are no UTF-8. A load with problems shows them once, and
    // the next save asks before it replaces the file.
    QStringList loadProblems() const { return m_loadProblems; }

    // Lookups: linear scans in list order; null or an empty list when nothing matches.
    omObject *getObject(int id) const override;
    omForm *getForm(int id) const;
    omObject *getObjectByName(const QString &name) const;
    omForm *getFormByName(const QString &name) const;
    QList<omForm *> getObjectForms(int objectId) const;
    // The first equal-link object whose exactly two in-link fields link to a and b, in either
    // order.
    omObject *getEqualLinkObject(int a, int b) const;
    // The full names of every object, then of every form.
    QStringList takenNames() const;

    // Empties the structure; the constants hash stays the same object. The instances are
    // retired.
    void clearStructure();
    // Frees the retired instances; called when the project is closed and no window is left.
    void releaseRetired();

    // Loads a local or shared project's structure from its container. False when the base
    // cannot be opened (*loaded untouched), the base cannot be completed, the structure is
    // broken or of another version (*loaded false). True with *loaded false for a project whose
    // structure was never saved; true with *loaded true after a complete load and the daily step.
    bool LoadStructure(const QString &project, bool *loaded, bool report);
    // Builds the structure from the text a server sends after the login; ids lists the objects
    // and forms the user may see, which is all the display order holds.
    bool LoadStructure(const QString &xml, const QString &ids);
    // The objects of another project's structure file, as new instances the caller owns.
    QList<omObject *> loadObjectsFromStructure(const QString &project);
    // Turns the single comparison of older Paint fields into a condition formula.
    void convertColorConditions();

    // The structure text as it is stored. Adds the objects-and-forms object when missing and
    // collects the prefixes again.
    QString structureText();
    // The same text, with where its objects and forms stand in it.
    DB::ComposedStructure composeStructure();
    // Writes the structure to the project's container: to a new file first, read back and
    // checked, then put in place of the old one in one step. The old container is never left
    // damaged; a failure keeps it (or puts a good safety copy back). Emits StructChanged.
    bool saveStructure();
    // Why the last save failed, for the user (a full disk, a folder that cannot be written);
    // empty when it did not fail or the system named no reason.
    QString saveFailure() const { return m_saveFailure; }
    // Whether the project's structure file reads back as XML with a root element.
    bool checkSavedStructure();

    // Changes of the structure that must not outlive a failed save: apply runs, the structure
    // is saved; when the save fails, undo runs and false is returned. afterSave runs only after
    // a successful save: destructive base changes (dropping columns or tables) go there.
    bool commitChange(const std::function<void()> &apply, const std::function<void()> &undo,
                      const std::function<void()> &afterSave = std::function<void()>());
    // Objects and forms changed in one step, each a copy the owner takes over (also when the
    // step fails): it takes the place of the stored object or form with its id, or is appended,
    // its id at the end of the display order, when there is none. The tables and columns the
    // objects need are made before the save; when it fails, every item is put back and what was
    // made in the base is dropped again (the next id stays advanced). The columns of removed
    // fields go after a successful save.
    bool storeChanges(const QList<omObject *> &objects, const QList<omForm *> &forms);
    // A new object: its table and columns, then the structure. The owner keeps a copy.
    bool storeNewObject(const omObject &object);
    // An edited object in place of the stored one with its id: new columns before the save,
    // the columns of removed fields dropped after it.
    bool storeEditedObject(const omObject &object);
    // Removes an object; its table is dropped after the structure saved.
    bool removeObject(int id);
    // How many stored records of an object hold a value in one of its stored fields, which
    // storing the object without that field would erase; 0 for a field the stored object does
    // not have or that keeps no column, -1 when the base cannot tell.
    int recordsWithValue(int objectId, int fieldId) const;
    bool storeNewForm(const omForm &form);
    bool storeEditedForm(const omForm &form);
    bool removeForm(int id);
    // Moves an object or form to a position of the display order.
    bool moveInOrder(int id, int position);

    // The daily step of a load: when the project ini does not record today ("td"), the backup
    // archive and the recalculation of the fields that depend on "~today"; today is recorded
    // only after a successful recalculation and a backup that did not fail. A failed backup is
    // told in one box.
    void autoBackup_RecalcAll_ForToday(const QString &project);
    // Packs the project folder into "Backup/<project>_<yyyy-MM-dd_HH-mm>.vpr" beside the
    // projects folder when the project ini's "AutoArchive" is on and no archive of that minute
    // exists. The path of the archive made; empty when none was, with *failure (when given)
    // telling the user why when the archive was due and could not be written.
    QString autoArchive(const QString &project, const QDateTime &now = QDateTime::currentDateTime(),
                        QString *failure = nullptr);

    // The date "~today" stands for.
    QDate recalcDate() const { return m_recalc.recalcDate; }
    Recalculator &recalculator() { return m_recalc; }
    // Recalculates every object with fields that depend on "~today", waiting for the end;
    // false when an object failed.
    bool doRecalcObjects();
    // Asks, then recalculates all Calculation and Period fields of the object for today.
    void recalcObjFull(int objectId);
    // Asks, then recalculates the object's fields with "~today" standing for day.
    void doRecalcForToday(int objectId, const QDate &day);
    // Starts the recalculation of the object for the day without asking; false when it did
    // not start.
    bool recalcObjectForDate(int objectId, const QDate &day);
    bool isRecalculating() const { return m_stepTimer.isActive() || m_recalc.isRunning(); }

public slots:
    // Stops a recalculation between two steps; the field in work keeps its old values.
    void cancelRecalculation();

protected:
    // Writes a structure container; a test stands a failing disk in here.
    virtual bool writeContainer(const QString &path, const QByteArray &bytes);

signals:
    // The structure was saved.
    void StructChanged();
    // The prefix list changed: the prefix filter follows it.
    void prefixesChanged();
    void recalculationFinished(bool succeeded);

private:
    // Why the base took no table or column, as far as its folder tells (a full disk, a folder
    // that cannot be written); empty otherwise.
    QString baseFailure() const;
    // Puts each copy in place of the item with its id, or appends it with its id at the end of
    // the display order; the items replaced, null for the appended ones. putBack undoes it.
    template <class Item>
    QList<Item *> putInPlace(QList<Item *> &list, const QList<Item *> &copies);
    template <class Item>
    void putBack(QList<Item *> &list, const QList<Item *> &copies, const QList<Item *> &previous);
    // The step of the remove operations, for objects and forms alike.
    template <class Item>
    bool removeItem(QList<Item *> &list, Item *item, const std::function<void()> &afterSave);
    void retire(omObject *object);
    void retire(omForm *form);
    void readConstants(const QDomElement &root);
    // The next id of OO; false, with a diagnostic line, when OO lacks "nid" or "seq".
    bool readNextId(const QDomElement &objectList);
    // The objects read from the children of OO, taken from the parts; a child that made no
    // object is a load problem.
    QList<omObject *> takeObjects(DB::StructureParts *parts);
    // The forms read from the children of VF, taken from the parts to the end of the forms.
    void takeForms(DB::StructureParts *parts);
    // Drops unknown ids, 0 and repeats from the display order and appends the objects and forms
    // it misses; linear in their number.
    void completeOrder();
    // Objects and forms whose id an earlier one has, as load problems.
    void recordRepeatedIds();
    // The next id above every table "t<id>" of the base; tables of no object (left by work that
    // ended before its structure was saved) stay untouched and are named in a diagnostic line.
    void passLeftoverTables(QSqlDatabase *base);
    // The prefix list anew from the objects and forms; prefixesChanged when it differs.
    void collectPrefixes();
    bool versionAccepted(const QDomElement &root, const QString &project);
    // The objects-and-forms object at the front of the objects, made when missing.
    void ensureSystemObject();
    QString containerPath() const;
    // Counts the object's records and asks whether to recalculate them; false when there are
    // none or the answer is No.
    bool askToRecalculate(int objectId, const QString &dateLine);
    bool startRecalculation(int objectId);
    void recalculationStep();
    void finishRecalculation();
    // Reports a failed preparation; false.
    bool preparationFailed(int objectId, const QString &message, const QString &linkError);

    StructureHost *m_host;
    QString m_project;
    QList<omObject *> m_objects;
    QList<omForm *> m_forms;
    QList<int> m_order;
    QStringList m_prefixes;
    QHash<QString, QString> m_constants;
    int m_nextId = 1;
    QStringList m_loadProblems;
    // The structure was read with problems: the next save asks first.
    bool m_saveNeedsConsent = false;
    QString m_saveFailure;
    // The digests of the object and form elements last read or saved, which a save need not
    // check again (DB::PieceDigests).
    std::vector<size_t> m_provenPieces;
    QSet<omObject *> m_retiredObjects;
    QSet<omForm *> m_retiredForms;

    Recalculator m_recalc;
    QStringList m_errorList;
    QTimer m_stepTimer;
    int m_shownField = 0;
};
