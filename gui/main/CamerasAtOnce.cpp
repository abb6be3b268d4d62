/*
 * Reads and stores the number of cameras to work on at once in the user settings. A value is
 * accepted only if it is one of kCamerasAtOnceChoices; anything else falls back to the default or
 * is refused.
 */
#include "gui/main/CamerasAtOnce.h"

#include "gui/common/UserSettings.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

bool IsChoice(int cameras)
{
    return std::find(kCamerasAtOnceChoices.begin(), kCamerasAtOnceChoices.end(), cameras) !=
           kCamerasAtOnceChoices.end();
}

}  // namespace

int ReadCamerasAtOnce()
{
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    if (settings->status() != QSettings::NoError)
        return kDefaultCamerasAtOnce;
    // The registry gives a number, an INI file a text; both convert.
    bool ok = false;
    const int cameras = settings->value(QLatin1String(kCamerasAtOnceValue)).toInt(&ok);
    // ok is false when the value is missing or not a number. A stored 3 converts but is not a
    // choice, so the result is 1.
    return ok && IsChoice(cameras) ? cameras : kDefaultCamerasAtOnce;
}

bool WriteCamerasAtOnce(int cameras)
{
    if (!IsChoice(cameras))
        return false;
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    settings->setValue(QLatin1String(kCamerasAtOnceValue), cameras);
    // sync comes before status so that a failed write shows up in the result.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
