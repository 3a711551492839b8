/*
 * Installs itself as the answerer of fileChooser on construction and puts the previous one back on
 * destruction, so instances must end in reverse order of their making. Answers are taken first in,
 * first out.
 */
#include "FileChooserAnswers.h"

#include <QRegularExpression>

FileChooserAnswers::FileChooserAnswers()
{
    m_previous = fileChooser::setAnswerer([this](fileChooser::Request &request) {
        m_requests.append(request);
        if (m_answers.isEmpty()) {
            ++m_unexpected;
            return QStringList();
        }
        return m_answers.dequeue();
    });
}

FileChooserAnswers::~FileChooserAnswers()
{
    fileChooser::setAnswerer(std::move(m_previous));
}

void FileChooserAnswers::answer(const QStringList &paths)
{
    m_answers.enqueue(paths);
}

bool FileChooserAnswers::filterShows(const QString &filter, const QString &fileName)
{
    // Takes the parentheses at the end: "Images (*.png *.jpg)" gives two patterns. A filter
    // without them is read as patterns itself.
    static const QRegularExpression patternsOf(QStringLiteral("\\(([^()]*)\\)$"));
    for (const QString &one : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch match = patternsOf.match(one.trimmed());
        const QStringList patterns = match.hasMatch() ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                      : one.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &pattern : patterns) {
            // The expression is anchored, so *.png shows a.png but not a.png.bak.
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(fileName).hasMatch())
                return true;
        }
    }
    return false;
}
