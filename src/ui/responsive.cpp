/*
 * Sorts a window width into one of three classes by fixed lower bounds and derives the other
 * layout answers from that class, so moving a bound shifts them all together.
 */
#include "responsive.h"

Responsive::Responsive(QObject *parent) : QObject(parent) {}

FormFactor::Kind Responsive::formFactor(double width)
{
    // Bounds are inclusive and tested widest first: 1100 is Desktop, 1099.5 Tablet, 699 Mobile.
    if (width >= 1100)
        return FormFactor::Desktop;
    if (width >= 700)
        return FormFactor::Tablet;
    return FormFactor::Mobile;
}

bool Responsive::sidebar(double width)
{
    return formFactor(width) != FormFactor::Mobile;
}

bool Responsive::mobile(double width)
{
    return formFactor(width) == FormFactor::Mobile;
}

int Responsive::maxContentWidth(double width)
{
    switch (formFactor(width)) {
    case FormFactor::Mobile:
        return 560;
    case FormFactor::Tablet:
        return 820;
    case FormFactor::Desktop:
        break;
    }
    return 1180;
}

int Responsive::columns(double width)
{
    switch (formFactor(width)) {
    case FormFactor::Mobile:
        return 1;
    case FormFactor::Tablet:
        return 2;
    case FormFactor::Desktop:
        break;
    }
    return 3;
}
