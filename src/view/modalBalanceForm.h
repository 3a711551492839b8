#pragma once

#include "OM/form/omFormBal.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QStringList>

class QListWidgetItem;
class QMenu;
class StructureOwner;
class Ui_modalBalanceForm;
class formFieldLists;
class formNameRules;
class omForm;
class propFormBal;
class sdiObjects;

// The editor of a balance form: name, prefix, group and main object, the titles and choices of
// the five basic columns, the extra columns (kind and title, in the user's order) and the filter
// fields with the settings of the selected one. It works on a deep copy of the form, which Save
// hands to the designer; Cancel discards every change. The sources stay as they are.
class modalBalanceForm : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalBalanceForm(sdiObjects *designer, const QStringList &takenNames, bool isEdit);
    ~modalBalanceForm() override;

    // Loads a stored form and selects the filter field of that text.
    void SetForm(const omFormBal *form, const QString &selectedFilterText);
    const omFormBal &workingForm() const { return m_form; }

signals:
    void SaveForm(omForm *form, QString selectedFilterText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void formObjChanged(int index);
    void formNameEdited(const QString &name);
    void formPrefixChanged(const QString &prefix);
    void formPrefixEdited(const QString &prefix);
    void selectedToolFieldChanged();
    void appendExtraField();
    void listItemChanged(QListWidgetItem *item);
    void deleteExtraField();
    void extraFieldContextMenu(const QPoint &pos);
    void appendFieldToFilter();
    void deleteFieldToFilter();
    void selectedFilterFieldChanged();
    void filterFieldContextMenu(const QPoint &pos);
    void save();

private:
    void TranslateUi();
    QListWidgetItem *extraRow(const omFormBalExtraField *column) const;
    QListWidgetItem *insertExtra(int position, int kind, const QString &title);
    QListWidgetItem *insertFilter(int fieldId);

    Ui_modalBalanceForm *ui;
    WindowHost m_host;
    StructureOwner *m_structure;
    propFormBal *m_pane = nullptr;
    QMenu *m_extraMenu;
    QMenu *m_filterMenu;
    formNameRules *m_names;
    formFieldLists *m_extra;
    formFieldLists *m_filters;
    bool m_edit;
    omFormBal m_form;
};
