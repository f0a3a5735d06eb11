#pragma once

#include "auth_service.h"
#include "device_service.h"
#include "firestore_service.h"
#include "image_search_service.h"
#include "orchestra_service.h"

#include <QtQml/qqml.h>

// The services are plain QObjects of the services library; pages hand them to their
// controllers as property values.

struct AuthServiceForeign
{
    Q_GADGET
    QML_FOREIGN(AuthService)
    QML_ANONYMOUS
};

struct FirestoreServiceForeign
{
    Q_GADGET
    QML_FOREIGN(FirestoreService)
    QML_ANONYMOUS
};

struct DeviceServiceForeign
{
    Q_GADGET
    QML_FOREIGN(DeviceService)
    QML_ANONYMOUS
};

struct OrchestraServiceForeign
{
    Q_GADGET
    QML_FOREIGN(OrchestraService)
    QML_ANONYMOUS
};

struct ImageSearchServiceForeign
{
    Q_GADGET
    QML_FOREIGN(ImageSearchService)
    QML_ANONYMOUS
};
