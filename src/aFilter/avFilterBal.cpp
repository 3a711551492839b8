#include "avFilterBal.h"

#include "MainWindow.h"
#include "OM/form/omFormBal.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formBalField/omFormBalStringField.h"
#include "OM/field/omField.h"
#include "OM/omObject.h"

#include <QLineEdit>

using namespace Enums;

avFilterBal::avFilterBal(MainWindow *mainWindow, omFormBal *form)
    : areaFilter(mainWindow, form ? mainWindow->getObject(form->objectId) : nullptr, FrameOnly())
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
        if (!userKey.isEmpty() && m_mainWindow->userData.contains(userKey))
            initial = m_mainWindow->userData.value(userKey);
        m_initials.insert(filter->id, initial);
        QWidget *control = addFilterField(filter->id, field, field->name, false, filter->filterMode == 2);
        auto edit = qobject_cast<QLineEdit *>(control);
        if (edit && !initial.isEmpty())
            edit->setText(initial);
    }
    if (filterDataRequest().isEmpty())
        collectFilters(false);
}
