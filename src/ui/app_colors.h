/*
 * Offers the colours to QML as singleton properties and to C++ as static functions, both served by
 * the same getters. Brightness is the one writable property. C++ code can call the getters
 * directly, but has to connect to the instance's signal to learn of a switch.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/// The two palettes. One global flag says which is in force; every getter reads it, and QML
/// bindings re-read when `paletteChanged` fires, so flipping the flag recolours open views.
class AppColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool isLight READ isLight WRITE setIsLight NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentLight READ accentLight NOTIFY paletteChanged)
    Q_PROPERTY(QColor success READ success NOTIFY paletteChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY paletteChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgDarkest READ bgDarkest NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgDark READ bgDark NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgBlue READ bgBlue NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceHigh READ surfaceHigh NOTIFY paletteChanged)
    Q_PROPERTY(QColor iconTile READ iconTile NOTIFY paletteChanged)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor glassBorder READ glassBorder NOTIFY paletteChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentGradientStart READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentGradientEnd READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgGradientTop READ bgGradientTop NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgGradientBottom READ bgGradientBottom NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceSheenTop READ surfaceSheenTop NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceSheenBottom READ surfaceSheenBottom NOTIFY paletteChanged)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor snackBackground READ snackBackground NOTIFY paletteChanged)
    Q_PROPERTY(QVariantList cardShadows READ cardShadows NOTIFY paletteChanged)
    Q_PROPERTY(QVariantList raisedShadows READ raisedShadows NOTIFY paletteChanged)

public:
    // The one object for the process. A signal needs a sender, which the static functions lack.
    static AppColors *instance();
    // Called by the QML engine in place of the private constructor. It returns the same object as
    // instance(), so a signal emitted from C++ reaches QML bindings.
    static AppColors *create(QQmlEngine *, QJSEngine *);

    static bool isLight();
    // Setting the current value again does nothing and emits nothing. AppTheme also calls this
    // while building a theme, so bindings can recolour before that theme is applied.
    static void setIsLight(bool light);

    // Also serves the accentGradientStart and accentGradientEnd properties, so both ends of that
    // gradient are equal.
    static QColor accent();
    static QColor accentLight();
    static QColor success();
    static QColor warning();
    static QColor danger();
    // The background names describe the dark palette. In the light one bgDarkest is F6F5F2, bgDark
    // is pure white, and bgBlue is the darkest of the three.
    static QColor bgDarkest();
    static QColor bgDark();
    static QColor bgBlue();
    static QColor surfaceHigh();
    static QColor iconTile();
    // Fully opaque in both palettes despite the name, so nothing behind it shows through.
    static QColor glassFill();
    static QColor glassBorder();
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textMuted();
    // Has the same values as bgDarkest but spells them out separately, so a change to one does not
    // carry over to the other.
    static QColor bgGradientTop();
    static QColor bgGradientBottom();
    // In the light palette top and bottom are both white, so the sheen is visible only in the dark
    // one.
    static QColor surfaceSheenTop();
    static QColor surfaceSheenBottom();
    /// Text and icons on accent-filled controls, the same in both palettes.
    static QColor onAccent();
    static QColor snackBackground();

    /// Shadows as lists of {color, offsetY, blur, spread} (blur as a blur radius).
    static QVariantList cardShadows();
    // One layer, where cardShadows() has two; code that draws shadows should walk the list rather
    // than assume a length. Each read builds a new list.
    static QVariantList raisedShadows();

signals:
    void paletteChanged();

private:
    explicit AppColors(QObject *parent = nullptr);
};
