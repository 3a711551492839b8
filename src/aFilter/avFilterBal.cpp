/*
 * Builds the filter rows a form defines on the plain areaFilter frame and gives their texts for
 * export. The constructor matches each form filter to a field of the form's object, works out its
 * initial text and lets addFilterField make the control. The conditions are then collected, unless
 * object links still have to be looked up by the owner's request. Export reads the controls
 * directly, not the collected conditions.
 */
#include "avFilterBal.h"

#include "OM/field/omField.h"
#include "OM/form/omFormBal.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formBalField/omFormBalStringField.h"
#include "OM/omObject.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include "control/ctrlFilterStringTags.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>

using namespace Enums;

avFilterBal::avFilterBal(const WindowHost &host, omFormBal *form)
    : areaFilter(host, form ? host.structure->getObject(form->objectId) : nullptr, FrameOnly())
{
    setObjectName(QStringLiteral("avFilterBal"));
    m_alwaysNotify = true;
    if (!form || !m_object) {
        collectFilters(false);
        return;
    }
    for (omFormBalField *filter : form->filterFields) {
        omField *field = m_object->fieldById(filter->id);
        if (!field || (filter->kind != FFT_String && filter->kind != FFT_Switch && filter->kind != FFT_Composite
                       && filter->kind != FFT_Object))
            continue;
        QString userKey;
        if (auto text = qobject_cast<omFormBalStringField *>(filter))
            userKey = text->filterUserField;
        else if (auto link = qobject_cast<omFormBalObjField *>(filter))
            userKey = link->filterUserField;
        QString initial = filter->filterInitial;
        // A stored user value wins over the form's initial text even when it is empty, since only
        // its presence is tested.
        if (!userKey.isEmpty() && m_host.project->userData.contains(userKey))
            initial = m_host.project->userData.value(userKey);
        // Must come before addFilterField: Switch and Object rows take their initial text from
        // here through initialOf.
        m_initials.insert(filter->id, initial);
        QWidget *control = addFilterField(filter->id, field, field->name, false, filter->filterMode == 2);
        // The cast gives null for a missing control too, so a kind without one is passed over.
        auto edit = qobject_cast<QLineEdit *>(control);
        if (edit && !initial.isEmpty())
            edit->setText(initial);
    }
    // With a lookup pending, a preset link has no record yet to build its condition from.
    if (filterDataRequest().isEmpty())
        collectFilters(false);
}

QHash<int, QString> avFilterBal::filterValuesForExport() const
{
    QHash<int, QString> values;
    for (const int key : m_controls.uniqueKeys()) {
        const omField *field = rowField(key);
        QWidget *control = m_controls.value(key);
        if (!field)
            continue;
        QString text;
        switch (field->kind) {
        case FFT_String:
        case FFT_Composite:
            // The static_cast relies on this name prefix alone, so no other control may use it.
            // Tags "a,,b" come out as "a, b".
            if (control->objectName().startsWith(QLatin1String("ctrlFilterStringTags")))
                text = static_cast<ctrlFilterStringTags *>(control)->value().split(QLatin1Char(','), Qt::SkipEmptyParts)
                           .join(QLatin1String(", "));
            else if (const auto edit = qobject_cast<QLineEdit *>(control))
                text = edit->text();
            break;
        case FFT_Switch:
            // Index 0 and -1 (no selection) both export as empty text.
            if (const auto box = qobject_cast<QComboBox *>(control))
                text = box->currentIndex() > 0 ? box->currentText() : QString();
            break;
        case FFT_Object:
            text = controlValue(key);
            break;
        default:
            qDebug() << "avFilterBal::filterValuesForExport unhandled type" << field->kind;
            break;
        }
        values.insert(key, text);
    }
    return values;
}
