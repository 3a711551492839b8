#include "avFilterLink.h"

#include "MainWindow.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkCombiField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "classes/TextFunc.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFilterNumber.h"
#include "control/ctrlObjSet.h"
#include "data/requestText.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Enums;

namespace {

QString dateFormat()
{
    return usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy");
}

// The text a date bound starts with: today moved by the offset's days; empty without one.
QString offsetDate(const QString &offset)
{
    bool ok = false;
    const int days = offset.trimmed().toInt(&ok);
    return ok ? QDate::currentDate().addDays(days).toString(dateFormat()) : QString();
}

bool wantsRow(const omFormLinkField *formField)
{
    if (formField->kind == FFT_Date)
        return formField->filterMode() != 0 || static_cast<const omFormLinkDateField *>(formField)->dayMonthMode != 0;
    return formField->filterMode() != 0;
}

} // namespace

avFilterLink::avFilterLink(MainWindow *mainWindow, omFormLink *form)
    : areaFilter(mainWindow, mainWindow->getObject(form ? form->objectId : -1))
    , m_form(form)
{
    setObjectName(QStringLiteral("avFilterLink"));
    m_notifyUnchanged = true;
    if (m_form && m_object) {
        for (omFormLinkField *formField : qAsConst(m_form->fields)) {
            omField *field = m_object->fieldById(formField->id);
            if (!field)
                continue;
            if (formField->kind != FFT_LinkToField) {
                if (wantsRow(formField))
                    addFormRow(field->id, formField, field, field->name, m_object->id);
                continue;
            }
            omFormLinkField *wrapped = formField->effective();
            if (!wrapped || wrapped == formField)
                continue;
            omField *target = m_mainWindow->resolveLinkedField(m_object, field);
            if (target && wantsRow(wrapped))
                addFormRow(field->id, wrapped, target, field->name, ownerOfTarget(field));
            m_linkRows << field->id;
        }
    }
    if (m_filterDataItems.isEmpty() && checkDates())
        collectFilters(false);
}

int avFilterLink::ownerOfTarget(const omField *field) const
{
    const omObject *object = m_object;
    for (int step = 0; step < 64 && object; ++step) {
        const auto link = dynamic_cast<const omFLinkField *>(field);
        if (!link)
            return object->id;
        const auto through = dynamic_cast<const omObjField *>(object->fieldById(link->linkFieldId));
        object = through ? m_mainWindow->getObject(through->linkedObjectId) : nullptr;
        field = object ? object->fieldById(link->linkedFieldId) : nullptr;
    }
    return -1;
}

void avFilterLink::addFormRow(int rowId, omFormLinkField *formField, omField *field, const QString &label,
                              int ownerObjectId)
{
    QString preset;
    if (formField->kind == FFT_Switch) {
        preset = static_cast<omFormLinkRadioField *>(formField)->filterInitial;
    } else if (formField->kind == FFT_Combination) {
        preset = static_cast<omFormLinkCombiField *>(formField)->filterInitial;
    } else if (formField->kind == FFT_Object) {
        const auto link = static_cast<omFormLinkObjField *>(formField);
        preset = link->filterInitial;
        if (!link->filterUserField.isEmpty() && m_mainWindow->userData.contains(link->filterUserField))
            preset = m_mainWindow->userData.value(link->filterUserField);
    }
    m_formFields.insert(rowId, formField);
    const int rows = m_filterLayout->rowCount();
    // A Date row is labelled with the name of the date it filters.
    QWidget *control = addRow(rowId, field, formField->kind == FFT_Date ? field->name : label, preset, ownerObjectId,
                              false);
    if (!control || formField->filterMode() != 2)
        return;
    control->hide();
    if (QLayoutItem *item = m_filterLayout->itemAt(rows, QFormLayout::LabelRole))
        item->widget()->hide();
}

