#include "avFilterResult.h"

#include "MainWindow.h"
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
#include "control/ctrlCombi.h"
#include "control/ctrlFilterNumber.h"
#include "data/requestText.h"

#include <QDate>
#include <QDateEdit>
#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>

using namespace Enums;

namespace {

bool isNumberKind(const omField *field)
{
    return field && (field->kind == FFT_Number || field->kind == FFT_Calculation);
}

// The object whose field a Link-to-field field finally shows; null when a step is missing.
const omObject *shownObject(MainWindow *mainWindow, const omObject *object, const omField *field)
{
    for (int steps = 0; object && field && field->kind == FFT_LinkToField && steps < 64; ++steps) {
        const auto fieldLink = static_cast<const omFLinkField *>(field);
        const auto link = dynamic_cast<const omObjField *>(object->fieldById(fieldLink->linkFieldId));
        object = link ? mainWindow->getObject(link->linkedObjectId) : nullptr;
        field = object ? object->fieldById(fieldLink->linkedFieldId) : nullptr;
    }
    return field ? object : nullptr;
}

} // namespace

avFilterResult::avFilterResult(MainWindow *mainWindow, omFormRes *form)
    : areaFilter(mainWindow, form ? mainWindow->getObject(form->objectId) : nullptr, FrameOnly())
    , m_form(form)
{
    setObjectName(QStringLiteral("avFilterResult"));
    m_alwaysNotify = true;
    if (!form) {
        collectFilters(false);
        return;
    }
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
            setup = formField->effective() == formField ? nullptr : formField->effective();
            shown = m_mainWindow->resolveLinkedField(m_object, field);
            const omObject *owner = shownObject(m_mainWindow, m_object, field);
            if (!setup || !shown || !owner)
                continue;
            m_linkKeys << field->id;
            m_keyKinds.insert(field->id, FFT_LinkToField);
            m_keyObjects.insert(field->id, owner->id);
        }
        if (setup->filterMode() == 0)
            continue;
        m_formFields.insert(field->id, setup);
        if (auto radio = qobject_cast<omFormResRadioField *>(setup)) {
            m_initials.insert(field->id, radio->filterInitial);
        } else if (auto link = qobject_cast<omFormResObjField *>(setup)) {
            QString initial = link->filterInitial;
            if (!link->filterUserField.isEmpty() && m_mainWindow->userData.contains(link->filterUserField))
                initial = m_mainWindow->userData.value(link->filterUserField);
            m_initials.insert(field->id, initial);
        }
        addFilterField(field->id, shown, field->name, false, setup->filterMode() == 2);
    }
    if (filterDataRequest().isEmpty())
        collectFilters(false);
}

QDateEdit *avFilterResult::addDateRow(const QString &label)
{
    auto labelWidget = new QLabel(label, this);
    labelWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto edit = new QDateEdit(this);
    edit->setCalendarPopup(true);
    edit->setDate(QDate::currentDate());
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("09.09.2009----")) + 61);
    if (usefulFunctions::instance)
        edit->setDisplayFormat(usefulFunctions::instance->dateFormat());
    filterLayout()->addRow(labelWidget, edit);
    return edit;
}

QWidget *avFilterResult::makeControl(int key, omField *field)
{
    omFormResField *setup = m_formFields.value(key);
    if (isNumberKind(field)) {
        auto number = new ctrlFilterNumber(this, field->id, m_mainWindow);
        if (auto conditions = dynamic_cast<omNumberConditions *>(setup))
            number->setValues(conditions->op1, conditions->value1, conditions->op2, conditions->value2);
        return number;
    }
    QWidget *control = areaFilter::makeControl(key, field);
    auto combination = qobject_cast<ctrlCombi *>(control);
    auto initial = qobject_cast<omFormResCombiField *>(setup);
    if (combination && initial) {
        QStringList items;
        for (const QString &item : initial->filterInitial.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!item.trimmed().isEmpty())
                items << item.trimmed();
        }
        combination->SetCombination(items);
    }
    return control;
}

QString avFilterResult::controlValue(int key) const
{
    if (auto number = qobject_cast<ctrlFilterNumber *>(control(key))) {
        const QString first = number->firstValue(true);
        const QString second = number->secondValue(true);
        return first.isEmpty() && second.isEmpty() ? QString() : first + QLatin1Char(';') + second;
    }
    return areaFilter::getFilterValue(key);
}

QString avFilterResult::getFilterValue(int key) const
{
    if (!m_linkKeys.contains(key))
        return controlValue(key);
    return linkChain(key, m_object, m_object ? m_object->fieldById(key) : nullptr, QString());
}

QString avFilterResult::linkChain(int key, const omObject *object, const omField *field, QString chain) const
{
    const auto fieldLink = dynamic_cast<const omFLinkField *>(field);
    const auto link = fieldLink && object ? dynamic_cast<const omObjField *>(object->fieldById(fieldLink->linkFieldId))
                                          : nullptr;
    const omObject *linked = link ? m_mainWindow->getObject(link->linkedObjectId) : nullptr;
    const omField *target = linked ? linked->fieldById(fieldLink->linkedFieldId) : nullptr;
    if (!target || chain.count(Req::Step) > 63)
        return QString();
    const bool last = target->kind != FFT_LinkToField;
    const QString inner = last ? controlValue(key) : QString();
    if (!chain.isEmpty())
        chain += Req::Step;
    chain += QStringList{QString::number(link->id), QString::number(linked->id), QString::number(target->id),
                         QString::number(target->kind), inner}
                 .join(Req::StepPart);
    if (last)
        return inner.isEmpty() ? QString() : chain;
    return linkChain(key, linked, target, chain);
}

QString avFilterResult::getDateValue(bool forRequest) const
{
    if (!m_dateEdit)
        return QString();
    if (forRequest)
        return QString::number(m_dateEdit->date().toJulianDay());
    return m_dateEdit->date().toString(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                                 : QStringLiteral("dd.MM.yyyy"));
}

QString avFilterResult::periodText() const
{
    if (!m_periodStart || !m_periodEnd)
        return QString();
    return QString::number(m_periodStart->date().toJulianDay()) + QLatin1Char(':')
           + QString::number(m_periodEnd->date().toJulianDay());
}
