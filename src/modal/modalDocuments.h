#pragma once

#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QString>
#include <QStringList>

class QListWidget;
class omForm;
class omObject;

// Picks one office template of an object or form to make a document from. For a project this
// program serves it lists the template folder (or the given sub-folder) itself, keeping the
// kinds the installed office programs take; for any other project the opening pane hands in the
// names the server listed (setTemplates). The choice leaves through ExportToOffice after the
// dialog was accepted: the template's file name and the sub-folder given. A form whose object
// does not exist gives an empty list in which only Cancel works.
class modalDocuments : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalDocuments(const WindowHost &host, omObject *object, omForm *form, const QString &subFolder = QString());

    // Appends one entry per name, in order (remote projects).
    void setTemplates(const QStringList &names);
    // Shows the dialog for the object or form and the template sub-folder (a remote project's
    // entries are the names its server listed there) and gives the template chosen; empty when
    // the dialog was cancelled. A sub-folder that is not one plain folder name shows no dialog:
    // the user is told so.
    static QString chooseTemplate(const WindowHost &host, omObject *object, omForm *form,
                                  const QStringList &serverNames, const QString &subFolder = QString());

    // What the user is told when the chosen template is gone from its folder, and when the
    // server's copy could not be stored here.
    static QString templateNotFoundText(const QString &name);
    static QString templateNotLoadedText(const QString &name);

signals:
    // One signal: receivers may connect ExportToOffice(QString) and take the name only.
    void ExportToOffice(QString templateName, QString subFolder = QString());

private slots:
    void makeDocumentAndClose();

private:
    void fillFromFolder();
    void addEntry(const QString &name, const QString &data);

    WindowHost m_host;
    omObject *m_object;
    omForm *m_form;
    QString m_templateFolderName;
    QString m_subFolder;
    QListWidget *m_list = nullptr;
};
