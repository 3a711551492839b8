#pragma once

#include "classes/projectInfo.h"
#include "host/WindowHost.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "Export project": asks for the archive file, the project's name and its remarks before a
// project is packed, says how many attached files stay out of the archive, and hands the
// description on through Export. A protected description
// (name and password set) keeps its name, author, site, e-mail, code and password; any other
// goes out with only name and remarks. An archive path inside the project's own folder counts
// as no path. The dialog writes nothing and deletes itself when it closes.
class modalExport : public QDialog
{
    Q_OBJECT
public:
    modalExport(const QString &projectName, const projectInfo &info, const WindowHost &host, QWidget *parent);

    // How many attached files of the project folder, and how many bytes, an archive leaves out
    // and where they stay; empty when there are none.
    static QString attachedFilesNote(const QString &projectFolder);

signals:
    // encodePassword: info's password is a plain one that must get its stored form.
    void Export(projectInfo info, bool encodePassword);

private slots:
    void pathChanged(const QString &text);
    void pathClicked();
    void exportClicked();

private:
    bool isProtected() const;
    // Whether the path names no archive that may be written: empty, or inside the project.
    bool isUnusablePath(const QString &path) const;

    WindowHost m_host;
    QString m_projectName;
    QString m_projectFolder;
    projectInfo m_info;
    QLineEdit *m_path = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_remarks = nullptr;
};
