/*
 * Turns the two ways of changing a linked file's path, typing and browsing, into one FileEdited
 * signal; setPath does not raise it, because textEdited ignores changes made by code.
 */
#include "ctrlFileSet.h"

#include <QLineEdit>
#include <QPushButton>

ctrlFileSet::ctrlFileSet(QWidget *parent, int fieldId, const QString &path)
    : ctrlPathSet(parent, fieldId, path, QStringLiteral("editFile"), QStringLiteral("goto_File"))
{
    connect(m_edit, &QLineEdit::textEdited, this, &ctrlFileSet::fileTextEdited);
    connect(m_button, &QPushButton::clicked, this, &ctrlFileSet::btnFileClicked);
}

void ctrlFileSet::fileTextEdited()
{
    emit FileEdited(fieldId());
}

void ctrlFileSet::btnFileClicked()
{
    if (browse(false))
        emit FileEdited(fieldId());
}
