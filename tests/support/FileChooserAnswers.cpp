#include "FileChooserAnswers.h"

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
