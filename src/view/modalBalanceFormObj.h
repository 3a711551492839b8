#pragma once

#include "OM/form/omFormBalObj.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QMap>

#include <memory>

class QComboBox;
class StructureOwner;
class Ui_modalBalanceFormObj;
class omFormBal;
class omObject;
class sdiObjects;

// The dialog of one source object of a balance form: the object, its link field to the form's
// main object, and the fields that give each operation's date, income or expense and the values
// of the extra columns. It fills a source of its own, which Save hands out; the receiver stores
// a copy.
class modalBalanceFormObj : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalBalanceFormObj(sdiObjects *designer, const QString &iniPath, const omFormBal *form, bool isEdit);
    ~modalBalanceFormObj() override;

    void SetObj(const omFormBalObj *source);

signals:
    void SaveBalObj(omFormBalObj *source, bool isEdit);

private slots:
    void objChanged(int index);
    void dateIndexChanged(int index);
    void incomeIndexChanged(int index);
    void expenseIndexChanged(int index);
    void save();

private:
    // A picker row: a label with the title and a box of the object's fields of the kind.
    QComboBox *addPicker(const omObject *object, const QString &name, const QString &title, int kind, int row);
    static void choose(QComboBox *box, int fieldId);

    Ui_modalBalanceFormObj *ui;
    WindowHost m_host;
    StructureOwner *m_structure;
    const omFormBal *m_form;
    bool m_edit;
    std::unique_ptr<omFormBalObj> m_source;
    QComboBox *m_date = nullptr;
    QComboBox *m_income = nullptr;
    QComboBox *m_expense = nullptr;
    QMap<int, QComboBox *> m_extras;
};
