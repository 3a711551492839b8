#pragma once

#include <QDialog>
#include <QStringList>

class Ui_modalResultFormField;
class formNameRules;
class omFormResResField;

// The dialog of one result field of a result form: name and prefix among the form's operands,
// decimals, total, and the date condition or period mode its form's result kind uses. It edits a
// copy of a stored field; Save hands the field over to the receiver of SaveResultField.
class modalResultFormField : public QDialog
{
    Q_OBJECT
public:
    // taken: the full names of the form object's fields, the form's result fields and its
    // post-calculations.
    modalResultFormField(QWidget *parent, const QStringList &taken, int resultKind, bool isEdit);
    ~modalResultFormField() override;

    // Loads a copy of a stored field; its own full name is no longer taken.
    void SetData(const omFormResResField *field);

signals:
    // The receiver owns the field from the emission on.
    void SaveResultField(omFormResResField *field, bool isEdit);

private slots:
    void nameEdited(const QString &name);
    void prefixEdited(const QString &prefix);
    void save();

private:
    Ui_modalResultFormField *ui;
    formNameRules *m_names;
    omFormResResField *m_field;
    bool m_edit;
};