QWidget *avFilterLink::makeControl(omField *field, int rowId, const QString &preset, int ownerObjectId)
{
    const omFormLinkField *formField = m_formFields.value(rowId);
    if (!formField)
        return areaFilter::makeControl(field, rowId, preset, ownerObjectId);
    if (formField->kind == FFT_Number || formField->kind == FFT_Calculation) {
        auto control = new ctrlFilterNumber(this, field->id, m_mainWindow);
        const omNumberConditions *conditions = formField->kind == FFT_Number
                                                   ? static_cast<const omNumberConditions *>(
                                                         static_cast<const omFormLinkNumberField *>(formField))
                                                   : static_cast<const omFormLinkCalcField *>(formField);
        control->setValues(conditions->op1, conditions->value1, conditions->op2, conditions->value2);
        return control;
    }
    if (formField->kind == FFT_Date && field->kind == FFT_Date)
        return makeDateControl(rowId, formField);
    return areaFilter::makeControl(field, rowId, preset, ownerObjectId);
}

QWidget *avFilterLink::makeDateControl(int rowId, const omFormLinkField *formField)
{
    const auto date = static_cast<const omFormLinkDateField *>(formField);
    QWidget *range = nullptr;
    if (date->filterMode() != 0) {
        range = makeDateRange(rowId);
        if (QLineEdit *begin = dateEdit(rowId, true))
            begin->setText(offsetDate(date->lowerOffset));
        if (QLineEdit *end = dateEdit(rowId, false))
            end->setText(offsetDate(date->upperOffset));
    }
    QWidget *dayMonth = nullptr;
    if (date->dayMonthMode != 0) {
        dayMonth = new QFrame(this);
        auto layout = new QHBoxLayout(dayMonth);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const QFont font(m_mainWindow->settings.fontFamily, int(m_mainWindow->settings.fontSize));
        const QFontMetrics metrics(font);
        auto day = new QLineEdit(dayMonth);
        day->setObjectName(QStringLiteral("day_%1").arg(rowId));
        day->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([1-9]|1[0-9]|2[0-9]|3[01])")), day));
        day->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("33")) + 12);
        if (date->currentDay)
            day->setText(QString::number(QDate::currentDate().day()));
        connect(day, &QLineEdit::textEdited, this, &areaFilter::dateTextEdited);
        day->installEventFilter(this);
        auto month = new QComboBox(dayMonth);
        month->setObjectName(QStringLiteral("month_%1").arg(rowId));
        month->setMaxVisibleItems(13);
        month->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        month->addItem(QString());
        const TextFunc words;
        int widest = 0;
        for (int number = 1; number <= 12; ++number) {
            const QString name = words.monthName(m_mainWindow->settings.language, number);
            month->addItem(name);
            widest = qMax(widest, metrics.horizontalAdvance(name));
        }
        month->setMinimumWidth(widest + 12);
        if (date->currentMonth)
            month->setCurrentIndex(QDate::currentDate().month());
        layout->addWidget(day);
        layout->addWidget(month);
        layout->addStretch(1);
        m_controls.insert(rowId, day);
        m_controls.insert(rowId, month);
    }
    if (range && dayMonth) {
        auto both = new QWidget(this);
        auto layout = new QVBoxLayout(both);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        layout->addWidget(range);
        layout->addWidget(dayMonth);
        return both;
    }
    return range ? range : dayMonth;
}

QString avFilterLink::dateValue(int rowId) const
{
    QString begin;
    QString end;
    QString day;
    QString month;
    for (QWidget *control : m_controls.values(rowId)) {
        const QString name = control->objectName();
        if (name.startsWith(QLatin1String("begin")) || name.startsWith(QLatin1String("end"))) {
            const QString text = static_cast<QLineEdit *>(control)->text();
            const int number = text.isEmpty() ? -1 : dayOf(text);
            (name.startsWith(QLatin1String("begin")) ? begin : end) = number < 0 ? QString() : QString::number(number);
        } else if (name.startsWith(QLatin1String("day"))) {
            day = static_cast<QLineEdit *>(control)->text();
        } else if (name.startsWith(QLatin1String("month"))) {
            const int index = static_cast<QComboBox *>(control)->currentIndex();
            if (index > 0)
                month = QString::number(index);
        }
    }
    if (begin.isEmpty() && end.isEmpty() && day.isEmpty() && month.isEmpty())
        return QString();
    return QStringList{begin, end, day, month}.join(QLatin1Char(';'));
}

