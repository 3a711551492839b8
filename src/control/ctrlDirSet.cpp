/*
 * Turns both ways of changing the path, typing in the line and choosing through browse, into the
 * one signal DirEdited, which carries the field's number.
 */
#include "ctrlDirSet.h"

#include <QLineEdit>
#include <QPushButton>

ctrlDirSet::ctrlDirSet(QWidget *parent, int fieldId, const QString &path)
    : ctrlPathSet(parent, fieldId, path, QStringLiteral("editDir"), QStringLiteral("goto_Dir"))
{
    connect(m_edit, &QLineEdit::textEdited, this, &ctrlDirSet::dirTextEdited);
    connect(m_button, &QPushButton::clicked, this, &ctrlDirSet::btnDirClicked);
}

void ctrlDirSet::dirTextEdited()
{
    emit DirEdited(fieldId());
}

void ctrlDirSet::btnDirClicked()
{
    if (browse(true))
        emit DirEdited(fieldId());
}
