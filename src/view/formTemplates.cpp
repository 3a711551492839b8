/*
 * Finds the office template of a form in its template cache or asks the server for it. The view
 * stores a name with choose and later calls usePending, which takes the name and either emits
 * TemplateReady with a path, shows a message or sends a request. The answer comes back through
 * received, which ties it to the request by the name in m_asked, so one request is tracked at a
 * time.
 */
#include "formTemplates.h"

#include "OM/form/omForm.h"
#include "classes/Translator.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/modalDocuments.h"

#include <QDebug>
#include <QStringList>

formTemplates::formTemplates(const WindowHost &host, const omForm *form, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_form(form)
{
}

QString formTemplates::projectFolder() const
{
    return m_host.project->projectFolder(m_host.project->projectName);
}

bool formTemplates::hasUsableTemplate() const
{
    return m_form
           && templateCache(projectFolder(), m_form->fullName()).holdsUsableTemplate(m_host.office->officeSuites());
}

void formTemplates::usePending(const QString &rowText)
{
    // Taken and cleared before any exit, so a choice is used once, even when there is no form or
    // nothing is found.
    const QString name = m_pending;
    m_pending.clear();
    if (!m_form)
        return;
    const QString path = templateCache(projectFolder(), m_form->fullName()).cachedPath(name);
    if (!path.isEmpty()) {
        emit TemplateReady(path);
        return;
    }
    if (m_host.project->isLocal() || !Req::isPlainName(name)) {
        qDebug() << "template not found" << name;
        m_host.messages->showMessage(modalDocuments::templateNotFoundText(name), 0, nullptr);
        return;
    }
    // Set before the request goes out, because received needs it to store the answer and to name
    // the template in a failure message.
    m_asked = name;
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Loading template...")));
    emit RequestData(Enums::RC_GetTemplate,
                     QStringList{QString::number(m_form->id), QString(), name, Req::cleanTyped(rowText)}
                         .join(Req::Part)
                         .toUtf8());
}

void formTemplates::received(const QByteArray &answer)
{
    const QString path =
        m_form ? templateCache(projectFolder(), m_form->fullName()).storeFetched(m_asked, answer) : QString();
    const QString asked = m_asked;
    // Cleared before TemplateReady, so a slot may start the next request; a failed answer with no
    // name open shows no message.
    m_asked.clear();
    m_host.messages->hideProgress();
    if (!path.isEmpty())
        emit TemplateReady(path);
    else if (!asked.isEmpty())
        m_host.messages->showMessage(modalDocuments::templateNotLoadedText(asked), 0, nullptr);
}
