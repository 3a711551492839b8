#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"

#include <QDialog>
#include <QMetaType>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// The kinds of template file a new template can be made as.
enum TemplateFileKind { TFK_None = -1, TFK_Dot = 1, TFK_Dotx = 2, TFK_Xlt = 3, TFK_Xltx = 4, TFK_Ott = 5, TFK_Ots = 6 };
// "dot" 1, "dotx" 2, "xlt" 3, "xltx" 4, "ott" 5, "ots" 6 (lower-case suffix without dot), else -1.
TemplateFileKind templateFileKindOfSuffix(const QString &suffix);

// Names a new office template and chooses its kind (create mode), or gives a template a new
// name (rename mode, after setTemplate). It makes the template folder when missing and checks
// that no file of the name exists; it makes and renames no template itself: the result leaves
// through CreateTemplate or RenameTemplate after the dialog was accepted. A name that is not one
// plain file name ("", "..", "a/b", ":") is refused like a blank. The kinds offered are those of
// the installed office programs (the main window's office state), the newer format of each.
class modalTemplate : public QDialog
{
    Q_OBJECT
public:
    modalTemplate(QWidget *parent, const WindowHost &host, const QString &templateFolderName,
                  const QString &subFolder);

    void setTemplate(const QString &path);

signals:
    // The office program kind and the full path of the template to make ("/" separators).
    void CreateTemplate(Enums::TemplateType kind, QString path);
    // The new full path of the renamed template.
    void RenameTemplate(QString path);

private slots:
    void save();
    void nameEdited(const QString &text);
    void templateTypeChanged();

private:
    void fillKinds();

    WindowHost m_host;
    QString m_templateFolderName;
    QString m_subFolder;
    QString m_renamedPath;
    QLineEdit *m_edit = nullptr;
    QComboBox *m_kinds = nullptr;
    QPushButton *m_save = nullptr;
};

Q_DECLARE_METATYPE(Enums::TemplateType)
