/*
 * Guards the name line of a file field: a user's edit passes through nameEdited, which either
 * accepts it and emits NameEdited or puts the previous name back and explains why. That previous
 * name is m_currentName, the one last set or accepted; m_loadedName changes only when setFileName
 * is told that the name was loaded.
 */
#include "ctrlFile.h"

#include "classes/Translator.h"

#include <QLabel>
#include <QLayout>

#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

ctrlFile::ctrlFile(QWidget *parent, int fieldId, bool readOnly)
    : ctrlLineButton(parent, QStringLiteral("lineEdit"), QStringLiteral("obj_Add"))
    , m_fieldId(fieldId)
{
    resize(255, 34);
    if (readOnly) {
        // No file can be attached or fetched over this connection: the control says so.
        m_edit->setReadOnly(true);
        m_edit->setToolTip(noTransferNote());
        m_button->hide();
        auto note = new QLabel(noTransferNote(), this);
        note->setObjectName(QStringLiteral("label_NoTransfer"));
        note->setStyleSheet(QStringLiteral("QLabel{color: gray; padding-left: 4px;}"));
        layout()->addWidget(note);
        // Leaving before the connections means that a read-only control emits neither NameEdited
        // nor Add.
        return;
    }
    connect(m_edit, &QLineEdit::textEdited, this, &ctrlFile::nameEdited);
    connect(m_button, &QPushButton::clicked, this, &ctrlFile::Add);
}

QString ctrlFile::noTransferNote()
{
    return trc(QStringLiteral("Files cannot travel over this connection."));
}

void ctrlFile::setFileName(const QString &name, bool loaded)
{
    if (loaded)
        m_loadedName = name;
    m_currentName = name;
    m_edit->setText(name);
}

QString ctrlFile::typingRefusedNote()
{
    return trc(QStringLiteral("Only the name of a file chosen with the button beside it can be typed here: a name "
                              "alone attaches no file."));
}

void ctrlFile::nameEdited(const QString &text)
{
    // A text passes when it is empty, equals the loaded name, a sourcePath is set, or
    // m_renamesStored is on and a name was loaded.
    const bool typable = text.isEmpty() || text == m_loadedName || !sourcePath.isEmpty()
                         || (m_renamesStored && !m_loadedName.isEmpty());
    if (!typable) {
        // The name stays what it was; the control says why, beside it.
        const int cursor = qMax(0, m_edit->cursorPosition() - (text.size() - m_currentName.size()));
        // The cursor goes back by what the edit added: "x" typed at 2 in "ab.txt" leaves it at 3
        // in 7 characters, and 3 - (7 - 6) = 2. setText does not fire textEdited, so this method
        // is not entered again.
        m_edit->setText(m_currentName);
        m_edit->setCursorPosition(qMin(cursor, m_currentName.size()));
        m_edit->setToolTip(typingRefusedNote());
        QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), typingRefusedNote(), m_edit);
        return;
    }
    m_currentName = text;
    emit NameEdited();
}
