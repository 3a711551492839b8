/*
 * Builds the filter pane of a result form and hands its dates out as text. The constructor adds
 * the date or period editors first, then a separating line if filter fields follow, then the rows,
 * storing a field's preset under its id before its row is added. The dates stay outside the row
 * filters: getDateValue and periodText read them straight from the editors, after takeTypedDates
 * has settled what is still being typed.
 */
#include "avFilterResult.h"

#include "OM/field/omFLinkField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormRes.h"
#include "OM/formResField/omFormResCalcField.h"
#include "OM/formResField/omFormResCombiField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/formResField/omFormResRadioField.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlDateEdit.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QDate>
#include <QDateEdit>
#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>

using namespace Enums;

avFilterResult::avFilterResult(const WindowHost &host, omFormRes *form)
    : areaFilter(host, form ? host.structure->getObject(form->objectId) : nullptr, FrameOnly())
    , m_form(form)
{
    setObjectName(QStringLiteral("avFilterResult"));
    m_alwaysNotify = true;
    // Without a form the pane stays a bare frame, yet its filters are collected once.
    if (!form) {
        collectFilters(false);
        return;
    }
    // Looks ahead for a field with a filter, since the line under the dates is added before the
    // rows are.
    bool hasFilter = false;
    if (m_object) {
        for (omFormResField *field : form->fields) {
            omFormResField *effective = field->effective();
            if (effective && effective->filterMode() != 0 && m_object->fieldById(field->id))
                hasFilter = true;
        }
    }
    if (form->resultKind == 2) {
        m_dateEdit = addDateRow(trc(QStringLiteral("Date")));
    } else if (form->resultKind == 3) {
        m_periodStart = addDateRow(trc(QStringLiteral("Start")));
        m_periodEnd = addDateRow(trc(QStringLiteral("End")));
    }
    if ((m_dateEdit || m_periodStart) && hasFilter) {
        auto line = new QFrame(this);
        line->setObjectName(QStringLiteral("horLine_"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        filterLayout()->addRow(line);
    }
    for (omFormResField *formField : (m_object ? form->fields : QList<omFormResField *>())) {
        omField *field = m_object->fieldById(formField->id);
        if (!field)
            continue;
        omFormResField *setup = formField;
        omField *shown = field;
        if (formField->kind == FFT_LinkToField) {
            // A link whose effective() is null or the field itself has no setup for the shown
            // field and gets no row.
            setup = formField->effective() == formField ? nullptr : formField->effective();
            shown = m_host.structure->resolveLinkedField(m_object, field);
            const omObject *owner = shownObject(field);
            if (!setup || !shown || !owner)
                continue;
            m_keyKinds.insert(field->id, FFT_LinkToField);
            m_keyObjects.insert(field->id, owner->id);
        }
        if (setup->filterMode() == 0)
            continue;
        // The class of the form field decides which preset is stored; numbers and calculations go
        // by the kind of the shown field instead.
        if (auto radio = qobject_cast<omFormResRadioField *>(setup)) {
            m_initials.insert(field->id, radio->filterInitial);
        } else if (auto link = qobject_cast<omFormResObjField *>(setup)) {
            QString initial = link->filterInitial;
            if (!link->filterUserField.isEmpty() && m_host.project->userData.contains(link->filterUserField))
                initial = m_host.project->userData.value(link->filterUserField);
            m_initials.insert(field->id, initial);
        } else if (auto combination = qobject_cast<omFormResCombiField *>(setup)) {
            m_initials.insert(field->id, combination->filterInitial);
        } else if (shown->kind == FFT_Number || shown->kind == FFT_Calculation) {
            // dynamic_cast reaches the omNumberConditions part of either form field class, and
            // stores null for a form field that has none.
            m_numberConditions.insert(field->id, dynamic_cast<omNumberConditions *>(setup));
        }
        addFilterField(field->id, shown, field->name, false, setup->filterMode() == 2);
    }
    if (filterDataRequest().isEmpty())
        collectFilters(false);
}

ctrlDateEdit *avFilterResult::addDateRow(const QString &label)
{
    auto labelWidget = new QLabel(label, this);
    labelWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto edit = new ctrlDateEdit(this);
    edit->setCalendarPopup(true);
    edit->setDate(QDate::currentDate());
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The fixed width is measured from a ten-character sample date with four dashes as slack, plus
    // 61 pixels. It does not follow the display format set next.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("09.09.2009----")) + 61);
    if (usefulFunctions::instance)
        edit->setDisplayFormat(usefulFunctions::instance->dateFormat());
    filterLayout()->addRow(labelWidget, edit);
    return edit;
}

// Editors the form does not use are null and passed over. The method can be const because it
// changes the editors and not the pane's own members.
void avFilterResult::takeTypedDates() const
{
    for (ctrlDateEdit *edit : {m_dateEdit, m_periodStart, m_periodEnd}) {
        if (edit)
            edit->finishTyping();
    }
}

// For a request, 1 January 2024 becomes "2460311", its Julian day number. Otherwise the date is
// formatted for reading, as dd.MM.yyyy when there is no usefulFunctions instance.
QString avFilterResult::getDateValue(bool forRequest) const
{
    if (!m_dateEdit)
        return QString();
    takeTypedDates();
    if (forRequest)
        return QString::number(m_dateEdit->date().toJulianDay());
    return m_dateEdit->date().toString(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                                 : QStringLiteral("dd.MM.yyyy"));
}

// The whole of January 2024 gives "2460311:2460341". The typed dates are taken first, so that both
// numbers match what the editors show.
QString avFilterResult::periodText() const
{
    if (!m_periodStart || !m_periodEnd)
        return QString();
    takeTypedDates();
    return QString::number(m_periodStart->date().toJulianDay()) + QLatin1Char(':')
           + QString::number(m_periodEnd->date().toJulianDay());
}
