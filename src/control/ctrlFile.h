#pragma once

#include "ctrlLineButton.h"

#include <QString>

// The editor of a File field in the record dialog: the name under which the record's file is
// stored, and a button that asks the dialog for a new file to attach. The dialog chooses, copies
// and uploads files itself; the control only keeps the names and the chosen local path. A read-only
// control (files cannot travel over the connection) shows the name and a note that says so, and
// never tells anything.
//
// A name never stands without its file: the name of a chosen file may be typed over (the file is
// stored under it), and so may the stored file's name where the dialog can store that file again
// under the new name (renamesStored); any name may be erased. Other typing is taken back, and
// the control says why.
class ctrlFile : public ctrlLineButton
{
    Q_OBJECT
public:
    ctrlFile(QWidget *parent, int fieldId, bool readOnly);

    int fieldId() const { return m_fieldId; }
    // The field's value: the name shown and typed.
    QString currentName() const { return m_currentName; }
    // The name as read from the stored record.
    QString loadedName() const { return m_loadedName; }
    // The local file the user chose to attach; written and read by the dialog.
    QString sourcePath;

    // What a field or card whose files cannot travel over the connection says.
    static QString noTransferNote();

    // Shows a name without telling anything; loaded marks it as the stored record's name.
    void setFileName(const QString &name, bool loaded);
    // Whether the stored file's name may be typed over: the dialog keeps the file under the new
    // name too.
    void setRenamesStored(bool renames) { m_renamesStored = renames; }
    // Why a name may not be typed here.
    static QString typingRefusedNote();

signals:
    void Add();
    void NameEdited();

private slots:
    void nameEdited(const QString &text);

private:
    int m_fieldId;
    QString m_currentName;
    QString m_loadedName;
    bool m_renamesStored = false;
};
