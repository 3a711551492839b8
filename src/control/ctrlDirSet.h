#pragma once

#include "ctrlPathSet.h"

// The editor of a String field that links to a folder: its path, typed or chosen with the
// folder chooser. DirEdited tells every change the user makes, by typing or choosing.
class ctrlDirSet : public ctrlPathSet
{
    Q_OBJECT
public:
    ctrlDirSet(QWidget *parent, int fieldId, const QString &path);

signals:
    void DirEdited(int fieldId);

private slots:
    void dirTextEdited();
    void btnDirClicked();
};
