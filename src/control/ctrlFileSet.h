#pragma once

#include "ctrlPathSet.h"

// The editor of a String field that links to a file: its path, typed or chosen with the
// file chooser. FileEdited tells every change the user makes, by typing or choosing.
class ctrlFileSet : public ctrlPathSet
{
    Q_OBJECT
public:
    ctrlFileSet(QWidget *parent, int fieldId, const QString &path);

signals:
    void FileEdited(int fieldId);

private slots:
    void fileTextEdited();
    void btnFileClicked();
};
