#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The shell's choice of page and whether the assistant panel is open. It opens on the courses.
class HomeShellController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int index READ index WRITE select NOTIFY indexChanged)
    Q_PROPERTY(bool askOpen READ askOpen WRITE setAskOpen NOTIFY askOpenChanged)

public:
    enum Page
    {
        Projects,
        Dashboard,
        Profile
    };
    Q_ENUM(Page)

    explicit HomeShellController(QObject *parent = nullptr);

    int index() const { return m_index; }
    bool askOpen() const { return m_askOpen; }
    void setAskOpen(bool open);

    Q_INVOKABLE static bool available(int page);
    /// Shows the page, when it exists and can be chosen.
    Q_INVOKABLE void select(int page);
    /// The next or previous page that can be chosen, wrapping around (keyboard navigation).
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void toggleAsk() { setAskOpen(!m_askOpen); }

signals:
    void indexChanged();
    void askOpenChanged();

private:
    int m_index = Projects;
    bool m_askOpen = false;
};
