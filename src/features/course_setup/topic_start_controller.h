#pragma once

#include "page_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The topic start page: a topic to hand to the course setup.
class TopicStartController : public PageController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    Q_PROPERTY(bool canGo READ canGo NOTIFY topicChanged)

public:
    using PageController::PageController;

    QString topic() const { return m_topic; }
    void setTopic(const QString &topic);
    bool canGo() const { return !m_topic.trimmed().isEmpty(); }

    /// Hands the trimmed topic on; nothing for an empty one.
    Q_INVOKABLE void go();

signals:
    void topicChanged();
    /// The course setup takes the page's place with this topic.
    void setupRequested(const QString &topic);

private:
    QString m_topic;
};
