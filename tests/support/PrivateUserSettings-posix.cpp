#include "tests/support/PrivateUserSettings.h"

#include <QFile>
#include <QSettings>

namespace fenrow::test {

PrivateUserSettings::PrivateUserSettings(const QString& folder) : m_folder(folder)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

PrivateUserSettings::~PrivateUserSettings() = default;

bool PrivateUserSettings::MakeUnwritable()
{
    // A file where the folder should be: nothing can be made below it.
    QFile file(m_folder);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("not a folder") > 0;
}

}  // namespace fenrow::test
