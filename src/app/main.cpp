#include "app_theme.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(Morvik_UiPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("morvik_learning"));
    QGuiApplication::setOrganizationName(QStringLiteral("Morvik"));
    // Our theme customises the Basic style; the platform default differs between systems.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    AppTheme::use(false);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Morvik/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
