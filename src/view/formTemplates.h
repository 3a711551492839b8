#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class omForm;

// The office templates of a form as its view uses them: whether a project served here has one
// the installed office programs open, and a template chosen in the Documents dialog, which waits
// until the view has reloaded and is then found (in the form's folder, or in the cache of a
// project served elsewhere) or fetched from the server and stored with the server's time.
class formTemplates : public QObject
{
    Q_OBJECT
public:
    formTemplates(const WindowHost &host, const omForm *form, QObject *parent);

    // The form's template folder holds a template the office programs of this machine open.
    bool hasUsableTemplate() const;

    void choose(const QString &name) { m_pending = name; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Looks the chosen template up: TemplateReady when it is there; for a project served
    // elsewhere whose cache lacks it, RC_GetTemplate with the text of the list's current row.
    void usePending(const QString &rowText);
    // The answer to RC_GetTemplate: the template is stored and TemplateReady told, unless the
    // answer is malformed, names another file or cannot be written.
    void received(const QByteArray &answer);

signals:
    void RequestData(Enums::RCode code, QByteArray payload);
    void TemplateReady(QString path);

private:
    QString projectFolder() const;

    WindowHost m_host;
    const omForm *m_form;
    QString m_pending;
    QString m_asked;
};
