/*
 * Keeps the topic exactly as typed and trims it only when go hands it on.
 */
#include "topic_start_controller.h"

void TopicStartController::setTopic(const QString &topic)
{
    if (m_topic == topic)
        return;
    m_topic = topic;
    emit topicChanged();
}

void TopicStartController::go()
{
    const QString topic = m_topic.trimmed();
    if (!topic.isEmpty())
        emit setupRequested(topic);
}
