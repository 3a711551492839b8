#pragma once

#include "widgets/sizeSavingDialog.h"

class Ui_modalResultFormCalc;
class formulaInput;
class omFormResResFieldCalc;
class sdiObjects;

// The dialog of one calculation source of a result field: the source object and its link field
// to the form's object, the summed field, whether the sum is added or subtracted, and the
// conditions by value and by date. It edits a copy, which goes with the dialog; the receiver of
// SaveResultCalc stores a copy of its own.
class modalResultFormCalc : public sizeSavingDialog
{
    Q_OBJECT
public:
    // dateCondition: whether the form's result kind lets this result field select by date.
    modalResultFormCalc(sdiObjects *designer, int objectId, int resultFieldId, bool dateCondition);
    ~modalResultFormCalc() override;

    // Loads a copy of the source at that position of the result field's list.
    void SetData(const omFormResResFieldCalc *calc, int index);

signals:
    void SaveResultCalc(int resultFieldId, omFormResResFieldCalc *calc, int index);

private slots:
    void calcObjectChanged(int index);
    void calcFieldChanged(int index);
    void save();
    void formulaContextMenu(const QPoint &pos);
    void copyToClipboard();
    void pasteFromClipboard();
    void selectAll();
    void insertSquareBrackets();
    void formulaContextMenu_Date(const QPoint &pos);
    void copyToClipboard_Date();
    void pasteFromClipboard_Date();
    void insertSquareBrackets_Date();

private:
    Ui_modalResultFormCalc *ui;
    sdiObjects *m_designer;
    formulaInput *m_condition;
    formulaInput *m_date;
    int m_objectId;
    int m_resultFieldId;
    omFormResResFieldCalc *m_calc;
    int m_index = -1;
};