QString avFilterLink::getFilterValue(int rowId) const
{
    if (m_linkRows.contains(rowId) && !m_readingLink)
        return linkPath(rowId, m_object, m_object ? m_object->fieldById(rowId) : nullptr, QString());
    const omField *field = m_fields.value(rowId);
    const omFormLinkField *formField = m_formFields.value(rowId);
    if (!field || !formField)
        return QString();
    if (formField->kind == FFT_Number || formField->kind == FFT_Calculation) {
        auto control = qobject_cast<ctrlFilterNumber *>(m_controls.value(rowId));
        if (!control)
            return QString();
        const QString first = control->firstValue(true);
        const QString second = control->secondValue(true);
        if (first.isEmpty() && second.isEmpty())
            return QString();
        return first + QLatin1Char(';') + second;
    }
    if (field->kind == FFT_Date)
        return dateValue(rowId);
    return areaFilter::getFilterValue(rowId);
}

QString avFilterLink::linkPath(int rowId, const omObject *object, const omField *field, const QString &path) const
{
    const auto link = dynamic_cast<const omFLinkField *>(field);
    if (!link || !object)
        return QString();
    const auto through = dynamic_cast<const omObjField *>(object->fieldById(link->linkFieldId));
    const omObject *next = through ? m_mainWindow->getObject(through->linkedObjectId) : nullptr;
    const omField *target = next ? next->fieldById(link->linkedFieldId) : nullptr;
    if (!through || !next || !target)
        return QString();
    QString value;
    if (target->kind != FFT_LinkToField) {
        // The row's control read as the kind of the field at the end of the chain.
        auto self = const_cast<avFilterLink *>(this);
        self->m_readingLink = true;
        value = getFilterValue(rowId);
        self->m_readingLink = false;
    }
    QString chain = path;
    if (!chain.isEmpty())
        chain += Req::Step;
    chain += QStringList{QString::number(through->id), QString::number(next->id), QString::number(target->id),
                         QString::number(target->kind), value}
                 .join(Req::StepPart);
    if (target->kind == FFT_LinkToField)
        return linkPath(rowId, next, target, chain);
    return value.isEmpty() ? QString() : chain;
}

void avFilterLink::setFilterControlValue(int rowId, const QString &value)
{
    auto control = qobject_cast<ctrlObjSet *>(m_controls.value(rowId));
    if (!control) {
        qDebug() << "! setFilterControlValue. ctrl not found:" << rowId;
        return;
    }
    int recordId = 0;
    if (!Req::readInt(value, &recordId))
        return;
    if (recordId == -1) {
        // No record has the preset key: the condition stays and lets no record through.
        control->recordId = 0;
        control->setStyleSheet(Str::styleInvalid());
        return;
    }
    control->recordId = recordId;
}

int avFilterLink::entryKind(int rowId) const
{
    return m_linkRows.contains(rowId) ? int(FFT_LinkToField) : areaFilter::entryKind(rowId);
}

void avFilterLink::clearControl(int rowId, QWidget *control)
{
    const omFormLinkField *formField = m_formFields.value(rowId);
    if (formField && formField->filterMode() == 2)
        return;
    control->setStyleSheet(QString());
    if (auto number = qobject_cast<ctrlFilterNumber *>(control)) {
        number->clear();
        return;
    }
    if (auto box = qobject_cast<QComboBox *>(control)) {
        box->setCurrentIndex(0);
        return;
    }
    areaFilter::clearControl(rowId, control);
}
