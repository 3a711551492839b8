#pragma once

#include "widgets/sizeSavingDialog.h"

#include <QList>
#include <QStringList>

class StructureOwner;
class Ui_modalLinkFormChild;
class omFormLinkChild;
class omObject;
class sdiObjects;

// The dialog of one child list of a link form: its name, child object, relation, whether the
// child records are managed from the form, and what the list goes to. It edits an entry of its
// own (a blank one, or a copy of the entry to change) and hands it over by SaveFormChild; an
// entry it does not hand over goes with the dialog.
class modalLinkFormChild : public sizeSavingDialog
{
    Q_OBJECT
public:
    // usedObjects: the child objects of the form's other entries, offered no more (new mode).
    modalLinkFormChild(sdiObjects *designer, int mainObjectId, bool isEdit, const QStringList &takenNames,
                       const QList<int> &usedObjects);
    ~modalLinkFormChild() override;

    // Loads a copy of a stored entry and its child object.
    void SetChild(const omFormLinkChild *child, const omObject *childObject);

signals:
    void SaveFormChild(omFormLinkChild *child, bool isEdit);

private slots:
    void nameEdited(const QString &name);
    void objectChanged();
    void save();

private:
    void fillObjectBox(const QList<int> &usedObjects);
    void fillGotoBox();

    Ui_modalLinkFormChild *ui;
    StructureOwner *m_structure;
    int m_mainObjectId;
    bool m_edit;
    QStringList m_taken;
    omFormLinkChild *m_entry;
};
