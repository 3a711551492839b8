#pragma once

#include <QDialog>
#include <QStringList>

class Ui_modalResultFormPostCalc;
class formNameRules;
class formulaInput;
class omFormResPostCalc;

// The dialog of one post-calculation of a result form: name and prefix among the form's
// operands, decimals, total and the formula over one result row. It edits a copy, which goes
// with the dialog; the receiver of SaveResultPostCalc stores a copy of its own.
class modalResultFormPostCalc : public QDialog
{
    Q_OBJECT
public:
    // taken: the full names of the form object's fields, result fields and post-calculations.
    modalResultFormPostCalc(QWidget *parent, const QStringList &taken);
    ~modalResultFormPostCalc() override;

    // Loads a copy of the post-calculation at that position of the form's list; its own full
    // name is no longer taken.
    void SetData(const omFormResPostCalc *postCalc, int index);

signals:
    void SaveResultPostCalc(omFormResPostCalc *postCalc, int index);

private slots:
    void nameEdited(const QString &name);
    void prefixEdited(const QString &prefix);
    void save();
    void formulaContextMenu(const QPoint &pos);
    void copyToClipboard();
    void pasteFromClipboard();
    void selectAll();
    void insertSquareBrackets();

private:
    Ui_modalResultFormPostCalc *ui;
    formNameRules *m_names;
    formulaInput *m_formula;
    omFormResPostCalc *m_postCalc;
    int m_index = -1;
};
