/*
 * Lays out the record card as a link form prescribes and carries one extra value, the template
 * folder, through the base card's request and answer. resolveTemplateFolderField must run before
 * columnPart and FillData, since both rely on the field id or path it stores.
 */
#include "avDetail.h"

#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "aList/listParts.h"
#include "data/requestText.h"
#include "host/WindowHost.h"

using namespace Enums;

areaDetail::Shape avDetail::shapeOf(omFormLink *form)
{
    Shape shape;
    if (!form)
        return shape;
    shape.tabs = form->tabs;
    shape.allEdit = false;
    if (form->buttons.contains(FB_Edit))
        shape.editTabs = form->editTabs;
    // Copy needs the create button and also tab 1 among the editable tabs.
    shape.copy = form->buttons.contains(FB_Create) && form->editTabs.contains(1);
    shape.everyLinkGoes = false;
    for (const omFormLinkField *field : form->fieldsOfType(FFT_Object)) {
        const int target = static_cast<const omFormLinkObjField *>(field)->gotoId;
        if (target != -1)
            shape.gotoTargets.insert(field->id, target);
    }
    shape.form = form;
    return shape;
}

avDetail::avDetail(const WindowHost &host, omFormLink *form, omObject *object)
    : areaDetail(host, object, shapeOf(form))
    , m_form(form)
{
    setObjectName(QStringLiteral("avDetail"));
    connect(this, &areaDetail::OpenModal, this, [this](int objectId, int recordId, int tab, bool copy) {
        // The base signal knows no form, so it is sent on with the form's id, or -1 without a
        // form, and -1 as the main object.
        emit OpenModal(m_form ? m_form->id : -1, objectId, recordId, tab, copy, -1);
    });
}

void avDetail::resolveTemplateFolderField()
{
    if (m_form)
        listParts::templateFolderField(host(), object(), m_form->templateFolder, &templateFolderFieldId,
                                       &templateFolderPath);
}

QString avDetail::documentsFolder() const
{
    return templateFolderFieldId == -1 ? QString() : templateFolderValue;
}

QString avDetail::columnPart() const
{
    return areaDetail::columnPart() + Req::Item + templateFolderPath;
}

void avDetail::FillData(const QString &values)
{
    templateFolderValue.clear();
    if (templateFolderFieldId == -1 || values.isEmpty()) {
        areaDetail::FillData(values);
        return;
    }
    QStringList parts = Req::splitKeep(values, Req::Pair);
    // With five columns, two go-to paths and the folder, eight values must come; the base is then
    // given the first seven.
    if (parts.size() != columns.size() + linkColumns.size() + 1) {
        // The base finds the count wrong and clears the card.
        areaDetail::FillData(values);
        return;
    }
    const QString folder = parts.takeLast();
    areaDetail::FillData(parts.join(Req::Pair));
    templateFolderValue = folder;
}
