#include "modalName.h"

#include "classes/Translator.h"
#include "nameMarks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

modalName::modalName(QWidget *parent, const QStringList &takenNames)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_taken(takenNames)
    , m_edit(new QLineEdit)
    , m_save(new QPushButton(trc(QStringLiteral("Save"))))
{
    setObjectName(QStringLiteral("modalName"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Name")));
    resize(246, 69);

    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QHBoxLayout(center);
    auto label = new QLabel(trc(QStringLiteral("Name")), center);
    label->setObjectName(QStringLiteral("label_Name"));
    m_edit->setObjectName(QStringLiteral("editName"));
    m_edit->setMinimumWidth(200);
    centerLayout->addWidget(label);
    centerLayout->addWidget(m_edit, 1);

    auto line = new QFrame(this);
    line->setObjectName(QStringLiteral("horLine_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto bottomLayout = new QHBoxLayout(bottom);
    m_save->setObjectName(QStringLiteral("ctrl_Save"));
    m_save->setDefault(true);
    m_save->setShortcut(QKeySequence::Save);
    auto cancel = new QPushButton(trc(QStringLiteral("Cancel")), bottom);
    cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_save);
    bottomLayout->addWidget(cancel);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(center);
    layout->addWidget(line);
    layout->addWidget(bottom);
    adjustSize();

    connect(m_edit, &QLineEdit::textEdited, this, &modalName::nameEdited);
    connect(m_save, &QPushButton::clicked, this, &modalName::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    return m_taken.contains(typed ? text : trimmed) ? ProjectNameRule::Taken : ProjectNameRule::Valid;
}

void modalName::nameEdited(const QString &text)
{
    showNameVerdict(m_edit, verdict(text, true));
}

void modalName::save()
{
    const QString name = m_edit->text().trimmed();
    if (!showNameVerdict(m_edit, verdict(name, false))) {
        m_edit->setFocus();
        return;
    }
    accept();
    emit NewName(name, m_oldValue);
}
