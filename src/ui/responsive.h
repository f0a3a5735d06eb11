#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// Window-width classes used by every layout.
namespace FormFactor {
Q_NAMESPACE
QML_ELEMENT

enum Kind
{
    Mobile,
    Tablet,
    Desktop
};
Q_ENUM_NS(Kind)

} // namespace FormFactor

/// Pure functions of the window's logical width, also offered to QML as a singleton.
class Responsive : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Responsive(QObject *parent = nullptr);

    static FormFactor::Kind formFactor(double width);
    static bool sidebar(double width);
    static bool mobile(double width);
    static int maxContentWidth(double width);
    static int columns(double width);

    Q_INVOKABLE FormFactor::Kind of(double width) const { return formFactor(width); }
    Q_INVOKABLE bool useSidebar(double width) const { return sidebar(width); }
    Q_INVOKABLE bool isMobile(double width) const { return mobile(width); }
    Q_INVOKABLE int contentMaxWidth(double width) const { return maxContentWidth(width); }
    Q_INVOKABLE int gridColumns(double width) const { return columns(width); }
};
