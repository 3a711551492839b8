#pragma once

#include "OM/form/omFormRes.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QListWidgetItem;
class QMenu;
class QPushButton;
class StructureOwner;
class Ui_modalResultForm;
class formFieldLists;
class formNameRules;
class formulaInput;
class omForm;
class propFormResult;
class sdiObjects;

// The editor of a result form: name, prefix, group, object, record count, record buttons,
// editable tabs, result kind, condition and the ordered fields with the settings of the selected
// one. The form's result fields, calculation sources and post-calculations pass through. It works
// on a deep copy of the form, which Save hands to the designer; Cancel discards every change. A
// stored form is shown in two steps: the names at once, the rest when the dialog runs.
class modalResultForm : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalResultForm(sdiObjects *designer, const QStringList &takenNames, bool isEdit);
    ~modalResultForm() override;

    // Loads a stored form; the field row of that text is selected once the lists are filled.
    void SetForm(const omFormRes *form, const QString &fieldText);
    const omFormRes &workingForm() const { return m_form; }

signals:
    void SaveForm(omForm *form, QString fieldText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void formNameEdited(const QString &name);
    void formPrefixChanged(const QString &prefix);
    void formPrefixEdited(const QString &prefix);
    void formObjChanged(int index);
    void btnBtnsClicked();
    void btnEditTabsClicked();
    void setBtnCombination(const QStringList &texts);
    void setEditTabCombination(const QStringList &texts);
    void appendField();
    void deleteField();
    void selectedToolFieldChanged();
    void selectedFieldChanged();
    void fieldContextMenu(const QPoint &pos);
    void save();
    void formulaContextMenu(const QPoint &pos);
    void copyToClipboard();
    void pasteFromClipboard();
    void selectAll();
    void insertSquareBrackets();
    void delayedInit();

private:
    void TranslateTexts();
    void BuildFormulaMenu();
    void MakeConnections();
    // The form's field for the selected tool field at a position; its row, null when refused.
    QListWidgetItem *insertFormField(int position, int fieldId);
    int chosenObjectId() const;
    void openPopup(QPushButton *button, const QList<int> &keys, const QMap<int, QString> &texts,
                   const QList<int> &chosen, void (modalResultForm::*slot)(const QStringList &));

    Ui_modalResultForm *ui;
    sdiObjects *m_designer;
    WindowHost m_host;
    StructureOwner *m_structure;
    propFormResult *m_pane;
    QMenu *m_fieldMenu;
    formulaInput *m_condition;
    formNameRules *m_names;
    formFieldLists *m_lists;
    bool m_edit;
    QString m_selectText;
    QList<int> m_buttonKeys;
    QMap<int, QString> m_buttonTexts;
    QList<int> m_tabKeys;
    QMap<int, QString> m_tabTitles;
    omFormRes m_form;
};
