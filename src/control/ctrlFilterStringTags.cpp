/*
 * Moves tags between a typed line and a list dialog. Opening the list hands it the line's tags and
 * emits a request, whose answer comes back through setTagList; a selection in the list rewrites
 * the line and goes out as ApplyFilter. Typing in the line emits nothing by itself.
 */
#include "ctrlFilterStringTags.h"
#include "ui_ctrlFilterStringTags.h"

#include "filterTagsList.h"

#include "data/requestText.h"

ctrlFilterStringTags::ctrlFilterStringTags(QWidget *parent, const QString &iniPath, const QString &title,
                                           const QByteArray &tagsRequest)
    : QWidget(parent)
    , ui(new Ui::ctrlFilterStringTags)
    , m_tagsRequest(tagsRequest)
    , m_list(new filterTagsList(parent, iniPath, title))
{
    ui->setupUi(this);
    connect(m_list, &filterTagsList::Select, this, &ctrlFilterStringTags::setCheckedTags);
    connect(ui->obj_Tags, &QPushButton::clicked, this, &ctrlFilterStringTags::openTagsList);
}

ctrlFilterStringTags::~ctrlFilterStringTags()
{
    // The list is not a child of the control, so it needs its own delete. If the parent window
    // destroyed it first, the QPointer is null and this does nothing.
    delete m_list;
    delete ui;
}

QStringList ctrlFilterStringTags::tagsOfLine(const QString &line)
{
    QStringList tags;
    const QStringList pieces = line.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        tags << Req::cleanTyped(piece.trimmed()).trimmed();
    return tags;
}

QString ctrlFilterStringTags::value() const
{
    return tagsOfLine(ui->lineEdit->text()).join(QLatin1Char(','));
}

void ctrlFilterStringTags::clear()
{
    ui->lineEdit->clear();
}

void ctrlFilterStringTags::openTagsList()
{
    if (!m_list)
        return;
    m_list->checkedTags = tagsOfLine(ui->lineEdit->text());
    emit RequestData(Enums::RC_FilterTags, m_tagsRequest);
    // Directly connected slots run inside the emit and could delete the list, hence the second
    // check.
    if (m_list)
        m_list->exec();
}

void ctrlFilterStringTags::setCheckedTags(const QStringList &tags)
{
    ui->lineEdit->setText(tags.join(QStringLiteral(", ")));
    emit ApplyFilter(tags);
}

void ctrlFilterStringTags::setTagList(const QString &answer)
{
    if (m_list)
        m_list->setTagList(Req::splitDrop(answer, Req::Item));
}
