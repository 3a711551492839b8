/*
 * Collects one name and checks it twice: on each edit by the user, to mark the field, and again on
 * saving, where a refusal keeps the dialog open. Both checks go through verdict(), which applies
 * either the project name rule or a plain test for blank and taken names. An accepted name closes
 * the dialog before NewName is emitted.
 */
#include "modalName.h"

#include "classes/Translator.h"
#include "dialogParts.h"

#include <QLineEdit>
#include <QPushButton>

modalName::modalName(QWidget *parent, const QStringList &takenNames)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_taken(takenNames)
{
    setObjectName(QStringLiteral("modalName"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Name")));
    resize(246, 69);
    QPushButton *saveButton = nullptr;
    m_edit = makeOneLineForm(this, QStringLiteral("Name"), QStringLiteral("editName"), QStringLiteral("horLine_2"),
                             QStringLiteral("ctrl_Save"), QStringLiteral("Save"), &saveButton);
    connect(m_edit, &QLineEdit::textEdited, this, &modalName::nameEdited);
    connect(saveButton, &QPushButton::clicked, this, &modalName::save);
}

void modalName::SetName(const QString &name, const QString &oldValue)
{
    m_edit->setText(name);
    m_oldValue = oldValue;
    m_edit->setFocus();
    m_edit->selectAll();
}

void modalName::useProjectNameRule()
{
    m_projectRule = true;
    m_edit->setMaxLength(ProjectNameRule::MaxLength);
}

ProjectNameRule::Verdict modalName::verdict(const QString &text, bool typed) const
{
    if (m_projectRule)
        return typed ? ProjectNameRule::checkTyped(text, m_taken) : ProjectNameRule::check(text, m_taken);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return ProjectNameRule::Empty;
    // While typing, the text is compared as it stands; on saving, trimmed. With "Plan" taken,
    // typing "Plan " gives Valid, but save() passes "Plan" and gets Taken. The comparison is
    // case-sensitive.
    return m_taken.contains(typed ? text : trimmed) ? ProjectNameRule::Taken : ProjectNameRule::Valid;
}

void modalName::nameEdited(const QString &text)
{
    showNameVerdict(m_edit, verdict(text, true));
}

void modalName::save()
{
    const QString name = m_edit->text().trimmed();
    if (!confirmNameVerdict(m_edit, verdict(name, false), this))
        return;
    accept();
    emit NewName(name, m_oldValue);
}
