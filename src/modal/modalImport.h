#pragma once

#include "classes/projectInfo.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;

// "Import project": shows the description of an unpacked archive and asks for the name of the
// new project. The name proposed is the description's, else the archive's file name without its
// last suffix; it must pass the project name rule against the folders of the projects root,
// which is shown while typing and checked again on confirming. Confirmed: ImportConfirm with the
// trimmed name; the Cancel button: ImportCancel; closed otherwise: neither. The dialog deletes
// itself when it closes.
class modalImport : public QDialog
{
    Q_OBJECT
public:
    modalImport(const QString &version, const QString &suggestedName, const projectInfo &info,
                const QStringList &takenNames, QWidget *parent);

signals:
    void ImportConfirm(QString destName);
    void ImportCancel();

private slots:
    void nameChanged(const QString &text);
    void confirm();
    void cancel();

private:
    QStringList m_taken;
    QLineEdit *m_name = nullptr;
};
