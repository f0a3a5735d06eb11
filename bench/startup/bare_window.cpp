// A bare Qt Quick window: one Rectangle filling a 1200x800 window and nothing else. The startup
// benchmark (run-startup-bench.sh) compares the app's start with this program's.
#include <QGuiApplication>
#include <QQuickView>
#include <QString>
#include <QUrl>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("bench-bare-window"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/bench/BareWindow.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.resize(1200, 800);
    view.show();
    return app.exec();
}
