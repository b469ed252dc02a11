#include "core/UMediaBackend.h"

#include <QByteArray>
#include <QtGlobal>

void SelectMediaBackend()
{
    // set whatever the environment says: a leftover "ffmpeg" must not choose the other one
    qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
}
