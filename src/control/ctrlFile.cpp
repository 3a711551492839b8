#include "ctrlFile.h"

#include <QLineEdit>
#include <QPushButton>

ctrlFile::ctrlFile(QWidget *parent, int fieldId, bool readOnly)
    : ctrlLineButton(parent, QStringLiteral("lineEdit"), QStringLiteral("obj_Add"))
    , m_fieldId(fieldId)
{
    resize(255, 34);
    if (readOnly) {
        m_edit->setReadOnly(true);
        m_button->hide();
        return;
    }
    connect(m_edit, &QLineEdit::textEdited, this, &ctrlFile::nameEdited);
    connect(m_button, &QPushButton::clicked, this, &ctrlFile::Add);
}

void ctrlFile::setFileName(const QString &name, bool loaded)
{
    if (loaded)
        m_loadedName = name;
    m_currentName = name;
    m_edit->setText(name);
}

void ctrlFile::nameEdited(const QString &text)
{
    m_currentName = text;
    emit NameEdited();
}
