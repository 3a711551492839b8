#pragma once

#include "classes/ProjectNameRule.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;

// The small dialog that asks for one name: of a project image, of a template folder, or of a
// project to import. A blank name and any name of takenNames are refused on saving (marked, no
// message); a caller that names a folder of the projects root switches on the project name
// rule as well. The accepted name, trimmed, comes back through NewName with the caller's old
// value. The dialog deletes itself when it closes.
class modalName : public QDialog
{
    Q_OBJECT
public:
    modalName(QWidget *parent, const QStringList &takenNames);

    // Presets the name (focused and all selected) and the value returned with the new name.
    void SetName(const QString &name, const QString &oldValue);
    // The name must also be one a project folder can have (ProjectNameRule).
    void useProjectNameRule();

signals:
    void NewName(QString newName, QString oldValue);

private slots:
    void nameEdited(const QString &text);
    void save();

private:
    ProjectNameRule::Verdict verdict(const QString &text, bool typed) const;

    QStringList m_taken;
    QString m_oldValue;
    bool m_projectRule = false;
    QLineEdit *m_edit = nullptr;
};
