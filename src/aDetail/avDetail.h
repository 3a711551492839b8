#pragma once

#include "aDetail/areaDetail.h"

class omFormLink;

// The read-only card of the record selected in a link-form view: the record detail laid out as
// the form decides (its tabs, Edit where a tab is editable, Copy where records may be made, go-to
// buttons on the object links the form names), with the value of the form's template-folder
// field read along with the card.
class avDetail : public areaDetail
{
    Q_OBJECT
public:
    avDetail(const WindowHost &host, omFormLink *form, omObject *object);

    // Finds the field the form's template-folder placeholder names.
    void resolveTemplateFolderField();
    // The card's column part: the columns, the go-to paths, then the template-folder path (also
    // when empty).
    QString columnPart() const;
    // The card's values: one per column, per go-to path and, with a template-folder field, its
    // value last.
    void FillData(const QString &values);

    int templateFolderFieldId = -1;
    QString templateFolderPath;
    QString templateFolderValue;

signals:
    void OpenModal(int formId, int objectId, int recordId, int tab, bool copy, int mainObjectId);

protected:
    // The record's value of the form's template-folder field; empty without that field.
    QString documentsFolder() const override;

private:
    static Shape shapeOf(omFormLink *form);

    omFormLink *m_form;
};
