#pragma once

#include "OM/form/omFormLink.h"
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
class Ui_modalLinkForm;
class formFieldLists;
class formNameRules;
class omForm;
class propFormLink;
class sdiObjects;

// The editor of a link form: name, prefix, group, object, record buttons, shown and editable
// tabs, template folder and the ordered fields with the settings of the selected one. It works on
// a deep copy of the form, which Save hands to the designer; Cancel discards every change.
class modalLinkForm : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalLinkForm(sdiObjects *designer, const QStringList &takenNames, bool isEdit);
    ~modalLinkForm() override;

    // Loads a stored form and selects the field row of that text.
    void SetForm(const omFormLink *form, const QString &fieldText);
    const omFormLink &workingForm() const { return m_form; }

signals:
    void SaveForm(omForm *form, QString fieldText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void formNameEdited(const QString &name);
    void formPrefixChanged(const QString &prefix);
    void formPrefixEdited(const QString &prefix);
    void appendField();
    void deleteField();
    void selectedToolFieldChanged();
    void selectedFieldChanged();
    void fieldContextMenu(const QPoint &pos);
    void formObjChanged(int index);
    void btnBtnsClicked();
    void btnShownTabsClicked();
    void btnEditTabsClicked();
    void setBtnCombination(const QStringList &texts);
    void setTabCombination(const QStringList &texts);
    void setEditTabCombination(const QStringList &texts);
    void setUpdatesEnabledTrue();
    void save();

private:
    void TranslateUi();
    // The form's entry for the selected tool field at a position; its row, null when refused.
    QListWidgetItem *insertFormField(int position, int fieldId, const QString &text);
    int chosenObjectId() const;
    // The check list of a button: keys with their texts, the chosen ones checked.
    void openPopup(QPushButton *button, const QList<int> &keys, const QMap<int, QString> &texts,
                   const QList<int> &chosen, void (modalLinkForm::*slot)(const QStringList &));

    Ui_modalLinkForm *ui;
    sdiObjects *m_designer;
    WindowHost m_host;
    StructureOwner *m_structure;
    propFormLink *m_pane;
    QMenu *m_menu;
    formNameRules *m_names;
    formFieldLists *m_lists;
    bool m_edit;
    QList<int> m_buttonKeys;
    QMap<int, QString> m_buttonTexts;
    QList<int> m_tabKeys;
    QMap<int, QString> m_tabTitles;
    omFormLink m_form;
};
